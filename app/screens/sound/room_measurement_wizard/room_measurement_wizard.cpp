/*
 * Shows the room measurement flow as one full screen per stage, with RoomMeasurementWizardState
 * holding the flow and this widget only drawing it. User actions call into the state, whose change
 * signal leads to a comparison of signatures: an equal one moves small parts in place, a different
 * one builds a new screen and swaps it in. Each build method fills a common frame of header,
 * scrolling column and optional action panel, and may name a primary button for the Enter key.
 * Dialogs run as coroutines that must check that the wizard still exists after each wait.
 */
#include "screens/sound/room_measurement_wizard/room_measurement_wizard.h"

#include "core/platform/media_module.h"
#include "data/services/device_http_client.h"
#include "kit/navigation/device_scope.h"
#include "screens/shell/back_key_dispatcher.h"
#include "screens/sound/room_measurement_wizard/calibration_step_progress.h"
#include "screens/sound/room_measurement_wizard/room_measurement_demo_channel.h"
#include "screens/sound/enter_click_button.h"
#include "screens/sound/room_measurement_wizard/audio_detection_visual.h"
#include "screens/sound/room_measurement_wizard/calibration_wizard_header.h"
#include "screens/sound/room_measurement_wizard/channel_choice_card.h"
#include "screens/sound/room_measurement_wizard/coverage_choice_card.h"
#include "screens/sound/room_measurement_wizard/magic_rings_visual.h"
#include "screens/sound/room_measurement_wizard/measurement_input_panel.h"
#include "screens/sound/room_measurement_wizard/microphone_choice_row.h"
#include "screens/sound/room_measurement_wizard/room_measurement_wizard_views.h"
#include "screens/sound/room_measurement_wizard/wizard_illustration.h"
#include "screens/sound/room_measurement_wizard/wizard_primary_button.h"
#include "screens/sound/room_measurement_wizard/wizard_spinner.h"
#include "screens/sound/room_measurement_wizard/wizard_text_button.h"

#include "core/utils/task_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "screens/sound/room_correction_report_panel.h"
#include "kit/widgets/common/app_dialog.h"
#include "kit/widgets/common/focus_frame.h"
#include "providers/sound_processing_provider.h"
#include "providers/theme_provider.h"
#include "kit/theme/text_colour.h"

#include <QtCore/QTimer>
#include <QtGui/QAccessible>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace {

// Holds the replacement factory in a function-local static, so it is constructed on first use
// whatever the initialisation order of other files. It is empty until setEnvironmentForTesting
// stores something.
std::function<RoomMeasurementWizard::Environment()> &environmentFactory()
{
    static std::function<RoomMeasurementWizard::Environment()> factory;
    return factory;
}

// Picks the recording channel in a fixed order: an installed factory replaces the whole
// environment, then the demo microphone, then the media module. If the module cannot be had, a
// channel that carries its error text takes the place, so the wizard still gets a channel object.
RoomMeasurementWizard::Environment defaultEnvironment()
{
    if (environmentFactory())
        return environmentFactory()();
    RoomMeasurementWizard::Environment e;
    // The error string is declared in the condition of the middle branch and is still in scope in
    // the last one, where it is handed to the unavailable channel.
    if (RoomMeasurementDemoChannel::requested())
        e.channel = std::make_shared<RoomMeasurementDemoChannel>();
    else if (QString error; MediaModule *media = MediaModule::instance(&error))
        e.channel = media->createRoomMeasurementChannel();
    else
        e.channel = std::make_shared<UnavailableRoomMeasurementChannel>(error);
    return e;
}

// These values carry no alpha byte. QColor::fromRgb ignores alpha and gives an opaque colour,
// whereas fromRgba would make them fully transparent.
const QColor kGrey = QColor::fromRgb(0x8A8F98);
const QColor kSoftRed = QColor::fromRgb(0xFF7A7A);
const QColor kLinkBlue = QColor::fromRgb(0xA9C4E8);
const QColor kGreen = QColor::fromRgb(0x2FBF71);

// Common factory for the wizard's wrapped text lines. The label belongs to the given parent, and
// the caller still has to put it in a layout.
QLabel *label(const QString &text, double points, const QColor &color, QWidget *parent, int weight = QFont::Normal,
              Qt::Alignment align = Qt::AlignLeft)
{
    auto *l = new QLabel(text, parent);
    // Without this QLabel guesses the format, and a text with tags in it, such as a device name,
    // would be rendered as markup.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setAlignment(align);
    l->setFont(wizardFont(l, points, weight));
    setTextColour(l, color);
    return l;
}

QLabel *eyebrow(const QString &text, QWidget *parent)
{
    QLabel *l = label(text.toUpper(), 10.5, kGrey, parent, QFont::Bold);
    // The letter spacing is applied to a copy of the font that label() chose, so size and weight
    // survive; the copy has to be set again to take effect.
    QFont f = l->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.4);
    l->setFont(f);
    l->setObjectName(QStringLiteral("measurement-eyebrow"));
    return l;
}

// The pinned panel's soft shadow over the end of the scrolling column.
class PanelShadow : public QWidget {
public:
    explicit PanelShadow(QWidget *parent) : QWidget(parent)
    {
        // The strip lies on top of the scrolling column, so without this it would swallow clicks
        // and drags on the last rows under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedHeight(28);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The gradient is given in widget coordinates and runs from fully transparent at the top
        // to nearly opaque black at the edge that touches the panel.
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(0, 0, 0, 0));
        g.setColorAt(1, QColor(0, 0, 0, 235));
        p.fillRect(rect(), g);
    }
};

// A stage screen: header, scrolling column and pinned action panel.
struct ScreenParts {
    QWidget *screen = nullptr;
    QVBoxLayout *column = nullptr;
    // This and the panel stay null when the screen is made without a panel. addPrimary uses it
    // unchecked, so such a screen has to put its buttons in the column itself, as the result
    // screen does.
    QVBoxLayout *actions = nullptr;
    QWidget *panel = nullptr;
};

// Keeps the shadow strip attached to the top edge of the action panel. The strip is in no layout,
// because it overlaps the scroll area, so this class positions it by hand whenever the screen is
// resized or laid out again.
class StageScreen : public QWidget {
public:
    StageScreen(const QString &key, bool shadow) : m_shadow(shadow)
    {
        setObjectName(key);
        setAttribute(Qt::WA_StyledBackground, false);
    }
    // Both pointers are filled in by makeScreen after construction, and resize or layout events
    // may come earlier, so placeShadow has to accept null.
    QWidget *panel = nullptr;
    QWidget *shadowStrip = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        placeShadow();
    }
    bool event(QEvent *e) override
    {
        const bool r = QWidget::event(e);
        // The panel can change height without the screen being resized, for example when a button
        // in it is shown or its text wraps. Such a change arrives as a layout request, and the
        // strip has to follow it.
        if (e->type() == QEvent::LayoutRequest)
            placeShadow();
        return r;
    }

private:
    void placeShadow()
    {
        if (!panel || !shadowStrip || !m_shadow)
            return;
        // The strip ends where the panel begins: with the panel at y = 500 and a strip of 28 px,
        // it covers 472 to 500, the last part of the scroll area.
        shadowStrip->setGeometry(0, panel->y() - shadowStrip->height(), width(), shadowStrip->height());
        // Siblings are stacked in order of creation, so raising the strip keeps it above the
        // scroll area whatever is added later.
        shadowStrip->raise();
    }
    bool m_shadow;
};

