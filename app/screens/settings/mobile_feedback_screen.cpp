/*
 * Builds the feedback form and runs its two requests, a written report with optional logs and the
 * logs alone, as coroutines on the GUI thread. Both take the same path: wait for the initial
 * restore, load the player's identity, load that player's cooldown ends, and send only if the
 * matching end has passed. The ends, the identity they belong to and the busy flags are members,
 * and _refresh turns them into texts and enabled states, so a change to them is followed by a
 * _refresh. A timer repeats _refresh while a cooldown runs. Because the page can be closed during
 * a wait, the coroutines hold a QPointer to it and test it after resuming.
 */
#include "screens/settings/mobile_feedback_screen.h"

#include "core/localization/hardcoded_ui_text.h"
#include "core/utils/async_once.h"
#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/task_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_scope.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/app_dialog.h"
#include "kit/widgets/common/settings_item_switch.h"
#include "kit/widgets/common/snack_bar.h"
#include "kit/widgets/common/themed_label.h"
#include "providers/device_settings_provider.h"
#include "providers/mdns_device_provider.h"
#include "providers/theme_provider.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QKeySequence>
#include <QtGui/QShortcut>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroTimer>

#include <QtCore/QElapsedTimer>

namespace {

// The optional lives in a function-local static, built on the first call and shared by later ones.
// While it is empty, the one-argument constructor falls back to default-built dependencies.
std::optional<MobileFeedbackDependencies> &defaultDependencies()
{
    static std::optional<MobileFeedbackDependencies> deps;
    return deps;
}

// The description field: five lines high, growing to eight with its text.
class DescriptionEdit : public QPlainTextEdit {
public:
    // The height follows the text by signal: each change calls updateGeometry, which makes the
    // surrounding layout ask for sizeHint again.
    explicit DescriptionEdit(QWidget *parent)
        : QPlainTextEdit(parent)
    {
        // Tab leaves the field instead of typing a tab character; the page's tab order relies on
        // this to reach the contact field.
        setTabChangesFocus(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        connect(this, &QPlainTextEdit::textChanged, this, [this] { updateGeometry(); });
        // Wrapping can change the number of lines without an edit, for example when the page gets
        // narrower, so the document's size is watched as well as its text.
        connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] { updateGeometry(); });
    }
    QSize sizeHint() const override
    {
        // The layout of a plain text edit gives its document height in lines, not pixels, so it
        // can be clamped to 5..8 directly. With a line spacing of 20, six lines give 6 * 20 + 16 =
        // 136; two lines count as five, and twenty count as eight and scroll.
        const int line = fontMetrics().lineSpacing();
        const int lines = std::clamp(int(document()->size().height()), 5, 8);
        return QSize(200, lines * line + 16);
    }
    // Five lines here too, so a tight layout cannot squeeze the field below its smallest hinted
    // height.
    QSize minimumSizeHint() const override { return QSize(100, 5 * fontMetrics().lineSpacing() + 16); }
};

// Maps a stored category value to its text in the active language. functional_issue has no test of
// its own: it takes the last return, as would a value not in the list.
QString categoryLabel(const S &s, const QString &value)
{
    if (value == QLatin1String("device_connection"))
        return s.feedbackCategoryConnection();
    if (value == QLatin1String("playback_control"))
        return s.feedbackCategoryPlayback();
    if (value == QLatin1String("suggestion"))
        return s.feedbackCategorySuggestion();
    if (value == QLatin1String("other"))
        return s.feedbackCategoryOther();
    return s.feedbackCategoryFunctional();
}

// Gives #AARRGGBB, a form that Qt style sheets read with the alpha first; opaque red becomes
// #ffff0000. Plain #RRGGBB would lose the alpha of washed colours.
QString hex(const QColor &c)
{
    return c.name(QColor::HexArgb);
}

// Works on its own copy, so the palette's colour stays as it was. An alpha of 0.28 comes out of
// hex as 47.
QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(alpha);
    return c;
}

} // namespace

// These values, not the translated labels, are kept as the selection and sent to the service.
// Their order is also the order of the box's items: _refresh matches the two by index, so both
// must come from this list.
QStringList MobileFeedbackScreen::categoryValues()
{
    return {QStringLiteral("functional_issue"), QStringLiteral("device_connection"), QStringLiteral("playback_control"),
            QStringLiteral("suggestion"), QStringLiteral("other")};
}

