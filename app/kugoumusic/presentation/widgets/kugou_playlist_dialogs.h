#pragma once

#include "presentation/widgets/common/app_dialog.h"

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLineEdit;
class QLabel;
class QAbstractButton;

// The dialog route of the Kugou dialogs: a black barrier, at 62 % unless set.
class KugouDialogRoute : public DialogRoute {
    Q_OBJECT
public:
    using DialogRoute::DialogRoute;
    void setBarrierAlpha(int alpha) { m_barrierAlpha = alpha; }
    QColor barrierColor() const override { return QColor(0, 0, 0, m_barrierAlpha); }

private:
    int m_barrierAlpha = 158;
};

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

// Asks for a playlist name, the caret after the last character (again once the dialog is shown).
class KugouPlaylistNameDialog : public KugouNameDialog {
    Q_OBJECT
public:
    KugouPlaylistNameDialog(const QString &title, const QString &initialName, QWidget *parent = nullptr);
    void _moveCursorToEnd();

protected:
    void showEvent(QShowEvent *event) override;
};

// Confirms deleting an own playlist; a blank name asks about the catalogue's "My Playlist".
class KugouPlaylistDeleteDialog : public QWidget {
    Q_OBJECT
public:
    explicit KugouPlaylistDeleteDialog(const QString &playlistName, QWidget *parent = nullptr);
    QString message() const { return m_message; }
    QAbstractButton *confirmButton() const { return m_confirm; }
    QSize sizeHint() const override { return QSize(320, 180); }

Q_SIGNALS:
    void answered(bool confirmed);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_message;
    QAbstractButton *m_confirm;
};

// Pushes a name dialog over a barrier of the given darkness, named routeName: the trimmed
// non-empty name, or none.
QCoro::Task<std::optional<QString>> pushKugouNameDialog(QWidget *context, std::function<KugouNameDialog *()> make, int barrierAlpha,
                                                        QString routeName);
// The dialogs over the 62 % barrier: the trimmed non-empty name, or none; true, false or none.
QCoro::Task<std::optional<QString>> showKugouPlaylistNameDialog(QWidget *context, QString title, QString initialName);
QCoro::Task<std::optional<bool>> showKugouPlaylistDeleteDialog(QWidget *context, QString playlistName);