// Builds the frame shared by the stage screens and returns the places to fill. The screen has no
// parent yet: rebuild() adopts it, and the widgets made here belong to it. A header passed in
// changes owner to the screen. Without a panel, the scrolling column takes the whole height below
// the header.
ScreenParts makeScreen(const QString &key, QWidget *header, bool panelShadow = true, bool withPanel = true)
{
    ScreenParts parts;
    auto *screen = new StageScreen(key, panelShadow);
    parts.screen = screen;
    auto *outer = new QVBoxLayout(screen);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    if (header) {
        header->setParent(screen);
        outer->addWidget(header);
    }
    auto *scroll = new QScrollArea(screen);
    scroll->setObjectName(QStringLiteral("measurement-scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The column takes the width of the viewport, so labels wrap instead of running out at the
    // side, and it grows to at least the viewport's height, which gives the stretches in it room
    // to work.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Viewport and content are left unfilled so that the black painted by the wizard shows
    // through.
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setAutoFillBackground(false);
    // As the app's other lists: no bar, the wheel, keys and drag scroll.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    parts.column = new QVBoxLayout(content);
    parts.column->setContentsMargins(24, 12, 24, 24);
    parts.column->setSpacing(12);
    scroll->setWidget(content);
    // Has to be repeated after setWidget, because QScrollArea turns the automatic background fill
    // of its widget on when it takes it over.
    content->setAutoFillBackground(false);
    // The stretch gives spare height to the scroll area, which keeps the panel at its own height
    // at the bottom edge.
    outer->addWidget(scroll, 1);
    if (withPanel) {
        auto *panel = new QWidget(screen);
        panel->setObjectName(QStringLiteral("measurement-action-panel"));
        parts.actions = new QVBoxLayout(panel);
        parts.actions->setContentsMargins(24, 10, 24, 22);
        parts.actions->setSpacing(8);
        outer->addWidget(panel);
        parts.panel = panel;
        screen->panel = panel;
        // A child of the screen but deliberately outside its layout; StageScreen sets its
        // geometry.
        screen->shadowStrip = new PanelShadow(screen);
    }
    return parts;
}

// The screen's primary button, last in its action panel.
WizardPrimaryButton *addPrimary(const ScreenParts &parts, const QString &text, const QString &name, QObject *context,
                                std::function<void()> onClick)
{
    auto *button = new WizardPrimaryButton(text, parts.screen);
    button->setObjectName(name);
    // The context ends the connection when it is destroyed, so the callback may capture it. The
    // callback is moved into the connection and can be called any number of times.
    QObject::connect(button, &QAbstractButton::clicked, context, std::move(onClick));
    // Appending puts the button below what is already there, so a build method has to add its
    // secondary buttons before it calls this.
    parts.actions->addWidget(button);
    return button;
}

// Adds the opening texts of a stage to the column. An empty eyebrow or description adds no widget
// at all, so no gap of spacing is left for it; the title is added in any case.
void addIntro(QVBoxLayout *column, const QString &eyebrowText, const QString &title, const QString &description,
              QLabel **titleOut = nullptr)
{
    // The parent is the widget inside the scroll area that owns the column, so the labels scroll
    // and are deleted with it.
    QWidget *parent = column->parentWidget();
    if (!eyebrowText.isEmpty())
        column->addWidget(eyebrow(eyebrowText, parent));
    QLabel *t = label(title, 22, Qt::white, parent, QFont::Bold);
    t->setObjectName(QStringLiteral("measurement-title"));
    column->addWidget(t);
    if (titleOut)
        *titleOut = t;
    if (!description.isEmpty()) {
        QLabel *d = label(description, 13, kGrey, parent);
        d->setObjectName(QStringLiteral("measurement-description"));
        column->addWidget(d);
    }
}

// Maps the zero-based index to its name: 0 is the centre, 1 the left, and any other value reads as
// the right.
QString positionName(const S &s, int index)
{
    if (index == 0)
        return s.measurementPositionCenter();
    if (index == 1)
        return s.measurementPositionLeft();
    return s.measurementPositionRight();
}

// Taps on the microphone title count towards the diagnostics gesture.
class TapLabel : public QLabel {
public:
    using QLabel::QLabel;
    // A plain callback instead of a signal, so this local class needs no Q_OBJECT. It may stay
    // empty, in which case taps do nothing.
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QLabel::mouseReleaseEvent(event);
        if (onTap)
            onTap();
    }
};

} // namespace

// Affects wizards built afterwards through the constructor without an environment; existing ones
// keep theirs. An empty function brings back the normal choice of channel.
void RoomMeasurementWizard::setEnvironmentForTesting(std::function<Environment()> factory)
{
    environmentFactory() = std::move(factory);
}

RoomMeasurementWizard::RoomMeasurementWizard(SoundProcessingProvider &provider, QWidget *parent)
    : RoomMeasurementWizard(provider, defaultEnvironment(), parent)
{
}

// Builds the page, starts the flow and shows the first screen. The order matters: the environment
// is stored first because the state borrows the channel from it, and the signals are connected
// before the state is initialised.
RoomMeasurementWizard::RoomMeasurementWizard(SoundProcessingProvider &provider, Environment environment, QWidget *parent)
    : QWidget(parent), m_environment(std::move(environment)), m_provider(provider)
{
    setObjectName(QStringLiteral("room-measurement-wizard"));
    setFocusPolicy(Qt::StrongFocus);
    // The wizard is black in every app theme: the views inside it (the report panel, the name
    // prompt's host) read the dark theme and palette. The exit dialog asks the app's theme.
    AppScope::publish(this, new ThemeProvider(this));
    // Child widgets inherit these colours unless they set their own, so standard widgets inside a
    // stage match the black page.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::white);
    pal.setColor(QPalette::Text, Qt::white);
    pal.setColor(QPalette::ButtonText, Qt::white);
    pal.setColor(QPalette::Button, QColor::fromRgb(0x22252B));
    pal.setColor(QPalette::Base, QColor::fromRgb(0x15171B));
    pal.setColor(QPalette::PlaceholderText, QColor::fromRgb(0x8A8F98));
    pal.setColor(QPalette::Highlight, QColor(kWizardAccent));
    setPalette(pal);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // rebuild() inserts the stage at index 1, between these two stretches. On a page 1000 px wide
    // the stage takes its limit of 720 and each side gets 140.
    row->addStretch(0);
    row->addStretch(0);
    RoomMeasurementWizardState::Options o;
    // Only a raw pointer is handed over. The shared pointer in m_environment keeps the channel
    // alive, so it has to stay in place until the state is gone.
    o.channel = m_environment.channel.get();
    o.permissions = m_environment.permissions;
    o.filePicker = m_environment.filePicker;
    o.clock = m_environment.clock;
    o.designRunner = m_environment.designRunner;
    o.namePrompt = m_environment.namePrompt;
    o.host = this;
    const std::optional<ServiceInfo> &device = DeviceScope::of(this).http().mdnsDevice();
    // The address stands in for a missing serial. With no known device the option keeps its
    // default.
    if (device)
        o.deviceSerial = device->trimmedSn().value_or(device->address);
    m_state = std::make_unique<RoomMeasurementWizardState>(provider, o);
    connect(m_state.get(), &RoomMeasurementWizardState::changed, this, &RoomMeasurementWizard::onStateChanged);
    // An empty optional becomes an invalid QVariant and not false, so whoever opened the page can
    // tell closing without a result from a negative result.
    connect(m_state.get(), &RoomMeasurementWizardState::closeRequested, this, [this](std::optional<bool> result) {
        closePage(result ? QVariant(*result) : QVariant());
    });
    // The signature also contains the number of profiles and their limit, which belong to the
    // provider, so its changes need checking as well.
    connect(&provider, &SoundProcessingProvider::changed, this, &RoomMeasurementWizard::onStateChanged);
    // Runs after the connections, so a change reported during initialisation is not missed. The
    // rebuild that follows puts up the first screen even if nothing was reported.
    m_state->initState();
    rebuild();
}

RoomMeasurementWizard::~RoomMeasurementWizard()
{
    // The flow lets go of the player and the microphone before the channel goes.
    if (m_state)
        m_state->dispose();
    // Resetting here, not in the implicit member destruction, also clears the pointer, so a change
    // signal that still arrives during teardown ends at the null check in onStateChanged.
    m_state.reset();
}

void RoomMeasurementWizard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The stage is at most 720 px wide, so on a wider page this fill is what covers the bands at
    // its sides.
    p.fillRect(rect(), Qt::black);
}

void RoomMeasurementWizard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Key presses reach keyPressEvent only if the focus is on the wizard or inside it. Focus
    // already given to a child is left alone.
    if (!focusWidget())
        setFocus();
}

// Ends the flow and leaves the page with the given result. The state is disposed here and again in
// the destructor, so dispose() has to tolerate a second call.
void RoomMeasurementWizard::closePage(const QVariant &result)
{
    // What runs on the player and the design stop now, not when the page has slid away.
    if (m_state)
        m_state->dispose();
    if (Navigator *n = Navigator::of(this)) {
        // Pops only when another route lies below. As the sole route the wizard stays on show with
        // its flow stopped.
        if (n->currentRoute() && n->routes().size() > 1) {
            n->pop(result);
            return;
        }
    }
}

