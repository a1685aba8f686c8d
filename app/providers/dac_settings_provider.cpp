#include "providers/dac_settings_provider.h"

#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"

#include <QtCore/QPointer>

namespace {

void logLine(const QString &line) { LogUtils::i(QStringLiteral("[DacSettingsProvider] ") + line); }

} // namespace

DacSettingsProvider::DacSettingsProvider(DacNetRemoteSettingsService service, QObject *parent)
    : QObject(parent)
    , m_service(std::move(service))
{
}

void DacSettingsProvider::setState(DacSettingsState state)
{
    m_state = std::move(state);
    Q_EMIT changed();
}

QCoro::Task<> DacSettingsProvider::load(ServiceInfo device)
{
    QPointer<DacSettingsProvider> self(this);
    m_device = device;
    m_firmwareUpdateInfo.reset();
    m_isCheckingFirmware = false;
    m_isStartingFirmwareUpdate = false;
    const QString name = device.name.trimmed().isEmpty() ? DacSettingsState::kDefaultName : device.name;
    const QString model = device.model && !device.model->trimmed().isEmpty() ? *device.model : DacSettingsState::kDefaultName;
    setState(DacSettingsState::initial(name, model).copyWith({.isLoading = true, .clearError = true}));
    std::optional<DacSettingsState> loaded;
    QString error;
    try {
        loaded = co_await m_service.loadSettings(device);
    } catch (const std::exception &e) {
        error = errorText(e);
    }
    if (!self)
        co_return;
    if (loaded) {
        setState(loaded->copyWith({.isLoading = false, .clearError = true}));
    } else {
        logLine(QStringLiteral("load failed: ") + error);
        setState(m_state.copyWith({.isLoading = false, .errorMessage = error}));
    }
}

QCoro::Task<bool> DacSettingsProvider::rename(QString name)
{
    QPointer<DacSettingsProvider> self(this);
    const QString trimmed = name.trimmed();
    if (!m_device || trimmed.isEmpty() || m_state.isSavingName)
        co_return false;
    setState(m_state.copyWith({.isSavingName = true, .clearError = true}));
    std::optional<ServiceInfo> entry;
    QString error;
    try {
        entry = co_await m_service.renameDevice(*m_device, trimmed);
    } catch (const std::exception &e) {
        error = errorText(e);
    }
    if (!self)
        co_return false;
    if (entry) {
        m_device = entry;
        setState(m_state.copyWith({.deviceName = trimmed, .isSavingName = false, .clearError = true}));
        co_return true;
    }
    setState(m_state.copyWith({.isSavingName = false, .errorMessage = error}));
    co_return false;
}

QCoro::Task<std::optional<DacFirmwareUpdateInfo>> DacSettingsProvider::checkFirmwareUpdate()
{
    QPointer<DacSettingsProvider> self(this);
    if (!m_device || m_isCheckingFirmware) {
        logLine(QStringLiteral("firmware check ignored: ") + (!m_device ? QStringLiteral("设备为空") : QStringLiteral("已有检查进行中")));
        co_return std::nullopt;
    }
    m_isCheckingFirmware = true;
    setState(m_state.copyWith({.clearError = true}));
    std::optional<DacFirmwareUpdateInfo> info;
    QString error;
    try {
        info = co_await m_service.checkFirmwareUpdate(*m_device);
    } catch (const std::exception &e) {
        error = errorText(e);
    }
    if (!self)
        co_return std::nullopt;
    m_isCheckingFirmware = false;
    if (info) {
        m_firmwareUpdateInfo = info;
        setState(m_state.copyWith({.clearError = true}));
        co_return info;
    }
    setState(m_state.copyWith({.errorMessage = error}));
    co_return std::nullopt;
}

QCoro::Task<bool> DacSettingsProvider::startFirmwareUpdate()
{
    QPointer<DacSettingsProvider> self(this);
    const bool offered = m_firmwareUpdateInfo && m_firmwareUpdateInfo->state == DacFirmwareUpdateState::updateAvailable;
    if (!m_device || m_isStartingFirmwareUpdate || !offered) {
        logLine(QStringLiteral("firmware upgrade ignored: device %1, starting %2, update offered %3")
                    .arg(m_device ? QStringLiteral("yes") : QStringLiteral("no"),
                         m_isStartingFirmwareUpdate ? QStringLiteral("yes") : QStringLiteral("no"),
                         offered ? QStringLiteral("yes") : QStringLiteral("no")));
        co_return false;
    }
    m_isStartingFirmwareUpdate = true;
    setState(m_state.copyWith({.clearError = true}));
    QString error;
    bool ok = false;
    try {
        co_await m_service.startFirmwareUpdate(*m_device);
        ok = true;
    } catch (const std::exception &e) {
        error = errorText(e);
    }
    if (!self)
        co_return false;
    m_isStartingFirmwareUpdate = false;
    if (ok) {
        Q_EMIT changed();
        co_return true;
    }
    setState(m_state.copyWith({.errorMessage = error}));
    co_return false;
}
