/*
 * Shows the sound processing page: a heading and status line, two cards that lead to room
 * correction and the tone equalizer, and a ring background that moves while processing is active.
 * Entry goes through a support check that ends in a toast or in the pushed page. The provider
 * holds the state: a two-second timer and the pull gesture ask it to refresh, and its change
 * signal runs the rebuild, which writes state into the widgets. Painting reads only the active
 * flag kept by the last rebuild, the ring progress and the theme. Asynchronous steps hold guarded
 * pointers, because page and provider can go away while a task is suspended.
 */
#include "screens/sound/sound_optimization_screen.h"

#include "core/utils/task_utils.h"
#include "data/models/tone_equalizer_preset.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "screens/sound/room_correction_screen.h"
#include "screens/sound/tone_equalizer_screen.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/toast_utils.h"
#include "providers/sound_processing_provider.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QRadialGradient>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace {

// Time for one ring to travel from the innermost to the outermost radius. The five rings are
// evenly spaced in phase, so they follow each other 840 ms apart.
constexpr int kRingPeriodMs = 4200;
// Fixed progress for reduced motion. It gives the phases 0.35, 0.55, 0.75, 0.95 and 0.15, so all
// five rings stay visible; at 0 the first ring would have zero opacity.
constexpr double kReducedMotionProgress = 0.35;

QLabel *label(QWidget *parent, int px, bool bold, Qt::Alignment align = Qt::AlignLeft)
{
    QLabel *l = soundTextLabel(QString(), px, bold ? QFont::Bold : QFont::Normal, parent);
    // Leading and trailing: right to left, a text starts at the right.
    l->setAlignment(align);
    return l;
}

} // namespace

// Built-in ids get a translated name and any other id keeps the label passed in, so a new preset
// shows its untranslated label until it has a line here.
QString tonePresetLabelFor(const S &s, const QString &id, const QString &label)
{
    if (id == QLatin1String("none")) return s.eqPresetNone();
    if (id == QLatin1String("bass")) return s.eqPresetBass();
    if (id == QLatin1String("live")) return s.eqPresetLive();
    if (id == QLatin1String("rock")) return s.eqPresetRock();
    if (id == QLatin1String("pop")) return s.eqPresetPop();
    if (id == QLatin1String("vocal")) return s.eqPresetVocal();
    if (id == QLatin1String("jazz")) return s.eqPresetJazz();
    if (id == QLatin1String("electronic")) return s.eqPresetElectronic();
    if (id == QLatin1String("clear")) return s.eqPresetClear();
    if (id == QLatin1String("classical")) return s.eqPresetClassical();
    return label;
}