// Joins into one string the values that decide how a screen is built; onStateChanged compares it
// with the last one. A build method that starts to read another changing value needs that value
// added here, or its screen stays stale. Progress is left out on purpose, because each tick would
// otherwise replace the whole screen and restart its animations.
QString RoomMeasurementWizard::signature() const
{
    const RoomMeasurementWizardState &s = *m_state;
    QStringList parts;
    // On the channel screen the cards and the waves follow the mode in place, so the selection
    // can move over its 180 ms.
    const bool modeInPlace = s.stage() == MeasurementStage::channelSelection;
    parts << QString::number(int(s.stage())) << (modeInPlace ? QStringLiteral("*") : QString::number(int(s.channelMode())))
          << QString::number(s.positionIndex())
          << s.errorMessageKey().value_or(QStringLiteral("-")) << QString::number(s.levelPreviewActive())
          << QString::number(s.levelApproved()) << QString::number(s.detectingInput())
          << QString::number(s.importingCalibration()) << QString::number(s.inputDiagnosticsVisible())
          << QString::number(int(s.toneTestPhase())) << QString::number(s.saving())
          << QString::number(s.generationTimedOut()) << QString::number(s.report().has_value())
          << QString::number(s.calibration().has_value()) << QString::number(m_provider.profiles().size())
          << QString::number(m_provider.maxProfiles());
    // The USB flag is part of the entry because it selects the illustration. The demo input, with
    // route key demo:bottom and no USB, adds demo:bottom0.
    parts << (s.selectedInput() ? s.selectedInput()->routeKey + QString::number(s.selectedInput()->usb) : QStringLiteral("-"));
    // Listing the route keys makes the input screen follow a microphone that is plugged in or
    // removed while another one stays selected.
    for (const RoomMeasurementInput &in : s.availableInputs())
        parts << in.routeKey;
    return parts.join(QLatin1Char('|'));
}

// Decides between a small update and a new screen. Both the flow and the provider call it, often
// with nothing visible changed, so the signature comparison is what prevents needless rebuilds.
void RoomMeasurementWizard::onStateChanged()
{
    // The pointer is null during destruction, once the state has been let go.
    if (!m_state)
        return;
    const QString sig = signature();
    // Equal signatures mean the current screen is still right. The header may be null here, on the
    // screens that show a fixed progress value.
    if (sig == m_signature) {
        // A progress tick: only the progress value moves.
        if (m_header)
            m_header->stepProgress()->setOverallProgress(m_state->progress());
        // The channel mode is masked in the signature on this screen, so a changed mode ends up
        // here. The cards have already moved in their click handler, and the waves are the
        // remaining part to bring up to date.
        if (m_screen && m_state->stage() == MeasurementStage::channelSelection) {
            if (auto *waves = m_screen->findChild<AudioDetectionVisual *>())
                waves->setCombined(m_state->channelMode() == ChannelMeasurementMode::combined);
        }
        return;
    }
    rebuild();
}

