#pragma once

#include "data/models/karaoke_state.h"

#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QAbstractButton;

// Types text for a field on the player's own screen. The field opens with the device field's
// text and selection and has the keyboard focus. Send hands the text to submit and closes the
// dialog when the device took it, else shows the field-changed error and stays; Cancel runs
// cancel and closes. A single-line request sends on Enter; in a multi-line one Enter adds a
// line and Ctrl+Enter sends. The back key and a tap outside do not close it.
class RemoteInputDialog : public QWidget {
    Q_OBJECT
public:
    using Submit = std::function<QCoro::Task<bool>(QString text)>;
    using Cancel = std::function<QCoro::Task<>()>;

    static constexpr int kMaxWidth = 420;
    static constexpr int kSingleLineRows = 2;
    static constexpr int kMultiLineMinRows = 6;
    static constexpr int kMultiLineMaxRows = 12;

    RemoteInputDialog(RemoteInputEvent event, Submit submit, Cancel cancel, QWidget *parent = nullptr);

    const RemoteInputEvent &inputEvent() const { return m_event; }
    QString text() const;
    void setText(const QString &text);
    bool isErrorShown() const;
    // A submit is in flight: the field and both buttons are disabled and a progress bar shows.
    bool isBusy() const { return m_busy; }
    QPlainTextEdit *field() const { return m_field; }
    QWidget *progressBar() const { return m_progress; }
    QAbstractButton *sendButton() const { return m_sendButton; }
    QAbstractButton *cancelButton() const { return m_cancelButton; }

    // The selection the field opens with: start clamped to 0..L, end to start..L (L the text's length).
    struct Selection {
        int start = 0;
        int end = 0;
    };
    static Selection clampedSelection(const QString &text, qint64 selectionStart, qint64 selectionEnd);

    // The buttons' actions (also reachable from tests).
    void send();
    void cancel();

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<> runSend(QString text);
    QCoro::Task<> runCancel();
    void close(bool submitted);
    void setBusy(bool busy);
    void fitFieldHeight();
    void applyFieldStyle();

    RemoteInputEvent m_event;
    Submit m_submit;
    Cancel m_cancel;
    QPlainTextEdit *m_field = nullptr;
    QLabel *m_error;
    QWidget *m_progress;
    QAbstractButton *m_sendButton;
    QAbstractButton *m_cancelButton;
    bool m_busy = false;
    bool m_cancelling = false;
    bool m_focusGiven = false;
};
