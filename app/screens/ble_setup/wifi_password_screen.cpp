/*
 * Asks for the passphrase of one protected network, sends it to the DAC and reports the outcome in
 * a dialog. The Enter key and the connect button both lead to `_connectWifi`, which locks the
 * form, configures the network, waits for the DAC to join and then runs the shared completion
 * step. The service belongs to another page and is held here through a guarded pointer, so it is
 * checked before use and after waits. Failures unlock the form for another try, while success
 * leads back to the device tab once the user confirms.
 */
#include "screens/ble_setup/wifi_password_screen.h"

#include "core/localization/hardcoded_ui_text.h"
#include "core/utils/app_logger.h"
#include "core/utils/task_utils.h"
#include "data/services/ble_setup/fsapi_service.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/navigator.h"
#include "screens/ble_setup/ble_setup_error_localizer.h"
#include "screens/ble_setup/ble_setup_dialog.h"
#include "screens/ble_setup/ble_setup_icon.h"
#include "screens/ble_setup/ble_setup_product_picture.h"
#include "screens/ble_setup/ble_setup_widgets.h"
#include "screens/ble_setup/wifi_network_list_screen.h"
#include "screens/ble_setup/wifi_setup_completion.h"
#include "screens/device_add/device_add_hover_button.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/gif_loading_widget.h"
#include "kit/widgets/common/themed_label.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QShortcut>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <stdexcept>

namespace {

const QString kTag = QStringLiteral("WifiPasswordScreen");

// The eye beside the field: a round button that draws the open or the closed eye.
class EyeButton : public DeviceAddHoverButton {
public:
    EyeButton(QWidget *parent)
        : DeviceAddHoverButton(parent)
    {
        setFixedSize(40, 40);
        setCursor(Qt::PointingHandCursor);
        // Focus comes by Tab only, so clicking the eye leaves the cursor in the password field.
        setFocusPolicy(Qt::TabFocus);
    }
    // True while the passphrase is readable. It is a plain member, so whoever changes it must also
    // call `update()` to get the eye repainted.
    bool shown = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The same disc marks hover and keyboard focus, so a user who tabs here can see where the
        // focus is.
        if (underMouse() || FocusFrame::shows(this)) {
            FocusFrame::paintDisc(painter, this, p.rowHover);
        }
        // The icon is centred in the fixed 40 by 40 button: a margin of 10, 20 for the icon and 10
        // again. Changing the button size means changing this rectangle too.
        BleSetupIcon::paint(painter, shown ? BleSetupIcon::Kind::eyeOpen : BleSetupIcon::Kind::eyeClosed,
                            QRectF(10, 10, 20, 20), isEnabled() ? p.iconSecondary : p.iconDisabled);
    }
};

} // namespace

