#include "remotertc/screens/compact_control_button.h"
#include "remotertc/screens/control_panel.h"
#include "remotertc/screens/minimized_panel_button.h"
#include "remotertc/screens/remote_palette.h"
#include "remotertc/screens/status_indicator.h"
#include "remotertc/screens/status_view.h"
#include "remotertc/screens/volume_control.h"

#include "core/localization/hardcoded_ui_text.h"
#include "generated/l10n/app_localizations.h"
#include "kit/theme/pixel_font.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/gif_loading_widget.h"
#include "remotertc/providers/remote_control_provider.h"
#include "remotertc/screens/remote_control_screen.h"
#include "remotertc/screens/remote_screen_logic.h"
#include "kit/theme/text_colour.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace remotescreen {

RemotePalette RemotePalette::of(const QWidget *context)
{
    RemotePalette p;
    p.white = ThemePalette::of(context).theme == AppTheme::white;
    if (p.white) {
        p.background = Qt::white;
        p.text = Qt::black;
        p.secondary = QColor(0, 0, 0, int(0.54 * 255));
        p.panelSurface = QColor(255, 255, 255, int(0.88 * 255));
        p.panelBorder = QColor(0, 0, 0, int(0.16 * 255));
        p.buttonBackground = QColor(0, 0, 0, int(0.08 * 255));
        p.activeButton = QColor(0, 0, 0, int(0.14 * 255));
    } else {
        p.background = Qt::black;
        p.text = Qt::white;
        p.secondary = QColor(255, 255, 255, int(0.70 * 255));
        p.panelSurface = QColor(0, 0, 0, int(0.65 * 255));
        p.panelBorder = QColor(255, 255, 255, int(0.20 * 255));
        p.buttonBackground = QColor(255, 255, 255, int(0.08 * 255));
        p.activeButton = QColor(0x47, 0x47, 0x47);
    }
    return p;
}

QColor qualityColor(RemoteScreenQualityLevel level, const RemotePalette &palette)
{
    switch (level) {
    case RemoteScreenQualityLevel::good: return QColor(0x4C, 0xD9, 0x64);
    case RemoteScreenQualityLevel::fair: return QColor(0xFF, 0xB3, 0x40);
    case RemoteScreenQualityLevel::poor: return QColor(0xFF, 0x5A, 0x5F);
    case RemoteScreenQualityLevel::unknown: break;
    }
    return palette.secondary;
}

bool waitingDotLit(double t, int i)
{
    return std::abs(3 * t - i) < 0.5;
}

QString localizedTooltip(const RemoteScreenQualitySnapshot &snapshot)
{
    QStringList parts = snapshot.tooltipText().split(QStringLiteral(" · "));
    for (QString &part : parts)
        part = localizeHardcodedUiText(part);
    return parts.join(QStringLiteral(" · "));
}

// ---- CompactControlButton

CompactControlButton::CompactControlButton(QString asset, QString label, QWidget *parent)
    : QAbstractButton(parent)
    , m_asset(std::move(asset))
    , m_label(std::move(label))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(m_label);
    m_fade.setInterval(16);
    connect(&m_fade, &QTimer::timeout, this, [this] {
        const double target = isEnabled() ? 1.0 : 0.35;
        const double step = 0.65 * 16.0 / 150.0;
        m_opacity = m_opacity < target ? std::min(target, m_opacity + step) : std::max(target, m_opacity - step);
        if (std::abs(m_opacity - target) < 1e-6)
            m_fade.stop();
        update();
    });
}

void CompactControlButton::setButtonSize(double size)
{
    m_size = size;
    setFixedSize(int(std::ceil(size)), int(std::ceil(size)) + 12);
}

void CompactControlButton::setActive(bool active)
{
    if (m_active != active) {
        m_active = active;
        update();
    }
}

void CompactControlButton::setPaletteFrom(const RemotePalette &palette)
{
    const bool changed = palette.white != m_palette.white || palette.text != m_palette.text;
    m_palette = palette;
    if (changed)
        update();
}

