#include "applemusic/data/services/apple_music_device_control_service.h"

#include "data/services/api_service.h"

#include <QtCore/QDateTime>

AppleMusicDeviceControlService &AppleMusicDeviceControlService::instance()
{
    static AppleMusicDeviceControlService service;
    return service;
}

QString AppleMusicDeviceControlService::_nextRequestId()
{
    ++m_requestCounter;
    const qint64 micros = QDateTime::currentMSecsSinceEpoch() * 1000;
    return QStringLiteral("am-") + QString::number(micros) + u'-' + QString::number(m_requestCounter);
}

QCoro::Task<std::optional<nlohmann::ordered_json>> AppleMusicDeviceControlService::selectQueueSong(std::optional<qint64> queueIndex,
                                                                                                  QString songId)
{
    const QString id = songId.trimmed();
    if (id.isEmpty())
        co_return std::nullopt;
    co_return co_await ApiService::instance().appleMusicQueueSelect(queueIndex, _nextRequestId(), id);
}

bool AppleMusicDeviceControlService::isSuccess(const std::optional<nlohmann::ordered_json> &answer)
{
    if (!answer || !answer->is_object() || !answer->contains("code"))
        return false;
    const nlohmann::ordered_json &code = answer->at("code");
    if (code.is_number_integer())
        return code.get<qint64>() == 1 || code.get<qint64>() == 200;
    if (code.is_string()) {
        const QString text = QString::fromStdString(code.get<std::string>()).trimmed();
        return text == QLatin1String("1") || text == QLatin1String("200");
    }
    return false;
}
