#pragma once

#include "data/models/multi_room_state.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

class QNetworkAccessManager;

// The one failure of a room-link request, with the text to show or log.
class MultiRoomServiceException : public std::runtime_error {
public:
    explicit MultiRoomServiceException(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// The device's room-link interface on port 5000 under /multiroom. It has its own HTTP client with
// short limits and builds the whole address for every request; it sends no phone address, no tags
// and no extra headers. Every operation answers the device's state after the request, or throws
// MultiRoomServiceException. It keeps no state beyond its client, so calls may overlap.
class MultiRoomService {
public:
    static constexpr std::chrono::milliseconds kConnectTimeout{4000};
    static constexpr std::chrono::milliseconds kReceiveTimeout{6000};
    static constexpr std::chrono::milliseconds kSendTimeout{4000};

    MultiRoomService();
    ~MultiRoomService();
    MultiRoomService(const MultiRoomService &) = delete;
    MultiRoomService &operator=(const MultiRoomService &) = delete;

    // limit: an overall time limit for this request (the confirmation reads give their rest).
    QCoro::Task<MultiRoomState> getState(QString deviceIp, std::optional<std::chrono::milliseconds> limit = std::nullopt);
    QCoro::Task<MultiRoomState> setMembers(QString deviceIp, QStringList deviceIds);
    QCoro::Task<MultiRoomState> unlink(QString deviceIp);
    QCoro::Task<MultiRoomState> refreshPeers(QString deviceIp);
    QCoro::Task<MultiRoomState> setPeerVolume(QString deviceIp, QString deviceId, qint64 volumePercent);
    QCoro::Task<MultiRoomState> setGroupVolume(QString deviceIp, qint64 volumePercent);

    // The state a reply body carries, or the failure the Part names; public for the tests.
    static MultiRoomState _stateFromBody(const QByteArray &body);
    // The message of an error reply's body, trimmed; empty when it has none.
    static QString _errorBodyMessage(const QByteArray &body);

private:
    QCoro::Task<MultiRoomState> _stateRequest(QByteArray method, QString deviceIp, QString path,
                                             std::optional<QByteArray> body, std::optional<std::chrono::milliseconds> limit);

    // Shared with the running requests, so a request outlives its service without a freed client.
    std::shared_ptr<QNetworkAccessManager> m_client;
};

// Forwards to one MultiRoomService; the state holder's only way to the device.
class MultiRoomRepository {
public:
    MultiRoomRepository() = default;
    MultiRoomService &service() { return m_service; }

    QCoro::Task<MultiRoomState> getState(QString deviceIp, std::optional<std::chrono::milliseconds> limit = std::nullopt)
    {
        return m_service.getState(std::move(deviceIp), limit);
    }
    QCoro::Task<MultiRoomState> setMembers(QString deviceIp, QStringList deviceIds)
    {
        return m_service.setMembers(std::move(deviceIp), std::move(deviceIds));
    }
    QCoro::Task<MultiRoomState> unlink(QString deviceIp) { return m_service.unlink(std::move(deviceIp)); }
    QCoro::Task<MultiRoomState> refreshPeers(QString deviceIp) { return m_service.refreshPeers(std::move(deviceIp)); }
    QCoro::Task<MultiRoomState> setPeerVolume(QString deviceIp, QString deviceId, qint64 volumePercent)
    {
        return m_service.setPeerVolume(std::move(deviceIp), std::move(deviceId), volumePercent);
    }
    QCoro::Task<MultiRoomState> setGroupVolume(QString deviceIp, qint64 volumePercent)
    {
        return m_service.setGroupVolume(std::move(deviceIp), volumePercent);
    }

private:
    MultiRoomService m_service;
};