bool CompactControlButton::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const QString tip = isEnabled() ? m_label : localizeHardcodedUiText(m_label + QStringLiteral("（不可用）"));
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), tip, this);
        return true;
    }
    return QAbstractButton::event(event);
}

void CompactControlButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        setAccessibleName(isEnabled() ? m_label : localizeHardcodedUiText(m_label + QStringLiteral("（不可用）")));
        m_fade.start();
    }
    QAbstractButton::changeEvent(event);
}

void CompactControlButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    const QRectF circle((width() - m_size) / 2, 6, m_size, m_size);
    painter.setPen(QPen(m_palette.panelBorder, 1));
    painter.setBrush(m_active ? m_palette.activeButton : m_palette.buttonBackground);
    painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
    const int icon = int(std::round(m_size / 2));
    const QPixmap pixmap = AppAssets::pixmap(m_asset, QSize(icon, icon), devicePixelRatioF(), m_palette.text);
    painter.drawPixmap(QPointF(circle.center().x() - icon / 2.0, circle.center().y() - icon / 2.0), pixmap);
}

// ---- StatusIndicator

StatusIndicator::StatusIndicator(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    m_waiting.setInterval(150);
    connect(&m_waiting, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_clock.start();
}

void StatusIndicator::setSnapshot(const RemoteScreenQualitySnapshot &snapshot, const RemotePalette &palette)
{
    const bool changed = snapshot.level != m_snapshot.level || palette.white != m_palette.white || palette.text != m_palette.text;
    m_snapshot = snapshot;
    m_palette = palette;
    setToolTip(localizedTooltip(snapshot));
    if (snapshot.level == RemoteScreenQualityLevel::unknown) {
        if (!m_waiting.isActive()) {
            m_clock.restart();
            m_waiting.start();
        }
    } else {
        m_waiting.stop();
    }
    if (changed)
        update();
}

void StatusIndicator::paintEvent(QPaintEvent *)
{
    ++m_paints;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(m_palette.panelBorder, 1));
    painter.setBrush(m_palette.buttonBackground);
    painter.drawRoundedRect(box, box.width() / 2, box.width() / 2);
    const int icon = int(std::round(width() / 2.0));
    const double dot = std::clamp(0.16 * width(), 5.0, 8.0);
    const double spacing = 3;
    const double contentH = icon + 4 + dot;
    const double top = (height() - contentH) / 2;
    painter.drawPixmap(QPointF((width() - icon) / 2.0, top),
                       AppAssets::pixmap(QStringLiteral("assets/images/icon_screen.png"), QSize(icon, icon), devicePixelRatioF(),
                                         m_palette.text));
    const double rowW = 3 * dot + 2 * spacing;
    const double y = top + icon + 4;
    painter.setPen(Qt::NoPen);
    const bool waiting = m_snapshot.level == RemoteScreenQualityLevel::unknown;
    const double t = waiting ? double(m_clock.elapsed() % 900) / 900.0 : 0;
    const QColor level = qualityColor(m_snapshot.level, m_palette);
    for (int i = 0; i < 3; ++i) {
        QColor c;
        if (waiting) {
            c = m_palette.secondary;
            c.setAlphaF(c.alphaF() * (waitingDotLit(t, i) ? 0.95 : 0.28));
        } else if (i < remoteScreenQualityRank(m_snapshot.level)) {
            c = level;
        } else {
            c = m_palette.secondary;
            c.setAlphaF(c.alphaF() * 0.28);
        }
        painter.setBrush(c);
        painter.drawEllipse(QRectF((width() - rowW) / 2 + i * (dot + spacing), y, dot, dot));
    }
}

// ---- ControlPanel

