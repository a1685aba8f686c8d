#include "screens/dac_home/dac_home_widgets.h"

#include "core/localization/hardcoded_ui_text.h"
#include "kit/theme/pixel_font.h"
#include "screens/dac_home/dac_home_sheets.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/focus_frame.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

void paintCardBackground(QPainter &painter, const QWidget *w, const ThemePalette &p, bool hovered)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(hovered ? p.surface : p.surfaceAlt);
    painter.drawRoundedRect(QRectF(w->rect()), p.cardRadius, p.cardRadius);
}

// The help symbol of a card without a known kind: a ring with a question mark.
void paintHelp(QPainter &painter, const QRectF &r, const QColor &color)
{
    painter.save();
    painter.setPen(QPen(color, r.width() / 14.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(r.adjusted(r.width() * 0.1, r.height() * 0.1, -r.width() * 0.1, -r.height() * 0.1));
    QFont f = pixelFont(painter.font(), std::max(1, int(r.height() * 0.45)), QFont::Bold);
    painter.setFont(f);
    painter.drawText(r, Qt::AlignCenter, QStringLiteral("?"));
    painter.restore();
}

} // namespace

// ---- Decode card

DacDecodeInfoCard::DacDecodeInfoCard(QWidget *parent)
    : QWidget(parent)
{
    setMinimumHeight(172);
}

void DacDecodeInfoCard::setState(const std::optional<DacAudioFormatInfo> &format, bool bluetoothLinked)
{
    std::optional<DacAudioFormatInfo> shown = format && !format->isStale ? format : std::nullopt;
    if (shown == m_format && bluetoothLinked == m_linked)
        return;
    m_format = shown;
    m_linked = bluetoothLinked;
    update();
}

QString DacDecodeInfoCard::formatText() const
{
    return m_format && !m_format->format.trimmed().isEmpty() ? m_format->format : QStringLiteral("--");
}

QString DacDecodeInfoCard::rateText() const
{
    return m_format && !m_format->rateLabel.trimmed().isEmpty() ? m_format->rateLabel : QStringLiteral("--");
}

QString DacDecodeInfoCard::unitText() const { return m_format ? m_format->unit : QString(); }

void DacDecodeInfoCard::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintCardBackground(painter, this, p, false);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF inner = QRectF(rect()).adjusted(20, 16, -20, -16);

    QFont format = pixelFont(p.titleFont(), 18, QFont::Bold);
    painter.setFont(format);
    painter.setPen(p.accent);
    painter.drawText(inner, Qt::AlignTop | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft), formatText());

    // The Bluetooth link, at the other top corner.
    const QString link = localizeHardcodedUiText(m_linked ? QStringLiteral("已连接") : QStringLiteral("未连接"));
    QFont small = p.bodyFont();
    painter.setFont(small);
    const QFontMetrics fm(small);
    const int textWidth = fm.horizontalAdvance(link);
    const double iconSize = 20;
    const double blockWidth = iconSize + 6 + textWidth;
    const double left = rtl ? inner.left() : inner.right() - blockWidth;
    const QColor linkColor = m_linked ? p.accent : p.secondaryText;
    const QRectF icon(rtl ? left + textWidth + 6 : left, inner.top(), iconSize, iconSize);
    paintDacSvgIcon(painter, icon,
                    m_linked ? QStringLiteral("assets/images/svg/icon_dac_bluetooth.svg")
                             : QStringLiteral("assets/images/svg/dac_bluetooth_disconnected.svg"),
                    linkColor);
    painter.setPen(linkColor);
    painter.drawText(QRectF(rtl ? left : left + iconSize + 6, inner.top(), textWidth, iconSize), Qt::AlignVCenter, link);

    // The rate, large, with its unit beside it.
    QFont rate = pixelFont(p.headlineFont(), 52, QFont::Bold);
    QFont unit = pixelFont(p.bodyFont(), 18);
    const QString rateText = this->rateText();
    const QString unitText = this->unitText();
    const int rateWidth = QFontMetrics(rate).horizontalAdvance(rateText);
    const int unitWidth = unitText.isEmpty() ? 0 : QFontMetrics(unit).horizontalAdvance(unitText) + 8;
    const double x = inner.center().x() - (rateWidth + unitWidth) / 2.0;
    const double baseline = inner.bottom() - 18;
    painter.setFont(rate);
    painter.setPen(p.primaryText);
    painter.drawText(QPointF(rtl && unitWidth ? x + unitWidth : x, baseline), rateText);
    if (!unitText.isEmpty()) {
        painter.setFont(unit);
        painter.setPen(p.secondaryText);
        painter.drawText(QPointF(rtl ? x : x + rateWidth + 8, baseline), unitText);
    }
}

