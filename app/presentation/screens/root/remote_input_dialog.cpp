/*
 * Builds a card with one text field, a hidden error label and two buttons, and runs the two
 * callbacks it was given as coroutines. The buttons, and return in the single-line field, lead to
 * send() or cancel(), which start runSend() or runCancel() unless a call is already running. While
 * a callback is awaited, m_busy is set and both buttons are disabled. Afterwards the dialog looks
 * up its own route in the navigator and dismisses it with the outcome, or stays open after a
 * refused send.
 */
#include "remote_input_dialog.h"

#include "presentation/navigation/navigator.h"
#include "presentation/navigation/route.h"
#include "presentation/navigation/route_dismissal.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/widgets/common/app_button.h"
#include "presentation/widgets/common/app_dialog.h"
#include "presentation/widgets/common/themed_label.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

RemoteInputDialog::RemoteInputDialog(RemoteInputEvent event, Submit submit, Cancel cancel, QWidget *parent)
    : QWidget(parent)
    , m_event(std::move(event))
    , m_submit(std::move(submit))
    , m_cancel(std::move(cancel))
{
    setObjectName(QStringLiteral("RemoteInputDialog"));
    const S &s = S::of(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new AppDialogCard;
    card->setFixedWidth(360);
    outer->addWidget(card, 0, Qt::AlignCenter);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(12);
    column->addWidget(new ThemedLabel(s.remoteInputTitle(), ThemedLabel::Role::title));
    if (m_event.multiline) {
        m_multi = new QPlainTextEdit;
        m_multi->setObjectName(QStringLiteral("RemoteInputField"));
        m_multi->setPlaceholderText(s.remoteInputHint());
        m_multi->setPlainText(m_event.currentText);
        m_multi->setFixedHeight(96);
        column->addWidget(m_multi);
    } else {
        m_line = new QLineEdit;
        m_line->setObjectName(QStringLiteral("RemoteInputField"));
        m_line->setPlaceholderText(s.remoteInputHint());
        m_line->setText(m_event.currentText);
        // Must follow setText(), which drops the selection. Qt wants a start and a length, so 2 to
        // 5 becomes setSelection(2, 3); a negative start, or an end before the start, selects
        // nothing.
        if (m_event.selectionStart >= 0 && m_event.selectionEnd >= m_event.selectionStart)
            m_line->setSelection(int(m_event.selectionStart), int(m_event.selectionEnd - m_event.selectionStart));
        connect(m_line, &QLineEdit::returnPressed, this, &RemoteInputDialog::send);
        column->addWidget(m_line);
    }
    m_error = new ThemedLabel(s.remoteInputFieldChanged(), ThemedLabel::Role::caption);
    m_error->setObjectName(QStringLiteral("RemoteInputError"));
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_error);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancelButton = new AppButton(s.cancel(), AppButton::Kind::secondary);
    m_sendButton = new AppButton(s.remoteInputSend(), AppButton::Kind::primary);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_sendButton);
    column->addLayout(buttons);
    connect(m_cancelButton, &QAbstractButton::clicked, this, &RemoteInputDialog::cancel);
    connect(m_sendButton, &QAbstractButton::clicked, this, &RemoteInputDialog::send);
}

QString RemoteInputDialog::text() const
{
    // The constructor creates just one of the two fields, so a null m_multi means m_line is set.
    return m_multi ? m_multi->toPlainText() : m_line->text();
}

void RemoteInputDialog::setText(const QString &text)
{
    if (m_multi)
        m_multi->setPlainText(text);
    else
        m_line->setText(text);
}

bool RemoteInputDialog::isErrorShown() const
{
    // isHidden() reports the label's own hide() or show(), so the answer holds even while the
    // dialog itself is not on screen.
    return !m_error->isHidden();
}

void RemoteInputDialog::send()
{
    // The return key still gets here while the send button is disabled, so this flag is what stops
    // a second submit.
    if (m_busy)
        return;
    runSend(text());
}

void RemoteInputDialog::cancel()
{
    if (m_busy)
        return;
    runCancel();
}

QCoro::Task<> RemoteInputDialog::runSend(QString text)
{
    // The widget can be destroyed during the await; the guarded pointer tells, and no member may
    // be touched before it is checked.
    QPointer<RemoteInputDialog> self(this);
    setBusy(true);
    bool accepted = false;
    try {
        // An empty submit callback and a thrown exception both count as not accepted.
        accepted = m_submit ? co_await m_submit(text) : false;
    } catch (...) {
        accepted = false;
    }
    if (!self)
        co_return;
    setBusy(false);
    if (accepted) {
        close(true);
        co_return;
    }
    m_error->show();
}

QCoro::Task<> RemoteInputDialog::runCancel()
{
    QPointer<RemoteInputDialog> self(this);
    setBusy(true);
    // A failing cancel callback is swallowed, so the dialog closes either way.
    try {
        if (m_cancel)
            co_await m_cancel();
    } catch (...) {
    }
    if (!self)
        co_return;
    setBusy(false);
    close(false);
}

void RemoteInputDialog::close(bool submitted)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    const QList<Route *> routes = navigator->routes();
    for (Route *route : routes) {
        // isAncestorOf() is false for the widget itself, so a dialog that is the route's page is
        // caught by the second test.
        if (route->page() && route->page()->isAncestorOf(this)) {
            dismissRouteExactly(navigator, route, submitted);
            return;
        }
        if (route->page() == this) {
            dismissRouteExactly(navigator, route, submitted);
            return;
        }
    }
}

void RemoteInputDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_sendButton->setEnabled(!busy);
    m_cancelButton->setEnabled(!busy);
}
