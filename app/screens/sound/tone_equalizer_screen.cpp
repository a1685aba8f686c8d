/*
 * Lets the user switch the tone equaliser, move its ten bands and apply built-in presets. Input
 * changes the screen's own copy of the state first and redraws it; _commit then sends the whole
 * band list and the switch to the provider. The provider's state comes back through
 * _syncSystemState on its changed signal and through _adoptConfirmedState after a write. A drag
 * and writes still under way hold back the signal's updates, and a generation number lets just the
 * newest write settle what is shown. A drag commits on release, while keys and the wheel commit
 * through a restarting timer.
 */
#include "screens/sound/tone_equalizer_screen.h"

#include "core/utils/task_utils.h"
#include "screens/sound/enter_click_button.h"
#include "data/models/tone_equalizer_preset.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_scope.h"
#include "kit/theme/pixel_font.h"
#include "screens/sound/sound_optimization_screen.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/chart_raster.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/settings_item_switch.h"
#include "kit/widgets/common/sideways_row.h"
#include "kit/widgets/common/snack_bar.h"
#include "providers/sound_processing_provider.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The index is the band's position in the gain list. The names serve both as captions and as the
// sliders' accessible names.
const char *const kBandNames[] = {"31", "62", "125", "250", "500", "1k", "2k", "4k", "8k", "16k"};

// Reads the screen's band list through a pointer instead of keeping a copy, so whoever changes the
// list must call update() for the curve to follow. The list must be there whenever the view
// paints.
class CurveView : public QWidget {
public:
    CurveView(const QList<int> *bands, QWidget *parent)
        : QWidget(parent)
        , m_bands(bands)
    {
        setFixedHeight(116);
        setObjectName(QStringLiteral("tone-eq-curve"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        paintToneEqCurve(p, rect(), *m_bands, ThemePalette::of(this).isWhite);
    }

private:
    const QList<int> *m_bands;
};

// Room on each side of a chip's label: the normal amount, and the least that PresetRowFitter may
// shrink it to.
constexpr int kChipPadding = 16;
constexpr int kTightChipPadding = 8;
constexpr int kChipSpacing = 8;

class PresetChip : public EnterClickButton {
public:
    PresetChip(const QString &text, QWidget *parent)
        : EnterClickButton(parent)
    {
        setText(text);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        setFixedHeight(36);
        // The font has to be set before the padding, because setPadding measures the label with
        // the current font and fixes the width from it.
        setPixelFont(this, 14);
        setPadding(kChipPadding);
    }
    int textWidth() const { return QFontMetrics(font()).horizontalAdvance(text()); }
    void setPadding(int padding) { setFixedWidth(textWidth() + 2 * padding); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette palette = ThemePalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette.isWhite ? QColor(0, 0, 0) : QColor(255, 255, 255);
        fill.setAlphaF(underMouse() && isEnabled() ? 0.16 : 0.08);
        p.setPen(FocusFrame::shows(this) ? QPen(palette.accent, 1.5) : Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 18, 18);
        QColor text = palette.primaryText;
        if (!isEnabled())
            text.setAlphaF(0.35);
        p.setPen(text);
        p.drawText(rect(), Qt::AlignCenter, this->text());
    }
};

// Where the row is wide enough for every preset with less room around the labels, the chips give
// up some of it so that all of them show and none is cut at the row's edge; a narrower row keeps
// the full chips and scrolls.
class PresetRowFitter : public QObject {
public:
    // Belongs to the viewport it watches and is deleted with it. The chips stay owned by their
    // row.
    PresetRowFitter(QWidget *viewport, QWidget *chips, const QList<PresetChip *> &row)
        : QObject(viewport)
        , m_chips(chips)
        , m_row(row)
    {
        viewport->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            fit(static_cast<QWidget *>(watched)->width());
        return QObject::eventFilter(watched, event);
    }

private:
    // Shares the width left after labels and gaps between the two sides of each chip. With ten
    // chips, 500 of labels and 72 of gaps, a width of 800 gives 228 / 20 = 11, so the chips shrink
    // and fit. A width of 700 gives 6, below the minimum, so the full 16 returns and the row
    // scrolls. A width of 1000 gives 21 and is capped at 16. Rounding down keeps the total within
    // the width.
    void fit(int width)
    {
        if (m_row.isEmpty())
            return;
        int labels = 0;
        for (const PresetChip *chip : m_row)
            labels += chip->textWidth();
        const int gaps = kChipSpacing * int(m_row.size() - 1);
        const int fitting = (width - labels - gaps) / (2 * int(m_row.size()));
        const int padding = fitting >= kTightChipPadding ? std::min(fitting, kChipPadding) : kChipPadding;
        for (PresetChip *chip : m_row)
            chip->setPadding(padding);
        // The scroll area does not resize its content by itself here, so the row has to take its
        // new width explicitly.
        m_chips->adjustSize();
    }

    QWidget *m_chips;
    QList<PresetChip *> m_row;
};

} // namespace

// Draws five grid lines and, over them, the gains from left to right with zero at mid-height. An
// empty list or a single band leaves just the grid.
void paintToneEqCurve(QPainter &p, const QRectF &r, const QList<int> &bands, bool whiteTheme)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor grid = whiteTheme ? QColor(0, 0, 0, 25) : QColor(255, 255, 255, 25);
    p.setPen(QPen(grid, 1));
    for (int i = 0; i <= 4; ++i) {
        const double y = r.top() + r.height() * i / 4.0;
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    }
    // With one band the spacing below would divide by zero.
    if (bands.size() >= 2) {
        QPolygonF line;
        for (int i = 0; i < bands.size(); ++i) {
            const double x = r.left() + i * r.width() / (bands.size() - 1);
            // A gain of 12 lies 42 percent of the height above the middle, which leaves a margin
            // of 8 percent. At a height of 116, gain 12 lands at about 9.3 and gain -12 at about
            // 106.7.
            const double y = r.top() + r.height() / 2 - (bands.at(i) / 12.0) * r.height() * 0.42;
            line << QPointF(x, y);
        }
        QPen pen(QColor(67, 165, 255), 3);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        ChartRaster::drawPolyline(p, line.constData(), int(line.size()));
    }
    p.restore();
}