ControlPanel::ControlPanel(RemoteControlScreen *screen) : QWidget(screen), m_screen(screen)
{
    setObjectName(QStringLiteral("remote-control-panel"));
    const S &s = S::of(screen);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 8, 4, 8);
    column->setSpacing(0);
    status = new StatusIndicator(this);
    status->setObjectName(QStringLiteral("remote-status-indicator"));
    column->addWidget(status, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    back = new CompactControlButton(QStringLiteral("assets/images/icon_return.png"), s.remoteControlBack(), this);
    back->setObjectName(QStringLiteral("remote-back"));
    volume = new CompactControlButton(QStringLiteral("assets/images/remote/icon_volume_simple.png"), s.remoteControlVolume(), this);
    volume->setObjectName(QStringLiteral("remote-volume"));
    menu = new CompactControlButton(QStringLiteral("assets/images/icon_tongyong.png"), s.remoteControlMenu(), this);
    menu->setObjectName(QStringLiteral("remote-menu"));
    for (auto *b : {back, volume, menu})
        column->addWidget(b, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    stop = new CompactControlButton(QStringLiteral("assets/images/icon_exit.png"), s.remoteControlEndCasting(), this);
    stop->setObjectName(QStringLiteral("remote-end-casting"));
    column->addWidget(stop, 0, Qt::AlignHCenter);

    connect(status, &QAbstractButton::clicked, screen, [screen] { screen->_togglePanelMinimized(); });
    connect(back, &QAbstractButton::clicked, screen, [screen] { screen->_handleBack(); });
    connect(volume, &QAbstractButton::clicked, screen, [screen] { QCoro::connect(screen->_toggleVolumeSlider(), screen, [] {}); });
    connect(menu, &QAbstractButton::clicked, screen, [screen] { screen->_showLandscapeSettingsDialog(); });
    connect(stop, &QAbstractButton::clicked, screen, [screen] { QCoro::connect(screen->_disconnect(), screen, [] {}); });
}

void ControlPanel::setPanelWidth(double width)
{
    const double inner = std::max(0.0, width - 8);
    const double size = panelButtonSize(width);
    status->setFixedSize(int(std::max(36.0, inner)), int(std::max(36.0, inner)) + 12);
    for (auto *b : {back, volume, menu, stop})
        b->setButtonSize(size);
    setFixedWidth(int(std::ceil(std::max(width, std::max(36.0, inner) + 8))));
    adjustSize();
}

void ControlPanel::refresh()
{
    const RemotePalette palette = RemotePalette::of(m_screen);
    const bool live = m_screen->isLive();
    // Back stays usable without a live session: it then leaves the page.
    back->setPaletteFrom(palette);
    for (auto *b : {volume, menu}) {
        b->setEnabled(live);
        b->setPaletteFrom(palette);
    }
    stop->setPaletteFrom(palette);
    volume->setActive(m_screen->_showVolumeSlider);
    if (m_screen->provider())
        status->setSnapshot(m_screen->provider()->screenQuality(), palette);
    // The panel's surface follows the theme only; a quality update repaints just the indicator.
    if (m_paintedWhite != palette.white) {
        m_paintedWhite = palette.white;
        update();
    }
}

void ControlPanel::paintEvent(QPaintEvent *)
{
    const RemotePalette palette = RemotePalette::of(m_screen);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette.panelBorder, 1));
    painter.setBrush(palette.panelSurface);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(box, 16, 16);
}

// ---- MinimizedPanelButton

MinimizedPanelButton::MinimizedPanelButton(RemoteControlScreen *screen) : QWidget(screen), m_screen(screen)
{
    setObjectName(QStringLiteral("remote-panel-minimized"));
    setFixedSize(56, 56);
    setCursor(Qt::PointingHandCursor);
    setToolTip(S::of(screen).remoteControlClickToRestore());
    setAccessibleName(toolTip());
}

void MinimizedPanelButton::paintEvent(QPaintEvent *)
{
    const RemotePalette palette = RemotePalette::of(m_screen);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette.panelBorder, 1));
    painter.setBrush(palette.panelSurface);
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.drawPixmap(QPointF(14, 14), AppAssets::pixmap(QStringLiteral("assets/images/casting.png"), QSize(28, 28),
                                                          devicePixelRatioF(), palette.text));
}

void MinimizedPanelButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_grab = event->position();
    m_pressGlobal = event->globalPosition();
    m_dragging = false;
}

void MinimizedPanelButton::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if (!m_dragging && (event->globalPosition() - m_pressGlobal).manhattanLength() < 4)
        return;
    m_dragging = true;
    const QPointF inParent = m_screen->mapFromGlobal(event->globalPosition());
    m_screen->_moveMinimizedButton(inParent - m_grab);
}

void MinimizedPanelButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (!m_dragging)
        m_screen->_togglePanelMinimized();
    m_dragging = false;
}

// ---- VolumeControl

namespace {
class StepButton final : public QAbstractButton {
public:
    StepButton(QString asset, QWidget *parent) : QAbstractButton(parent), m_asset(std::move(asset))
    {
        setFixedSize(36, 36);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const RemotePalette palette = RemotePalette::of(this);
        painter.drawPixmap(0, 0, AppAssets::pixmap(m_asset, QSize(36, 36), devicePixelRatioF(), palette.text));
    }

private:
    QString m_asset;
};
} // namespace

VolumeControl::VolumeControl(RemoteControlScreen *screen) : QWidget(screen), m_screen(screen)
{
    setObjectName(QStringLiteral("remote-volume-control"));
    setFixedSize(kWidth, kHeight);
    const S &s = S::of(screen);
    plus = new StepButton(QStringLiteral("assets/images/svg/ic_volume_up.svg"), this);
    plus->setObjectName(QStringLiteral("remote_volume_increase"));
    plus->setToolTip(s.homeIncreaseVolume());
    plus->setAccessibleName(s.homeIncreaseVolume());
    plus->move(kWidth - 36 - 20, 0);
    minus = new StepButton(QStringLiteral("assets/images/svg/ic_volume_down.svg"), this);
    minus->setObjectName(QStringLiteral("remote_volume_decrease"));
    minus->setToolTip(s.homeDecreaseVolume());
    minus->setAccessibleName(s.homeDecreaseVolume());
    minus->move(kWidth - 36 - 20, kHeight - 36);
    connect(plus, &QAbstractButton::clicked, screen, [screen] { screen->_adjustVolumeBy(1); });
    connect(minus, &QAbstractButton::clicked, screen, [screen] { screen->_adjustVolumeBy(-1); });
}

QRectF VolumeControl::trackHitArea() const
{
    return QRectF(0, 46, kWidth, kVolumeTrackHeight);
}

void VolumeControl::paintEvent(QPaintEvent *)
{
    const RemotePalette palette = RemotePalette::of(m_screen);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(kWidth - 42 - 17, 46, 42, kVolumeTrackHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawRoundedRect(track.translated(0, 2), 21, 21);
    painter.setBrush(palette.white ? QColor(0xE5, 0xE7, 0xEB) : QColor(0x33, 0x33, 0x33));
    painter.drawRoundedRect(track, 21, 21);
    QPainterPath clip;
    clip.addRoundedRect(track, 21, 21);
    painter.setClipPath(clip);
    const QColor fillColor = palette.white ? Qt::black : Qt::white;
    const double fill = m_screen->_calculateVolumeFillHeight(m_screen->_currentVolume);
    // The pending press target above the fill, or the fading one.
    double previewTop = -1;
    double previewOpacity = 1;
    if (m_screen->_volumePressPreview) {
        previewTop = m_screen->_calculateVolumeFillHeight(*m_screen->_volumePressPreview);
    } else if (m_screen->_dismissingVolumePreview) {
        const double t = std::clamp(m_screen->_volumePressPreviewClock.elapsed() / 180.0, 0.0, 1.0);
        const double e = 1 - std::pow(1 - t, 3);
        const double from = m_screen->_calculateVolumeFillHeight(*m_screen->_dismissingVolumePreview);
        previewTop = from + (fill - from) * e;
        previewOpacity = std::clamp(1 - (1 - std::pow(1 - e, 2)), 0.0, 1.0);
    }
    if (previewTop - fill > 1) {
        QColor c = fillColor;
        c.setAlphaF(0.3 * previewOpacity);
        painter.fillRect(QRectF(track.left(), track.bottom() - previewTop, track.width(), previewTop - fill), c);
    }
    if (fill > 0)
        painter.fillRect(QRectF(track.left(), track.bottom() - fill, track.width(), fill), fillColor);
}

void VolumeControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && trackHitArea().contains(event->position()))
        m_screen->_handleVolumePointerDown(event->position() - trackHitArea().topLeft());
}

