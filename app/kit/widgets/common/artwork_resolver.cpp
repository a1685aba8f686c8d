/*
 * Works out where a song's cover can come from and loads the first source that works. candidates
 * lists the sources in order, and imageFor answers from CoverImageCache or starts loadChain, which
 * moves to the next source when one fails. Two static sets tie the calls together: failures holds
 * sources not to be tried again, and inflight holds chains already loading. A successful load
 * emits ArtworkNotifier::imageReady, which also serves views whose own request was folded into a
 * running chain.
 */
#include "kit/widgets/common/artwork_resolver.h"

#include "data/services/device_http_client.h"
#include "data/services/handed_client.h"
#include "kit/widgets/common/cover_image_cache.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QUrl>

#include <memory>

namespace {

// The device's transport, whose base address device cover paths resolve against; handed over by the app root.
HandedClient<DeviceHttpClient> deviceHttp;

// Indexed by defaultIndexFor, whose % 6 must match the number of entries.
const char *const kSuffixes[] = {"one", "twe", "three", "four", "five", "sex"};

// Nothing here removes entries, so a source that failed at a given size is skipped for the rest of
// the process.
QSet<QString> &failures()
{
    static QSet<QString> set;
    return set;
}

// Chains being loaded, by the key of their first source: later asks wait for the view to repaint.
QSet<QString> &inflight()
{
    static QSet<QString> set;
    return set;
}

// The size is part of the key, so a failure at one size does not rule out another. A network
// source at 48 by 48 gives "1|48x48|" followed by its location.
QString failureKey(const ArtworkResolver::Source &s, const QSize &size)
{
    return QString::number(int(s.kind)) + u'|' + QString::number(size.width()) + u'x' + QString::number(size.height()) + u'|'
        + s.location;
}

CoverImageCache::Source cacheKind(ArtworkResolver::Source::Kind kind)
{
    switch (kind) {
    case ArtworkResolver::Source::Kind::file:
        return CoverImageCache::Source::file;
    case ArtworkResolver::Source::Kind::bytes:
        return CoverImageCache::Source::bytes;
    case ArtworkResolver::Source::Kind::network:
        break;
    }
    return CoverImageCache::Source::network;
}

// The chain must not be empty: its first source's key is the inflight mark that imageFor set, and
// each way of ending has to remove that same key, however far index has moved. A mark left behind
// would stop that chain from ever being asked for again.
void loadChain(std::shared_ptr<QList<ArtworkResolver::Source>> chain, int index, QSize size, QPointer<QObject> context,
               std::function<void()> ready)
{
    // Checked again at each step, since another chain may have recorded a failure in the meantime.
    while (index < chain->size() && failures().contains(failureKey(chain->at(index), size)))
        ++index;
    if (index >= chain->size()) {
        inflight().remove(failureKey(chain->first(), size));
        return;
    }
    const ArtworkResolver::Source source = chain->at(index);
    // Given up while it waited (its row long scrolled past): the next paint of that row asks again.
    auto dropped = [chain, size] { inflight().remove(failureKey(chain->first(), size)); };
    CoverImageCache::instance().requestForList(
        cacheKind(source.kind), source.location, size, context.data(),
        [chain, index, size, context, ready, source](const QImage &image) {
            if (image.isNull()) {
                // Recorded before moving on, so later calls to imageFor start at the next source.
                failures().insert(failureKey(source, size));
                loadChain(chain, index + 1, size, context, ready);
                return;
            }
            inflight().remove(failureKey(chain->first(), size));
            // Emitted even if context has gone, because other views may be waiting for the same
            // picture; only ready depends on context.
            Q_EMIT ArtworkNotifier::instance().imageReady();
            if (context && ready)
                ready();
        },
        std::move(dropped), source.bytes);
}

} // namespace

ArtworkNotifier &ArtworkNotifier::instance()
{
    // Never deleted, so it stays usable while other statics are destroyed at exit.
    static ArtworkNotifier *notifier = new ArtworkNotifier;
    return *notifier;
}

// Mixes in a whole UTF-16 unit per step and relies on unsigned wrap-around. "a" gives 0xE40C292C,
// which is 4 modulo 6, so its default suffix is "five". Any change here reassigns the default
// pictures.
quint32 ArtworkResolver::stableHash(const QString &text)
{
    quint32 hash = 2166136261u;
    for (const QChar c : text) {
        hash ^= c.unicode();
        hash *= 16777619u;
    }
    return hash;
}