// Maps the slider's steps of -12 to 12 onto a shown scale of -5.0 to 5.0 with one decimal: 12
// gives "5.0", 1 gives "0.4" and -1 gives "-0.4".
QString ToneEqualizerScreen::bandValueText(int gain)
{
    return QString::number(gain * 5.0 / 12.0, 'f', 1);
}

// The provider may be null; showEvent then looks for one. The controls start at neutral values and
// get real ones from the first read.
ToneEqualizerScreen::ToneEqualizerScreen(SoundProcessingProvider *provider, QWidget *parent)
    : SoundPageScaffold(QString(), parent)
    , m_provider(provider)
    , m_wheelCommit(new QTimer(this))
{
    setObjectName(QStringLiteral("tone-equalizer-screen"));
    const S &s = S::of(this);
    setTitle(s.toneEqualizer());

    auto *head = new SoundPanel(bodyWidget());
    auto *headRow = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    auto *heading = new QLabel(s.toneEqualizer(), head);
    setPixelFont(heading, 17, QFont::DemiBold);
    auto *hint = new QLabel(s.toneEqLayerHint(), head);
    setPixelFont(hint, 13);
    hint->setWordWrap(true);
    hint->setForegroundRole(QPalette::PlaceholderText);
    texts->addWidget(heading);
    texts->addWidget(hint);
    headRow->addLayout(texts, 1);
    m_switch = new SettingsItemSwitch(false, [this](bool value) { _setEnabled(value); }, s.toneEqualizer(), head);
    m_switch->setObjectName(QStringLiteral("tone-eq-switch"));
    headRow->addWidget(m_switch, 0, Qt::AlignVCenter);
    head->content()->addLayout(headRow);
    body()->addWidget(head);

    auto *bandsPanel = new SoundPanel(bodyWidget());
    // The view gets the address of the list, so later changes to _bands need no hand-over, just an
    // update().
    m_curve = new CurveView(&_bands, bandsPanel);
    bandsPanel->content()->addWidget(m_curve);
    bandsPanel->content()->addSpacing(10);
    auto *columns = new QHBoxLayout;
    columns->setSpacing(2);
    for (int i = 0; i < 10; ++i) {
        auto *col = new QVBoxLayout;
        auto *value = new QLabel(bandValueText(0), bandsPanel);
        value->setAlignment(Qt::AlignCenter);
        // A signed number reads left to right in every language ("-0.4", never "0.4-").
        value->setLayoutDirection(Qt::LeftToRight);
        QFont vf = value->font();
        vf.setPixelSize(11);
        value->setFont(vf);
        auto *slider = new QSlider(Qt::Vertical, bandsPanel);
        slider->setObjectName(QStringLiteral("tone-eq-band-%1").arg(i));
        slider->setRange(-12, 12);
        slider->setSingleStep(1);
        slider->setPageStep(1);
        slider->setMinimumHeight(180);
        slider->setAccessibleName(QString::fromLatin1(kBandNames[i]));
        slider->installEventFilter(this);
        auto *name = new QLabel(QString::fromLatin1(kBandNames[i]), bandsPanel);
        name->setAlignment(Qt::AlignCenter);
        name->setFont(vf);
        col->addWidget(value);
        col->addWidget(slider, 1, Qt::AlignHCenter);
        col->addWidget(name);
        columns->addLayout(col, 1);
        m_sliders.append(slider);
        m_values.append(value);
        // While this flag is set, provider updates are ignored and value changes do not start the
        // commit timer.
        connect(slider, &QSlider::sliderPressed, this, [this] { m_dragging = true; });
        connect(slider, &QSlider::valueChanged, this, [this, i](int v) {
            // A value equal to the stored one is no edit, so it neither drops the preset nor
            // starts a write.
            if (!adjustmentsEnabled() || _bands.at(i) == v)
                return;
            _bands[i] = v;
            // A band moved by hand breaks the link to the chosen preset. The bands are compared
            // with the presets again when _adoptConfirmedState runs.
            m_selectedPresetId.reset();
            m_values.at(i)->setText(bandValueText(v));
            m_curve->update();
            // Keys and the wheel commit once, a moment after their last step.
            if (!m_dragging)
                m_wheelCommit->start();
        });
        connect(slider, &QSlider::sliderReleased, this, [this] {
            // Cleared before the commit, since _runCommit adopts the provider's state only outside
            // a drag, and cleared even if adjusting became impossible meanwhile.
            m_dragging = false;
            if (adjustmentsEnabled())
                _commit();
        });
    }
    bandsPanel->content()->addLayout(columns);
    body()->addWidget(bandsPanel);

    // Each start() restarts the wait, so a quick run of steps ends in a single write. The timeout
    // checks again whether adjusting is allowed, as that may have changed during the wait.
    m_wheelCommit->setSingleShot(true);
    m_wheelCommit->setInterval(kWheelCommitDelayMs);
    connect(m_wheelCommit, &QTimer::timeout, this, [this] {
        if (adjustmentsEnabled())
            _commit();
    });

    m_presetRow = new QScrollArea(bodyWidget());
    m_presetRow->setObjectName(QStringLiteral("tone-eq-presets"));
    m_presetRow->setFrameShape(QFrame::NoFrame);
    // Fits one row of chips exactly: 36 for the chip and 3 above and below it.
    m_presetRow->setFixedHeight(42);
    m_presetRow->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_presetRow->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_presetRow->setAutoFillBackground(false);
    m_presetRow->viewport()->setAutoFillBackground(false);
    SidewaysRow::attach(m_presetRow);
    auto *chips = new QWidget;
    chips->setAutoFillBackground(false);
    auto *chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 3, 0, 3);
    chipRow->setSpacing(kChipSpacing);
    QList<PresetChip *> row;
    const auto &presets = ToneEqualizerPreset::builtInPresets();
    for (int i = 0; i < presets.size(); ++i) {
        auto *chip = new PresetChip(tonePresetLabelFor(s, presets.at(i).id, presets.at(i).label), chips);
        chip->setObjectName(QStringLiteral("tone-eq-preset-") + presets.at(i).id);
        // Captures the index; _applyPreset looks the preset up again and checks the range.
        connect(chip, &QAbstractButton::clicked, this, [this, i] { _applyPreset(i); });
        chipRow->addWidget(chip);
        m_chips.append(chip);
        row.append(chip);
    }
    m_presetRow->setWidget(chips);
    new PresetRowFitter(m_presetRow->viewport(), chips, row);
    // QScrollArea::setWidget switches the background fill on for its widget, so it has to be
    // switched off again here or the row would cover the page's gradient.
    chips->setAutoFillBackground(false);
    // The scroll range is known once the row has been laid out, so a reveal that came too early
    // gets another chance here.
    connect(m_presetRow->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { _scheduleInitialPresetReveal(); });
    body()->addWidget(m_presetRow);
    body()->addStretch(1);
    // Comes last because the first read fills the switch, sliders, chips and curve, which must
    // exist by then.
    if (m_provider)
        _firstRead();
}