// Replaces the stage on show with a freshly built one. Widgets of the old stage must not be used
// after this, so the member pointers to its header and primary button are cleared before a build
// method sets them again.
void RoomMeasurementWizard::rebuild()
{
    // Stored before building, so a change signal that comes in meanwhile is compared with the
    // state this screen is built from.
    m_signature = signature();
    // Has to be read before the old screen is hidden, because hiding a widget takes the focus away
    // from it.
    const bool hadFocus = m_screen && m_screen->isAncestorOf(QApplication::focusWidget());
    m_header = nullptr;
    m_primary = nullptr;
    QWidget *next = nullptr;
    // Each stage needs a case that yields a screen: the pointer is used below without a null
    // check, and there is no default to catch a new stage.
    switch (m_state->stage()) {
    case MeasurementStage::coverage: next = buildCoverageSelection(); break;
    case MeasurementStage::channelSelection: next = buildChannelSelection(); break;
    case MeasurementStage::inputSetup: next = buildInputSelection(); break;
    case MeasurementStage::preparation: next = buildPreparation(); break;
    case MeasurementStage::levelSetup: next = buildToneTest(); break;
    case MeasurementStage::positionReady: next = buildPositionReady(); break;
    case MeasurementStage::left:
    case MeasurementStage::right:
    case MeasurementStage::combined: next = buildMeasurementRunning(); break;
    case MeasurementStage::measurementComplete: next = buildMeasurementComplete(); break;
    case MeasurementStage::processing: next = buildGeneration(); break;
    case MeasurementStage::complete:
    case MeasurementStage::failed: next = buildStageFrame(); break;
    }
    ++m_builds;
    // The cast relies on the constructor having installed a QHBoxLayout on the wizard.
    auto *row = static_cast<QHBoxLayout *>(layout());
    QWidget *previous = m_screen;
    m_screen = next;
    // Setting a parent leaves a widget hidden, so the explicit show() below is needed.
    next->setParent(this);
    // The column is at most 720 px wide, centred on the black page.
    next->setMaximumWidth(720);
    row->insertWidget(1, next, 1);
    next->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The new screen shows before the old one hides, so rings animating on both (the tone test
    // rebuilt for its next phase, say) keep the frame atlas instead of generating it again.
    next->show();
    if (previous) {
        row->removeWidget(previous);
        previous->hide();
        // A rebuild is often started by a click on a button of this very screen. Deleting it at
        // once would destroy the sender while its signal is still being delivered, so deletion
        // waits for the event loop.
        previous->deleteLater();
    }
    // Focus goes to the wizard itself and not to a control of the new screen. Back and Enter
    // therefore keep working through keyPressEvent after the focused button has gone.
    if (hadFocus || hasFocus())
        setFocus();
    // The object name given to makeScreen tells listeners which stage is now on show.
    Q_EMIT screenBuilt(next->objectName());
}

// ---- Setup screens --------------------------------------------------------------------------

// A stage's header whose back button steps back through the wizard; it becomes the current header.
CalibrationWizardHeader *RoomMeasurementWizard::stageHeader(const QString &title, int step, double progress, const QString &backName)
{
    // The callback captures only the wizard, which outlives the header inside it. The back step is
    // a coroutine, so it is started detached and the click returns without waiting for it.
    m_header = new CalibrationWizardHeader(title, step, progress,
                                           [this] { runDetached(m_state->_handleStageBack(), QStringLiteral("wizard back")); }, true,
                                           backName);
    return m_header;
}

QWidget *RoomMeasurementWizard::buildCoverageSelection()
{
    const S &s = S::of(this);
    // This is the first stage, so its back button closes the page instead of asking the state for
    // an earlier stage. No result is passed on.
    auto *header = new CalibrationWizardHeader(s.calibrationCoverageHeader(), 0, 0, [this] { closePage(); }, true);
    m_header = header;
    ScreenParts parts = makeScreen(QStringLiteral("measurement-coverage-screen"), header);
    addIntro(parts.column, QString(), s.calibrationCoverageTitle(), s.calibrationCoverageDescription());
    auto *picture = new WizardIllustration(WizardArt::Picture::coverageThreePoint, parts.screen);
    picture->setObjectName(QStringLiteral("coverage-illustration"));
    parts.column->addWidget(picture);
    auto *card = new CoverageChoiceCard(true, s.calibrationThreePointTitle(), s.calibrationThreePointDescription(), parts.screen);
    card->setObjectName(QStringLiteral("coverage-three"));
    // There is a single choice and it starts out selected; a click sets the selection again, so it
    // cannot be switched off.
    connect(card, &QAbstractButton::clicked, this, [card] { card->setSelected(true); });
    parts.column->addWidget(card);
    parts.column->addStretch(1);
    m_primary = addPrimary(parts, s.calibrationNext(), QStringLiteral("coverage-next"), this, [this] { m_state->_continueAfterCoverage(); });
    return parts.screen;
}

// Lets the user choose between measuring left and right one after the other and measuring both
// together. Exactly one of the two cards starts selected, as both derive from the same flag.
QWidget *RoomMeasurementWizard::buildChannelSelection()
{
    const S &s = S::of(this);
    auto *header = stageHeader(s.calibrationChannelHeader(), 1, m_state->progress(), QStringLiteral("channel-selection-back"));
    ScreenParts parts = makeScreen(QStringLiteral("measurement-channel-screen"), header);
    const bool combined = m_state->channelMode() == ChannelMeasurementMode::combined;
    addIntro(parts.column, s.calibrationChannelEyebrow(), s.calibrationChannelTitle(), s.calibrationChannelDescription());
    auto *visual = new AudioDetectionVisual(combined, parts.screen);
    visual->setObjectName(QStringLiteral("channel-selection-illustration"));
    parts.column->addWidget(visual);
    auto *cards = new QHBoxLayout;
    cards->setSpacing(12);
    auto *separate = new ChannelChoiceCard(!combined, QStringLiteral("L → R"), s.calibrationSeparateChannelTitle(), parts.screen);
    separate->setObjectName(QStringLiteral("channel-separate"));
    auto *both = new ChannelChoiceCard(combined, QStringLiteral("L + R"), s.measurementChannelCombined(), parts.screen);
    both->setObjectName(QStringLiteral("channel-combined"));
    // The selection moves over 180 ms on the cards on show; the screen is built again for the
    // waves once the cards have changed.
    const auto choose = [this, separate, both](ChannelMeasurementMode mode) {
        separate->setSelected(mode == ChannelMeasurementMode::separate);
        both->setSelected(mode == ChannelMeasurementMode::combined);
        m_state->_selectChannelMode(mode);
    };
    connect(separate, &QAbstractButton::clicked, this, [choose] { choose(ChannelMeasurementMode::separate); });
    connect(both, &QAbstractButton::clicked, this, [choose] { choose(ChannelMeasurementMode::combined); });
    cards->addWidget(separate);
    cards->addWidget(both);
    parts.column->addLayout(cards);
    parts.column->addStretch(1);
    m_primary = addPrimary(parts, s.calibrationNext(), QStringLiteral("channel-selection-next"), this,
                           [this] { m_state->_continueAfterChannelSelection(); });
    return parts.screen;
}

// Shows one of three things in the middle: a checking card during detection, an error banner when
// no built-in or USB input is selected, or the two microphone rows. The signature covers the
// detection flag, the selection and the input list, so the screen is built again when one of them
// changes.
QWidget *RoomMeasurementWizard::buildInputSelection()
{
    const S &s = S::of(this);
    RoomMeasurementWizardState &st = *m_state;
    auto *header = stageHeader(s.measurementInputHeader(), 2, st.progress(), QStringLiteral("measurement-input-back"));
    ScreenParts parts = makeScreen(QStringLiteral("measurement-input-screen"), header);
    parts.column->addWidget(eyebrow(s.measurementInputEyebrow(), parts.screen));
    auto *title = new TapLabel(s.measurementInputSetup(), parts.screen);
    title->setObjectName(QStringLiteral("measurement-input-title"));
    title->setWordWrap(true);
    title->setTextFormat(Qt::PlainText);
    {
        title->setFont(wizardFont(title, 22, QFont::Bold));
        setTextColour(title, Qt::white);
    }
    // The state counts the taps. Once it makes the diagnostics visible, the signature changes and
    // the rebuilt screen has the extra button.
    title->onTap = [this] { m_state->_handleInputDiagnosticsTap(); };
    parts.column->addWidget(title);
    parts.column->addWidget(label(s.measurementInputDescription(), 13, kGrey, parts.screen));
    const bool usbSelected = st.selectedInput() && st.selectedInput()->usb;
    auto *picture = new WizardIllustration(usbSelected ? WizardArt::Picture::microphoneTripod : WizardArt::Picture::microphonePhoneOnly,
                                           parts.screen);
    picture->setObjectName(QStringLiteral("measurement-input-illustration"));
    parts.column->addWidget(picture);
    // The argument asks for the USB input when true and for the phone's own when false. Either
    // result may be empty.
    const std::optional<RoomMeasurementInput> phone = st._findMeasurementInput(false);
    const std::optional<RoomMeasurementInput> usb = st._findMeasurementInput(true);
    const bool usable = st.canUseSelectedInput();
    if (st.detectingInput()) {
        parts.column->addWidget(measurementCheckingCard(parts.screen));
    } else if (!st.selectedInput() || !(st.selectedInput()->builtIn || st.selectedInput()->usb)) {
        // The state's own message is used when it has an error key, otherwise a general text says
        // that no input is available.
        parts.column->addWidget(measurementErrorBanner(st.errorMessageKey() ? st.errorMessage() : s.measurementInputUnavailable(),
                                                       parts.screen));
    } else {
        // Reading the selection without a check is valid in this branch, since the condition above
        // has sent the case of no selection to the banner.
        const QString selectedKey = st.selectedInput()->routeKey;
        // A row is selected by comparing route keys, not names, which need not be unique. With no
        // such microphone the row is still shown, but disabled, so the choice stays visible.
        auto *phoneRow = new MicrophoneChoiceRow(phone && phone->routeKey == selectedKey, phone.has_value(), false,
                                                 s.measurementPhoneMicrophoneName(), s.measurementPhoneBuiltIn(), parts.screen);
        phoneRow->setObjectName(QStringLiteral("measurement-input-phone"));
        auto *usbRow = new MicrophoneChoiceRow(usb && usb->routeKey == selectedKey, usb.has_value(), true, s.measurementUsbMicrophoneName(),
                                               usb ? s.measurementUsbConnected() : s.measurementUsbDisconnected(), parts.screen);
        usbRow->setObjectName(QStringLiteral("measurement-input-usb"));
        // The input is copied into the handler, because the optional is a local variable that is
        // gone by the time of the click. A missing input gets no handler at all.
        if (phone)
            connect(phoneRow, &QAbstractButton::clicked, this,
                    [this, in = *phone] { runDetached(m_state->_selectMeasurementInput(in), QStringLiteral("wizard input")); });
        if (usb)
            connect(usbRow, &QAbstractButton::clicked, this,
                    [this, in = *usb] { runDetached(m_state->_selectMeasurementInput(in), QStringLiteral("wizard input")); });
        parts.column->addWidget(phoneRow);
        parts.column->addWidget(usbRow);
    }
    parts.column->addStretch(1);
    // Offered only when detection has finished without a usable input. A running detection
    // therefore cannot be started again from here.
    if (!st.detectingInput() && !usable) {
        auto *retry = new WizardTextButton(s.measurementDetectInputAgain(), WizardArt::Icon::reload, kLinkBlue, false, parts.screen);
        retry->setObjectName(QStringLiteral("measurement-input-retry"));
        connect(retry, &QAbstractButton::clicked, this,
                [this] { runDetached(m_state->_detectMeasurementInput(), QStringLiteral("wizard detect")); });
        parts.actions->addWidget(retry);
    }
    if (st.inputDiagnosticsVisible() && !st.detectingInput()) {
        auto *diagnostics = new WizardTextButton(s.measurementInputDiagnostics(), WizardArt::Icon::infoCircled, kGrey, false, parts.screen);
        diagnostics->setObjectName(QStringLiteral("measurement-input-diagnostics"));
        connect(diagnostics, &QAbstractButton::clicked, this, &RoomMeasurementWizard::showMeasurementInputDiagnostics);
        parts.actions->addWidget(diagnostics);
    }
    WizardPrimaryButton *go = addPrimary(parts, s.measurementContinue(), QStringLiteral("measurement-input-continue"), this,
                                         [this] { runDetached(m_state->_continueWithSelectedInput(), QStringLiteral("wizard use input")); });
    // The button shows as busy while a calibration file is read. The import flag is in the
    // signature, so its end rebuilds the screen and clears this.
    go->setBusy(st.importingCalibration());
    // An unusable input disables the button instead of removing it, which keeps the layout steady
    // while detection runs.
    go->setEnabled(usable);
    m_primary = go;
    return parts.screen;
}

QWidget *RoomMeasurementWizard::buildPreparation()
{
    const S &s = S::of(this);
    // The guidance layout shows its default 0.05 here, ahead of the flow's 0.04.
    auto *header = stageHeader(s.measurementPreparationHeader(), 3, 0.05, QStringLiteral("measurement-preparation-back"));
    ScreenParts parts = makeScreen(QStringLiteral("measurement-preparation-screen"), header);
    addIntro(parts.column, s.measurementPreparationHeader(), s.measurementPreparationTitle(), s.measurementPreparationDescription());
    auto *picture = new WizardIllustration(WizardArt::Picture::preparation, parts.screen);
    picture->setObjectName(QStringLiteral("measurement-preparation-illustration"));
    parts.column->addWidget(picture);
    parts.column->addWidget(preparationInstruction(s.measurementPreparationAimTitle(), s.measurementPreparationAimDetail(), parts.screen));
    parts.column->addWidget(
        preparationInstruction(s.measurementPreparationHeightTitle(), s.measurementPreparationHeightDetail(), parts.screen));
    parts.column->addStretch(1);
    m_primary = addPrimary(parts, s.measurementPreparationReady(), QStringLiteral("measurement-preparation-ready"), this,
                           [this] { m_state->_continueAfterPreparation(); });
    // The header keeps its 0.05 on the progress ticks of this screen too.
    m_header = nullptr;
    return parts.screen;
}

// Plays a short sound and shows how the test is going. Phase and playing flag are both in the
// signature, so each step of the test builds this screen anew and every text, icon and colour
// below is derived from the state once, with no updates in place.
QWidget *RoomMeasurementWizard::buildToneTest()
{
    const S &s = S::of(this);
    RoomMeasurementWizardState &st = *m_state;
    auto *header = stageHeader(s.playMeasurementTestSound(), 3, 0.05, QStringLiteral("measurement-tone-test-back"));
    ScreenParts parts = makeScreen(QStringLiteral("measurement-tone-test-screen"), header);
    addIntro(parts.column, s.calibrationToneEyebrow(), s.calibrationToneTitle(), s.calibrationToneDescription());
    const ToneTestPhase phase = st.toneTestPhase();
    const bool playing = st.levelPreviewActive();
    // The error phase is tested first and wins over playing. The rings are dimmest at 0.12 after
    // an error, strongest at 0.6 during playback and 0.36 otherwise.
    const double intensity = phase == ToneTestPhase::error ? 0.12 : playing ? 0.6 : 0.36;
    auto *rings = new MagicRingsVisual(playing, SoundFieldChannel::combined, intensity, QString(), parts.screen);
    rings->setObjectName(QStringLiteral("tone-test-magic-rings"));
    // The rings span the screen less 24 px, wider than the text column.
    parts.column->addSpacing(0);
    auto *ringsRow = new QHBoxLayout;
    // The negative margins take back half of the column's 24 px on each side: on a screen 720 px
    // wide the texts get 672 px and the rings 696.
    ringsRow->setContentsMargins(-12, 0, -12, 0);
    ringsRow->addWidget(rings);
    parts.column->addLayout(ringsRow);
    QString status;
    switch (phase) {
    case ToneTestPhase::idle: status = s.calibrationToneReady(); break;
    case ToneTestPhase::left: status = s.calibrationTonePlayingLeft(); break;
    case ToneTestPhase::right: status = s.calibrationTonePlayingRight(); break;
    case ToneTestPhase::combined: status = s.calibrationTonePlayingCombined(); break;
    case ToneTestPhase::completed: status = s.calibrationToneCompleted(); break;
    case ToneTestPhase::error: status = s.calibrationToneError(); break;
    }
    QString hint;
    // The hint depends on the phase first. After an error the state's message is preferred to the
    // general one, and in the remaining phases the channel mode decides what to tell the user to
    // listen for.
    if (phase == ToneTestPhase::completed)
        hint = s.calibrationToneCompletedHint();
    else if (phase == ToneTestPhase::error)
        hint = st.errorMessageKey() ? st.errorMessage() : s.calibrationToneErrorHint();
    else
        hint = st.channelMode() == ChannelMeasurementMode::separate ? s.calibrationToneSeparateHint() : s.calibrationToneCombinedHint();
    auto *statusBlock = new QWidget(parts.screen);
    statusBlock->setObjectName(QStringLiteral("measurement-tone-status"));
    auto *statusColumn = new QVBoxLayout(statusBlock);
    statusColumn->setContentsMargins(0, 4, 0, 4);
    statusColumn->setSpacing(4);
    QLabel *statusLine = label(status, 15, phase == ToneTestPhase::error ? kSoftRed : QColor(Qt::white), statusBlock, QFont::DemiBold,
                               Qt::AlignHCenter);
    statusLine->setObjectName(QStringLiteral("measurement-tone-status-line"));
    QLabel *hintLine = label(hint, 12, kGrey, statusBlock, QFont::Normal, Qt::AlignHCenter);
    hintLine->setObjectName(QStringLiteral("measurement-tone-status-hint"));
    statusColumn->addWidget(statusLine);
    statusColumn->addWidget(hintLine);
    // Joins both lines into one name, so a screen reader gets status and hint together.
    statusBlock->setAccessibleName(status + QStringLiteral(". ") + hint);
    parts.column->addWidget(statusBlock);
    // The status block is a live region: assistive technology hears each change.
    const QString live = status + QLatin1Char('\n') + hint;
    // The text last announced is kept in the wizard, not in the screen, so a rebuild for another
    // reason with unchanged wording is not read out again.
    if (live != m_liveStatus) {
        m_liveStatus = live;
        // At this point the block is not yet part of the visible wizard; the zero timer sends the
        // events after rebuild() has shown it. With the block as context, the call is dropped if
        // the screen is deleted first.
        QTimer::singleShot(0, statusBlock, [statusBlock] {
            QAccessibleEvent event(statusBlock, QAccessible::Alert);
            QAccessible::updateAccessibility(&event);
            QAccessibleEvent nameChange(statusBlock, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&nameChange);
        });
    }
    parts.column->addWidget(toneTestNote(s.calibrationToneNoteData(), parts.screen));
    parts.column->addWidget(toneTestNote(s.calibrationToneNoteQuiet(), parts.screen));
    parts.column->addStretch(1);

    // Playing decides first, whatever the phase. When idle the button offers to play, and after a
    // finished or failed test it offers a repeat; the wording below follows the same order.
    std::optional<WizardArt::Icon> icon = playing ? WizardArt::Icon::speakerLoud
                                        : phase == ToneTestPhase::idle ? WizardArt::Icon::play
                                                                       : WizardArt::Icon::reload;
    const QString playLabel = playing ? s.calibrationTonePlaying()
                              : phase == ToneTestPhase::completed ? s.calibrationToneReplay()
                              : phase == ToneTestPhase::error     ? s.calibrationToneRetry()
                                                                  : s.playMeasurementTestSound();
    auto *play = new WizardTextButton(playLabel, icon, QColor(Qt::white), true, parts.screen);
    play->setObjectName(QStringLiteral("measurement-tone-test-play"));
    // Disabled during playback, so a second test cannot be started over a running one from this
    // button.
    play->setEnabled(!playing);
    connect(play, &QAbstractButton::clicked, this, [this] { runDetached(m_state->_playToneTest(), QStringLiteral("wizard tone")); });
    parts.actions->addWidget(play);
    m_primary = addPrimary(parts, s.calibrationToneContinue(), QStringLiteral("measurement-tone-test-continue"), this,
                           [this] { m_state->_continueAfterToneTest(); });
    m_primary->setEnabled(st.canContinueAfterToneTest());
    // stageHeader had made this header the current one. Clearing the pointer makes onStateChanged
    // skip it, so the fixed 0.05 is not overwritten by the flow's progress.
    m_header = nullptr;
    return parts.screen;
}

// ---- Measuring screens ----------------------------------------------------------------------

QWidget *RoomMeasurementWizard::buildPositionReady()
{
    const S &s = S::of(this);
    RoomMeasurementWizardState &st = *m_state;
    auto *header = stageHeader(s.measurementPositionHeader(), 4, st.progress(), QStringLiteral("measurement-position-back"));
    ScreenParts parts = makeScreen(QStringLiteral("measurement-position-screen"), header);
    // The index counts from zero and the text from one: index 0 reads as position 1 of 3. Index 1
    // is the left, 2 the right, and any other value falls back to the centre heading and picture.
    const int index = st.positionIndex();
    const QString heading = index == 1 ? s.measurementPositionLeftHeading()
                            : index == 2 ? s.measurementPositionRightHeading()
                                         : s.measurementPositionCenterHeading();
    addIntro(parts.column, s.measurementPositionOrdinal(index + 1, 3), heading, s.measurementPositionHelper());
    auto *picture = new WizardIllustration(index == 1   ? WizardArt::Picture::positionLeft
                                           : index == 2 ? WizardArt::Picture::positionRight
                                                        : WizardArt::Picture::positionCenter,
                                           parts.screen);
    picture->setObjectName(QStringLiteral("measurement-position-illustration"));
    parts.column->addWidget(picture);
    parts.column->addWidget(positionVisualCaption(positionName(s, index), s.measurementPositionSummaryDetail(), parts.screen));
    parts.column->addStretch(1);
    // Starting the measurement is a coroutine run detached. The screen changes later, when the
    // state reports a new stage.
    m_primary = addPrimary(parts, s.startMeasurement(), QStringLiteral("measurement-position-start"), this,
                           [this] { runDetached(m_state->_measureCurrentPosition(), QStringLiteral("wizard measure")); });
    return parts.screen;
}

// Serves the left, right and combined stages, which differ only in wording and in the channel
// given to the rings. Each change of stage builds it anew. It sets no primary button, so the Enter
// shortcut of the wizard has nothing to click while a measurement runs.
QWidget *RoomMeasurementWizard::buildMeasurementRunning()
{
    const S &s = S::of(this);
    RoomMeasurementWizardState &st = *m_state;
    // Back does not step back here but asks first, since leaving would break off a running
    // measurement.
    auto *header = new CalibrationWizardHeader(s.measurementSoundHeader(), 4, st.progress(), [this] { showMeasurementExitDialog(); },
                                               true);
    m_header = header;
    ScreenParts parts = makeScreen(QStringLiteral("measurement-running-screen"), header, false);
    // Left is the fallback, which is correct because rebuild() calls this method for just these
    // three stages.
    const SoundFieldChannel channel = st.stage() == MeasurementStage::right      ? SoundFieldChannel::right
                                      : st.stage() == MeasurementStage::combined ? SoundFieldChannel::combined
                                                                                 : SoundFieldChannel::left;
    const QString channelName = channel == SoundFieldChannel::right      ? s.measurementChannelRight()
                                : channel == SoundFieldChannel::combined ? s.measurementChannelCombined()
                                                                         : s.measurementChannelLeft();
    const QString position = positionName(s, st.positionIndex());
    addIntro(parts.column, s.measurementRunningEyebrow(st.positionIndex() + 1, 3, channelName), s.measurementRunningTitle(position),
             s.measurementRunningDescription());
    const QString caption = channel == SoundFieldChannel::combined ? s.measuringCombinedChannel()
                                                                   : s.measurementChannelDetecting(channelName);
    // The rings are active from the start, as this screen is on show only while a measurement is
    // under way.
    auto *field = new MagicRingsVisual(true, channel, 0.6, caption, parts.screen);
    field->setObjectName(QStringLiteral("measurement-sound-field"));
    field->setAccessibleName(caption);
    parts.column->addWidget(field);
    parts.column->addStretch(1);
    auto *exit = new WizardTextButton(s.measurementExitKeepsCompleted(), std::nullopt, kLinkBlue, false, parts.screen);
    exit->setObjectName(QStringLiteral("measurement-exit-with-progress"));
    connect(exit, &QAbstractButton::clicked, this, &RoomMeasurementWizard::showMeasurementExitDialog);
    parts.actions->addWidget(exit);
    // A status line in the primary button's dim colours: it has no action.
    auto *status = new WizardPrimaryButton(s.measurementPositionInProgress(position), parts.screen);
    status->setObjectName(QStringLiteral("measurement-running-status"));
    // Disabling it gives the dim look and also keeps it from taking clicks or the focus.
    status->setEnabled(false);
    parts.actions->addWidget(status);
    return parts.screen;
}

QWidget *RoomMeasurementWizard::buildMeasurementComplete()
{
    const S &s = S::of(this);
    RoomMeasurementWizardState &st = *m_state;
    // No back button is shown here and the callback is empty; the platform's back key still closes
    // the page through platformBack().
    auto *header = new CalibrationWizardHeader(s.measurementCompleteHeader(), 4, st.progress(), {}, false);
    m_header = header;
    ScreenParts parts = makeScreen(QStringLiteral("measurement-complete-screen"), header, false);
    // One part of spare height goes above the content and two parts below, so it sits a little
    // high: of 300 px to spare, 100 are above and 200 below.
    parts.column->addStretch(1);
    // A local class is enough, since it has no signals or slots and so needs no moc.
    class Badge : public QWidget {
    public:
        explicit Badge(QWidget *parent) : QWidget(parent) { setFixedSize(72, 72); }

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(kGreen);
            p.drawEllipse(rect());
            // The 36 px icon starts at 18 because (72 - 36) / 2 centres it in the badge.
            WizardArt::paintIcon(p, WizardArt::Icon::check, QRectF(18, 18, 36, 36), Qt::white);
        }
    };
    parts.column->addWidget(new Badge(parts.screen), 0, Qt::AlignHCenter);
    auto *title = label(s.measurementCompleteTitle(), 22, Qt::white, parts.screen, QFont::Bold, Qt::AlignHCenter);
    title->setObjectName(QStringLiteral("measurement-title"));
    parts.column->addWidget(title);
    auto *description = label(st.channelMode() == ChannelMeasurementMode::separate ? s.measurementCompleteThreeSeparate()
                                                                                   : s.measurementCompleteThreeCombined(),
                              13, kGrey, parts.screen, QFont::Normal, Qt::AlignHCenter);
    description->setObjectName(QStringLiteral("measurement-description"));
    parts.column->addWidget(description);
    parts.column->addStretch(2);
    // Generating the report is a separate step the user starts; nothing on this screen starts it
    // by itself.
    m_primary = addPrimary(parts, s.measurementGenerationHeader(), QStringLiteral("measurement-generate-report"), this,
                           [this] { runDetached(m_state->_generateReport(), QStringLiteral("wizard design")); });
    return parts.screen;
}