// The page can be built without a provider; showEvent then looks one up. All labels and cards must
// exist before the closing _rebuild call, which dereferences them without checks.
SoundOptimizationScreen::SoundOptimizationScreen(SoundProcessingProvider *provider, QWidget *parent)
    : SoundPageScaffold(QString(), parent)
    , m_provider(provider)
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("sound-optimization-screen"));
    m_title = label(bodyWidget(), 26, true);
    m_title->setObjectName(QStringLiteral("sound-processing-title"));
    m_status = label(bodyWidget(), 14, false);
    m_status->setObjectName(QStringLiteral("sound-processing-status"));
    m_roomCard = new SoundNavigationCard(SoundIcons::Icon::roomCalibration, bodyWidget());
    m_roomCard->setObjectName(QStringLiteral("sound-room-card"));
    m_toneCard = new SoundNavigationCard(SoundIcons::Icon::mixer, bodyWidget());
    m_toneCard->setObjectName(QStringLiteral("sound-tone-eq-card"));
    m_footnote = label(bodyWidget(), 12, false, Qt::AlignHCenter);
    body()->addSpacing(12);
    body()->addWidget(m_title);
    body()->addWidget(m_status);
    body()->addSpacing(16);
    body()->addWidget(m_roomCard);
    body()->addWidget(m_toneCard);
    body()->addSpacing(8);
    body()->addWidget(m_footnote);
    body()->addStretch(1);
    connect(m_roomCard, &QAbstractButton::clicked, this, &SoundOptimizationScreen::_openRoom);
    connect(m_toneCard, &QAbstractButton::clicked, this, &SoundOptimizationScreen::_openToneEq);

    auto *pull = new PullToRefresh(scrollArea());
    // Without a provider nothing would end the spinner later, so it is stopped at once. Otherwise
    // it turns until the refresh has finished.
    connect(pull, &PullToRefresh::refreshRequested, this, [this, pull] {
        if (!m_provider) {
            pull->setRefreshing(false);
            return;
        }
        QPointer<PullToRefresh> guard(pull);
        // The lambda captures nothing and takes its pointers as parameters, because parameters are
        // copied into the coroutine frame while captures would die with the temporary lambda at
        // the first suspension. Both pointers are guarded, as the page may close during the
        // refresh.
        runDetached([](QPointer<SoundProcessingProvider> provider, QPointer<PullToRefresh> spinner) -> QCoro::Task<> {
            if (provider)
                co_await provider->refresh();
            if (spinner)
                spinner->setRefreshing(false);
        }(m_provider, guard), QStringLiteral("sound processing pull refresh"));
    });

    // Only the interval is set here; polling starts after the first show.
    m_timer->setInterval(2000);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (m_provider)
            runDetached(m_provider->refresh(), QStringLiteral("sound processing refresh"));
    });

    // The rings advance at most 60 times a second and repaint only the corner they cover.
    auto *frames = new QTimer(this);
    frames->setInterval(16);
    auto *clock = new QElapsedTimer;
    clock->start();
    // QElapsedTimer is no QObject and has no parent to free it. The destroyed signal is emitted
    // before the children are deleted, so the frame timer still exists as the connection's context
    // when this runs.
    connect(this, &QObject::destroyed, frames, [clock] { delete clock; });
    connect(frames, &QTimer::timeout, this, [this, clock] {
        // Position within the current lap, from 0 up to but not including 1: after 5250 ms the
        // remainder is 1050, which gives 0.25. It comes from elapsed time, so late or dropped
        // ticks do not slow the rings.
        setProperty("_ringProgress", double(clock->elapsed() % kRingPeriodMs) / kRingPeriodMs);
        if (m_active)
            update(QRect(width() / 3, height() / 3, width() - width() / 3, height() - height() / 3));
    });
    setProperty("_ringProgress", 0.0);
    if (!soundReducedMotion())
        frames->start();
    _rebuild();
}

SoundOptimizationScreen::~SoundOptimizationScreen() = default;

double SoundOptimizationScreen::backgroundProgress() const
{
    return soundReducedMotion() ? kReducedMotionProgress : property("_ringProgress").toDouble();
}

// The task ends when the pushed page closes, or earlier if there is no provider, the caller is
// gone or hidden, or the check does not report support.
QCoro::Task<> SoundOptimizationScreen::openIfSupported(QWidget *context)
{
    QPointer<QWidget> caller(context);
    QPointer<SoundProcessingProvider> provider = AppScope::find<SoundProcessingProvider>(context);
    if (!provider)
        co_return;
    const SoundProcessingEntryAvailability outcome = co_await provider->checkEntryAvailability();
    // The check suspends, so the caller may have been destroyed or covered meanwhile. Neither a
    // toast nor a page should then appear, and the texts are looked up only once the caller is
    // known to be alive.
    if (!caller || !caller->isVisible())
        co_return;
    const S &s = S::of(caller);
    switch (outcome) {
    case SoundProcessingEntryAvailability::queryFailed:
        ToastUtils::show(caller, s.queryDeviceSupportFailed());
        co_return;
    case SoundProcessingEntryAvailability::unsupported:
        ToastUtils::show(caller, s.soundProcessingUnavailableOnDevice());
        co_return;
    case SoundProcessingEntryAvailability::available:
        break;
    }
    RouteFuture closed = AppNavigator::push(caller, [provider] { return new SoundOptimizationScreen(provider); },
                                            AppPushOptions()
                                                .withBottomBarBehavior(BottomBarBehavior::hidden)
                                                .withSettings(RouteSettings{QStringLiteral("sound_optimization"), {}}));
    co_await closed;
}

QString SoundOptimizationScreen::titleFor(const S &s, const SoundProcessingState &state)
{
    return state.roomCorrectionActive || state.toneEqActive ? s.soundProcessingActive() : s.soundProcessingTransparent();
}

