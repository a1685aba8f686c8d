#include "remote_input_dialog.h"

#include "generated/l10n/app_localizations.h"
#include "kit/navigation/navigator.h"
#include "kit/navigation/route.h"
#include "kit/navigation/route_dismissal.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/app_dialog.h"
#include "kit/widgets/common/themed_label.h"
#include "kit/theme/text_colour.h"

#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

// A thin bar whose highlight runs across it while the send is under way.
class LinearProgress : public QWidget {
public:
    explicit LinearProgress(QWidget *parent)
        : QWidget(parent)
        , m_run(new QVariantAnimation(this))
    {
        setObjectName(QStringLiteral("RemoteInputProgress"));
        setFixedHeight(4);
        m_run->setStartValue(0.0);
        m_run->setEndValue(1.0);
        m_run->setDuration(1200);
        m_run->setLoopCount(-1);
        connect(m_run, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

protected:
    void showEvent(QShowEvent *) override { m_run->start(); }
    void hideEvent(QHideEvent *) override { m_run->stop(); }
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(p.surface);
        painter.drawRoundedRect(QRectF(rect()), 2, 2);
        const double t = m_run->currentValue().toDouble();
        const double w = width() * 0.35;
        const double x = -w + (width() + w) * t;
        painter.setBrush(p.accent);
        painter.drawRoundedRect(QRectF(x, 0, w, height()).intersected(QRectF(rect())), 2, 2);
    }

private:
    QVariantAnimation *m_run;
};

// The text field: a single-line request keeps its text on one logical line (pasted line breaks
// become spaces); a multi-line one takes them as they are.
class RemoteInputField : public QPlainTextEdit {
public:
    RemoteInputField(bool multiline, QWidget *parent)
        : QPlainTextEdit(parent)
        , m_multiline(multiline)
    {
    }

protected:
    void insertFromMimeData(const QMimeData *source) override
    {
        if (m_multiline || !source->hasText()) {
            QPlainTextEdit::insertFromMimeData(source);
            return;
        }
        QString text = source->text();
        text.replace(QLatin1String("\r\n"), QLatin1String(" "));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        insertPlainText(text);
    }

private:
    bool m_multiline;
};

} // namespace

RemoteInputDialog::Selection RemoteInputDialog::clampedSelection(const QString &text, qint64 selectionStart, qint64 selectionEnd)
{
    const qint64 length = text.size();
    const qint64 start = std::clamp<qint64>(selectionStart, 0, length);
    const qint64 end = std::clamp<qint64>(selectionEnd, start, length);
    return {int(start), int(end)};
}

RemoteInputDialog::RemoteInputDialog(RemoteInputEvent event, Submit submit, Cancel cancel, QWidget *parent)
    : QWidget(parent)
    , m_event(std::move(event))
    , m_submit(std::move(submit))
    , m_cancel(std::move(cancel))
{
    setObjectName(QStringLiteral("RemoteInputDialog"));
    setMaximumWidth(kMaxWidth);
    const S &s = S::of(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new AppDialogCard;
    card->setMaximumWidth(kMaxWidth);
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(10);
    column->addWidget(new ThemedLabel(s.remoteInputTitle(), ThemedLabel::Role::title));

    m_field = new RemoteInputField(m_event.multiline, card);
    m_field->setObjectName(QStringLiteral("RemoteInputField"));
    m_field->setPlaceholderText(s.remoteInputHint());
    m_field->setPlainText(m_event.currentText);
    m_field->setTabChangesFocus(true);
    m_field->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_field->setInputMethodHints(m_event.multiline ? Qt::ImhMultiLine : Qt::ImhNone);
    const ThemePalette p = ThemePalette::of(this);
    const Selection selection = clampedSelection(m_event.currentText, m_event.selectionStart, m_event.selectionEnd);
    QTextCursor cursor = m_field->textCursor();
    cursor.setPosition(selection.start);
    cursor.setPosition(selection.end, QTextCursor::KeepAnchor);
    m_field->setTextCursor(cursor);
    m_field->installEventFilter(this);
    if (m_event.multiline)
        connect(m_field, &QPlainTextEdit::textChanged, this, &RemoteInputDialog::fitFieldHeight);
    column->addWidget(m_field);
    fitFieldHeight();

    m_progress = new LinearProgress(card);
    m_progress->hide();
    column->addWidget(m_progress);
    m_error = new ThemedLabel(s.remoteInputFieldChanged(), ThemedLabel::Role::caption);
    m_error->setObjectName(QStringLiteral("RemoteInputError"));
    m_error->setWordWrap(true);
    setTextColour(m_error, p.destructive);
    m_error->hide();
    column->addWidget(m_error);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancelButton = new AppButton(s.cancel(), AppButton::Kind::secondary);
    m_cancelButton->setObjectName(QStringLiteral("RemoteInputCancel"));
    m_sendButton = new AppButton(s.remoteInputSend(), AppButton::Kind::primary);
    m_sendButton->setObjectName(QStringLiteral("RemoteInputSend"));
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_sendButton);
    column->addSpacing(4);
    column->addLayout(buttons);
    connect(m_cancelButton, &QAbstractButton::clicked, this, &RemoteInputDialog::cancel);
    connect(m_sendButton, &QAbstractButton::clicked, this, &RemoteInputDialog::send);
}