// The service may already be null here; that is not checked until the user tries to connect.
WifiPasswordScreen::WifiPasswordScreen(const BleScanResult &device, const QString &ssid, QPointer<FsapiService> service,
                                       const QString &deviceModel, QWidget *parent)
    : DeviceAddPage(parent)
    , m_device(device)
    , m_ssid(ssid)
    , m_service(std::move(service))
    , m_deviceModel(deviceModel)
{
    setObjectName(QStringLiteral("wifiPasswordScreen"));
    const S &s = S::of(this);
    const ThemePalette p = ThemePalette::of(this);
    auto *column = new QVBoxLayout(this->column());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new DeviceAddAppBar(s.enterPassword(), true, this->column());
    connect(m_bar, &DeviceAddAppBar::backRequested, this, &DeviceAddPage::requestBack);
    column->addWidget(m_bar);

    auto *body = new QWidget(this->column());
    auto *l = new QVBoxLayout(body);
    l->setContentsMargins(24, 16, 24, 24);
    l->setSpacing(12);
    l->addWidget(new BleSetupProductPicture(body), 0, Qt::AlignHCenter);
    auto *name = new ThemedLabel(device.name.isEmpty() ? WifiNetworkListScreen::kDefaultName : device.name, ThemedLabel::Role::title, body);
    name->setObjectName(QStringLiteral("wifiPasswordDeviceName"));
    name->setAlignment(Qt::AlignCenter);
    l->addWidget(name);
    l->addWidget(centredLabel(s.enterPasswordFor(ssid), ThemedLabel::Role::secondary, body, "wifiPasswordPrompt"));
    l->addSpacing(8);

    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    auto *label = new ThemedLabel(s.password(), ThemedLabel::Role::primary, body);
    row->addWidget(label);
    m_field = new QLineEdit(body);
    m_field->setObjectName(QStringLiteral("wifiPasswordField"));
    m_field->setPlaceholderText(s.pleaseEnterWifiPassword());
    m_field->setEchoMode(QLineEdit::Password);
    m_field->setMinimumHeight(44);
    _styleField();
    // Enter in the field does the same as the connect button, and is ignored while an attempt is
    // running.
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (!m_connecting)
            runDetached(_connectWifi(), QStringLiteral("WifiPasswordScreen connect"));
    });
    row->addWidget(m_field, 1);
    auto *eye = new EyeButton(body);
    eye->setObjectName(QStringLiteral("wifiPasswordEye"));
    eye->setAccessibleName(s.password());
    m_eye = eye;
    connect(m_eye, &QAbstractButton::clicked, this, [this] { setHiddenPassword(!m_hidden); });
    // The shortcut belongs to the page and not to the eye button, so disabling the button doesn't
    // stop it. The handler therefore checks the button's state itself.
    auto *shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_E), this);
    connect(shortcut, &QShortcut::activated, this, [this] {
        if (m_eye->isEnabled())
            setHiddenPassword(!m_hidden);
    });
    row->addWidget(m_eye);
    l->addLayout(row);

    m_progress = new QWidget(body);
    m_progress->setObjectName(QStringLiteral("wifiPasswordConnecting"));
    {
        auto *h = new QHBoxLayout(m_progress);
        h->setContentsMargins(0, 8, 0, 0);
        h->addStretch(1);
        h->addWidget(new GifLoadingWidget(28, p.loadingIndicator, 800, m_progress));
        h->addWidget(new ThemedLabel(s.connectingToWifi(), ThemedLabel::Role::secondary, m_progress));
        h->addStretch(1);
    }
    // Stays hidden until `_setConnecting` shows it for the length of an attempt.
    m_progress->hide();
    l->addWidget(m_progress);
    l->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_cancel = wideButton(s.cancel(), AppButton::Kind::secondary, body, QStringLiteral("wifiPasswordCancel"));
    connect(m_cancel, &QAbstractButton::clicked, this, &DeviceAddPage::requestBack);
    m_connect = wideButton(s.connectButton(), AppButton::Kind::primary, body, QStringLiteral("wifiPasswordConnect"));
    connect(m_connect, &QAbstractButton::clicked, this,
            [this] { runDetached(_connectWifi(), QStringLiteral("WifiPasswordScreen connect")); });
    buttons->addWidget(m_cancel, 1);
    buttons->addWidget(m_connect, 1);
    l->addLayout(buttons);
    column->addWidget(body, 1);
    // Comes last because it needs both the field and the eye, and brings the echo mode, the flag
    // and the icon into step.
    setHiddenPassword(true);
}

// Writes the current palette colours into the style sheet as fixed values, so it has to run again
// whenever the theme may differ.
void WifiPasswordScreen::_styleField()
{
    const ThemePalette p = ThemePalette::of(this);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: none; border-radius: 10px;"
                                          " padding: 0 12px; font-size: 15px; lineedit-password-character: 8226; }")
                               .arg(p.surfaceAlt.name(QColor::HexArgb), p.primaryText.name(QColor::HexArgb)));
}

void WifiPasswordScreen::showEvent(QShowEvent *event)
{
    DeviceAddPage::showEvent(event);
    // The theme is known once the page sits in the window.
    _styleField();
    // Focus is set on the next turn of the event loop, after the show event has been handled. With
    // the field as context, the call is dropped if the field is deleted before that.
    QTimer::singleShot(0, m_field, [field = m_field] { field->setFocus(Qt::OtherFocusReason); });
}

// The single place that switches visibility, so field and icon can't disagree. The icon shows the
// present state and not the action: hidden true gives masked text and the closed eye.
void WifiPasswordScreen::setHiddenPassword(bool hidden)
{
    m_hidden = hidden;
    m_field->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    // The cast relies on `m_eye` being the `EyeButton` made in the constructor. It is unchecked,
    // so a different button type put there would break it without a warning.
    static_cast<EyeButton *>(m_eye)->shown = !hidden;
    m_eye->update();
}

// Locks or unlocks the whole form in one step. The flag guards the code paths, while the disabled
// widgets show the state to the user. The bar may have no back button, hence the null check.
void WifiPasswordScreen::_setConnecting(bool connecting)
{
    m_connecting = connecting;
    m_field->setEnabled(!connecting);
    m_eye->setEnabled(!connecting);
    m_cancel->setEnabled(!connecting);
    m_connect->setEnabled(!connecting);
    if (QAbstractButton *back = m_bar->backButton())
        back->setEnabled(!connecting);
    m_progress->setVisible(connecting);
}