// Governs the sliders and chips, not the switch, so the equaliser can still be turned on from
// here. Bypass reasons 3 and 4 lock the adjustments; other reasons do not.
bool ToneEqualizerScreen::adjustmentsEnabled() const
{
    return _enabled && !_measurementActive && _bypassReason != 3 && _bypassReason != 4;
}

void ToneEqualizerScreen::showEvent(QShowEvent *event)
{
    SoundPageScaffold::showEvent(event);
    // If no provider is found, m_initialized stays false and the next show tries again.
    if (!m_initialized) {
        m_provider = AppScope::find<SoundProcessingProvider>(this);
        if (m_provider)
            _firstRead();
    }
    _scheduleInitialPresetReveal();
}

void ToneEqualizerScreen::_firstRead()
{
    if (m_initialized)
        return;
    // Guards the connection below: a second one would run _syncSystemState twice for each signal.
    m_initialized = true;
    connect(m_provider, &SoundProcessingProvider::changed, this, &ToneEqualizerScreen::_syncSystemState);
    _adoptConfirmedState();
}

// Pushes the local state into the controls and never writes to the provider itself.
void ToneEqualizerScreen::_refreshControls()
{
    m_switch->setValue(_enabled);
    const bool adjustable = adjustmentsEnabled();
    for (int i = 0; i < m_sliders.size(); ++i) {
        QSlider *slider = m_sliders.at(i);
        // The slider being dragged keeps its handle where the user holds it; the others follow the
        // state.
        if (!m_dragging || !slider->isSliderDown()) {
            // Filling a slider must not count as user input. A stored gain of 15 would be clamped
            // to 12 by the slider, and the value handler would take that for an edit and start a
            // commit.
            const QSignalBlocker block(slider);
            // value() yields 0 for a band missing from a short list, where at() would be out of
            // bounds.
            slider->setValue(_bands.value(i));
        }
        slider->setEnabled(adjustable);
        m_values.at(i)->setText(bandValueText(_bands.value(i)));
    }
    for (QAbstractButton *chip : m_chips)
        chip->setEnabled(adjustable);
    m_curve->update();
}

