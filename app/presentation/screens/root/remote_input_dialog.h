#pragma once

#include "data/models/karaoke_state.h"

#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QAbstractButton;

// Types text for a field on the player's own screen. Send hands the text to submit and closes
// the dialog when the device took it, else shows the field-changed error and stays; Cancel runs
// cancel and closes. The back key and a tap outside do not close it.
class RemoteInputDialog : public QWidget {
    Q_OBJECT
public:
    using Submit = std::function<QCoro::Task<bool>(QString text)>;
    using Cancel = std::function<QCoro::Task<>()>;

    RemoteInputDialog(RemoteInputEvent event, Submit submit, Cancel cancel, QWidget *parent = nullptr);

    const RemoteInputEvent &event() const { return m_event; }
    QString text() const;
    void setText(const QString &text);
    bool isErrorShown() const;
    bool isBusy() const { return m_busy; }

    // The buttons' actions (also reachable from tests).
    void send();
    void cancel();

private:
    QCoro::Task<> runSend(QString text);
    QCoro::Task<> runCancel();
    void close(bool submitted);
    void setBusy(bool busy);

    RemoteInputEvent m_event;
    Submit m_submit;
    Cancel m_cancel;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_multi = nullptr;
    QLabel *m_error;
    QAbstractButton *m_sendButton;
    QAbstractButton *m_cancelButton;
    bool m_busy = false;
};
