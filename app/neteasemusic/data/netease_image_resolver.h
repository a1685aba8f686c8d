#pragma once

#include "core/utils/artwork_url_utils.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <functional>
#include <optional>

// Where a cloud-music cover is shown from: bytes the byte cache holds, a network address with
// the request headers the service's image host wants, or a picture of the app's own assets.
// Plain values: each view turns them into its own image source, decoded at decodeSize when one
// is given.
struct NetEaseDisplayImage {
    enum class Kind { network, asset, memory };
    Kind kind = Kind::network;
    QString location;
    ArtworkUrlUtils::Headers headers;
    QByteArray bytes;
    QSize decodeSize;
    bool operator==(const NetEaseDisplayImage &other) const = default;
};

// The cloud-music service's cover addresses: clean-up, the https/http candidates with the image
// host's resizing parameters, and the headers its image requests carry.
class NetEaseImageResolver {
public:
    // The address rules every cover shares (ArtworkUrlUtils).
    static QString normalizeRawUrl(const QString &raw) { return ArtworkUrlUtils::normalizeRawUrl(raw); }
    static bool looksLikeNetworkUrl(const QString &text) { return ArtworkUrlUtils::looksLikeNetworkUrl(text); }
    // The addresses to try in order, possibly none.
    static QStringList buildNetworkCandidates(const QString &raw);
    // A network address of the first candidate with the request headers, an asset for an
    // "assets/" path, none for anything else.
    static std::optional<NetEaseDisplayImage> buildDisplayImageProvider(const QString &raw);
    using DisplayDone = std::function<void(const std::optional<NetEaseDisplayImage> &image)>;
    // The candidates walked through the byte cache: the bytes of the first that gives some, else
    // the network address of the first candidate; an asset for an "assets/" path; none for
    // anything else. An asset or none answers before returning.
    static void loadDisplayImage(const QString &raw, QObject *context, DisplayDone done);
    // The same walk for colour extraction: memory and network sources decode at 256 x 256.
    static void loadPaletteImage(const QString &raw, QObject *context, DisplayDone done);
    static constexpr int paletteDecodeSide = 256;

    // The key a cover of this text is cached under: the first candidate, or the text itself when
    // it is no network address.
    static std::optional<QString> buildCacheKey(const QString &raw);
    // The headers of every request to the image host, in the order they are sent.
    static ArtworkUrlUtils::Headers requestHeaders();

    static bool _prefersHttpsFirst(const QUrl &uri);
    static QString _buildDisplayUrl(const QUrl &uri);
};
