/*
 * Draws a one-button strip with an icon, an audio label, an optional route indicator and a
 * chevron. setAudio() stores the values and repaints; shownText() picks the label for both the
 * painting and the button's text. The indicator is a real child widget placed by placeIndicator(),
 * while the rest is painted, so paintEvent() has to leave room for it with the same margins.
 * Right-to-left layouts mirror both.
 */
#include "kit/widgets/home/home_audio_signal_strip.h"

#include "core/localization/hardcoded_ui_text.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/home/home_card_style.h"

#include <QtGui/QPainter>

namespace {
constexpr int kLeft = 19;
constexpr int kRight = 9;
constexpr int kChevron = 18;
} // namespace

HomeAudioSignalStrip::HomeAudioSignalStrip(QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("home-audio-signal-strip"));
    setAccessibleName(localizeHardcodedUiText(QStringLiteral("查看当前音频链路")));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setFixedHeight(kHeight);
    // The handler is looked up at each click, so it may be set or replaced after construction.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onTap)
            m_onTap();
    });
}

// Joins the two values, with "--" standing for an absent one: "FLAC" and "44.1" give "FLAC ·
// 44.1kHz", "--" and "48" give "48kHz", "FLAC" and "--" give "FLAC", and two absent values give a
// single "--".
QString HomeAudioSignalStrip::formatLabel(const QString &formatText, const QString &sampleRateText)
{
    const QString f = formatText.trimmed();
    const QString r = sampleRateText.trimmed();
    const QString none = QStringLiteral("--");
    if (f == none && r == none)
        return none;
    if (r == none)
        return f;
    if (f == none)
        return r + QStringLiteral("kHz");
    return f + QStringLiteral(" · ") + r + QStringLiteral("kHz");
}

void HomeAudioSignalStrip::setAudio(const QString &formatText, const QString &sampleRateText, bool hasAudioInfo,
                                    const QString &noAudioText)
{
    // Repeated calls with the same four values cost no repaint.
    if (m_format == formatText && m_rate == sampleRateText && m_hasAudio == hasAudioInfo && m_noAudio == noAudioText)
        return;
    m_format = formatText;
    m_rate = sampleRateText;
    m_hasAudio = hasAudioInfo;
    m_noAudio = noAudioText;
    setText(shownText());
    update();
}

void HomeAudioSignalStrip::setRouteIndicator(QWidget *indicator)
{
    if (m_indicator == indicator)
        return;
    m_indicator = indicator;
    if (indicator) {
        indicator->setParent(this);
        indicator->show();
    }
    // Placed at once, since a new indicator does not by itself make the strip resize. The pointer
    // is guarded, so it turns null if the indicator is deleted elsewhere.
    placeIndicator();
}

void HomeAudioSignalStrip::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    placeIndicator();
}

void HomeAudioSignalStrip::placeIndicator()
{
    if (!m_indicator)
        return;
    // A larger indicator is held to 60 x 40, so it cannot crowd out the label.
    const QSize hint = m_indicator->sizeHint().boundedTo(QSize(60, 40));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // In a 320 px strip a 40 px wide indicator starts at 320 - 9 - 18 - 6 - 40 = 247; right to
    // left it starts at 9 + 18 + 6 = 33.
    const int x = rtl ? kRight + kChevron + 6 : width() - kRight - kChevron - 6 - hint.width();
    m_indicator->setGeometry(x, (height() - hint.height()) / 2, hint.width(), hint.height());
}

void HomeAudioSignalStrip::paintEvent(QPaintEvent *)
{
    const HomeCardStyle s = HomeCardStyle::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = s.surface;
    // The surface gets more opaque under the pointer or when pressed, from 26 to 40 for instance,
    // and never passes 255.
    if (isDown() || underMouse())
        fill.setAlpha(std::min(255, fill.alpha() + 14));
    p.setPen(FocusFrame::shows(this) ? QPen(s.accent, 1.5) : Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int indicatorWidth = m_indicator ? m_indicator->width() : 0;
    int start = kLeft;
    if (m_hasAudio) {
        const QRectF icon(rtl ? width() - kLeft - 24 : kLeft, (height() - 24) / 2.0, 24, 24);
        HomeCardStyle::paintIcon(p, this, QStringLiteral("assets/images/home_v14/signal_lossless.svg"), icon, s.iconTint);
        start += 24 + 8;
    }
    // The width kept free at the trailing edge. With a 40 px indicator it is 9 + 18 + 6 + 40 + 12
    // = 85; with the icon the label starts at 19 + 32 = 51, which leaves 184 px of a 320 px strip.
    const int end = kRight + kChevron + 6 + indicatorWidth + 12;
    const QRect label = rtl ? QRect(end, 0, width() - end - start, height()) : QRect(start, 0, width() - start - end, height());
    p.setFont(HomeCardStyle::font(this, 16));
    p.setPen(m_hasAudio ? s.text : s.secondaryText);
    const QString text = p.fontMetrics().elidedText(shownText(), Qt::ElideRight, label.width());
    // The side is already chosen for the reading direction; AlignAbsolute keeps Qt from mirroring
    // it a second time.
    p.drawText(label, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft), text);

    QRectF chevron(rtl ? kRight : width() - kRight - kChevron, (height() - kChevron) / 2.0, kChevron, kChevron);
    if (rtl) {
        // Flips the drawing about the chevron's own centre, so it points left without moving.
        p.translate(chevron.center());
        p.scale(-1, 1);
        p.translate(-chevron.center());
    }
    HomeCardStyle::paintIcon(p, this, QStringLiteral("assets/images/svg/radix_chevron_right.svg"), chevron, s.secondaryText);
}
