#pragma once

#include "data/services/device_http_client.h"

// Lyrics, their settings and caches, the manual lyric search and karaoke.
class LyricsClient : public QObject {
public:
    explicit LyricsClient(DeviceHttpClient &http);
    DeviceHttpClient &http() const { return m_http; }

    // The track a lyric request is about; empty texts and ids below 1 are left out of the request.
    struct LyricTrack {
        QString album;
        QString artist;
        int durationSec = 0;
        QString musicPath;
        QString title;
        std::optional<qint64> trackId;
        QString sourcePlatform;
        QString songId;
        QString remoteSourceId;
    };
    // Replies are the whole envelope, or none; none of these raises.
    QCoro::Task<std::optional<nlohmann::ordered_json>> getLyricsV2(LyricTrack track);
    QCoro::Task<std::optional<nlohmann::ordered_json>> searchLyricsByAi(LyricTrack track);
    QCoro::Task<std::optional<nlohmann::ordered_json>> getLyricSettings();
    QCoro::Task<std::optional<nlohmann::ordered_json>> updateLyricSettings(bool localEnabled, bool networkEnabled, bool aiEnabled,
                                                                           bool aiDisableAutoScroll);
    QCoro::Task<std::optional<nlohmann::ordered_json>> clearAllLyricCache();
    QCoro::Task<std::optional<nlohmann::ordered_json>> clearCurrentLyricCache(LyricTrack track);
    QCoro::Task<std::optional<nlohmann::ordered_json>> getManualLyricSearchSeed(QString artist, QString musicPath, QString title,
                                                                                std::optional<qint64> trackId);
    QCoro::Task<std::optional<nlohmann::ordered_json>> searchManualLyricCandidates(QString artist, QString musicPath, QString title,
                                                                                   std::optional<qint64> trackId);
    QCoro::Task<std::optional<nlohmann::ordered_json>> searchManualLyricsByAi(nlohmann::ordered_json request, std::optional<qint64> trackId);
    QCoro::Task<std::optional<nlohmann::ordered_json>> applyManualLyricCandidate(QString musicPath, nlohmann::ordered_json request,
                                                                                 std::optional<qint64> trackId);
    QCoro::Task<std::optional<nlohmann::ordered_json>> getKaraokeState(QString songId, QString sourcePackage);
    QCoro::Task<std::optional<nlohmann::ordered_json>> setKaraokeMode(QString mode, QString songId, QString sourcePackage);
    QCoro::Task<std::optional<nlohmann::ordered_json>> setKaraokeGuideVocalVolume(double volume, QString songId, QString sourcePackage);
    static nlohmann::ordered_json _buildLyricRequestParams(const QString &deviceIp, const LyricTrack &track);
    static QString _withLyricTrackSuffix(const QString &path, std::optional<qint64> trackId);
    static bool _hasMusicPathOrTitle(const LyricTrack &track);
    // Completes a caller's manual-search map; applyCandidate also fills music_path from musicPath.
    static nlohmann::ordered_json _completeManualLyricRequest(nlohmann::ordered_json request, const QString &deviceIp,
                                                              const QString &musicPath, std::optional<qint64> trackId,
                                                              bool applyCandidate);
    // Sets fetchSource and originSource on a lyric or encyclopedia reply ("none" when absent).
    static std::optional<nlohmann::ordered_json> _normalizeFetchOriginSourceFields(std::optional<nlohmann::ordered_json> reply);

    // One lyric, karaoke or encyclopedia request, built before anything is awaited.
    struct Call {
        QString name;
        QByteArray method = "GET";
        QString path;
        QList<std::pair<QString, QString>> query;
        std::optional<nlohmann::ordered_json> body;
        std::optional<CancelToken> cancelToken;
        std::optional<std::chrono::milliseconds> receiveTimeout;
        bool normalizeSource = false;
        // A cancellation is raised again instead of logged.
        bool raiseCancellation = false;
    };
    // The reply as a map; none, with the failure logged, when it fails.
    static QCoro::Task<std::optional<nlohmann::ordered_json>> _runCall(DeviceHttpClient &http, Call call);

private:
    DeviceHttpClient &m_http;
};