// ---- Control cards

DacHomeControlCard::DacHomeControlCard(const QString &title, Accent accent, QWidget *parent)
    : QAbstractButton(parent)
    , m_title(title)
    , m_accent(accent)
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(176);
}

void DacHomeControlCard::setValue(const QString &value, const QString &homeIcon)
{
    if (value == m_value && homeIcon == m_icon)
        return;
    m_value = value;
    m_icon = homeIcon;
    setAccessibleName(localizeHardcodedUiText(m_title) + QStringLiteral(": ") + localizeHardcodedUiText(value));
    update();
}

void DacHomeControlCard::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    update();
}

void DacHomeControlCard::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    update();
}

void DacHomeControlCard::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    const QColor accent = m_accent == Accent::input ? p.accent : p.outputAccent;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintCardBackground(painter, this, p, underMouse() || isDown());
    if (FocusFrame::shows(this)) {
        painter.setPen(QPen(accent, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), p.cardRadius, p.cardRadius);
    }
    const QRectF icon((width() - 64) / 2.0, 20, 64, 64);
    if (m_icon.isEmpty())
        paintHelp(painter, icon, accent);
    else
        paintDacSvgIcon(painter, icon, m_icon, accent);
    QFont title = pixelFont(p.captionFont(), 13);
    painter.setFont(title);
    painter.setPen(p.secondaryText);
    const QRectF titleRect(12, 96, width() - 24, 20);
    painter.drawText(titleRect, Qt::AlignCenter, QFontMetrics(title).elidedText(localizeHardcodedUiText(m_title), Qt::ElideRight, int(titleRect.width())));
    QFont value = pixelFont(p.titleFont(), 18, QFont::DemiBold);
    painter.setFont(value);
    painter.setPen(p.primaryText);
    const QRectF valueRect(12, 120, width() - 24, 32);
    painter.drawText(valueRect, Qt::AlignCenter, QFontMetrics(value).elidedText(localizeHardcodedUiText(m_value), Qt::ElideRight, int(valueRect.width())));
}

// ---- Volume track

DacVolumeTrack::DacVolumeTrack(QWidget *parent)
    : QWidget(parent)
    , m_wheelCommit(new QTimer(this))
{
    setObjectName(QStringLiteral("dac-volume-track"));
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(kKnob);
    setCursor(Qt::PointingHandCursor);
    m_wheelCommit->setSingleShot(true);
    m_wheelCommit->setInterval(300);
    connect(m_wheelCommit, &QTimer::timeout, this, &DacVolumeTrack::_finishGestureValue);
}

void DacVolumeTrack::setValue(double value)
{
    value = std::clamp(value, 0.0, 1.0);
    if (value == m_value)
        return;
    m_value = value;
    update();
}

void DacVolumeTrack::_updateGestureValue(double x, double width)
{
    if (width <= 0)
        return;
    m_gesture = std::clamp(x / width, 0.0, 1.0);
    Q_EMIT changed(*m_gesture);
}

void DacVolumeTrack::_updateGestureAt(double x)
{
    // Right to left, the low end is at the right.
    _updateGestureValue(layoutDirection() == Qt::RightToLeft ? width() - x : x, width());
}

void DacVolumeTrack::_finishGestureValue()
{
    const double value = std::clamp(m_gesture.value_or(m_value), 0.0, 1.0);
    m_gesture.reset();
    Q_EMIT changeEnded(value);
}

void DacVolumeTrack::_step(double delta)
{
    _updateGestureValue(std::clamp(m_gesture.value_or(m_value) + delta, 0.0, 1.0), 1.0);
}

void DacVolumeTrack::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    setFocus(Qt::MouseFocusReason);
    _updateGestureAt(event->position().x());
}

void DacVolumeTrack::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed)
        _updateGestureAt(event->position().x());
}

void DacVolumeTrack::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    _updateGestureAt(event->position().x());
    _finishGestureValue();
}

void DacVolumeTrack::wheelEvent(QWheelEvent *event)
{
    // One notch is 120; a touchpad sends smaller steps that add up to notches.
    m_wheelAngle += event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    const int notches = int(m_wheelAngle / 120);
    if (notches != 0) {
        m_wheelAngle -= notches * 120;
        _step(notches * kStep);
        m_wheelCommit->start();
    }
    event->accept();
}

