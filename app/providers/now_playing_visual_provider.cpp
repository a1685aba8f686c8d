/*
 * Follows the current track from playback input to screen colours. updateNowPlaying reduces track
 * and third-party info to a signature and, when that changes, packs the possible cover sources
 * into a candidate that a detached coroutine resolves. _resolveCandidate tries the sources in
 * turn; _resolvePalette then publishes the image and, as a second step, the palette taken from it.
 * _requestKey and _resolveGeneration tie a run to the request that started it, and _resolvePalette
 * checks both after its awaits and notifications, dropping out once it has been replaced. A failed
 * run goes through _finishResolution to a retry timer with a limited list of delays. The colour
 * getters use the palette, or fixed defaults while there is none.
 */
#include "providers/now_playing_visual_provider.h"

#include "core/utils/artwork_url_utils.h"
#include "core/utils/error_text.h"
#include "data/models/track_metadata_merge.h"
#include "core/utils/log_utils.h"
#include "core/utils/music_cover_url_builder.h"
#include "core/utils/task_utils.h"
#include "neteasemusic/data/netease_image_resolver.h"
#include "data/repositories/music_repository.h"
#include "data/services/device_http_client.h"
#include "data/services/handed_client.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPromise>
#include <QCoro/QCoroFuture>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// The device's transport, whose base address relative cover paths resolve against; handed over by the app root.
HandedClient<DeviceHttpClient> deviceHttp;

const QString kUnknownTitle = QStringLiteral("未知歌曲");

// A missing value and a blank one become the same empty string, so callers only test isEmpty().
QString trimmedOrEmpty(const std::optional<QString> &t) { return t ? t->trimmed() : QString(); }

// Only equality within one run matters for these hashes.
QString textHash(const QString &text) { return QString::number(qHash(text, 0)); }

// The kind carries its own colon: "local:" with "7" and "/c.jpg" gives "local:7:/c.jpg". The
// prefix keeps identities from different sources apart even when the rest matches.
QString joinIdentity(const char *kind, const QString &a, const QString &b)
{
    return QLatin1String(kind) + a + QLatin1Char(':') + b;
}

void logFailure(const char *prefix, const QString &error) { LogUtils::w(QString::fromUtf8(prefix) + error); }

