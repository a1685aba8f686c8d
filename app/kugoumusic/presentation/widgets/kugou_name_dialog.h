#pragma once

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;

// A dialog that asks for a name: its title over one field of at most 30 characters, then cancel
// and confirm. Enter or confirm submits the trimmed text; a blank one is answered by a toast and
// the dialog stays.
class KugouNameDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 30;
    QLineEdit *field() const { return m_field; }
    void _submit();
    QSize sizeHint() const override { return QSize(320, 200); }

Q_SIGNALS:
    void submitted(const QString &name);
    void cancelled();

protected:
    // The names of the field and the buttons, and the texts the dialog shows.
    struct Parts {
        QString field;
        QString cancel;
        QString confirm;
        QString placeholder;
        QString cancelText;
        QString confirmText;
        QString blankToast;
    };
    KugouNameDialog(const std::function<QLabel *(QWidget *dialog)> &title, const QString &initialName, const Parts &parts,
                    QWidget *parent);
    void paintEvent(QPaintEvent *event) override;

    QLineEdit *m_field;
    QAbstractButton *m_cancel;
    QAbstractButton *m_confirm;

private:
    QString m_blankToast;
};

// Pushes a name dialog over a barrier of the given darkness, named routeName: the trimmed
// non-empty name, or none.
QCoro::Task<std::optional<QString>> pushKugouNameDialog(QWidget *context, std::function<KugouNameDialog *()> make, int barrierAlpha,
                                                        QString routeName);