// Delegates to the full constructor. With no defaults stored, the page gets no clock, no
// preferences object, a 3 s device-info wait and a 1 s tick.
MobileFeedbackScreen::MobileFeedbackScreen(QWidget *parent)
    : MobileFeedbackScreen(defaultDependencies().value_or(MobileFeedbackDependencies()), parent)
{
}

// m_deps is declared before the service and the store, so it is filled first and they read from
// it; the parameter has been moved from by then. Reordering these members in the class would break
// that.
MobileFeedbackScreen::MobileFeedbackScreen(MobileFeedbackDependencies dependencies, QWidget *parent)
    : SettingsSubPage(parent)
    , m_deps(std::move(dependencies))
    , m_service(new MobileSupportService(m_deps.service, this))
    , m_store(m_deps.preferences, m_deps.clock)
    , m_initialRestore(new AsyncOnce(this))
{
    setObjectName(QStringLiteral("mobileFeedbackScreen"));
    // The form: category, description and contact.
    auto *form = new SettingsCard(bodyWidget());
    form->rows()->setContentsMargins(16, 16, 16, 16);
    form->rows()->setSpacing(8);
    m_categoryLabel = new ThemedLabel(QString(), ThemedLabel::Role::primary, form);
    form->addRow(m_categoryLabel);
    m_category = new QComboBox(form);
    m_category->setObjectName(QStringLiteral("feedbackCategory"));
    // A styled delegate, so that the list's rows take their look from the page's style sheet.
    m_category->setItemDelegate(new QStyledItemDelegate(m_category));
    // The items start with empty texts and carry only their values; _refresh writes the labels.
    // The first item added becomes current, which goes unnoticed because the signal is connected
    // after the loop, and it matches the default of m_selectedCategory.
    for (const QString &value : categoryValues())
        m_category->addItem(QString(), value);
    // An index of -1 means no current item and keeps the previous category, so the value sent is
    // not blanked.
    connect(m_category, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            m_selectedCategory = m_category->itemData(index).toString();
    });
    form->addRow(m_category);
    m_contentLabel = new ThemedLabel(QString(), ThemedLabel::Role::primary, form);
    form->rows()->addSpacing(6);
    form->addRow(m_contentLabel);
    m_content = new DescriptionEdit(form);
    m_content->setObjectName(QStringLiteral("feedbackContent"));
    form->addRow(m_content);
    m_contentCounter = new ThemedLabel(QString(), ThemedLabel::Role::caption, form);
    m_contentCounter->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    form->addRow(m_contentCounter);
    m_contactLabel = new ThemedLabel(QString(), ThemedLabel::Role::primary, form);
    form->addRow(m_contactLabel);
    m_contact = new QLineEdit(form);
    m_contact->setObjectName(QStringLiteral("feedbackContact"));
    // The line edit enforces this limit itself, so the contact needs no cutting handler like the
    // one for the description.
    m_contact->setMaxLength(kMaxContact);
    form->addRow(m_contact);
    m_contactCounter = new ThemedLabel(QString(), ThemedLabel::Role::caption, form);
    m_contactCounter->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    form->addRow(m_contactCounter);
    body()->addWidget(form);
    // QPlainTextEdit has no length limit of its own, so the limit is applied after the change: a
    // paste that brings the text to 2500 leaves the first 2000. Length is counted in UTF-16 units,
    // so an emoji can take two.
    connect(m_content, &QPlainTextEdit::textChanged, this, [this] {
        // At most 2000 characters; a longer paste is cut.
        const QString text = m_content->toPlainText();
        if (text.size() > kMaxContent) {
            // setPlainText would emit textChanged and enter this handler again. The block ends
            // with the braces, before the counters are updated below.
            QSignalBlocker block(m_content);
            m_content->setPlainText(text.left(kMaxContent));
            // setPlainText puts the cursor at the start; moving it to the end lets typing go on
            // from there.
            m_content->moveCursor(QTextCursor::End);
        }
        _updateCounters();
    });
    connect(m_contact, &QLineEdit::textChanged, this, &MobileFeedbackScreen::_updateCounters);

    // The attach switch.
    auto *attachCard = new SettingsCard(bodyWidget());
    QPointer<MobileFeedbackScreen> self(this);
    // The initial true matches m_attachLogs. A change that arrives during a send is ignored,
    // because _submitFeedback reads the flag only after the report has been accepted.
    m_attach = new SettingsSwitchRow(QString(), QString(), true, [self](bool value) {
        if (!self || self->m_submitting)
            return;
        self->m_attachLogs = value;
        self->_refresh();
    }, attachCard);
    attachCard->addRow(m_attach);
    body()->addWidget(attachCard);

    m_submit = new AppButton(QString(), AppButton::Kind::primary, bodyWidget());
    m_submit->setObjectName(QStringLiteral("feedbackSubmit"));
    m_submit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    body()->addWidget(m_submit);
    m_uploadLogs = new AppButton(QString(), AppButton::Kind::text, bodyWidget());
    m_uploadLogs->setObjectName(QStringLiteral("feedbackUploadLogs"));
    m_uploadLogs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    body()->addWidget(m_uploadLogs);
    body()->addStretch(1);
    // The buttons start the coroutines and do not wait for them; the label passed along names the
    // task.
    connect(m_submit, &QAbstractButton::clicked, this, [this] { runDetached(_submitFeedback(), QStringLiteral("MobileFeedbackScreen submit")); });
    connect(m_uploadLogs, &QAbstractButton::clicked, this, [this] { runDetached(_uploadLogsOnly(), QStringLiteral("MobileFeedbackScreen logs")); });
    // Return and the keypad's Enter are different keys in Qt, so each gets a shortcut. The context
    // limits them to times when the focus is in this page or one of its children.
    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // Going through the button makes its enabled state the one gate, so the keys follow the
        // same busy and cooldown rules as the pointer.
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (m_submit->isEnabled())
                m_submit->click();
        });
    }
    // Tab follows the order on screen. For the attach row it is the inner switch that is put in
    // the chain, not the row around it.
    setTabOrder(m_category, m_content);
    setTabOrder(m_content, m_contact);
    setTabOrder(m_contact, m_attach->switchButton());
    setTabOrder(m_attach->switchButton(), m_submit);
    setTabOrder(m_submit, m_uploadLogs);

    m_cooldownTimer = new QTimer(this);
    m_cooldownTimer->setInterval(m_deps.tickInterval);
    // The tick that finds both cooldowns over stops the timer but still refreshes, because that
    // last _refresh is what turns the countdown texts back into enabled buttons.
    connect(m_cooldownTimer, &QTimer::timeout, this, [this] {
        if (_remainingSeconds(m_feedbackUntil, now()) == 0 && _remainingSeconds(m_logsUntil, now()) == 0)
            m_cooldownTimer->stop();
        _refresh();
    });
    // These calls come last because they write to nearly every widget built above; a widget
    // created after them would be null when they touch it.
    _applyTheme();
    _refresh();
    _updateCounters();
}