QWidget *RoomMeasurementWizard::buildGeneration()
{
    const S &s = S::of(this);
    auto *header = new CalibrationWizardHeader(s.measurementGenerationHeader(), 5, m_state->progress(), {}, true);
    m_header = header;
    // Made without a shadow and without a panel, so the actions layout is null and no primary
    // button may be added. The stage ends when the state reports another one.
    ScreenParts parts = makeScreen(QStringLiteral("measurement-generation-screen"), header, false, false);
    parts.column->addStretch(1);
    parts.column->addWidget(new WizardSpinner(44, QColor(kWizardAccent), parts.screen), 0, Qt::AlignHCenter);
    parts.column->addSpacing(8);
    parts.column->addWidget(eyebrow(s.measurementGenerationEyebrow(), parts.screen), 0, Qt::AlignHCenter);
    auto *title = label(s.measurementGenerationTitle(), 22, Qt::white, parts.screen, QFont::Bold, Qt::AlignHCenter);
    title->setObjectName(QStringLiteral("measurement-title"));
    parts.column->addWidget(title);
    parts.column->addWidget(label(s.measurementGenerationDescription(), 13, kGrey, parts.screen, QFont::Normal, Qt::AlignHCenter));
    parts.column->addSpacing(6);
    parts.column->addWidget(label(s.measurementGenerationTimeHint(), 11, kGrey.darker(120), parts.screen, QFont::Normal, Qt::AlignHCenter));
    parts.column->addStretch(2);
    return parts.screen;
}

