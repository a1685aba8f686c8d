/*
 * Keeps the state of a page that submits one network's passphrase through a service it does not
 * own. One connecting flag feeds both isConnecting() and willPop(), so a pop is refused for as
 * long as that flag is set. The submission is a coroutine member, which means the page has to be
 * alive whenever it resumes.
 */
#pragma once

#include "core/platform/ble_plugin.h"
#include "screens/device_add/device_add_app_bar.h"
#include "screens/device_add/device_add_page.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include "kit/widgets/common/app_button.h"
class DeviceAddAppBar;
class FsapiService;
class QLineEdit;

// The passphrase of a protected network, sent to the DAC over the list page's link; the
// completion then follows the DAC onto the network and connects it.
class WifiPasswordScreen : public DeviceAddPage {
    Q_OBJECT
public:
    static constexpr const char *kRouteName = "wifi_password";

    WifiPasswordScreen(const BleScanResult &device, const QString &ssid, QPointer<FsapiService> service, const QString &deviceModel,
                       QWidget *parent = nullptr);

    QString ssid() const { return m_ssid; }
    bool isHidden() const { return m_hidden; }
    bool isConnecting() const { return m_connecting; }
    QLineEdit *passwordField() const { return m_field; }
    QAbstractButton *eyeButton() const { return m_eye; }
    QAbstractButton *connectButton() const { return m_connect; }
    QAbstractButton *cancelButton() const { return m_cancel; }

    void setHiddenPassword(bool hidden);
    // Arguments and members are reached through this after a suspension, so a page destroyed
    // meanwhile has to be detected before they are touched.
    QCoro::Task<> _connectWifi();
    // Test seams of the dialogs and the connecting look (screenshots).
    void setConnectingForTests(bool connecting) { _setConnecting(connecting); }
    void showSuccessDialog(const QString &address);
    void showErrorDialog(const QString &message);

    bool willPop() override { return !m_connecting; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void _setConnecting(bool connecting);
    void _styleField();

    BleScanResult m_device;
    QString m_ssid;
    // A weak reference: it turns null when the service is destroyed, so test it before use and
    // again after an await.
    QPointer<FsapiService> m_service;
    QString m_deviceModel;
    // The passphrase starts masked.
    bool m_hidden = true;
    bool m_connecting = false;

    DeviceAddAppBar *m_bar = nullptr;
    QLineEdit *m_field = nullptr;
    QAbstractButton *m_eye = nullptr;
    QWidget *m_progress = nullptr;
    AppButton *m_cancel = nullptr;
    AppButton *m_connect = nullptr;
};
