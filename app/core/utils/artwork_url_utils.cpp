/*
 * Sorts cover addresses by host and path, cleans raw ones and supplies request headers. Cheap text
 * tests come first, and a QUrl is built only for input that passes them. The image host and web
 * root sit in function-local statics filled from the configuration on first use;
 * setNeteaseImageHost() replaces the host for later checks. The header lookup and the thumbnail
 * preference both rest on isNeteaseDirectArtwork().
 */
#include "core/utils/artwork_url_utils.h"

#include "core/config/app_config.h"

#include <QUrl>

#include <algorithm>

namespace {

// Read once from the configuration: covers are classified on every track frame.
QString &imageHost()
{
    // Lower-cased because it is compared with a lower-cased URL host. Returning a reference is
    // what lets the setter replace the value.
    static QString host = AppConfig::value(ConfigKeys::neteaseImageHost).trimmed().toLower();
    return host;
}

QString &webRoot()
{
    static QString root = AppConfig::value(ConfigKeys::neteaseWebRoot).trimmed();
    return root;
}

QUrl parse(const std::optional<QString> &url)
{
    // Strict mode makes a malformed address invalid instead of repairing it. An absent address
    // becomes empty text, which is invalid too.
    return QUrl(url.value_or(QString()).trimmed(), QUrl::StrictMode);
}

// A host needs an authority ("//" right at the start or after the scheme); inline image data has none
// and is not worth parsing as an address.
bool mayHaveHost(const std::optional<QString> &url)
{
    if (!url)
        return false;
    const QString t = url->trimmed();
    const qsizetype slashes = t.indexOf(QLatin1String("//"));
    if (slashes < 0 || slashes > 32)
        return false;
    if (slashes == 0)
        return true;
    // In "a/b//c" the double slash belongs to a path, so no colon stands before it.
    if (t.at(slashes - 1) != QLatin1Char(':'))
        return false;
    for (qsizetype i = 0; i < slashes - 1; ++i) {
        const QChar c = t.at(i);
        if (!(c.isLetterOrNumber() || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.')))
            return false;
    }
    return true;
}

bool isHttpLike(const std::optional<QString> &url)
{
    if (!url)
        return false;
    const QString t = url->trimmed();
    return t.startsWith(QLatin1String("http:"), Qt::CaseInsensitive) || t.startsWith(QLatin1String("https:"), Qt::CaseInsensitive);
}

} // namespace

QString ArtworkUrlUtils::neteaseImageHost() { return imageHost(); }
QString ArtworkUrlUtils::neteaseWebRoot() { return webRoot(); }
void ArtworkUrlUtils::setNeteaseImageHost(const QString &host) { imageHost() = host.trimmed().toLower(); }

bool ArtworkUrlUtils::isNeteaseDirectArtwork(const std::optional<QString> &url)
{
    if (!mayHaveHost(url))
        return false;
    const QUrl u = parse(url);
    if (!u.isValid())
        return false;
    const QString host = u.host().toLower();
    const QString wanted = imageHost();
    // An empty configured host matches nothing. Without this test the suffix below would be a bare
    // dot and would accept a host that ends in one.
    if (host.isEmpty() || wanted.isEmpty())
        return false;
    // The added dot limits the suffix match to real subdomains: for "h.test", "a.h.test" passes
    // and "ah.test" does not.
    return host == wanted || host.endsWith(QLatin1Char('.') + wanted);
}

bool ArtworkUrlUtils::isDeviceMetadataArtwork(const std::optional<QString> &url)
{
    if (!isHttpLike(url))
        return false;
    // A valid address of text that starts "http:" or "https:" has that scheme.
    const QUrl u = parse(url);
    return u.isValid() && u.path().contains(QLatin1String("/media/metadata/art_cover/"));
}

bool ArtworkUrlUtils::shouldPreferDeviceThumbnailForNetease(const std::optional<QString> &artwork,
                                                            const std::optional<QString> &thumbnail)
{
    return thumbnail && !thumbnail->trimmed().isEmpty() && isNeteaseDirectArtwork(artwork)
        && isDeviceMetadataArtwork(thumbnail);
}

std::optional<ArtworkUrlUtils::Headers> ArtworkUrlUtils::imageHeadersFor(const std::optional<QString> &url)
{
    if (!isNeteaseDirectArtwork(url))
        return std::nullopt;
    return Headers{
        {"Referer", webRoot().toUtf8()},
        {"User-Agent", "Mozilla/5.0 (Linux; Android 12; Pixel 5) AppleWebKit/537.36 (KHTML, like Gecko) "
                       "Chrome/120.0.0.0 Mobile Safari/537.36"},
        {"Accept", "image/avif,image/webp,image/apng,image/*,*/*;q=0.8"},
        {"Accept-Language", "zh-CN,zh;q=0.9,en;q=0.8"},
    };
}

QString ArtworkUrlUtils::normalizeRawUrl(const QString &raw)
{
    QString text = raw.trimmed();
    if (text.isEmpty())
        return text;
    const qsizetype bar = text.indexOf(QLatin1Char('|'));
    const qsizetype encoded = text.indexOf(QLatin1String("%7C"));
    qsizetype cut = -1;
    // With both separators present the earlier one wins: "a%7Cb|c" is cut at 1 and leaves "a".
    if (bar >= 0 && encoded >= 0)
        cut = std::min(bar, encoded);
    else
        cut = bar >= 0 ? bar : encoded;
    // A separator at index 0 is left in place, since cutting there would leave nothing.
    if (cut > 0)
        text = text.left(cut);
    if (text.startsWith(QLatin1String("//")))
        text.prepend(QStringLiteral("https:"));
    return text;
}

bool ArtworkUrlUtils::looksLikeNetworkUrl(const QString &text)
{
    return text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://"))
           || text.startsWith(QLatin1String("//"));
}
