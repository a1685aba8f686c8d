/*
 * Turns the raw text of a cover into addresses to try and into a value a view can show.
 * buildNetworkCandidates is the centre: the provider, the cache key and both loaders work from its
 * list. The loaders pass that list to NetEaseNativeImageCache::loadFirst and, when no bytes come,
 * hand the view the first address with requestHeaders. Addresses of the image host get resizing
 * parameters and both schemes; those of other hosts keep their query and scheme.
 */
#include "neteasemusic/data/netease_image_resolver.h"

#include "neteasemusic/data/images/netease_native_image_cache.h"

#include <QtCore/QPointer>

#include <memory>

bool NetEaseImageResolver::_prefersHttpsFirst(const QUrl &uri)
{
    const QString host = uri.host().toLower();
    const QString domain = ArtworkUrlUtils::neteaseImageHost().trimmed().toLower();
    // The added dot limits the match to real subdomains: for example.com, p1.example.com passes
    // and myexample.com does not. An empty configured host matches nothing.
    return !domain.isEmpty() && (host == domain || host.endsWith(QLatin1Char('.') + domain));
}

// Forces the 640y640 size and keeps other parameters in their order: "thumbnail=100y100&x=1"
// becomes "thumbnail=640y640&x=1&imageView", and an empty query becomes
// "imageView&thumbnail=640y640".
QString NetEaseImageResolver::_buildDisplayUrl(const QUrl &uri)
{
    if (!_prefersHttpsFirst(uri))
        return uri.toString(QUrl::FullyEncoded);
    QStringList parts;
    bool imageView = false;
    bool thumbnail = false;
    for (const QString &part : uri.query(QUrl::FullyEncoded).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        // Decoded and lower-cased for the comparison only; parts that are kept go back in their
        // encoded form.
        const QString key = QUrl::fromPercentEncoding((equals < 0 ? part : part.left(equals)).toUtf8()).toLower();
        if (key == QLatin1String("imageview"))
            imageView = true;
        if (key == QLatin1String("thumbnail")) {
            thumbnail = true;
            parts.append(QStringLiteral("thumbnail=640y640"));
            continue;
        }
        parts.append(part);
    }
    if (!imageView)
        parts.append(QStringLiteral("imageView"));
    if (!thumbnail)
        parts.append(QStringLiteral("thumbnail=640y640"));
    QUrl display = uri;
    display.setQuery(parts.join(QLatin1Char('&')), QUrl::StrictMode);
    return display.toString(QUrl::FullyEncoded);
}

// Empty when the text does not parse strictly or has no host; callers must check before using
// first().
QStringList NetEaseImageResolver::buildNetworkCandidates(const QString &raw)
{
    const QUrl uri(normalizeRawUrl(raw), QUrl::StrictMode);
    if (!uri.isValid() || uri.host().isEmpty())
        return {};
    const QString display = _buildDisplayUrl(uri);
    QStringList out;
    const auto add = [&out](const QString &candidate) {
        const QString trimmed = candidate.trimmed();
        if (!trimmed.isEmpty() && !out.contains(trimmed))
            out.append(trimmed);
    };
    const QString http = QStringLiteral("http://");
    const QString https = QStringLiteral("https://");
    // Both branches for the image host put https first and http second. Forms differing only in
    // scheme therefore give the same list, and so the same cache key.
    if (uri.scheme() == QLatin1String("http") && _prefersHttpsFirst(uri)) {
        add(https + display.mid(display.startsWith(http) ? http.size() : 0));
        add(display);
    } else if (display.startsWith(https) && _prefersHttpsFirst(uri)) {
        add(display);
        add(http + display.mid(https.size()));
    } else {
        // Another host's https address is never retried in the clear.
        add(display);
    }
    return out;
}