// A directory does not count as a cover, and an empty path is false without asking the file
// system.
bool fileExists(const QString &path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

// Computes the relative luminance l of the colour, from 0 for black to 1 for white; alpha plays no
// part. The test holds up to l of about 0.337, since 0.387 squared is 0.15.
bool isDark(QRgb c)
{
    // Undoes the sRGB gamma curve; the weights below apply to linear light, not to raw channel
    // values.
    auto linear = [](int channel) {
        const double v = channel / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const double l = 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
    return (l + 0.05) * (l + 0.05) <= 0.15;
}

// Accepts a data URI as well as bare Base64. Bad or empty data throws instead of returning none;
// _resolveCandidate catches that, logs it and moves on to the next source.
std::optional<CoverImageSource> inlineImage(const QString &text)
{
    QString data = text;
    // Whatever precedes the last comma is the data URI header: "data:image/png;base64,AAAA" leaves
    // "AAAA". The Base64 alphabet has no comma, so the payload is not cut.
    const qsizetype comma = data.lastIndexOf(QLatin1Char(','));
    if (comma >= 0)
        data = data.mid(comma + 1);
    QByteArray compact;
    compact.reserve(data.size());
    // Line breaks and spaces are dropped because the strict decoder below would reject them. A
    // non-ASCII character turns into '?', which is outside the alphabet, so it fails the decode
    // rather than being narrowed to some valid letter.
    for (const QChar c : data)
        if (!c.isSpace())
            compact.append(char(c.unicode() < 128 ? c.unicode() : '?'));
    const auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    // Empty input decodes without an error, hence the second test.
    if (!decoded || decoded.decoded.isEmpty())
        throw std::runtime_error("invalid Base64 image data");
    return CoverImageSource::fromBytes(decoded.decoded);
}

// Default for cachedLocalArtworkPathResolver. The track comes by value, so the coroutine frame
// owns it across both awaits.
QCoro::Task<std::optional<QString>> defaultCachedLocalArtwork(MusicModel track)
{
    MusicRepository &repository = MusicRepository::instance();
    // The first lookup may come before anything else has opened the repository.
    if (!repository.isInitialized())
        co_await repository.initialize();
    co_return co_await repository.getLocalCoverPath(track.name(), track.path());
}

} // namespace

std::optional<NowPlayingVisualProvider::Resolved> NowPlayingVisualProvider::makeResolved(const QString &identity,
                                                                                         const CoverImageSource &image)
{
    Resolved r;
    r.identity = identity;
    r.image = image;
    return r;
}

// The file path is part of the identity, so a track whose local cover moves to another file counts
// as having a new image.
QString NowPlayingVisualProvider::localIdentity(const CandidateInputs &in) { return joinIdentity("local:", in.identity, in.local); }
// Has no playback identity in it: realtimeArtIdentity already carries title, artist and album.
QString NowPlayingVisualProvider::artIdentity(const CandidateInputs &in) { return QStringLiteral("art:") + in.realtimeArtIdentity; }
QString NowPlayingVisualProvider::coverArtIdentity(const CandidateInputs &in)
{
    // Uses the raw coverArt value and not the built URL, so the identity does not depend on the
    // device's address.
    return joinIdentity("coverArt:", in.identity, in.coverArt);
}
// The step numbers are those of the loop in _resolveCandidate: 0 is the realtime cover, 1 the
// library cover.
std::optional<NowPlayingVisualProvider::Resolved> NowPlayingVisualProvider::resolvedFromStep(const CandidateInputs &in, int step,
                                                                                            const CoverImageSource &image)
{
    return makeResolved(step == 0 ? artIdentity(in) : coverArtIdentity(in), image);
}

QString NowPlayingVisualProvider::cachedIdentity(const CandidateInputs &in, const QString &path)
{
    return joinIdentity("cachedLocal:", in.identity, path);
}

// Fills each empty dependency with the app's own, so the rest of the class calls them without
// testing for null.
NowPlayingVisualProvider::NowPlayingVisualProvider(Dependencies deps, QObject *parent)
    : QObject(parent), _deps(std::move(deps))
{
    if (!_deps.paletteExtractor)
        _deps.paletteExtractor = &CoverPaletteExtractor::extractGradientColors;
    if (!_deps.artworkResolver)
        _deps.artworkResolver = &NowPlayingVisualProvider::_resolveArtworkProvider;
    if (!_deps.cachedLocalArtworkPathResolver)
        _deps.cachedLocalArtworkPathResolver = &defaultCachedLocalArtwork;
    // Reads the address at each call instead of storing it now, so a handover made after
    // construction still takes effect.
    if (!_deps.deviceBaseUrl)
        _deps.deviceBaseUrl = [] { return deviceHttp().baseUrl(); };
    if (_deps.retryDelaysMs.isEmpty())
        _deps.retryDelaysMs = {1000, 3000, 10000};
}

NowPlayingVisualProvider::~NowPlayingVisualProvider() { dispose(); }

// The transport is shared by all providers in the process; one with its own deviceBaseUrl does not
// use it.
void NowPlayingVisualProvider::handOver(DeviceHttpClient &http) { deviceHttp.handOver(http); }

// Ends all activity but leaves image and palette in place, so the getters keep their last values.
// Raising the generation makes a running coroutine drop its result at its next check.
void NowPlayingVisualProvider::dispose()
{
    if (_isDisposed)
        return;
    _isDisposed = true;
    ++_resolveGeneration;
    _cancelRetry();
    disconnect(_musicConnection);
    _readInputs = nullptr;
}

void NowPlayingVisualProvider::_notify()
{
    if (!_isDisposed)
        Q_EMIT changed();
}

// Does nothing before watch() and after dispose(), when no reader is set.
void NowPlayingVisualProvider::_handleMusicChanged()
{
    if (!_readInputs)
        return;
    // These locals keep the track copy and the shared info alive while updateNowPlaying works on
    // plain pointers to them.
    const auto [track, info] = _readInputs();
    updateNowPlaying(track ? &*track : nullptr, info.get());
}

// Tells songs apart for songChanged. A track "7" with info titled "A" by "B" from "web" gives
// "7|A|B|web"; the track alone gives "7|||". None, as opposed to an empty string, means that
// nothing plays.
std::optional<QString> NowPlayingVisualProvider::_buildSongIdentity(const MusicModel *track, const ThirdPartyMusicInfo *info)
{
    if (!track && !info)
        return std::nullopt;
    QString title, artist, source;
    if (info) {
        title = info->title.value_or(kUnknownTitle);
        // The album artist steps in only when the artist is missing, not when it is present but
        // empty.
        artist = info->artist ? *info->artist : info->albumArtist.value_or(QString());
        source = info->metadataKeySource ? *info->metadataKeySource : info->source.value_or(QString());
    }
    return (track ? track->playbackIdentity() : QString()) + QLatin1Char('|') + title + QLatin1Char('|') + artist
        + QLatin1Char('|') + source;
}

// Covers the inputs that can change the picture. updateNowPlaying skips selection while it stays
// equal, and a candidate takes it as its key.
QString NowPlayingVisualProvider::_buildVisualInputSignature(const MusicModel *track, const ThirdPartyMusicInfo *info)
{
    const QString a = info ? trimmedOrEmpty(info->artworkUrl) : QString();
    const QString t = info ? trimmedOrEmpty(info->artworkThumbnailUrl) : QString();
    // Covers may be inline image data of hundreds of kilobytes: they enter only by length and hash.
    QStringList parts;
    parts << _buildSongIdentity(track, info).value_or(QString())
          << (track ? trimmedOrEmpty(track->localPath()) : QString())
          << (track ? trimmedOrEmpty(track->coverArt()) : QString()) << QString::number(a.size()) << textHash(a)
          << QString::number(t.size()) << textHash(t);
    return parts.join(QLatin1Char('|'));
}

// Picks between the full image and the thumbnail that the playing app reports. Blank and
// unreachable addresses are left out, so the result is none or a non-empty trimmed string.
std::optional<QString> NowPlayingVisualProvider::_preferredRealtimeArtwork(const ThirdPartyMusicInfo *info)
{
    if (!info)
        return std::nullopt;
    const QString a = trimmedOrEmpty(info->artworkUrl);
    const QString t = trimmedOrEmpty(info->artworkThumbnailUrl);
    // Filtered before the comparison below, so a full image never gives way to a thumbnail that
    // could not be loaded.
    std::optional<QString> thumbnail;
    if (!t.isEmpty() && !TrackMetadataMerge::isUnreachableExternalCoverArtwork(t))
        thumbnail = t;
    // A cloud-music image gives way to the device's own thumbnail of the same track.
    if (!ArtworkUrlUtils::shouldPreferDeviceThumbnailForNetease(a, thumbnail) && !a.isEmpty()
        && !TrackMetadataMerge::isUnreachableExternalCoverArtwork(a))
        return a;
    return thumbnail;
}

// Gives one image a stable name. In a URL the query is dropped and a device cover's number masked:
// media_art_cover_third_party_17.jpg?v=2 ends as media_art_cover_third_party_<ts>.jpg. An invalid
// URL is returned unchanged.
QString NowPlayingVisualProvider::_normalizeArtworkIdentity(const QString &text)
{
    if (text.startsWith(QLatin1String("http"))) {
        QUrl url(text, QUrl::StrictMode);
        if (!url.isValid())
            return text;
        // Device-made covers are renumbered on every track change; the number says nothing of the image.
        static const QRegularExpression renumbered(QStringLiteral("(media_art_cover_third_party_)\\d+(\\.[^./]+)$"));
        QString path = url.path();
        path.replace(renumbered, QStringLiteral("\\1<ts>\\2"));
        url.setPath(path);
        url.setQuery(QString());
        // The URL class percent-encodes angle brackets in a path; this restores the readable
        // marker.
        return url.toString().replace(QLatin1String("%3Cts%3E"), QLatin1String("<ts>"));
    }
    // Inline image data can be huge, so its name is made of the first 48 characters, the full
    // length and a hash.
    return QStringLiteral("mem:") + text.left(std::min<qsizetype>(48, text.size())) + QLatin1Char(':')
        + QString::number(text.size()) + QLatin1Char(':') + textHash(text);
}

// Masking the number gives the device-made covers of different tracks the same normalized address.
// Title, artist and album are appended to tell them apart again.
QString NowPlayingVisualProvider::_thirdPartyArtworkIdentity(const QString &url, const ThirdPartyMusicInfo *info)
{
    QString title, artist, album;
    if (info) {
        title = info->title.value_or(QString());
        artist = info->artist.value_or(QString());
        album = info->album.value_or(QString());
    }
    return _normalizeArtworkIdentity(url) + QLatin1Char('|') + title + QLatin1Char('|') + artist + QLatin1Char('|') + album;
}

// Answers at once, with no await, unlike cachedNetworkCover; an image of any other kind gives
// none.
std::optional<CoverImageSource> NowPlayingVisualProvider::networkCover(const QString &url)
{
    const std::optional<NetEaseDisplayImage> image = NetEaseImageResolver::buildDisplayImageProvider(url);
    if (!image || image->kind != NetEaseDisplayImage::Kind::network)
        return std::nullopt;
    return CoverImageSource::fromNetwork(image->location, image->headers);
}

namespace {

// A cloud-music cover through the byte cache and its fetcher: the bytes of the first candidate
// that gives some, else the network address of the first with the image host's headers.
QCoro::Task<std::optional<CoverImageSource>> cachedNetworkCover(QString url)
{
    // Bridges the callback to co_await. The promise is shared because QPromise can only be moved,
    // while the callback may have to be copied. A callback that fires before the await loses
    // nothing, as the future keeps the result.
    auto promise = std::make_shared<QPromise<std::optional<NetEaseDisplayImage>>>();
    QFuture<std::optional<NetEaseDisplayImage>> future = promise->future();
    promise->start();
    NetEaseImageResolver::loadDisplayImage(url, QCoreApplication::instance(), [promise](const std::optional<NetEaseDisplayImage> &image) {
        promise->addResult(image);
        promise->finish();
    });
    const std::optional<NetEaseDisplayImage> image = co_await future;
    if (!image)
        co_return std::nullopt;
    if (image->kind == NetEaseDisplayImage::Kind::memory)
        co_return CoverImageSource::fromBytes(image->bytes);
    if (image->kind == NetEaseDisplayImage::Kind::network)
        co_return CoverImageSource::fromNetwork(image->location, image->headers);
    co_return std::nullopt;
}

} // namespace

// Blank or unreachable text gives none, a network address goes through the cache, and anything
// else is taken for inline Base64, which throws when it does not decode.
QCoro::Task<std::optional<CoverImageSource>> NowPlayingVisualProvider::_resolveArtworkProvider(QString text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || TrackMetadataMerge::isUnreachableExternalCoverArtwork(t))
        co_return std::nullopt;
    if (NetEaseImageResolver::looksLikeNetworkUrl(t)) {
        auto cover = cachedNetworkCover(t);
        co_return co_await std::move(cover);
    }
    co_return inlineImage(t);
}