// The timer is a child and is deleted by the base class only after this class's own members are
// gone, so it is stopped here first.
MobileFeedbackScreen::~MobileFeedbackScreen()
{
    m_cooldownTimer->stop();
}

// An injected clock takes the place of the system time. Converting to UTC keeps the cooldown ends
// in one time zone whatever the clock returns.
QDateTime MobileFeedbackScreen::now() const
{
    return (m_deps.clock ? m_deps.clock() : QDateTime::currentDateTimeUtc()).toUTC();
}

// Adding one keeps a part of a second visible as a whole one: 59,400 ms gives 59 + 1 = 60, and 400
// ms gives 1. A full 60,000 ms would give 61 and is clamped to 60. Division cuts toward zero, so
// the result is 1 up to 999 ms past the end and 0 from 1000 ms past it. No end at all gives 0.
int MobileFeedbackScreen::_remainingSeconds(const std::optional<QDateTime> &end, const QDateTime &now)
{
    if (!end)
        return 0;
    const qint64 ms = now.msecsTo(*end);
    return int(std::clamp<qint64>(ms / 1000 + 1, 0, kCooldownSeconds));
}

// The set-up below runs for the first show only; later shows would otherwise connect the theme
// signal again.
void MobileFeedbackScreen::showEvent(QShowEvent *event)
{
    SettingsSubPage::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    if (auto *theme = AppScope::find<ThemeProvider>(this))
        connect(theme, &ThemeProvider::changed, this, &MobileFeedbackScreen::_applyTheme);
    // The constructor's call may have run before the page had its place in the widget tree, so the
    // colours are taken again now.
    _applyTheme();
    // The restore starts when control is back in the event loop, not inside the show event. The
    // timer is bound to the page and is dropped with it.
    QTimer::singleShot(0, this, [this] { runDetached(_waitForInitialRestore(), QStringLiteral("MobileFeedbackScreen restore")); });
}