ArtworkUrlUtils::Headers NetEaseImageResolver::requestHeaders()
{
    return {
        {"Referer", ArtworkUrlUtils::neteaseWebRoot().toUtf8()},
        {"User-Agent", "Mozilla/5.0 (Linux; Android 12; Pixel 5) AppleWebKit/537.36 (KHTML, like Gecko) "
                       "Chrome/120.0.0.0 Mobile Safari/537.36"},
        {"Accept", "image/avif,image/webp,image/apng,image/*,*/*;q=0.8"},
        {"Accept-Language", "zh-CN,zh;q=0.9,en;q=0.8"},
        {"Cache-Control", "no-cache"},
    };
}

// Does not ask the byte cache and offers only the first candidate, so nothing here falls back to
// the second.
std::optional<NetEaseDisplayImage> NetEaseImageResolver::buildDisplayImageProvider(const QString &raw)
{
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (!looksLikeNetworkUrl(text)) {
        if (text.startsWith(QLatin1String("assets/")))
            return NetEaseDisplayImage{NetEaseDisplayImage::Kind::asset, text, {}};
        return std::nullopt;
    }
    const QStringList candidates = buildNetworkCandidates(text);
    if (candidates.isEmpty())
        return std::nullopt;
    return NetEaseDisplayImage{NetEaseDisplayImage::Kind::network, candidates.first(), requestHeaders()};
}

std::optional<QString> NetEaseImageResolver::buildCacheKey(const QString &raw)
{
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (!looksLikeNetworkUrl(text))
        return text;
    const QStringList candidates = buildNetworkCandidates(text);
    if (candidates.isEmpty())
        return std::nullopt;
    return candidates.first();
}

namespace {

void walkCandidates(std::shared_ptr<QStringList> candidates, QPointer<QObject> context, QSize decodeSize,
                    NetEaseImageResolver::DisplayDone done)
{
    NetEaseNativeImageCache::loadFirst(*candidates, context, [candidates, context, decodeSize, done](int index, const std::optional<QByteArray> &bytes) {
        // loadFirst answers a cached address without looking at context, so it is checked here. A
        // null context therefore never gets an answer for a network cover.
        if (!context)
            return;
        if (bytes && !bytes->isEmpty()) {
            // location is the address that gave the bytes, which may be the second candidate.
            done(NetEaseDisplayImage{NetEaseDisplayImage::Kind::memory, candidates->at(index), {}, *bytes, decodeSize});
            return;
        }
        // Failed or timed-out loads end here, not in none: the view still gets an address to try
        // itself.
        done(NetEaseDisplayImage{NetEaseDisplayImage::Kind::network, candidates->first(), NetEaseImageResolver::requestHeaders(), {},
                                 decodeSize});
    });
}

// done is called unchecked, so it must not be empty. decodeSize applies to network covers only;
// assets go out without one.
void loadImage(const QString &raw, QObject *context, QSize decodeSize, NetEaseImageResolver::DisplayDone done)
{
    const QString text = raw.trimmed();
    if (text.isEmpty()) {
        done(std::nullopt);
        return;
    }
    if (!NetEaseImageResolver::looksLikeNetworkUrl(text)) {
        if (text.startsWith(QLatin1String("assets/")))
            done(NetEaseDisplayImage{NetEaseDisplayImage::Kind::asset, text, {}, {}, {}});
        else
            done(std::nullopt);
        return;
    }
    // Shared with the callback, which may run after this function has returned and looks up its
    // index in this same list.
    auto candidates = std::make_shared<QStringList>(NetEaseImageResolver::buildNetworkCandidates(text));
    if (candidates->isEmpty()) {
        done(std::nullopt);
        return;
    }
    walkCandidates(candidates, context, decodeSize, std::move(done));
}

} // namespace

void NetEaseImageResolver::loadDisplayImage(const QString &raw, QObject *context, DisplayDone done)
{
    // A default QSize is invalid, which stands for no decode size.
    loadImage(raw, context, QSize(), std::move(done));
}

void NetEaseImageResolver::loadPaletteImage(const QString &raw, QObject *context, DisplayDone done)
{
    loadImage(raw, context, QSize(paletteDecodeSide, paletteDecodeSide), std::move(done));
}