// Entry point for each playback change. An unchanged signature starts no new work. With a new one,
// the same song keeps its old image on screen until the new one resolves, while a new song clears
// it first.
void NowPlayingVisualProvider::updateNowPlaying(const MusicModel *track, const ThirdPartyMusicInfo *info)
{
    if (_isDisposed)
        return;
    const bool active = track || info;
    const std::optional<QString> songIdentity = _buildSongIdentity(track, info);
    const QString signature = _buildVisualInputSignature(track, info);
    const std::optional<QString> realtime = _preferredRealtimeArtwork(info);
    const std::optional<QString> realtimeIdentity =
        realtime ? std::optional<QString>(_thirdPartyArtworkIdentity(*realtime, info)) : std::nullopt;

    // Both flags compare with the previous update, so they must be computed before the members are
    // overwritten below.
    const bool songChanged = songIdentity != _songIdentity;
    const bool activeChanged = active != _hasNowPlaying;
    _hasNowPlaying = active;
    _songIdentity = songIdentity;

    if (!active) {
        _visualInputSignature = signature;
        _realtimeArtworkIdentity.reset();
        // A true result means something was shown or requested. Its notification also covers the
        // switch to idle, hence the return.
        if (_clearVisualState()) {
            _notify();
            return;
        }
    } else if (signature != _visualInputSignature) {
        _visualInputSignature = signature;
        // A track that loses its realtime cover keeps the one already shown.
        if (songChanged || !_realtimeArtworkIdentity || realtimeIdentity) {
            _realtimeArtworkIdentity = realtimeIdentity;
            const CandidatePtr candidate = _selectArtwork(track, info, signature);
            // The key is the signature, so this is the usual path after a change. Equal keys occur
            // when inputs return to the running request: a song with a realtime cover loses it,
            // which leaves the request as it was, and then gets the same cover back.
            if (candidate && candidate->key != _requestKey) {
                _cancelRetry();
                _retryCount = 0;
                _candidate = candidate;
                _requestKey = candidate->key;
                // The clearing happens inside the condition and only for a new song, so the
                // previous song's cover does not stay up under the next title.
                const bool cleared = songChanged && _clearResolvedArtwork();
                if (cleared || activeChanged)
                    _notify();
                // A listener of the notification above may already have called back in with other
                // inputs; _startResolution compares the keys and then leaves this candidate alone.
                _startResolution(candidate);
                return;
            }
            if (candidate) {
                _candidate = candidate;
                // Same request again: start over only if it is neither running nor waiting for a
                // retry and has no palette, which means its retries ran out. The count restarts,
                // so it gets the full list of delays again.
                if (!_isResolving && !(_retryTimer && _retryTimer->isActive()) && !_palette) {
                    _retryCount = 0;
                    _startResolution(candidate);
                }
            } else if (songChanged || (!_artworkProvider && !_requestKey)) {
                // No source is left. A new song must not keep the old visuals, while for the same
                // song an image or request already there stays.
                if (_clearVisualState()) {
                    _notify();
                    return;
                }
            }
        }
    }
    // Announces a switch that no branch above has announced, such as playback starting with no
    // cover source, where there was nothing to clear.
    if (activeChanged)
        _notify();
}