QString ArtworkResolver::defaultSuffixFor(const QString &key)
{
    return QString::fromLatin1(kSuffixes[defaultIndexFor(key)]);
}

void ArtworkResolver::handOver(DeviceHttpClient &http) { deviceHttp.handOver(http); }

std::optional<QString> ArtworkResolver::deviceCoverUrl(const std::optional<QString> &coverArt)
{
    const QString art = coverArt.value_or(QString()).trimmed();
    if (art.isEmpty())
        return std::nullopt;
    const qsizetype colon = art.indexOf(QLatin1Char(':'));
    if (colon > 0 && art.indexOf(QLatin1String("://")) == colon) {
        const QString scheme = art.left(colon).toLower();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
            return art;
        return std::nullopt;
    }
    return coverUrlAt(deviceHttp().baseUrl(), art);
}

std::optional<QString> ArtworkResolver::coverUrlAt(QString base, const QString &path)
{
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (base.isEmpty())
        return std::nullopt;
    // The path travels as one query value, so its slashes are encoded as well: "/a b.jpg" becomes
    // "%2Fa%20b.jpg".
    return base + QStringLiteral("/music/cover?path=") + QString::fromLatin1(QUrl::toPercentEncoding(path));
}

std::optional<QByteArray> ArtworkResolver::decodeInline(const QString &text, int maxChars)
{
    // The length is checked on the whole text, prefix included, before any copy is made.
    if (text.size() > maxChars)
        return std::nullopt;
    QString data = text;
    // A comma is not a Base64 character, so whatever precedes the last one is prefix:
    // "data:image/png;base64,QUJD" leaves "QUJD", which decodes to the bytes of "ABC".
    const qsizetype comma = data.lastIndexOf(QLatin1Char(','));
    if (comma >= 0)
        data = data.mid(comma + 1);
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    // Line breaks are legitimate in wrapped Base64, but the strict decoding below would reject
    // them.
    data.remove(blanks);
    if (data.isEmpty())
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

QList<ArtworkResolver::Source> ArtworkResolver::candidates(const MusicModel &song, const std::optional<QString> &serviceArtwork)
{
    QList<Source> out;
    if (serviceArtwork && !serviceArtwork->trimmed().isEmpty()) {
        const QString art = serviceArtwork->trimmed();
        if (art.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) || art.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
            out.append({Source::Kind::network, art, {}});
        } else if (const std::optional<QByteArray> bytes = decodeInline(art, Options().maxInlineChars)) {
            // The location is a short hash of the text, so cache and failure keys need not carry
            // the whole inline data.
            out.append({Source::Kind::bytes, QStringLiteral("inline:") + QString::number(stableHash(art)), *bytes});
        }
        // Artwork given by the service rules out the song's own covers, even when it cannot be
        // used; the list is then empty and the default picture applies.
        return out;
    }
    const QString local = song.localPath().value_or(QString()).trimmed();
    if (!local.isEmpty())
        out.append({Source::Kind::file, local, {}});
    if (const std::optional<QString> url = deviceCoverUrl(song.coverArt()))
        out.append({Source::Kind::network, *url, {}});
    return out;
}

// Stops at the first source that has not failed, so a later one is not used while an earlier one
// is still untried, even if it is cached. With A failed and B not cached, the chain starts at B
// and B's key marks it as loading.
QImage ArtworkResolver::imageFor(const QList<Source> &sources, const QSize &decodeSize, QObject *context, std::function<void()> ready)
{
    for (const Source &source : sources) {
        if (failures().contains(failureKey(source, decodeSize)))
            continue;
        const QImage hit = CoverImageCache::instance().cached(cacheKind(source.kind), source.location, decodeSize);
        if (!hit.isNull())
            return hit;
        // Not cached yet: load this one and the rest of the chain after it, once.
        auto chain = std::make_shared<QList<Source>>(sources.mid(sources.indexOf(source)));
        const QString key = failureKey(chain->first(), decodeSize);
        // The ready of this call is dropped; its view has to rely on imageReady.
        if (inflight().contains(key))
            return QImage();
        // Marked before loading starts, because loadChain may remove the mark before it returns.
        inflight().insert(key);
        loadChain(chain, 0, decodeSize, context, std::move(ready));
        return QImage();
    }
    return QImage();
}
