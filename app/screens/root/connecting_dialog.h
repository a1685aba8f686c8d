#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>

class QLabel;

// The small app-wide "connecting" card: a spinner and a message of at most two lines.
// The message is asked again from the resolver whenever one of the watched objects notifies.
class ConnectingDialog : public QWidget {
    Q_OBJECT
public:
    using MessageResolver = std::function<QString()>;
    ConnectingDialog(MessageResolver message, QColor background, QWidget *parent = nullptr);
    // A new card centred in an empty holder that fills the dialog: the body of a connecting route.
    static QWidget *centred(MessageResolver message, QColor background);

    // Re-reads the message on every changed() of the given state object.
    void watch(QObject *stateObject);
    QString message() const;

public Q_SLOTS:
    void refresh();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    MessageResolver m_resolver;
    QColor m_background;
    QLabel *m_label;
};