// The first show and both kinds of request come through here, so a request looks at the cooldown
// ends only after the restore has been awaited. The body holds a QPointer and does nothing once
// the page is gone.
QCoro::Task<> MobileFeedbackScreen::_waitForInitialRestore()
{
    QPointer<MobileFeedbackScreen> self(this);
    std::function<QCoro::Task<>()> body = [self]() -> QCoro::Task<> {
        if (self)
            co_await self->_restoreCurrentDeviceCooldowns();
    };
    co_await m_initialRestore->run(std::move(body));
}

// Neither of the failures caught here leaves the method, so a request waiting for the restore goes
// on and loads the identity itself.
QCoro::Task<> MobileFeedbackScreen::_restoreCurrentDeviceCooldowns()
{
    try {
        const MobileDeviceIdentity identity = co_await _loadDeviceIdentity();
        co_await _activateCooldownsFor(identity);
    } catch (const MobileSupportException &) {
        // No device identity yet: nothing to restore.
    } catch (const std::exception &error) {
        LogUtils::w(QStringLiteral("[MobileSupport] restore cooldowns failed: ") + errorText(error));
    }
}

// Makes the two ends in memory those of the given player. For the player already held it returns
// at once: the memory may be newer than the store, since _startCooldown saves without being waited
// for, and a reload could bring back an older end.
QCoro::Task<> MobileFeedbackScreen::_activateCooldownsFor(MobileDeviceIdentity identity)
{
    if (m_identity && *m_identity == identity)
        co_return;
    QPointer<MobileFeedbackScreen> self(this);
    const MobileSupportCooldownState state = co_await m_store.load(identity.identifier);
    if (!self)
        co_return;
    // The identity is set only after the load succeeded, together with both ends. If load throws,
    // the old identity stays and the next request tries again.
    m_identity = identity;
    m_feedbackUntil = state.feedbackUntil;
    m_logsUntil = state.diagnosticLogsUntil;
    _ensureCooldownTimer();
    _refresh();
}

// Sets the end in memory, starts the ticking and redraws before saving, so the button is blocked
// at once and does not depend on the store. Storing an end time, not a remaining count, lets the
// wait go on across a restart.
void MobileFeedbackScreen::_startCooldown(MobileSupportCooldownType kind, const MobileDeviceIdentity &identity, int seconds)
{
    const QDateTime end = now().addSecs(seconds);
    m_identity = identity;
    if (kind == MobileSupportCooldownType::feedback)
        m_feedbackUntil = end;
    else
        m_logsUntil = end;
    _ensureCooldownTimer();
    _refresh();
    [](MobileSupportCooldownStore *store, QString id, MobileSupportCooldownType type, QDateTime until) -> QCoro::Task<> {
        try {
            co_await store->save(id, type, until);
        } catch (const std::exception &error) {
            // A failed save is only logged; the cooldown in memory still runs while the page is
            // open.
            LogUtils::w(QStringLiteral("[MobileSupport] persist cooldown failed: ") + errorText(error));
        }
    }(&m_store, identity.identifier, kind, end);
}

// Brings the timer in line with the two ends. It is started only when idle, because start on a
// running QTimer begins the interval again and would delay the next tick of the other countdown.
void MobileFeedbackScreen::_ensureCooldownTimer()
{
    const bool running = _remainingSeconds(m_feedbackUntil, now()) > 0 || _remainingSeconds(m_logsUntil, now()) > 0;
    if (running && !m_cooldownTimer->isActive())
        m_cooldownTimer->start();
    else if (!running)
        m_cooldownTimer->stop();
}