// Despite the name, this only gathers the possible sources; the choice falls later, in
// _resolveCandidate. Returns null when there is none, and a track name counts as one because the
// cached cover is looked up by it.
NowPlayingVisualProvider::CandidatePtr NowPlayingVisualProvider::_selectArtwork(const MusicModel *track,
                                                                                const ThirdPartyMusicInfo *info,
                                                                                const QString &signature) const
{
    const QString local = track ? trimmedOrEmpty(track->localPath()) : QString();
    const std::optional<QString> realtime = _preferredRealtimeArtwork(info);
    const QString coverArt = track ? trimmedOrEmpty(track->coverArt()) : QString();
    std::optional<QString> coverUrl;
    if (!coverArt.isEmpty())
        coverUrl = MusicCoverUrlBuilder::build(coverArt, _deps.deviceBaseUrl());
    const bool hasName = track && !track->name().trimmed().isEmpty();
    if (local.isEmpty() && !realtime && !coverUrl && !hasName)
        return nullptr;

    CandidateInputs in;
    in.local = local;
    in.realtime = realtime;
    in.coverUrl = coverUrl;
    in.coverArt = coverArt;
    in.hasName = hasName;
    if (track) {
        in.track = *track;
        in.identity = track->playbackIdentity();
    }
    in.realtimeArtIdentity = realtime ? _thirdPartyArtworkIdentity(*realtime, info) : QString();
    in.resolver = _deps.artworkResolver;
    in.cachedResolver = _deps.cachedLocalArtworkPathResolver;
    // The inputs are captured as they are now; the resolution may finish after they changed.
    auto resolve = [in]() { return _resolveCandidate(in); };
    // Each call of resolve hands over a fresh copy of the inputs, so a retry starts from the same
    // data as the first attempt.
    return std::make_shared<const Candidate>(Candidate{signature, resolve});
}