// ---- Result and failure ---------------------------------------------------------------------

QWidget *RoomMeasurementWizard::buildStageFrame()
{
    const S &s = S::of(this);
    RoomMeasurementWizardState &st = *m_state;
    // One method serves both outcomes: the failure branch returns early with a retry button, and
    // the rest of the method builds the result.
    const bool complete = st.stage() == MeasurementStage::complete;
    auto *header = stageHeader(QString(), 5, st.progress(), QStringLiteral("measurement-stage-back"));
    // Leaving is blocked while a save runs. The saving flag is in the signature, so the start and
    // end of a save rebuild the screen and update this button with the others.
    header->backButton()->setEnabled(!st.saving());
    // A finished measurement gets no pinned panel: its buttons follow the report in the scrolling
    // column. A failure has little content and keeps the panel.
    ScreenParts parts = makeScreen(QStringLiteral("room-measurement-stage-screen"), header, true, !complete);
    QVBoxLayout *column = parts.column;
    auto *title = label(complete ? s.roomMeasurementComplete() : s.roomMeasurementFailedTitle(), 22, Qt::white, parts.screen, QFont::Bold);
    title->setObjectName(QStringLiteral("measurement-title"));
    column->addWidget(title);
    QString description;
    // Success mentions the calibration only if one was used. A failure shows the state's specific
    // message if there is one, otherwise a general text.
    if (complete)
        description = st.calibration() ? s.roomMeasurementCalibratedCompleteDescription() : s.roomMeasurementCompleteDescription();
    else
        description = st.errorMessageKey() ? st.errorMessage() : s.roomMeasurementFailed();
    auto *desc = label(description, 13, complete ? kGrey : kSoftRed, parts.screen);
    desc->setObjectName(QStringLiteral("measurement-description"));
    column->addWidget(desc);
    if (!complete) {
        column->addWidget(measurementStageVisual(parts.screen));
        // A measurement can fail with no input selected, and then there is nothing to describe.
        if (st.selectedInput())
            column->addWidget(new MeasurementInputPanel(*st.selectedInput(), st.calibration(), parts.screen));
        column->addStretch(1);
        m_primary = addPrimary(parts, s.retry(), QStringLiteral("measurement-retry"), this, [this] { m_state->_retry(); });
        return parts.screen;
    }
    // The full report is preferred. Without one, a summary is put together from the individual
    // figures kept by the state.
    if (st.report()) {
        auto *panel = new RoomCorrectionReportPanel(*st.report(), parts.screen);
        panel->setObjectName(QStringLiteral("measurement-report-panel"));
        column->addWidget(panel);
    } else {
        MeasurementResultFigures figures;
        figures.correctionStartHz = st.correctionStartHz();
        figures.correctionEndHz = st.correctionEndHz();
        figures.leftStablePeakCount = st.leftStablePeakCount();
        figures.rightStablePeakCount = st.rightStablePeakCount();
        figures.leftSnrDb = st.leftSnrDb();
        figures.rightSnrDb = st.rightSnrDb();
        figures.calibrated = st.calibration().has_value();
        column->addWidget(measurementResultSummary(figures, parts.screen));
    }
    column->addSpacing(12);
    auto *save = new WizardPrimaryButton(s.roomCandidateSaveNew(), parts.screen);
    save->setObjectName(QStringLiteral("measurement-save-candidate"));
    // Save and discard are both disabled while a save runs, so the candidate can be neither saved
    // twice nor thrown away halfway from this screen.
    save->setEnabled(!st.saving());
    connect(save, &QAbstractButton::clicked, this, [this] { runDetached(m_state->_saveCandidate(), QStringLiteral("wizard save")); });
    column->addWidget(save);
    // The button is in the column and not in a panel, so it was not made by addPrimary and has to
    // be registered by hand for the Enter key.
    m_primary = save;
    // Reaching the limit adds a note with the number allowed but does not disable saving here; the
    // state handles what happens on the click.
    if (st.profileLimitReached()) {
        auto *note = label(s.roomProfileLimitReached(m_provider.maxProfiles()), 11, kGrey, parts.screen, QFont::Normal, Qt::AlignHCenter);
        note->setObjectName(QStringLiteral("measurement-profile-limit-note"));
        column->addWidget(note);
    }
    auto *discard = new WizardTextButton(s.roomCandidateDiscard(), std::nullopt, kGrey, false, parts.screen);
    discard->setObjectName(QStringLiteral("measurement-discard-candidate"));
    discard->setEnabled(!st.saving());
    connect(discard, &QAbstractButton::clicked, this,
            [this] { runDetached(m_state->_discardCandidateAndClose(), QStringLiteral("wizard discard")); });
    column->addWidget(discard);
    column->addStretch(1);
    return parts.screen;
}