// The serial is copied out of the provider before the wait. The separate flag lets the service
// tell a connected player without a serial from no player at all.
QCoro::Task<MobileDeviceIdentity> MobileFeedbackScreen::_loadDeviceIdentity()
{
    std::optional<QString> sn;
    bool hasDevice = false;
    if (auto *mdns = AppScope::find<MdnsDeviceProvider>(this)) {
        if (const std::optional<ServiceInfo> &device = mdns->currentDevice()) {
            hasDevice = true;
            sn = device->sn;
        }
    }
    co_return co_await m_service->loadDeviceIdentity(sn, hasDevice);
}

// Reads only what the provider already holds and sends no request. Without a provider or loaded
// settings the result is empty, which _loadConnectedDeviceInfo takes as the sign to ask for a
// refresh.
std::optional<MobileSupportDeviceInfo> MobileFeedbackScreen::_connectedDeviceInfo() const
{
    const auto *settings = AppScope::find<DeviceSettingsProvider>(this);
    if (!settings || !settings->deviceSettingsInfo())
        return std::nullopt;
    const DeviceAboutSettings &about = settings->deviceSettingsInfo()->data.about;
    return MobileSupportDeviceInfo{about.text("device_model"), about.text("android_version"), about.text("software_version"),
                                   about.text("firmware_version")};
}

// Returns the info at once when it is held; otherwise it starts a refresh and looks every 20 ms
// whether it has ended, for 3 s by default. When the time runs out this is no error: the provider
// is read once more and the result may be empty.
QCoro::Task<std::optional<MobileSupportDeviceInfo>> MobileFeedbackScreen::_loadConnectedDeviceInfo()
{
    if (auto info = _connectedDeviceInfo())
        co_return info;
    QPointer<DeviceSettingsProvider> settings = AppScope::find<DeviceSettingsProvider>(this);
    if (!settings)
        co_return std::nullopt;
    // The refresh may take longer than the page waits: it then goes on alone. A failure of the
    // refresh itself (not the wait ending) reaches the caller.
    struct Outcome {
        bool done = false;
        std::exception_ptr error;
    };
    // Shared between the waiting side and the refresh, so the refresh can still write its outcome
    // after the wait has given up.
    auto outcome = std::make_shared<Outcome>();
    // The lambda captures nothing and takes its data as parameters: its object ends with this
    // statement, while the coroutine keeps its own copies of both pointers.
    [](QPointer<DeviceSettingsProvider> provider, std::shared_ptr<Outcome> out) -> QCoro::Task<> {
        try {
            if (provider)
                co_await provider->refreshSettings(QStringLiteral("mobile_support_manifest"));
        } catch (...) {
            // The exception is stored, not thrown, because nobody awaits this coroutine; the
            // waiting side throws it again below.
            out->error = std::current_exception();
        }
        out->done = true;
    }(settings, outcome);
    QPointer<MobileFeedbackScreen> self(this);
    QElapsedTimer waited;
    waited.start();
    while (!outcome->done && waited.elapsed() < m_deps.deviceInfoWait.count())
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if (!self)
        co_return std::nullopt;
    co_return _connectedDeviceInfo();
}