// Coroutine bodies build no strings or records inline (a compiler here miscompiles some of those);
// the helpers above and below do it.
QCoro::Task<std::optional<NowPlayingVisualProvider::Resolved>> NowPlayingVisualProvider::_resolveCandidate(CandidateInputs in)
{
    // The sources are tried in a fixed order: local file, realtime cover, library cover, cached
    // cover. The first that yields an image wins.
    if (fileExists(in.local))
        co_return makeResolved(localIdentity(in), CoverImageSource::fromFile(in.local));
    for (int step = 0; step < 2; ++step) {
        std::optional<QString> url = in.coverUrl;
        if (step == 0)
            url = in.realtime;
        if (!url)
            continue;
        std::optional<CoverImageSource> image;
        QString failure;
        // An error in one source is kept as text and logged, so a broken realtime cover does not
        // stop the library cover from being tried.
        try {
            image = co_await in.resolver(*url);
        } catch (const std::exception &e) {
            failure = errorText(e);
        }
        if (!failure.isEmpty())
            logFailure("NowPlayingVisualProvider: 解析封面失败: ", failure);
        if (image)
            co_return resolvedFromStep(in, step, *image);
    }
    // Last resort: the cover path stored for this track.
    if (in.hasName && in.track) {
        std::optional<QString> cached;
        QString failure;
        try {
            cached = co_await in.cachedResolver(*in.track);
        } catch (const std::exception &e) {
            failure = errorText(e);
        }
        if (!failure.isEmpty())
            logFailure("NowPlayingVisualProvider: 查询本地封面失败: ", failure);
        // The stored path may point to a file deleted since, so it is checked before use.
        if (cached && fileExists(*cached))
            co_return makeResolved(cachedIdentity(in, *cached), CoverImageSource::fromFile(*cached));
    }
    // The caller treats no image like a failure and schedules a retry.
    co_return std::nullopt;
}