// ---- Back, keys and dialogs -----------------------------------------------------------------

void RoomMeasurementWizard::platformBack()
{
    // Maps the platform's back key to the stage. The first stage, the finished measurement and the
    // processing stage close the page, a running measurement asks first, and a result or failure
    // closes unless a save is under way. The default hands the remaining setup stages, and any
    // stage added later, to the state, which steps back.
    switch (m_state->stage()) {
    case MeasurementStage::coverage:
    case MeasurementStage::measurementComplete:
    case MeasurementStage::processing: closePage(); return;
    case MeasurementStage::left:
    case MeasurementStage::right:
    case MeasurementStage::combined: showMeasurementExitDialog(); return;
    case MeasurementStage::complete:
    case MeasurementStage::failed:
        // During a save the key is used up without effect, in line with the disabled back button
        // in the header.
        if (!m_state->saving())
            closePage();
        return;
    default: runDetached(m_state->_handleStageBack(), QStringLiteral("wizard back")); return;
    }
}

// Receives the keys that the focused child did not use, as Qt passes unaccepted key events up to
// the parent.
void RoomMeasurementWizard::keyPressEvent(QKeyEvent *event)
{
    if (BackKeyDispatcher::isBackKey(event)) {
        // Accepting stops the event from going on to the parents, where the same key press could
        // be taken as a second step back.
        event->accept();
        platformBack();
        return;
    }
    // The primary button is null on screens without a main action, and then the key goes on to the
    // base class. clickOnEnter reports whether it used the key.
    if (m_primary && FocusFrame::clickOnEnter(m_primary, event))
        return;
    QWidget::keyPressEvent(event);
}

void RoomMeasurementWizard::showMeasurementExitDialog()
{
    // Back key, header button and exit button all lead here. The flag keeps a repeated press from
    // stacking a second dialog on the first.
    if (m_exitDialogOpen)
        return;
    runDetached(_showMeasurementExitDialog(), QStringLiteral("wizard exit dialog"));
}

void RoomMeasurementWizard::showMeasurementInputDiagnostics()
{
    // Refused while detection runs, because the list of inputs is then about to change, and while
    // the page is hidden, when a dialog would appear over something else.
    if (m_diagnosticsOpen || m_state->detectingInput() || !isVisible())
        return;
    runDetached(_showMeasurementInputDiagnostics(), QStringLiteral("wizard diagnostics"));
}

namespace {

// The exit dialog's card, in the colours of the app theme.
class ExitDialogCard : public QWidget {
public:
    // Takes the theme and the count as values and looks nothing up in the wizard, so the card does
    // not depend on it while open.
    ExitDialogCard(AppTheme theme, int completed, QWidget *parent = nullptr) : QWidget(parent), m_theme(theme)
    {
        setObjectName(QStringLiteral("measurement-exit-dialog"));
        setMaximumWidth(360);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        const S &s = S::of(this);
        const QColor titleColor = theme == AppTheme::white ? QColor(Qt::black) : QColor(Qt::white);
        QColor soft = titleColor;
        soft.setAlphaF(0.62f);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(22, 24, 22, 20);
        column->setSpacing(10);
        auto *title = label(s.measurementExitTitle(), 17, titleColor, this, QFont::Bold, Qt::AlignHCenter);
        title->setObjectName(QStringLiteral("measurement-exit-title"));
        column->addWidget(title);
        // With nothing completed there is nothing to keep, so the text differs from the one that
        // names the number of saved positions.
        auto *description = label(completed == 0 ? s.measurementExitEmptyDescription() : s.measurementExitSavedDescription(completed), 13,
                                  soft, this, QFont::Normal, Qt::AlignHCenter);
        description->setObjectName(QStringLiteral("measurement-exit-description"));
        column->addWidget(description);
        column->addSpacing(6);
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        QColor faint = titleColor;
        faint.setAlphaF(0.1f);
        auto *keep = new PillButton(s.measurementContinueMeasuring(), faint, titleColor, this);
        keep->setObjectName(QStringLiteral("measurement-exit-keep"));
        auto *leave = new PillButton(s.measurementExitToCalibration(), QColor::fromRgb(0x4C9BFF), Qt::white, this);
        leave->setObjectName(QStringLiteral("measurement-exit-leave"));
        // The two buttons differ only in the answer they give: false goes on measuring and true
        // leaves.
        connect(keep, &QAbstractButton::clicked, this, [this] { finish(false); });
        connect(leave, &QAbstractButton::clicked, this, [this] { finish(true); });
        row->addWidget(keep, 1);
        row->addWidget(leave, 1);
        column->addLayout(row);
    }
    // The width is fixed at its maximum and only the height follows the content, which stops the
    // wrapped texts from making the card narrower.
    QSize sizeHint() const override { return QSize(360, QWidget::sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // White and blue have their own card colour, and any other theme gets the dark one.
        QColor card = m_theme == AppTheme::white ? QColor::fromRgb(0xF1F2F4)
                      : m_theme == AppTheme::blue ? QColor::fromRgb(0x10303A)
                                                  : QColor::fromRgb(0x141517);
        p.setPen(Qt::NoPen);
        p.setBrush(card);
        p.drawRoundedRect(QRectF(rect()), 22, 22);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Escape counts as the harmless answer and keeps the measurement going.
        if (event->key() == Qt::Key_Escape) {
            finish(false);
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    // A button with fully rounded ends, drawn by hand. The constructor above can use it before
    // this definition because member function bodies are compiled with the whole class known.
    class PillButton : public EnterClickButton {
    public:
        PillButton(const QString &text, QColor fill, QColor color, QWidget *parent)
            : EnterClickButton(parent), m_fill(fill), m_color(color)
        {
            setText(text);
            setAccessibleName(text);
            setCursor(Qt::PointingHandCursor);
            setFocusPolicy(Qt::StrongFocus);
            setMinimumHeight(46);
            setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        }
        QSize sizeHint() const override { return QSize(140, 46); }

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            // Under the pointer the fill is made 15 percent brighter.
            p.setBrush(underMouse() ? m_fill.lighter(115) : m_fill);
            p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
            if (FocusFrame::shows(this)) {
                p.setPen(QPen(QColor::fromRgb(0x7FB2FF), 2));
                p.setBrush(Qt::NoBrush);
                // The outline is 2 px wide and drawn centred on its path, so the path is moved in
                // by 1 px to keep the line inside the widget; the radius shrinks with it, from 23
                // to 22 at a height of 46.
                p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), height() / 2.0 - 1, height() / 2.0 - 1);
            }
            p.setFont(wizardFont(this, 12.5, QFont::DemiBold));
            p.setPen(m_color);
            p.drawText(QRectF(rect()).adjusted(10, 0, -10, 0), Qt::AlignCenter | Qt::TextWordWrap, text());
        }

    private:
        QColor m_fill, m_color;
    };