// The text is taken once, trimmed, before the first wait, and that copy is what gets sent.
// Trimming comes before the length test, so nine letters with spaces around them are still too
// short.
QCoro::Task<> MobileFeedbackScreen::_submitFeedback()
{
    const QString content = m_content->toPlainText().trimmed();
    if (content.size() < kMinContent) {
        _showMessage(S::of(this).feedbackContentTooShort());
        co_return;
    }
    if (m_submitting)
        co_return;
    QPointer<MobileFeedbackScreen> self(this);
    // Set before the first co_await, so a second call made while this one is suspended returns at
    // the test above.
    m_submitting = true;
    m_feedbackSent = false;
    _refresh();
    // Declared outside the try so that the handlers can see whether a player was known when the
    // request failed.
    std::optional<MobileDeviceIdentity> identity;
    try {
        co_await _waitForInitialRestore();
        if (!self)
            co_return;
        identity = co_await _loadDeviceIdentity();
        if (!self)
            co_return;
        // The player may have changed since the page opened; this loads the new one's ends, so the
        // test below is made for the player the report is about.
        co_await _activateCooldownsFor(*identity);
        if (!self)
            co_return;
        if (_remainingSeconds(m_feedbackUntil, now()) > 0) {
            // This early return skips the reset at the end of the method, so the flag is cleared
            // here; otherwise the form would stay disabled.
            m_submitting = false;
            _refresh();
            co_return;
        }
        // Takes only the info at hand, so the report itself does not wait for a settings refresh.
        std::optional<MobileSupportDeviceInfo> info = _connectedDeviceInfo();
        const MobileSupportResult result =
            co_await m_service->submitFeedback(m_selectedCategory, m_contact->text(), content, info, *identity);
        if (!self)
            co_return;
        // Set before _startCooldown, whose _refresh reads the flag to choose the text that says
        // the report was sent.
        m_feedbackSent = true;
        _startCooldown(MobileSupportCooldownType::feedback, *identity, kCooldownSeconds);
        std::optional<QString> logError;
        if (m_attachLogs) {
            // The report has been accepted by now, so a MobileSupportException from the logs is
            // kept in logError and becomes part of the success message instead of ending the send
            // as failed.
            try {
                if (!info)
                    info = co_await _loadConnectedDeviceInfo();
                co_await m_service->uploadDiagnosticLogs(info, *identity, result.feedbackId);
                if (self)
                    _startCooldown(MobileSupportCooldownType::diagnosticLogs, *identity, kCooldownSeconds);
            } catch (const MobileSupportException &error) {
                // The server's delay is kept within 1 to 60 s: 0 becomes 1, 25 stays 25 and 300
                // becomes 60. Only the logs wait by it; the report has its own cooldown.
                if (self && error.retryAfterSeconds())
                    _startCooldown(MobileSupportCooldownType::diagnosticLogs, *identity, std::clamp(*error.retryAfterSeconds(), 1, kCooldownSeconds));
                logError = error.message();
            }
        }
        if (!self)
            co_return;
        const S &s = S::of(this);
        _showMessage(logError ? s.feedbackSubmittedWithoutLog(result.ticketNo, localizeHardcodedUiText(*logError))
                              : s.feedbackSubmittedMessage(result.ticketNo));
        // The fields are emptied only after success; the handlers below leave the text in place
        // for another try. Clearing emits textChanged, which also resets the counters.
        m_content->clear();
        m_contact->clear();
    } catch (const MobileSupportException &error) {
        if (!self)
            co_return;
        // Without an identity there is no player to keep the delay for, as when loading the
        // identity itself failed; then only the message is shown.
        if (identity && error.retryAfterSeconds())
            _startCooldown(MobileSupportCooldownType::feedback, *identity, std::clamp(*error.retryAfterSeconds(), 1, kCooldownSeconds));
        _showMessage(error.message());
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        _showMessage(S::of(this).feedbackSubmitFailed(errorText(error)));
    }
    if (!self)
        co_return;
    // Success and the handled failures meet here, so the form is enabled again in one place.
    m_submitting = false;
    _refresh();
}

// Has a busy flag and a cooldown separate from those of the report, so the two buttons do not
// block each other.
QCoro::Task<> MobileFeedbackScreen::_uploadLogsOnly()
{
    if (m_uploadingLogs)
        co_return;
    QPointer<MobileFeedbackScreen> self(this);
    m_uploadingLogs = true;
    _refresh();
    std::optional<MobileDeviceIdentity> identity;
    try {
        co_await _waitForInitialRestore();
        if (!self)
            co_return;
        identity = co_await _loadDeviceIdentity();
        if (!self)
            co_return;
        co_await _activateCooldownsFor(*identity);
        if (!self)
            co_return;
        // While the logs cooldown runs nothing is sent and no message appears; the method falls
        // through to the reset, and the button shows the countdown.
        if (_remainingSeconds(m_logsUntil, now()) == 0) {
            // Unlike the report, this waits for a settings refresh when no info is held. An empty
            // result is passed on as it is.
            const std::optional<MobileSupportDeviceInfo> info = co_await _loadConnectedDeviceInfo();
            if (!self)
                co_return;
            const MobileSupportResult result = co_await m_service->uploadDiagnosticLogs(info, *identity);
            if (!self)
                co_return;
            _startCooldown(MobileSupportCooldownType::diagnosticLogs, *identity, kCooldownSeconds);
            // The cooldown starts before the dialog and so runs while it is open. The busy flag is
            // cleared only after this wait has ended.
            co_await _showSuccessDialog(result.ticketNo);
        }
    } catch (const MobileSupportException &error) {
        if (!self)
            co_return;
        if (identity && error.retryAfterSeconds())
            _startCooldown(MobileSupportCooldownType::diagnosticLogs, *identity, std::clamp(*error.retryAfterSeconds(), 1, kCooldownSeconds));
        _showMessage(error.message());
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        _showMessage(S::of(this).feedbackLogUploadFailed(errorText(error)));
    }
    if (!self)
        co_return;
    m_uploadingLogs = false;
    _refresh();
}

