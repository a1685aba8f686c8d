/*
 * Shows the screensaver styles as tiles and sends the chosen one to the player after a short
 * pause. A click goes through _selectScreensaver(), which marks the tile and arms the timer;
 * _requestApply() then starts the _applyPendingScreensaver() coroutine, or leaves a flag for the
 * one already running. Page and coroutine work on one shared ApplyState, so a send can finish
 * after the page is gone. close() stops the timer and hands over a choice that is still waiting.
 */
#include "screens/device_settings/screensaver_settings_screen.h"

#include "core/utils/task_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_scope.h"
#include "kit/theme/theme_palette.h"
#include "providers/device_settings_provider.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGridLayout>

namespace {

constexpr int kApplyDelayMs = 250;
constexpr int kPreviewHeight = 84;
constexpr double kTileAspect = 1.4;
// The frame and the badge of the style in use.
const QColor kInUse = QColor::fromRgba(0xFF00D1E0);

} // namespace

_ScreensaverTile::_ScreensaverTile(int style, const QString &name, const QString &image, QWidget *parent)
    : _TapArea(parent)
    , m_style(style)
    , m_name(name)
    , m_image(image)
{
    setObjectName(QStringLiteral("screensaverTile") + QString::number(style));
    setAccessibleName(name);
    setWashRadius(12, 12);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void _ScreensaverTile::setInUse(bool inUse)
{
    if (inUse == m_inUse)
        return;
    m_inUse = inUse;
    setAccessibleDescription(inUse ? S::of(this).screensaverInUse() : QString());
    update();
}

int _ScreensaverTile::heightForWidth(int width) const
{
    // Rounded to the nearest pixel: a width of 170 gives 170 / 1.4 = 121.4, so 121.
    return int(std::lround(width / kTileAspect));
}

QSize _ScreensaverTile::sizeHint() const
{
    return QSize(170, heightForWidth(170));
}

void _ScreensaverTile::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintWash(painter);
    // The 40 px kept back hold the top margin and the name. A 170 x 121 tile gets a preview 154
    // wide and 81 high; the full 84 is reached from a width of 173, where the height is 124.
    const QRectF preview(8, 8, width() - 16, std::min<double>(kPreviewHeight, height() - 40));
    QPainterPath clip;
    clip.addRoundedRect(preview, 10, 10);
    // The clip must end before the frame is drawn, because the frame lies 1 px outside the preview
    // and would be cut off.
    painter.save();
    painter.setClipPath(clip);
    // When the image can't be painted, the placeholder colour fills the same rounded area.
    if (!device_info_art::paint(painter, m_image, preview, QColor())) {
        painter.fillRect(preview, p.coverPlaceholder);
    }
    painter.restore();
    if (m_inUse) {
        painter.setPen(QPen(kInUse, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(preview.adjusted(-1, -1, 1, 1), 11, 11);
        const QString badge = S::of(this).screensaverInUse();
        QFont f = infoPageFont(p, 11, QFont::Medium);
        painter.setFont(f);
        // The 12 px are 6 px of padding on each side of the text.
        const int w = painter.fontMetrics().horizontalAdvance(badge) + 12;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRectF box(rtl ? preview.left() + 6 : preview.right() - 6 - w, preview.top() + 6, w, 18);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(box, 9, 9);
        painter.setPen(kInUse);
        painter.drawText(box, Qt::AlignCenter, badge);
    }
    painter.setFont(infoPageFont(p, 14, m_inUse ? QFont::Medium : QFont::Normal));
    painter.setPen(m_inUse ? kInUse : p.primaryText);
    const QRectF nameRect(4, preview.bottom() + 6, width() - 8, height() - preview.bottom() - 8);
    painter.drawText(nameRect, Qt::AlignHCenter | Qt::AlignTop,
                     painter.fontMetrics().elidedText(m_name, Qt::ElideRight, int(nameRect.width())));
}

ScreensaverSettingsScreen::ScreensaverSettingsScreen(QWidget *parent)
    : _InfoPage(QStringLiteral("screensaverSettingsScreen"), S::of(nullptr).screensaverSettingsTitle(), parent)
    , m_state(std::make_shared<ApplyState>())
    , m_applyTimer(makePageTimer())
{
    setTitle(S::of(this).screensaverSettingsTitle());
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    const QList<Option> options = _getScreensaverOptions(this);
    for (qsizetype i = 0; i < options.size(); ++i) {
        const Option &o = options[i];
        auto *tile = new _ScreensaverTile(o.style, o.name, o.image, this);
        // The style is copied into the lambda because the option list is a local that ends with
        // the constructor.
        connect(tile, &QAbstractButton::clicked, this, [this, style = o.style] { _selectScreensaver(style); });
        // Fills row by row: index 2 lands in row 1, column 0, and the last of the seven options
        // sits alone in row 3.
        grid->addWidget(tile, int(i / 2), int(i % 2));
        m_tiles.append(tile);
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    content()->addLayout(grid);
    content()->addStretch(1);
    // The state may outlive the page, so its callbacks hold a guarded pointer and do nothing once
    // the page is destroyed.
    QPointer<ScreensaverSettingsScreen> self(this);
    m_state->timerRunning = [self] { return self && self->m_applyTimer->isActive(); };
    m_state->redraw = [self] {
        if (self)
            self->render();
    };
}

ScreensaverSettingsScreen::~ScreensaverSettingsScreen()
{
    // Does nothing if onClosed() has already run it. The callbacks are dropped afterwards, as a
    // send still under way keeps the state alive.
    close();
    m_state->timerRunning = nullptr;
    m_state->redraw = nullptr;
}

QList<ScreensaverSettingsScreen::Option> ScreensaverSettingsScreen::_getScreensaverOptions(const QWidget *context)
{
    const S &s = S::of(context);
    // Display order; the vinyl record (3) comes before the VU meter (2).
    return {
        {QStringLiteral("digital_clock"), 0, s.screensaverStyleDigitalClock(), QStringLiteral("assets/images/icon_screensaver_time.png")},
        {QStringLiteral("spectrum"), 1, s.screensaverStyleSpectrumJump(), QStringLiteral("assets/images/icon_screensaver_spectrum.png")},
        {QStringLiteral("vinyl"), 3, s.screensaverStyleVinylRecord(), QStringLiteral("assets/images/icon_screensaver_cd.png")},
        {QStringLiteral("vu_meter"), 2, s.screensaverStyleVuMeter(), QStringLiteral("assets/images/icon_screensaver_vu.png")},
        {QStringLiteral("off"), 4, s.screensaverBlackScreen(), QStringLiteral("assets/images/icon_screensaver_off.png")},
        {QStringLiteral("floating_lyric"), 5, s.screensaverStyleFloatingLyric(), QStringLiteral("assets/images/icon_screensaver_floating_lyric.png")},
        {QStringLiteral("spatial_lyric"), 6, s.screensaverStyleSpatialLyric(), QStringLiteral("assets/images/icon_screensaver_spatial_lyric.png")},
    };
}

_ScreensaverTile *ScreensaverSettingsScreen::tile(int style) const
{
    for (_ScreensaverTile *t : m_tiles)
        if (t->style() == style)
            return t;
    return nullptr;
}

void ScreensaverSettingsScreen::showEvent(QShowEvent *event)
{
    _InfoPage::showEvent(event);
    // A page can be shown more than once; the style is read on the first show only, so a later
    // show doesn't disturb the user's choice.
    if (m_started)
        return;
    m_started = true;
    m_state->provider = AppScope::find<DeviceSettingsProvider>(this);
    // After the first frame: the style in the snapshot the provider holds; later changes are not followed.
    QTimer::singleShot(0, this, [this] {
        if (isClosed() || !m_state->provider)
            return;
        const auto &info = m_state->provider->deviceSettingsInfo();
        const std::optional<qint64> style = info ? info->data.display.number("screen_saver_style") : std::nullopt;
        // A tile clicked before this runs wins over the snapshot.
        if (style && !m_state->selected) {
            m_state->selected = int(*style);
            render();
        }
    });
}

void ScreensaverSettingsScreen::render()
{
    // With no selection the optional equals no style, so every tile loses its mark.
    for (_ScreensaverTile *t : std::as_const(m_tiles))
        t->setInUse(m_state->selected == t->style());
}

void ScreensaverSettingsScreen::_selectScreensaver(int style)
{
    // Another click on the marked tile neither restarts the delay nor sends again.
    if (m_state->selected == style)
        return;
    m_state->selected = style;
    render();
    // Overwrites a choice not yet sent: clicking 1 and then 3 within the delay leaves only 3 to
    // send.
    m_state->pending = style;
    QPointer<ScreensaverSettingsScreen> self(this);
    m_applyTimer->start(kApplyDelayMs, [self] {
        if (self)
            self->_requestApply();
    });
}

void ScreensaverSettingsScreen::_requestApply()
{
    // Keeps sends from overlapping; the running coroutine sees the flag when its send ends and
    // loops for the pending style.
    if (m_state->applying) {
        m_state->reapply = true;
        return;
    }
    runDetached(_applyPendingScreensaver(m_state), QStringLiteral("ScreensaverSettingsScreen apply"));
}

// Static, with the shared pointer taken by value, so the coroutine's own copy keeps the state
// valid across the wait even if the page is deleted.
QCoro::Task<> ScreensaverSettingsScreen::_applyPendingScreensaver(std::shared_ptr<ApplyState> state)
{
    while (true) {
        if (state->applying || !state->pending)
            co_return;
        const int style = *state->pending;
        // Emptied before the wait, so that a value found afterwards is a newer choice.
        state->pending.reset();
        state->reapply = false;
        state->applying = true;
        // Guarded because the provider may be destroyed during the wait; it is tested again before
        // its snapshot is read.
        QPointer<DeviceSettingsProvider> provider = state->provider;
        bool ok = false;
        if (provider) {
            const bool done = co_await provider->updateScreenSaverStyle(style);
            ok = done;
        }
        state->applying = false;
        // A newer pending choice already has its mark on screen, and falling back here would wipe
        // it. Without a snapshot or a style in it, no tile stays marked.
        if (!state->closed && !ok && !state->pending) {
            // Refused: the mark goes back to the style the player has.
            const std::optional<DeviceSettingsInfo> none;
            const auto &info = provider ? provider->deviceSettingsInfo() : none;
            const std::optional<qint64> current = info ? info->data.display.number("screen_saver_style") : std::nullopt;
            state->selected = current ? std::optional<int>(int(*current)) : std::nullopt;
            if (state->redraw)
                state->redraw();
        }
        // Say 1 is being sent when 3 is clicked. If the delay for 3 ends first, reapply is set and
        // the loop sends 3; if the send ends first, reapply is false and the timer starts a new
        // run. Should 2 be clicked after reapply was set, the timer is running again and the loop
        // leaves 2 to it.
        if (!state->reapply || !state->pending)
            co_return;
        // A choice made during the send: its own timer sends it, unless the page has closed.
        if (!state->closed && state->timerRunning && state->timerRunning())
            co_return;
    }
}

void ScreensaverSettingsScreen::onClosed()
{
    close();
}

void ScreensaverSettingsScreen::close()
{
    if (m_state->closed)
        return;
    m_state->closed = true;
    // Stopped first, as the waiting choice is handed over right here instead.
    m_applyTimer->stop();
    // A choice still waiting goes out now, or after the send on its way.
    if (m_state->pending) {
        // Makes a running coroutine go round again; since closed is already set, it skips the
        // timer check. With no send under way, a new run is started.
        m_state->reapply = true;
        if (!m_state->applying)
            runDetached(_applyPendingScreensaver(m_state), QStringLiteral("ScreensaverSettingsScreen apply on close"));
    }
}
