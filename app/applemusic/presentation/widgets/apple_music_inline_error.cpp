/*
 * Shows a load failure as a row: a wrapping message label and a retry button over a rounded box
 * and an error mark, both painted by hand. The raw message is kept beside the label, and
 * setMessage() cleans and translates it on its way to the screen, so a language change can run the
 * same raw text through again. showLoadFailure() feeds that same path, and the retry button calls
 * the function given at construction.
 */
#include "applemusic/presentation/widgets/apple_music_inline_error.h"

#include "applemusic/presentation/widgets/apple_music_module_section.h"
#include "applemusic/presentation/widgets/apple_music_style.h"
#include "presentation/widgets/common/ui_text.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace {

const AppleMusicStyle &inlineStyle()
{
    static const AppleMusicStyle s = AppleMusicStyle::forTheme(AppTheme::dark);
    return s;
}

// The tint of the box and the colour of its mark: the service's red, softened on black.
const QColor kInlineTint(0xFF, 0x2D, 0x55, 0x2E);
const QColor kInlineMark(0xFF, 0x6B, 0x81);

} // namespace

AppleMusicInlineError::AppleMusicInlineError(std::function<void()> onRetry, QWidget *parent)
    : QWidget(parent)
    , m_onRetry(std::move(onRetry))
{
    setObjectName(QStringLiteral("apple-inline-error"));
    const AppleMusicStyle &s = inlineStyle();
    auto *row = new QHBoxLayout(this);
    // The 40 px margin leaves room for the painted mark: 12 px inset, 18 px mark, 10 px gap.
    // resizeEvent() swaps it with the 6 px side when the page reads right to left.
    row->setContentsMargins(40, 8, 6, 8);
    row->setSpacing(8);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("apple-inline-error-text"));
    // Plain text keeps tags in a failure message from being rendered as rich text.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    QFont font;
    font.setPixelSize(13);
    m_text->setFont(font);
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, s.primaryText);
    m_text->setPalette(palette);
    row->addWidget(m_text, 1);
    m_retry = new QPushButton(localizedUiText(this, QStringLiteral("重试")), this);
    m_retry->setObjectName(QStringLiteral("apple-inline-retry"));
    m_retry->setFlat(true);
    m_retry->setCursor(Qt::PointingHandCursor);
    m_retry->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; font-size: 14px; padding: 4px 10px; }"
                                          "QPushButton:hover { text-decoration: underline; }")
                               .arg(s.accent.name()));
    // Calling an empty std::function throws, so a row made without a retry function ignores the
    // click.
    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (m_onRetry)
            m_onRetry();
    });
    row->addWidget(m_retry);
}

void AppleMusicInlineError::showLoadFailure(const ServiceFailure &failure)
{
    // The wording function is applied as the failure arrives; setting one later leaves a message
    // already shown as it is.
    setMessage(m_failureText ? m_failureText(failure) : failure.message);
}

void AppleMusicInlineError::setMessage(const QString &message)
{
    m_message = message;
    m_text->setText(localizedUiText(this, AppleMusicModuleSection::userErrorText(message)));
}

QString AppleMusicInlineError::message() const { return m_text->text(); }

void AppleMusicInlineError::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kInlineTint);
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
    // The error mark: a ring with an exclamation, 18 px, on the reading side's start.
    const qreal x = isRightToLeft() ? width() - 12 - 18 : 12;
    // In a row 44 px high the mark starts at y = 13, which centres it.
    const QRectF mark(x, (height() - 18) / 2.0, 18, 18);
    painter.setPen(QPen(kInlineMark, 1.8));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(mark.adjusted(1, 1, -1, -1));
    painter.setPen(QPen(kInlineMark, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(mark.center().x(), mark.top() + 5), QPointF(mark.center().x(), mark.top() + 10.5));
    painter.drawPoint(QPointF(mark.center().x(), mark.top() + 13.5));
}

void AppleMusicInlineError::resizeEvent(QResizeEvent *event)
{
    // The mark takes the start of the row, on the right in a right-to-left page.
    const bool rtl = isRightToLeft();
    // Qt mirrors the order of a layout's items but not its margins, so they are swapped by hand.
    layout()->setContentsMargins(rtl ? 6 : 40, 8, rtl ? 40 : 6, 8);
    QWidget::resizeEvent(event);
}

void AppleMusicInlineError::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_retry->setText(localizedUiText(this, QStringLiteral("重试")));
        if (!m_message.isEmpty())
            setMessage(m_message);
    }
    QWidget::changeEvent(event);
}