void VolumeControl::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        m_screen->_handleVolumePointerMove(event->position() - trackHitArea().topLeft());
}

void VolumeControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_screen->_handleVolumePointerUp(event->position() - trackHitArea().topLeft());
}

void VolumeControl::wheelEvent(QWheelEvent *event)
{
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        m_screen->_adjustVolumeBy(steps > 0 ? 1 : -1);
    event->accept();
}

// ---- StatusView

StatusView::StatusView(RemoteControlScreen *screen) : QWidget(screen)
{
    setObjectName(QStringLiteral("remote-status-view"));
    auto *column = new QVBoxLayout(this);
    column->addStretch(1);
    m_spinner = new GifLoadingWidget(45, QColor(0x00, 0xBC, 0xD4), 800, this);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    // The texts share a centred column of at most 560 px. A wrapped label aligned in the page's
    // own column would get its lines' height for the page's width and lose lines to the narrower
    // width it is given; in this column width and height agree.
    auto *texts = new QWidget(this);
    texts->setMaximumWidth(560);
    texts->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *textColumn = new QVBoxLayout(texts);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(6);
    m_text = new QLabel(texts);
    m_text->setObjectName(QStringLiteral("remote-status-text"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    setPixelFont(m_text, 16);
    textColumn->addWidget(m_text);
    m_detail = new QLabel(texts);
    m_detail->setObjectName(QStringLiteral("remote-status-detail"));
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setAlignment(Qt::AlignCenter);
    m_detail->setWordWrap(true);
    setPixelFont(m_detail, 12);
    textColumn->addWidget(m_detail);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(24, 0, 24, 0);
    row->addStretch(1);
    row->addWidget(texts, 100);
    row->addStretch(1);
    column->addLayout(row);
    column->addSpacing(16);
    auto *button = new AppButton(S::of(screen).retry(), AppButton::Kind::primary, this);
    button->setObjectName(QStringLiteral("remote-retry"));
    retry = button;
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

void StatusView::show(Phase phase, const QString &text, const QString &detail, const RemotePalette &palette)
{
    m_phase = phase;
    m_palette = palette;
    m_text->setText(text);
    m_detail->setText(detail);
    m_detail->setVisible(!detail.isEmpty());
    m_spinner->setVisible(phase == Phase::connecting);
    retry->setVisible(phase == Phase::error);
    setTextColour(m_text, palette.text);
    setTextColour(m_detail, QColor(0xFF, 0x5A, 0x5F));
    update();
}

void StatusView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_palette.background);
    if (m_phase == Phase::connecting)
        return;
    // The phase's 64 px icon above the text.
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF icon(width() / 2.0 - 32, m_text->mapTo(this, QPoint(0, 0)).y() - 64 - 16, 64, 64);
    if (m_phase == Phase::error) {
        AppAssets::paintErrorOutline(painter, icon, QColor(0xFF, 0x5A, 0x5F));
    } else {
        painter.drawPixmap(icon.topLeft(), AppAssets::pixmap(QStringLiteral("assets/images/icon_screen.png"), QSize(64, 64),
                                                             devicePixelRatioF(), QColor(0x9E, 0x9E, 0x9E)));
    }
}

} // namespace remotescreen