    // Closes the dialog with the answer, which arrives as the awaited value in
    // _showMeasurementExitDialog. Outside a navigator it does nothing.
    void finish(bool leave)
    {
        if (Navigator *n = Navigator::of(this))
            n->pop(leave);
    }

    AppTheme m_theme;
};

// Lists the raw properties of each input found, so that a wrongly detected microphone can be
// understood. The field names are fixed English text, unlike the title and the button, which are
// localised.
class DiagnosticsCard : public AppDialogCard {
public:
    explicit DiagnosticsCard(const QList<RoomMeasurementInput> &inputs, QWidget *parent = nullptr) : AppDialogCard(parent)
    {
        setObjectName(QStringLiteral("measurement-input-diagnostics-dialog"));
        setMaximumWidth(560);
        const S &s = S::of(this);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(22, 22, 22, 14);
        column->setSpacing(10);
        QPalette pal = palette();
        column->addWidget(label(s.measurementInputDiagnosticsTitle(), 16, pal.color(QPalette::WindowText), this, QFont::Bold));
        if (inputs.isEmpty()) {
            column->addWidget(label(s.measurementInputDiagnosticsEmpty(), 13, kGrey, this));
        } else {
            auto *scroll = new QScrollArea(this);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setWidgetResizable(true);
            scroll->viewport()->setAutoFillBackground(false);
            auto *list = new QWidget;
            list->setAutoFillBackground(false);
            auto *blocks = new QVBoxLayout(list);
            blocks->setContentsMargins(0, 0, 0, 0);
            blocks->setSpacing(8);
            const auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
            for (int i = 0; i < inputs.size(); ++i) {
                const RoomMeasurementInput &in = inputs.at(i);
                // The line is placed before each block except the first, so none is left over at
                // the end.
                if (i > 0) {
                    auto *divider = new QFrame(list);
                    divider->setFrameShape(QFrame::HLine);
                    divider->setStyleSheet(QStringLiteral("color: rgba(128,128,128,0.35);"));
                    blocks->addWidget(divider);
                }
                // A missing name is written out as a marker, because an empty line would look like
                // a display error.
                const QStringList lines = {QStringLiteral("name: ") + (in.name.isEmpty() ? QStringLiteral("(empty)") : in.name),
                                           QStringLiteral("type: ") + in.type,
                                           QStringLiteral("usb: ") + flag(in.usb),
                                           QStringLiteral("builtIn: ") + flag(in.builtIn),
                                           QStringLiteral("external: ") + flag(in.external),
                                           QStringLiteral("bluetooth: ") + flag(in.bluetooth),
                                           QStringLiteral("umik1: ") + flag(in.umik1),
                                           QStringLiteral("routeKey: ") + in.routeKey};
                QLabel *block = label(lines.join(QLatin1Char('\n')), 12, pal.color(QPalette::WindowText), list);
                block->setObjectName(QStringLiteral("measurement-input-diagnostics-block"));
                // The text can be selected by mouse and keyboard, so the values can be copied.
                block->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
                blocks->addWidget(block);
            }
            blocks->addStretch(1);
            scroll->setWidget(list);
            // Asks for the height of the list plus 4 px but no more than 360: a list of 200 px
            // gives 204, while one of 500 px gives 360 and scrolls. It is calculated after the
            // blocks are added, since the size hint depends on them.
            scroll->setMinimumHeight(std::min(360, list->sizeHint().height() + 4));
            column->addWidget(scroll, 1);
        }
        auto *close = new WizardTextButton(s.closeAction(), std::nullopt, QColor::fromRgb(0x4C9BFF), false, this);
        close->setObjectName(QStringLiteral("measurement-input-diagnostics-close"));
        close->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(close, &QAbstractButton::clicked, this, [this] {
            // Pops without a value, as the waiting coroutine only needs to know that the dialog
            // has closed.
            if (Navigator *n = Navigator::of(this))
                n->pop();
        });
        column->addWidget(close, 0, Qt::AlignRight);
    }
};

} // namespace

// Asks whether to leave a running measurement and acts on the answer. The measurement is not
// paused here, so the state may have moved on, or the wizard may be gone, by the time the dialog
// closes.
QCoro::Task<> RoomMeasurementWizard::_showMeasurementExitDialog()
{
    // The coroutine can outlive the widget. The guarded pointer becomes null when the wizard is
    // destroyed and is checked after the wait, before any member is touched.
    QPointer<RoomMeasurementWizard> self(this);
    m_exitDialogOpen = true;
    // Read once before the dialog opens. The same number goes into the text and into the exit
    // call, so what is kept matches what the user was told.
    const int completed = m_state->completedPositions();
    // The search starts at the parent, since the wizard publishes a dark theme provider of its own
    // on itself and a search from here would find that one. Without any provider the dialog is
    // dark.
    const ThemeProvider *theme = AppScope::find<ThemeProvider>(parentWidget() ? parentWidget() : this);
    const AppTheme appTheme = theme ? theme->theme() : AppTheme::dark;
    // The card is made inside a callback that captures its values by copy, so it does not matter
    // when the navigator calls it.
    RouteFuture answer = showAppDialogWith(
        this, [appTheme, completed] { return new ExitDialogCard(appTheme, completed); }, true,
        RouteSettings{QStringLiteral("room_measurement_exit"), {}});
    const QVariant value = co_await answer;
    if (!self)
        co_return;
    // Cleared for every answer, so the question can be asked again after the user has chosen to go
    // on.
    m_exitDialogOpen = false;
    // Closing the dialog without choosing gives a value that is not a bool and counts as staying.
    // The state has to be open still, because the flow may have ended while the question was on
    // show.
    if (value.typeId() == QMetaType::Bool && value.toBool() && m_state->isOpen())
        co_await m_state->_exitMeasurementPreservingDraft(completed);
}

QCoro::Task<> RoomMeasurementWizard::_showMeasurementInputDiagnostics()
{
    QPointer<RoomMeasurementWizard> self(this);
    m_diagnosticsOpen = true;
    // A copy taken now, so the dialog shows a fixed picture of the inputs even if detection
    // changes the state's list while it is open.
    const QList<RoomMeasurementInput> inputs = m_state->availableInputs();
    RouteFuture closed = showAppDialogWith(
        this, [inputs] { return new DiagnosticsCard(inputs); }, true, RouteSettings{QStringLiteral("room_measurement_diagnostics"), {}});
    co_await closed;
    // The flag is a member, so it may be reset only if the wizard has survived the wait.
    if (self)
        m_diagnosticsOpen = false;
}