void DacVolumeTrack::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const bool up = (event->key() == Qt::Key_Right) != rtl;
        _step(up ? kStep : -kStep);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DacVolumeTrack::keyReleaseEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) && !event->isAutoRepeat()) {
        if (m_gesture)
            _finishGestureValue();
        event->accept();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void DacVolumeTrack::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double value = m_gesture.value_or(m_value);
    const double w = width();
    // Right to left the track runs from the right: drawn mirrored (its marks are symmetric).
    if (layoutDirection() == Qt::RightToLeft) {
        painter.translate(w, 0);
        painter.scale(-1, 1);
    }
    const QRectF bar(0, (height() - 32) / 2.0, w, 32);
    painter.setPen(Qt::NoPen);
    painter.setBrush(p.surface);
    painter.drawRoundedRect(bar, 16, 16);
    const double knobLeft = std::clamp(value * (w - kKnob), 0.0, std::max(0.0, w - kKnob));
    const double knobCentre = knobLeft + kKnob / 2.0;
    if (knobCentre > 0) {
        QPainterPath clip;
        clip.addRoundedRect(bar, 16, 16);
        painter.save();
        painter.setClipPath(clip);
        painter.setBrush(p.accent);
        painter.drawRect(QRectF(0, bar.top(), knobCentre, bar.height()));
        painter.restore();
    }
    const QRectF minus(8, (height() - 20) / 2.0, 20, 20);
    const QRectF plus(w - 8 - 20, (height() - 20) / 2.0, 20, 20);
    const QRectF knob(knobLeft, (height() - kKnob) / 2.0, kKnob, kKnob);
    painter.setBrush(QColor(Qt::white));
    painter.setPen(FocusFrame::shows(this) ? QPen(p.accent, 2) : QPen(p.divider, 1));
    painter.drawEllipse(knob.adjusted(0.5, 0.5, -0.5, -0.5));
    // Minus and plus sit over the knob and turn blue while it covers them.
    paintDacSvgIcon(painter, minus, QStringLiteral("assets/images/svg/dac_volume_minus.svg"),
                    knob.intersects(minus) ? p.accent : (knobCentre > minus.right() ? p.onAccent : p.secondaryText));
    paintDacSvgIcon(painter, plus, QStringLiteral("assets/images/svg/dac_volume_plus.svg"),
                    knob.intersects(plus) ? p.accent : p.secondaryText);
}

// ---- Volume row

namespace {

class SpeakerButton : public QAbstractButton {
public:
    explicit SpeakerButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("dac-volume-speaker"));
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(40, 40);
    }
    bool muted = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(p.rowHover);
            painter.drawEllipse(QRectF(rect()));
        }
        painter.setOpacity(muted ? 0.45 : 1.0);
        paintDacSvgIcon(painter, QRectF(8, 8, 24, 24), QStringLiteral("assets/images/svg/dac_volume_speaker.svg"), p.primaryText);
    }
};

} // namespace

DacVolumeControl::DacVolumeControl(QWidget *parent)
    : QWidget(parent)
    , m_speaker(new SpeakerButton(this))
    , m_track(new DacVolumeTrack(this))
{
    setMinimumHeight(72);
    connect(m_speaker, &QAbstractButton::clicked, this, &DacVolumeControl::muteToggled);
}

void DacVolumeControl::setState(double value, const QString &levelLabel, bool muted)
{
    m_track->setValue(value);
    static_cast<SpeakerButton *>(m_speaker)->muted = muted;
    m_speaker->update();
    if (levelLabel != m_label || muted != m_muted) {
        m_label = levelLabel;
        m_muted = muted;
        update();
    }
}

void DacVolumeControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int pad = 16;
    const int labelWidth = 68;
    m_speaker->move(rtl ? width() - pad - m_speaker->width() : pad, (height() - m_speaker->height()) / 2);
    const int trackLeft = rtl ? pad + labelWidth + 8 : pad + m_speaker->width() + 8;
    const int trackWidth = std::max(0, width() - 2 * pad - m_speaker->width() - labelWidth - 16);
    m_track->setGeometry(trackLeft, (height() - DacVolumeTrack::kKnob) / 2, trackWidth, DacVolumeTrack::kKnob);
}

void DacVolumeControl::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintCardBackground(painter, this, p, false);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF box(rtl ? 16 : width() - 16 - 68, 0, 68, height());
    QFont f = pixelFont(p.bodyFont(), 15, QFont::DemiBold);
    // Scaled down until the label fits its 68 px.
    while (f.pixelSize() > 9 && QFontMetrics(f).horizontalAdvance(m_label) > box.width())
        f.setPixelSize(f.pixelSize() - 1);
    painter.setFont(f);
    painter.setPen(m_muted ? p.secondaryText : p.primaryText);
    // A level reads "-30 dB" in every language, right-to-left ones included.
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.drawText(box, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignLeft : Qt::AlignRight), m_label);
}