// Runs one attempt from the typed text to a dialog. There is no wait between the test of
// `m_connecting` and the call that sets it, so two quick triggers can't both get through.
QCoro::Task<> WifiPasswordScreen::_connectWifi()
{
    if (m_connecting)
        co_return;
    const S &s = S::of(this);
    // Sent exactly as typed: blanks at either end can belong to the passphrase.
    const QString passphrase = m_field->text();
    // Trimming is only for this test. Three blanks are refused, while " abc " passes and goes out
    // with all five characters.
    if (passphrase.trimmed().isEmpty()) {
        showBleSetupSnackBar(this, s.pleaseEnterWifiPassword(), BleSetupSnackTone::warning);
        co_return;
    }
    QPointer<WifiPasswordScreen> self(this);
    QPointer<FsapiService> service(m_service);
    _setConnecting(true);
    std::exception_ptr failure;
    WifiSetupCompletion::Result result;
    // Kept apart from `failure`, because a network that wasn't joined raises no exception.
    // `result` is filled only when this is true, so it must be tested before the outcome is read.
    bool joined = false;
    try {
        // Thrown inside the try block so that a lost service ends in the same error dialog as any
        // other failure.
        if (!service)
            throw std::runtime_error(s.deviceNotConnected().toStdString());
        co_await service->configureWifiNetwork(passphrase, m_ssid);
        if (!self || !service)
            co_return;
        joined = co_await service->waitForWifiConnection();
        if (!self || !service)
            co_return;
        if (joined)
            result = co_await WifiSetupCompletion::run(QPointer<QWidget>(self.data()), service, m_device, m_deviceModel, m_ssid,
                                                       WifiSetupCompletion::Path::passphrase);
    } catch (...) {
        failure = std::current_exception();
    }
    // The page may have been deleted during the last wait, also when that wait ended in an
    // exception. Everything below uses members, so this check has to come first.
    if (!self)
        co_return;
    if (failure) {
        AppLogger::warning(QStringLiteral("WiFi配置失败: ") + bleSetupErrorText(failure), kTag);
        // The form is unlocked before the dialog opens, so it is ready for use when the dialog
        // closes. The typed passphrase stays in the field and can be corrected.
        _setConnecting(false);
        showErrorDialog(s.networkConfigFailed() + QStringLiteral(": ") + localizeHardcodedUiText(localizeBleSetupError(this, failure)));
        co_return;
    }
    if (!joined) {
        _setConnecting(false);
        showErrorDialog(s.connectionFailed());
        co_return;
    }
    if (result.outcome == WifiSetupCompletion::Outcome::stopped)
        co_return;
    if (result.outcome == WifiSetupCompletion::Outcome::failed) {
        _setConnecting(false);
        showErrorDialog(result.text);
        co_return;
    }
    // The form stays locked on success, since the dialog's button leads away from this page.
    showSuccessDialog(result.text);
}

void WifiPasswordScreen::showSuccessDialog(const QString &address)
{
    const S &s = S::of(this);
    BleSetupDialogSpec spec;
    spec.title = s.networkConfigSuccess();
    spec.message = s.deviceConnectedToWifi() + u'\n' + s.deviceIpAddress(address);
    spec.buttons = {{s.done(), QStringLiteral("done"), AppButton::Kind::primary, QStringLiteral("wifiSuccessDone")}};
    spec.dismissible = false;
    spec.objectName = QStringLiteral("wifiSuccessDialog");
    // The page is the context of the continuation, so the handler isn't run on a page that has
    // been deleted. Only the value "done" leads back to the device tab; anything else leaves the
    // page in place.
    showBleSetupDialog(this, spec).future.then(this, [this](const QVariant &value) {
        if (value.toString() == QLatin1String("done"))
            WifiSetupCompletion::returnToDeviceTab(this);
    });
}

// No one waits for the answer: closing the dialog just returns the user to the form. Callers
// unlock the form first.
void WifiPasswordScreen::showErrorDialog(const QString &message)
{
    const S &s = S::of(this);
    BleSetupDialogSpec spec;
    spec.icon = BleSetupIcon::Kind::error;
    spec.title = s.networkConfigFailed();
    spec.message = localizeHardcodedUiText(message);
    spec.buttons = {{s.confirm(), QStringLiteral("confirm"), AppButton::Kind::primary, QStringLiteral("wifiErrorConfirm")}};
    spec.objectName = QStringLiteral("wifiErrorDialog");
    showBleSetupDialog(this, spec);
}