// The order of the tests is the priority: a running measurement hides any bypass reason, and a
// bypass reason hides the list of active features. With both features active and no bypass, the
// names are joined by a dot into one line.
QString SoundOptimizationScreen::statusLineFor(const S &s, const SoundProcessingState &state)
{
    if (state.roomMeasurementActive)
        return s.roomMeasurementBypass();
    if (state.bypassReason == 4)
        return s.soundHighSampleRateBypass();
    if (state.bypassReason == 3)
        return s.soundFormatBypass();
    if (state.roomCorrectionActive || state.toneEqActive) {
        QStringList parts;
        if (state.roomCorrectionActive)
            parts << s.roomCorrection();
        if (state.toneEqActive)
            parts << s.toneEqualizer();
        return s.soundProcessingApplying(parts.join(QStringLiteral(" · ")));
    }
    return s.soundProcessingTransparentDescription();
}

// The cards follow the enabled flags, while heading, status line and background follow the active
// flags. Bands that match no built-in preset are shown as custom.
QString SoundOptimizationScreen::toneEqSubtitleFor(const S &s, const SoundProcessingState &state)
{
    if (!state.toneEqEnabled)
        return s.toneEqOverviewDescription();
    const auto preset = ToneEqualizerPreset::matchBuiltIn(state.toneEqBands);
    return s.soundFeatureEnabledDetail(preset ? tonePresetLabelFor(s, preset->id, preset->label) : s.toneEqCustom());
}

QString SoundOptimizationScreen::roomSubtitle() const
{
    const S &s = S::of(this);
    if (!m_provider || !m_provider->state().roomCorrectionEnabled)
        return s.roomCorrectionOverviewDescription();
    const auto active = m_provider->activeRoomProfile();
    // A missing profile and a name made only of spaces both end as an empty string, which selects
    // the general description.
    const QString name = active ? active->name.trimmed() : QString();
    return s.soundFeatureEnabledDetail(name.isEmpty() ? s.lowFrequencyRoomOptimization() : name);
}

void SoundOptimizationScreen::_rebuild()
{
    const S &s = S::of(this);
    // One copy serves the whole rebuild, so heading, cards and background agree. Without a
    // provider, the default state fills the page.
    const SoundProcessingState state = m_provider ? m_provider->state() : SoundProcessingState();
    setTitle(s.roomCalibrationTitle());
    const bool active = state.roomCorrectionActive || state.toneEqActive;
    // A change of the flag alters the ground across the whole page, so everything is repainted;
    // the frame timer updates only the lower right part.
    if (active != m_active) {
        m_active = active;
        update();
    }
    const QString title = titleFor(s, state), status = statusLineFor(s, state);
    if (m_title->text() != title)
        m_title->setText(title);
    if (m_status->text() != status)
        m_status->setText(status);
    const QString roomSub = roomSubtitle(), toneSub = toneEqSubtitleFor(s, state);
    // Compared before setContent replaces the old values. The empty title test makes the first
    // fill count even if subtitles and flags already match.
    if (m_roomCard->subtitle() != roomSub || m_roomCard->isActive() != state.roomCorrectionEnabled
        || m_toneCard->subtitle() != toneSub || m_toneCard->isActive() != state.toneEqEnabled || m_roomCard->text().isEmpty())
        ++m_cardRebuilds;
    m_roomCard->setContent(s.roomCorrection(), roomSub, state.roomCorrectionEnabled);
    m_toneCard->setContent(s.toneEqualizer(), toneSub, state.toneEqEnabled);
    m_footnote->setText(s.soundProcessingOrderHint());
    const ThemePalette palette = ThemePalette::of(this);
    // Light texts on the dark ground; the white theme's ground is pale and takes its own texts.
    QPalette pal = m_title->palette();
    pal.setColor(QPalette::WindowText, palette.isWhite ? palette.primaryText : QColor(Qt::white));
    m_title->setPalette(pal);
    pal.setColor(QPalette::WindowText, palette.isWhite ? palette.secondaryText : QColor(255, 255, 255, 180));
    m_status->setPalette(pal);
    m_footnote->setPalette(pal);
}

void SoundOptimizationScreen::showEvent(QShowEvent *event)
{
    SoundPageScaffold::showEvent(event);
    // A page can be shown many times, for instance when it is uncovered again. Without this guard
    // each show would add another connection and _rebuild would run several times per change.
    if (m_started)
        return;
    m_started = true;
    if (!m_provider)
        m_provider = AppScope::find<SoundProcessingProvider>(this);
    if (m_provider)
        connect(m_provider, &SoundProcessingProvider::changed, this, &SoundOptimizationScreen::_rebuild);
    _rebuild();
    // Deferred until control returns to the event loop, so the show event finishes first. With
    // this as context, the call is dropped if the page is destroyed before then.
    QTimer::singleShot(0, this, [this] {
        if (m_provider)
            runDetached(m_provider->refresh(), QStringLiteral("sound processing refresh"));
        m_timer->start();
    });
}