void ToneEqualizerScreen::_syncSystemState()
{
    // During a drag or a write the local values are ahead of the provider's, and taking its state
    // now would make the controls jump back.
    if (!m_provider || m_dragging || m_commitsInFlight > 0)
        return;
    const SoundProcessingState &state = m_provider->state();
    const bool bandsDiffer = state.toneEqBands != _bands;
    // Leaves the controls alone when a changed signal brings nothing new for this screen.
    if (_enabled == state.toneEqEnabled && _bypassReason == state.bypassReason && _measurementActive == state.roomMeasurementActive
        && !bandsDiffer)
        return;
    _enabled = state.toneEqEnabled;
    _bypassReason = state.bypassReason;
    _measurementActive = state.roomMeasurementActive;
    _bands = state.toneEqBands;
    // The preset is looked up again just when the bands changed, so a mere change of the switch or
    // bypass reason keeps the current selection.
    if (bandsDiffer) {
        const auto match = ToneEqualizerPreset::matchBuiltIn(_bands);
        m_selectedPresetId = match ? std::optional<QString>(match->id) : std::nullopt;
    }
    _refreshControls();
}

// Takes the provider's state without comparing it first. The callers make sure that a provider
// exists and that no newer edit is lost.
void ToneEqualizerScreen::_adoptConfirmedState()
{
    const SoundProcessingState &state = m_provider->state();
    _enabled = state.toneEqEnabled;
    _bypassReason = state.bypassReason;
    _measurementActive = state.roomMeasurementActive;
    _bands = state.toneEqBands;
    const auto match = ToneEqualizerPreset::matchBuiltIn(_bands);
    m_selectedPresetId = match ? std::optional<QString>(match->id) : std::nullopt;
    _refreshControls();
}