// Starts a run for the current request only; _requestKey must already hold the candidate's key. A
// pending retry is cancelled, so it cannot start a second run beside this one.
void NowPlayingVisualProvider::_startResolution(const CandidatePtr &candidate)
{
    if (_isDisposed || !candidate || candidate->key != _requestKey)
        return;
    _cancelRetry();
    // Set before the coroutine is created: a QCoro task runs at once up to its first suspension
    // and may even reach _finishResolution, which resets the flag.
    _isResolving = true;
    const int generation = ++_resolveGeneration;
    runDetached(_resolvePalette(candidate, generation), QStringLiteral("NowPlayingVisualProvider"));
}

// Both tests are needed. A retry keeps the key but raises the generation, while updateNowPlaying
// sets a new key and notifies before _startResolution raises the generation.
bool NowPlayingVisualProvider::_isCurrentRequest(const CandidatePtr &candidate, int generation) const
{
    return !_isDisposed && generation == _resolveGeneration && candidate->key == _requestKey;
}

QCoro::Task<> NowPlayingVisualProvider::_resolvePalette(CandidatePtr candidate, int generation)
{
    // The provider may be destroyed during an await. The pointer is tested first each time,
    // because _isCurrentRequest reads members.
    QPointer<NowPlayingVisualProvider> self(this);
    std::optional<Resolved> resolved;
    QString failure;
    try {
        resolved = co_await candidate->resolve();
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    // A replaced run ends without touching _isResolving or the retry count, which belong to its
    // successor by now.
    if (!self || !_isCurrentRequest(candidate, generation))
        co_return;
    if (!failure.isEmpty())
        logFailure("NowPlayingVisualProvider: 提取封面颜色失败: ", failure);
    if (!failure.isEmpty() || !resolved) {
        _finishResolution(candidate, generation, true);
        co_return;
    }
    // The image shows before its palette exists.
    _applyResolvedArtwork(*resolved);
    // The notification runs listeners directly, and one of them may have changed the track or
    // deleted the provider.
    if (!self || !_isCurrentRequest(candidate, generation))
        co_return;

    std::optional<QList<QRgb>> palette;
    // Copied into the coroutine frame, so the function object outlives the provider if that goes
    // away during the await.
    const PaletteExtractor extractor = _deps.paletteExtractor;
    try {
        palette = co_await extractor(resolved->image, resolved->identity);
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    if (!self || !_isCurrentRequest(candidate, generation))
        co_return;
    if (!failure.isEmpty()) {
        logFailure("NowPlayingVisualProvider: 提取封面颜色失败: ", failure);
        _finishResolution(candidate, generation, true);
        co_return;
    }
    // Fewer than two colours is no error but still asks for a retry. The image stays up meanwhile,
    // with the default colours.
    const bool usable = palette && palette->size() >= 2;
    _applyResolvedPalette(palette);
    if (!self || !_isCurrentRequest(candidate, generation))
        co_return;
    _finishResolution(candidate, generation, !usable);
}

// Sets both fields before notifying, so listeners see a matching pair. A retry that finds the same
// image again stays silent.
void NowPlayingVisualProvider::_applyResolvedArtwork(const Resolved &resolved)
{
    const bool changedIdentity = _artworkIdentity != resolved.identity;
    const bool changedImage = _artworkProvider != resolved.image;
    _artworkIdentity = resolved.identity;
    _artworkProvider = resolved.image;
    if (changedIdentity || changedImage)
        _notify();
}

// Stores exactly two colours or none: a list of three keeps the first two, a list of one clears
// the palette.
void NowPlayingVisualProvider::_applyResolvedPalette(const std::optional<QList<QRgb>> &palette)
{
    std::optional<QList<QRgb>> next;
    if (palette && palette->size() >= 2)
        next = QList<QRgb>{palette->at(0), palette->at(1)};
    if (next == _palette)
        return;
    _palette = next;
    _notify();
}

// Ends a run. Success resets the count, so a later failure starts again from the shortest list
// position.
void NowPlayingVisualProvider::_finishResolution(const CandidatePtr &candidate, int generation, bool retry)
{
    if (!_isCurrentRequest(candidate, generation))
        return;
    _isResolving = false;
    if (retry)
        _scheduleRetry(candidate);
    else
        _retryCount = 0;
}

// _retryCount is the index of the next delay. With the defaults, failures are followed by waits of
// 1000, 3000 and 10000 ms; at count 3 the list is used up and the request rests after four
// attempts.
void NowPlayingVisualProvider::_scheduleRetry(const CandidatePtr &candidate)
{
    if (_isDisposed || candidate->key != _requestKey || _retryCount >= _deps.retryDelaysMs.size())
        return;
    const int delay = _deps.retryDelaysMs.at(_retryCount);
    ++_retryCount;
    _cancelRetry();
    _retryTimer = new QTimer(this);
    _retryTimer->setSingleShot(true);
    // Keeps the key and not the candidate: updateNowPlaying may have swapped in a newer candidate
    // with the same key, and the timer should run that one.
    const QString failedKey = candidate->key;
    connect(_retryTimer, &QTimer::timeout, this, [this, failedKey] {
        _retryTimer->deleteLater();
        // Cleared before the restart, so a non-null _retryTimer means that a retry is pending.
        _retryTimer = nullptr;
        if (_candidate && _candidate->key == failedKey)
            _startResolution(_candidate);
    });
    _retryTimer->start(delay);
}

// Deletion is deferred to the event loop; stopping first makes sure the timer does not fire in
// between.
void NowPlayingVisualProvider::_cancelRetry()
{
    if (!_retryTimer)
        return;
    _retryTimer->stop();
    _retryTimer->deleteLater();
    _retryTimer = nullptr;
}

// Returns whether anything was there to clear. The caller does the notifying, so it can merge this
// with other changes.
bool NowPlayingVisualProvider::_clearResolvedArtwork()
{
    const bool had = _artworkIdentity || _artworkProvider || _palette;
    _artworkIdentity.reset();
    _artworkProvider.reset();
    _palette.reset();
    return had;
}

// Drops the request along with the visuals and returns whether there was either.
bool NowPlayingVisualProvider::_clearVisualState()
{
    ++_resolveGeneration;
    _cancelRetry();
    _retryCount = 0;
    // Reset here because the run that was just invalidated will not reach the reset in
    // _finishResolution.
    _isResolving = false;
    // Must be read before the two resets below.
    const bool hadRequest = _requestKey || _candidate;
    const bool cleared = _clearResolvedArtwork();
    _requestKey.reset();
    _candidate.reset();
    return cleared || hadRequest;
}

std::optional<QRgb> NowPlayingVisualProvider::baseColor() const
{
    if (!_hasNowPlaying)
        return std::nullopt;
    // at(0) is valid because a stored palette has two entries.
    return _palette ? _palette->at(0) : kDefaultBase;
}

// The length varies: two colours from a cover, three from the defaults.
std::optional<QList<QRgb>> NowPlayingVisualProvider::gradientColors() const
{
    if (!_hasNowPlaying)
        return std::nullopt;
    if (_palette)
        return *_palette;
    return QList<QRgb>{kDefaultBase, kDefaultMiddle, kDefaultDark};
}

// Mixes 62 percent of the colour with 38 percent of the overlay, per channel. kDefaultBase has red
// 46, and 46 * 0.62 + 11 * 0.38 = 32.7 rounds to 33. Opaque input stays opaque.
QRgb NowPlayingVisualProvider::blendWithDarkOverlay(QRgb color)
{
    auto mix = [](int x, int o) {
        const double v = std::clamp(x / 255.0 * 0.62 + o / 255.0 * 0.38, 0.0, 1.0);
        return int(std::round(v * 255.0));
    };
    return qRgba(mix(qRed(color), qRed(kDarkOverlay)), mix(qGreen(color), qGreen(kDarkOverlay)),
                 mix(qBlue(color), qBlue(kDarkOverlay)), mix(qAlpha(color), qAlpha(kDarkOverlay)));
}

std::optional<QRgb> NowPlayingVisualProvider::cardBackgroundColor() const
{
    const std::optional<QRgb> base = baseColor();
    return base ? std::optional<QRgb>(blendWithDarkOverlay(*base)) : std::nullopt;
}

// Judges the blended colour that cardBackgroundColor returns, not the raw base, since text sits on
// the former. The blend darkens so much that only very light covers get black: pure white becomes
// 162, 163, 164 with a luminance of about 0.366, just above the limit in isDark.
std::optional<QRgb> NowPlayingVisualProvider::primaryContentColor() const
{
    const std::optional<QRgb> base = baseColor();
    if (!base)
        return std::nullopt;
    return isDark(blendWithDarkOverlay(*base)) ? QRgb(0xFFFFFFFF) : QRgb(0xFF000000);
}

std::optional<QRgb> NowPlayingVisualProvider::secondaryContentColor() const
{
    const std::optional<QRgb> base = baseColor();
    if (!base)
        return std::nullopt;
    // The same choice as for the primary colour, but translucent: white at about 70 percent, or
    // black at about 54 percent.
    return isDark(blendWithDarkOverlay(*base)) ? QRgb(0xB3FFFFFF) : QRgb(0x8A000000);
}
