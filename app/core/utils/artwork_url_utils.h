#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// Classifies cover URLs: the cloud-music service's image host (which wants browser-like request
// headers) and the device's own metadata artwork, which is preferred to the service's image.
class ArtworkUrlUtils
{
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    static bool isNeteaseDirectArtwork(const std::optional<QString> &url);
    static bool isDeviceMetadataArtwork(const std::optional<QString> &url);
    static bool shouldPreferDeviceThumbnailForNetease(const std::optional<QString> &artwork,
                                                      const std::optional<QString> &thumbnail);
    // The four request headers for a cloud-music image URL, in order; none for any other URL.
    static std::optional<Headers> imageHeadersFor(const std::optional<QString> &url);

    // A cover address as services send it: trimmed, cut at the first "|" or "%7C" after the first
    // character, "//" completed to "https:".
    static QString normalizeRawUrl(const QString &raw);
    // "http://", "https://" or "//" at the start (case-sensitive).
    static bool looksLikeNetworkUrl(const QString &text);

    // The image host and the web root sent as referer are configuration entries, read on first use.
    static QString neteaseImageHost();
    static QString neteaseWebRoot();
    static void setNeteaseImageHost(const QString &host);
};