QSize RemoteInputDialog::sizeHint() const
{
    return QSize(kMaxWidth, QWidget::sizeHint().height());
}

void RemoteInputDialog::fitFieldHeight()
{
    const QFontMetrics metrics(m_field->font());
    const int chrome = 2 * int(m_field->document()->documentMargin()) + 14;
    if (!m_event.multiline) {
        m_field->setFixedHeight(metrics.lineSpacing() * kSingleLineRows + chrome);
        return;
    }
    // 6 lines at least, growing with the text up to 12, then it scrolls.
    int lines = 0;
    for (QTextBlock block = m_field->document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    const int rows = std::clamp(lines, kMultiLineMinRows, kMultiLineMaxRows);
    m_field->setFixedHeight(metrics.lineSpacing() * rows + chrome);
}

void RemoteInputDialog::applyFieldStyle()
{
    // The theme is the one published above the dialog, known once it is placed.
    const ThemePalette p = ThemePalette::of(this);
    const QString style = QStringLiteral("QPlainTextEdit { background: transparent; color: %1; border: 1px solid %2;"
                                         " border-radius: 8px; padding: 4px 6px; }"
                                         "QPlainTextEdit:focus { border: 2px solid %3; }"
                                         "QPlainTextEdit:disabled { color: %4; }")
                              .arg(p.primaryText.name(QColor::HexArgb), p.secondaryText.name(QColor::HexArgb),
                                   p.accent.name(QColor::HexArgb), p.iconDisabled.name(QColor::HexArgb));
    if (m_field->styleSheet() != style)
        m_field->setStyleSheet(style);
}

void RemoteInputDialog::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyFieldStyle();
}

void RemoteInputDialog::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    applyFieldStyle();
    if (m_focusGiven)
        return;
    m_focusGiven = true;
    // The field has the keyboard as soon as the dialog is up.
    QPointer<QPlainTextEdit> field(m_field);
    QTimer::singleShot(0, this, [field] {
        if (field && field->isEnabled())
            field->setFocus(Qt::OtherFocusReason);
    });
    m_field->setFocus(Qt::OtherFocusReason);
}

bool RemoteInputDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter) {
            const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
            if (!m_event.multiline && (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) {
                // The done key of a single-line field sends; no line break goes in.
                send();
                return true;
            }
            if (m_event.multiline && mods == Qt::ControlModifier) {
                send();
                return true;
            }
            if (!m_event.multiline)
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString RemoteInputDialog::text() const
{
    return m_field->toPlainText();
}

void RemoteInputDialog::setText(const QString &text)
{
    m_field->setPlainText(text);
}

bool RemoteInputDialog::isErrorShown() const
{
    return !m_error->isHidden();
}

void RemoteInputDialog::send()
{
    if (m_busy || m_cancelling)
        return;
    runSend(text());
}

void RemoteInputDialog::cancel()
{
    if (m_busy || m_cancelling)
        return;
    runCancel();
}

QCoro::Task<> RemoteInputDialog::runSend(QString text)
{
    QPointer<RemoteInputDialog> self(this);
    m_error->hide();
    setBusy(true);
    bool accepted = false;
    try {
        accepted = m_submit ? co_await m_submit(text) : false;
    } catch (...) {
        accepted = false;
    }
    // Removed from outside meanwhile: the result is dropped.
    if (!self)
        co_return;
    setBusy(false);
    if (accepted) {
        close(true);
        co_return;
    }
    m_error->show();
    m_field->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<> RemoteInputDialog::runCancel()
{
    QPointer<RemoteInputDialog> self(this);
    m_cancelling = true;
    try {
        if (m_cancel)
            co_await m_cancel();
    } catch (...) {
        // The dialog closes whatever the device answered.
    }
    if (!self)
        co_return;
    m_cancelling = false;
    close(false);
}

void RemoteInputDialog::close(bool submitted)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    const QList<Route *> routes = navigator->routes();
    for (Route *route : routes) {
        if (route->page() == this || (route->page() && route->page()->isAncestorOf(this))) {
            dismissRouteExactly(navigator, route, submitted);
            return;
        }
    }
}

void RemoteInputDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_field->setEnabled(!busy);
    m_progress->setVisible(busy);
    m_sendButton->setEnabled(!busy);
    m_cancelButton->setEnabled(!busy);
}
