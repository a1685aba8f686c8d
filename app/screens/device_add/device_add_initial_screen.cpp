/*
 * Builds the introduction page of the add-device flow and ties the flow's pages to the rest of the
 * app. Next stores a seen flag and then swaps this page for the model choice; on first set-up a
 * refused back request turns into a request to close the app. registerWithSplash hands the splash
 * a page builder and fills the Device tab's hooks with lambdas, so it has to run before either is
 * to open these pages.
 */
#include "screens/device_add/device_add_initial_screen.h"
#include "screens/device_add/device_add_app_bar.h"
#include "screens/device_add/device_add_picture.h"

#include "core/constants/preference_keys.h"
#include "core/utils/log_utils.h"
#include "core/utils/preferences_utils.h"
#include "generated/l10n/app_localizations.h"
#include "screens/device/device_screen_hooks.h"
#include "screens/ble_setup/ble_device_scan_screen.h"
#include "screens/device_add/connection_diagnostic_bottom_sheet.h"
#include "screens/device_add/device_model_selection_screen.h"
#include "screens/device_add/network_diagnostic_dialog.h"
#include "screens/privacy/privacy_consent_dialog.h"
#include "screens/splash/splash_screen.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/themed_label.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace {

// The hint card: a rounded surface behind its texts.
class HintCard : public QWidget {
public:
    explicit HintCard(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("deviceAddHintCard"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Read from the theme at each paint, so a repaint after a theme change uses the new
        // colours and nothing is cached here.
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Without this the painter's default pen would draw an outline round the card.
        painter.setPen(Qt::NoPen);
        painter.setBrush(p.surface);
        painter.drawRoundedRect(QRectF(rect()), p.cardRadius, p.cardRadius);
    }
};

} // namespace

// isFirstSetup fixes two things for the page's life: whether the app bar shows its arrow and,
// through willPop, whether a back request is accepted. Both come from m_isFirstSetup, so an arrow
// is shown exactly when back is allowed.
DeviceAddInitialScreen::DeviceAddInitialScreen(bool isFirstSetup, QWidget *parent)
    : DeviceAddPage(parent)
    , m_isFirstSetup(isFirstSetup)
{
    // The screen is the first-time add-device page the start-up looks for by name.
    setObjectName(QStringLiteral("deviceAddInitialScreen"));
    const S &s = S::of(this);
    auto *column = new QVBoxLayout(this->column());
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(0);
    // Reached from the app (not the first start-up), the page has its way back.
    auto *appBar = new DeviceAddAppBar(s.addDevice(), !m_isFirstSetup, this->column());
    connect(appBar, &DeviceAddAppBar::backRequested, this, &DeviceAddPage::requestBack);
    column->addWidget(appBar);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(20, 16, 20, 0);
    body->setSpacing(24);
    auto *card = new HintCard(this->column());
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(16, 14, 16, 14);
    cardLayout->setSpacing(6);
    auto *hint = new ThemedLabel(s.hint(), ThemedLabel::Role::title, card);
    hint->setObjectName(QStringLiteral("deviceAddHintTitle"));
    auto *message = new ThemedLabel(s.ensureSameLocalNetwork(), ThemedLabel::Role::secondary, card);
    message->setObjectName(QStringLiteral("deviceAddHintMessage"));
    message->setWordWrap(true);
    cardLayout->addWidget(hint);
    cardLayout->addWidget(message);
    body->addWidget(card);
    // The two stretches share the height left over as 1 to 2, so with 300 px to spare 100 px go
    // above the picture and 200 px below it.
    body->addStretch(1);
    auto *picture = new DeviceAddPicture(QStringLiteral("assets/images/icon_connect.png"), QSize(300, 188), QString(),
                                         this->column());
    picture->setObjectName(QStringLiteral("deviceAddConnectPicture"));
    body->addWidget(picture, 0, Qt::AlignHCenter);
    body->addStretch(2);
    column->addLayout(body, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 0, 20, 0);
    buttons->addStretch(1);
    m_next = new AppButton(s.calibrationNext(), AppButton::Kind::primary, this->column());
    m_next->setObjectName(QStringLiteral("deviceAddNext"));
    buttons->addWidget(m_next);
    column->addLayout(buttons);
    connect(m_next, &QAbstractButton::clicked, this, &DeviceAddInitialScreen::_goNext);
}

// Runs after willPop has said no, which happens exactly on first set-up; the early return covers a
// direct call on a page opened from the app.
void DeviceAddInitialScreen::backRefused()
{
    if (!m_isFirstSetup)
        return;
    LogUtils::i(QStringLiteral("[DeviceAddInitialScreen] 首次配置页返回，请求退出应用"));
    AppExitRequests::instance().request();
}

// The flag is saved before the page is replaced: when saving fails the page stays, and another
// press of Next tries again. Replacing takes this page off the stack, so back from the model
// choice does not lead here.
void DeviceAddInitialScreen::_goNext()
{
    if (!PreferencesUtils::instance().setBool(QString::fromLatin1(PreferenceKeys::hasSeenDeviceAddInitial), true)) {
        LogUtils::w(QStringLiteral("[DeviceAddInitialScreen] 保存引导页状态失败"));
        return;
    }
    replaceWithDeviceAddPage(this, [] { return new DeviceModelSelectionScreen; },
                             QString::fromLatin1(DeviceModelSelectionScreen::kRouteName));
}

void DeviceAddInitialScreen::registerWithSplash()
{
    SplashScreen::setInitialDevicePageBuilder([](bool isFirstSetup) { return new DeviceAddInitialScreen(isFirstSetup); });
    DeviceScreenHooks::openAddIntroduction() = [](QWidget *context) {
        pushDeviceAddPage(context, [] { return new DeviceAddInitialScreen(false); }, QString::fromLatin1(kRouteName));
    };
    DeviceScreenHooks::openModelSelection() = [](QWidget *context) {
        pushDeviceAddPage(context, [] { return new DeviceModelSelectionScreen; },
                          QString::fromLatin1(DeviceModelSelectionScreen::kRouteName));
    };
    DeviceScreenHooks::openBleDeviceScan() = [](QWidget *context, const QString &model) {
        // The series text is looked up while context is at hand, and captured by value with the
        // model, so the page builder does not depend on context when it runs.
        const QString series = S::of(context).dacSeries();
        pushDeviceAddPage(context, [model, series] { return new BleDeviceScanScreen(model, series); },
                          QString::fromLatin1(BleDeviceScanScreen::kRouteName));
    };
    DeviceScreenHooks::showConnectionDiagnostic() = [](QWidget *context, const QString &description, std::function<void()> onReconnect) {
        ConnectionDiagnosticBottomSheet::show(context, description, std::move(onReconnect));
    };
    DeviceScreenHooks::dismissConnectionDiagnostic() = [] { ConnectionDiagnosticBottomSheet::dismissIfVisible(); };
    DeviceScreenHooks::showNetworkDiagnostic() = [](QWidget *context, const ServiceInfo &device) {
        NetworkDiagnosticDialog::show(context, device);
    };
}