void SoundOptimizationScreen::changeEvent(QEvent *event)
{
    SoundPageScaffold::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        _rebuild();
}

void SoundOptimizationScreen::paintBackground(QPainter &p, const QRectF &rect, bool active, double progress, bool light)
{
    p.setRenderHint(QPainter::Antialiasing);
    if (light) {
        // The white theme: a pale ground with the rings in the accent blue.
        QLinearGradient g(rect.topLeft(), rect.bottomLeft());
        g.setColorAt(0, QColor::fromRgb(active ? 0xDCE7FA : 0xE9EEF7));
        g.setColorAt(1, QColor::fromRgb(0xF7F8FB));
        p.fillRect(rect, g);
    } else {
        // The black fill is needed under the inactive glow, whose colours are translucent; the
        // active gradient is opaque and covers it.
        p.fillRect(rect, Qt::black);
    }
    if (light) {
    } else if (active) {
        QLinearGradient g(rect.topLeft(), rect.bottomLeft());
        g.setColorAt(0, QColor::fromRgb(0x0B1E3F));
        g.setColorAt(1, QColor::fromRgb(0x02060E));
        p.fillRect(rect, g);
    } else {
        QRadialGradient g(QPointF(rect.right(), rect.bottom() * 0.85), rect.width() * 0.8);
        g.setColorAt(0, QColor(60, 70, 90, 70));
        g.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(rect, g);
    }
    // The centre lies 8 percent of the width beyond the right edge, so only arcs show. For a 400
    // by 800 area at the origin it is at (432, 656).
    const QPointF centre(rect.right() + rect.width() * 0.08, rect.top() + rect.height() * 0.82);
    const double maxRadius = std::hypot(rect.width(), rect.height()) * 0.75;
    p.setBrush(Qt::NoBrush);
    if (active) {
        for (int i = 0; i < 5; ++i) {
            // Phase runs from 0 to 1 and wraps: ring 4 at progress 0.35 gives 1.15, so 0.15, and a
            // radius of 0.2775 times the maximum. Opacity follows a half sine that is zero at both
            // ends, which hides the jump from the outer radius back to the inner one.
            const double phase = std::fmod(i / 5.0 + progress, 1.0);
            const double radius = maxRadius * (0.15 + 0.85 * phase);
            QColor c = QColor::fromRgb(light ? 0x2A5BD8 : 0x6FB0FF);
            c.setAlphaF((light ? 0.25 : 0.35) * std::sin(phase * M_PI));
            p.setPen(QPen(c, 1.6));
            p.drawEllipse(centre, radius, radius);
        }
    } else {
        for (int i = 0; i < 4; ++i) {
            // Resting rings ignore progress and stand at 0.25, 0.45, 0.65 and 0.85 of the maximum
            // radius.
            const double radius = maxRadius * (0.25 + 0.2 * i);
            p.setPen(QPen(light ? QColor(0, 0, 0, 16) : QColor(255, 255, 255, 14), 1.2));
            p.drawEllipse(centre, radius, radius);
        }
    }
}

void SoundOptimizationScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintBackground(p, rect(), m_active, backgroundProgress(), ThemePalette::of(this).isWhite);
}

void SoundOptimizationScreen::_openRoom()
{
    // The builder captures a guarded copy instead of the page, so it never touches this page and
    // passes null if the provider is gone when it runs.
    QPointer<SoundProcessingProvider> provider = m_provider;
    AppNavigator::push(this, [provider] { return new RoomCorrectionScreen(provider); },
                       AppPushOptions()
                           .withBottomBarBehavior(BottomBarBehavior::hidden)
                           .withSettings(RouteSettings{QStringLiteral("room_correction"), {}}));
}

void SoundOptimizationScreen::_openToneEq()
{
    QPointer<SoundProcessingProvider> provider = m_provider;
    AppNavigator::push(this, [provider] { return new ToneEqualizerScreen(provider); },
                       AppPushOptions()
                           .withBottomBarBehavior(BottomBarBehavior::hidden)
                           .withSettings(RouteSettings{QStringLiteral("tone_equalizer"), {}}));
}
