#pragma once

#include "data/services/device_http_client.h"
#include "data/models/cover_response.h"
#include <QtCore/QMap>

// Song covers and singer photos, asked for in batches.
class CoverClient : public QObject {
public:
    explicit CoverClient(DeviceHttpClient &http);
    DeviceHttpClient &http() const { return m_http; }

    // Batches of {"title", "path"} or {"artistName", "artistPath"} maps.
    using MediaItems = QList<QMap<QString, QString>>;
    // Covers of the songs, saved as files under the app's data folder ("covers"), each named by the
    // song name and a digest of the requested path; never fails.
    QCoro::Task<CoverResponse> getMusicCoversAlternative(MediaItems songs);
    QCoro::Task<SingerPhotoResponse> getSingerPhotos(MediaItems artists);
    static CoverResponse _parseCoverData(const nlohmann::ordered_json &reply);
    static SingerPhotoResponse _parseSingerPhotoData(const nlohmann::ordered_json &reply);
    // Writes one file per item with a name and content; requested maps each name to its request.
    static void _saveCoverImages(const QList<CoverItem> &items, const MediaItems &requested);
    static QString _coverDirectory();
    // The multipart body of a batch: parts per item, the close delimiter and the END epilogue.
    // The boundary token occurs in no value.
    struct MultipartForm {
        QByteArray token;
        QByteArray body;
    };
    static MultipartForm _buildMultipartForm(const char *listName, const char *firstKey, const char *secondKey, const MediaItems &items);

private:
    DeviceHttpClient &m_http;
};