// Shows the new position at once, then writes it together with the current bands.
void ToneEqualizerScreen::_setEnabled(bool enabled)
{
    _enabled = enabled;
    _refreshControls();
    _commit();
}

void ToneEqualizerScreen::_applyPreset(int index)
{
    const auto &presets = ToneEqualizerPreset::builtInPresets();
    if (!adjustmentsEnabled() || index < 0 || index >= presets.size())
        return;
    m_selectedPresetId = presets.at(index).id;
    _bands = presets.at(index).gains;
    _refreshControls();
    _commit();
}

// Starts a write of the whole state, so a commit also carries steps still waiting for the timer.
// Without a provider it does nothing, and the local change is merely shown.
void ToneEqualizerScreen::_commit()
{
    if (!m_provider)
        return;
    // The waiting steps are part of this write; a later timeout would send the same values again.
    m_wheelCommit->stop();
    const qint64 generation = ++m_commitGeneration;
    ++m_commitsInFlight;
    // Taken before the write starts, because the provider's room-correction state may differ once
    // the answer is in.
    const bool announce = _enabled && m_provider->state().roomCorrectionEnabled;
    runDetached(_runCommit(generation, announce, _bands, _enabled), QStringLiteral("tone equaliser write"));
}

// Takes the bands by value, so edits made while the write is pending cannot alter what it sends.
// The generation tells on return whether a newer commit has started.
QCoro::Task<> ToneEqualizerScreen::_runCommit(qint64 generation, bool announceModeSwitch, QList<int> bands, bool enabled)
{
    QPointer<ToneEqualizerScreen> self(this);
    QPointer<SoundProcessingProvider> provider = m_provider;
    bool ok = false;
    try {
        ok = co_await provider->setToneEq(bands, enabled);
    } catch (...) {
        // An exception counts as a failed write; catching it here lets the count of pending writes
        // still go down.
        ok = false;
    }
    // The screen may have been closed during the wait, so no member may be touched before this
    // check.
    if (!self)
        co_return;
    // Must precede the generation check: an outdated write that left without counting down would
    // block _syncSystemState for good.
    --m_commitsInFlight;
    // If write 5 starts while write 4 is pending, the answer to 4 changes nothing on screen and
    // shows no message, even when it failed.
    if (generation != m_commitGeneration || !provider)
        co_return;
    // Steps taken while this write was on its way are newer than what it confirms: they stay,
    // and their own commit follows.
    if (!m_dragging && !m_wheelCommit->isActive())
        _adoptConfirmedState();
    const S &s = S::of(this);
    if (!ok)
        SnackBar::show(this, s.soundProcessingSaveFailed());
    else if (announceModeSwitch)
        SnackBar::show(this, s.toneEqModeSwitched());
}

// Scrolls the row towards the selected preset once, and never again after that, so it does not
// undo the user's own scrolling. Several requests before the event loop runs collapse into one.
void ToneEqualizerScreen::_scheduleInitialPresetReveal()
{
    if (m_revealDone || m_revealScheduled)
        return;
    m_revealScheduled = true;
    // Waits for the next turn of the event loop, when pending layout work has had a chance to run.
    // The timer is bound to the screen and is dropped if the screen goes first.
    QTimer::singleShot(0, this, [this] {
        m_revealScheduled = false;
        // A hidden screen leaves the reveal open for the next show.
        if (m_revealDone || !isVisible())
            return;
        const int index = m_selectedPresetId ? ToneEqualizerPreset::indexOf(*m_selectedPresetId) : -1;
        // With no preset selected, or the first one, the row already starts at the right place.
        if (index <= 0) {
            m_revealDone = true;
            return;
        }
        QScrollBar *bar = m_presetRow->horizontalScrollBar();
        // Nothing to scroll, perhaps because the layout is not ready. The reveal stays open, and a
        // change of the scroll range tries again.
        if (bar->maximum() <= 0)
            return;
        m_revealDone = true;
        // Places the row in proportion to the index: with a maximum of 300, index 3 scrolls to 100
        // and index 9 to the end. The clamp holds any higher index at the end.
        bar->setValue(std::clamp(int(std::lround(bar->maximum() * index / 9.0)), bar->minimum(), bar->maximum()));
    });
}