void MobileFeedbackScreen::_showMessage(const QString &text)
{
    // Chinese texts of the support service are shown in the active language.
    const QString shown = localizeHardcodedUiText(text);
    // Earlier snack bars are dismissed across the whole window, so the new text does not share the
    // screen with an old one.
    for (SnackBar *old : window()->findChildren<SnackBar *>())
        old->dismiss();
    SnackBar::show(this, shown);
    Q_EMIT messageShown(shown);
}

// The ticket is taken by value, so the coroutine has its own copy while it waits for the dialog.
QCoro::Task<> MobileFeedbackScreen::_showSuccessDialog(QString ticket)
{
    const S &s = S::of(this);
    AppDialogSpec spec;
    spec.title = s.feedbackSubmittedTitle();
    spec.message = s.feedbackSubmittedMessage(ticket);
    spec.actions = {AppDialogAction{s.confirm(), true, AppDialogAction::Kind::primary}};
    spec.settings = RouteSettings{QStringLiteral("feedback_success"), {}};
    // Emitted before the wait, so a listener gets the text while the dialog is open and not after
    // it.
    Q_EMIT messageShown(spec.message);
    co_await showAppDialog(this, spec);
}

// Counts the raw text with its outer spaces, the same length the 2000 limit uses. The minimum is
// tested on the trimmed text, so a counter of 12/2000 can still be too short to send.
void MobileFeedbackScreen::_updateCounters()
{
    m_contentCounter->setText(QStringLiteral("%1/%2").arg(m_content->toPlainText().size()).arg(kMaxContent));
    m_contactCounter->setText(QStringLiteral("%1/%2").arg(m_contact->text().size()).arg(kMaxContact));
}

// Writes all texts and states again from the members and can be called at any time. Ticks,
// language changes and each step of a request use it, so no caller has to know which widgets its
// change affects.
void MobileFeedbackScreen::_refresh()
{
    const S &s = S::of(this);
    setTitle(s.feedbackTitle());
    m_categoryLabel->setText(s.feedbackCategory());
    const QStringList values = categoryValues();
    for (int i = 0; i < values.size(); ++i)
        m_category->setItemText(i, categoryLabel(s, values.at(i)));
    {
        // The box mirrors m_selectedCategory here. Without the block, setting the index would run
        // the selection handler as if the user had chosen.
        QSignalBlocker block(m_category);
        m_category->setCurrentIndex(int(values.indexOf(m_selectedCategory)));
    }
    m_category->setEnabled(!m_submitting);
    m_contentLabel->setText(s.feedbackDescription());
    m_content->setPlaceholderText(s.feedbackDescriptionHint());
    m_contactLabel->setText(s.feedbackContact());
    m_contact->setPlaceholderText(s.feedbackContactHint());
    m_attach->setTitle(s.feedbackAttachLogs());
    m_attach->setSubtitle(s.feedbackAttachLogsDescription());
    m_attach->setValue(m_attachLogs);
    m_attach->setEnabled(!m_submitting);

    // One reading of the clock serves both buttons, so two countdowns drawn together cannot fall
    // on different sides of a second.
    const QDateTime t = now();
    const int feedbackLeft = _remainingSeconds(m_feedbackUntil, t);
    QString submit;
    // The countdown comes before the busy text: while the logs of an accepted report still upload,
    // the button already says it was sent. With 42 s left it shows that text, a dot and the 42 s
    // wait; a wait restored from the store shows only the 42 s.
    if (feedbackLeft == 0)
        submit = m_submitting ? s.feedbackSubmitting() : s.feedbackSubmit();
    else if (m_feedbackSent)
        submit = s.feedbackSubmittedButton() + QStringLiteral(" · ") + s.feedbackRetryAfter(feedbackLeft);
    else
        submit = s.feedbackRetryAfter(feedbackLeft);
    m_submit->setText(submit);
    m_submit->setEnabled(!m_submitting && feedbackLeft == 0);
    const int logsLeft = _remainingSeconds(m_logsUntil, t);
    // Here the busy text comes first, the other way round from the report's button, so the
    // countdown appears only once the whole upload has ended.
    m_uploadLogs->setText(m_uploadingLogs ? s.feedbackUploadingLogs() : (logsLeft == 0 ? s.feedbackUploadLogsOnly() : s.feedbackRetryAfter(logsLeft)));
    m_uploadLogs->setEnabled(!m_uploadingLogs && logsLeft == 0);
    m_submit->updateGeometry();
    m_uploadLogs->updateGeometry();
}

// Writes the palette's colours into style sheet text, which does not follow the theme by itself;
// the whole text is therefore built again on each theme change.
void MobileFeedbackScreen::_applyTheme()
{
    const ThemePalette p = ThemePalette::of(this);
    const QString field = QStringLiteral("background:%1;color:%2;border:1px solid %3;border-radius:10px;padding:6px 10px;"
                                         "selection-background-color:%4;")
                              .arg(hex(p.surfaceAlt), hex(p.primaryText), hex(p.divider), hex(p.accent));
    // The focus border has the same 1px width as the normal one and differs only in colour, so the
    // content does not shift when a field gains focus.
    const QString focus = QStringLiteral("border:1px solid %1;").arg(hex(p.accent));
    m_content->setStyleSheet(QStringLiteral("QPlainTextEdit{") + field + QStringLiteral("} QPlainTextEdit:focus{") + focus + QLatin1Char('}'));
    m_contact->setStyleSheet(QStringLiteral("QLineEdit{") + field + QStringLiteral("} QLineEdit:focus{") + focus + QLatin1Char('}'));
    // Each arg call fills only the literal it directly follows, since it binds tighter than the
    // plus; that is why the numbering starts again at %1 in each piece. The field part leaves its
    // brace open for the min-height that is added to it.
    m_category->setStyleSheet(QStringLiteral("QComboBox{") + field + QStringLiteral("min-height:24px;} QComboBox[keyboardFocus=\"true\"]{") + focus
                              + QStringLiteral("} QComboBox:disabled{color:%1;}").arg(hex(p.iconDisabled))
                              + QStringLiteral(" QComboBox::drop-down{border:none;width:24px;}")
                              // The list is the app's: rows of the field's height with room at their sides,
                              // the chosen one and the one under the pointer washed with the accent.
                              + QStringLiteral(" QComboBox QAbstractItemView{background:%1;color:%2;border:1px solid %3;outline:0;"
                                               "padding:4px;}"
                                               " QComboBox QAbstractItemView::item{min-height:36px;padding:0 10px;border-radius:8px;}"
                                               " QComboBox QAbstractItemView::item:hover{background:%4;color:%2;}"
                                               " QComboBox QAbstractItemView::item:selected{background:%5;color:%2;}")
                                    .arg(hex(p.card), hex(p.primaryText), hex(p.divider), hex(p.rowHover), hex(withAlpha(p.accent, 0.28))));
    // The placeholder's colour goes through the palette, as the sheets above set only the text
    // colour. One palette, taken from the description field, serves both fields.
    QPalette placeholder = m_content->palette();
    placeholder.setColor(QPalette::PlaceholderText, p.secondaryText);
    m_content->setPalette(placeholder);
    m_contact->setPalette(placeholder);
    update();
}

// A language change comes as an event, and _refresh reads each text again. The chosen category
// survives because it is kept as a value, not as its label.
void MobileFeedbackScreen::changeEvent(QEvent *event)
{
    SettingsSubPage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        _refresh();
}
