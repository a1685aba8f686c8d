/*
 * Picks the cover for what is playing, loads it and paints it with rounded corners. The providers'
 * change signals, and bind itself, lead to refresh, which compares a signature of the inputs, lets
 * choose pick a step, corrects that step from the page's own caches and hands it to load. load
 * requests the picture from CoverImageCache, whose callback ends in show, and show stores the
 * image that paintEvent draws. m_generation ties a callback to the load that asked for it, so a
 * late answer is dropped. Clearing m_signature forces a refresh when the inputs have not changed.
 */
#include "screens/music_screen/music_screen_cover.h"

#include "core/utils/artwork_url_utils.h"
#include "core/utils/log_utils.h"
#include "core/utils/music_cover_url_builder.h"
#include "data/models/music_model.h"
#include "data/models/third_party_music_info.h"
#include "data/repositories/music_repository.h"
#include "data/services/device_http_client.h"
#include "kit/navigation/device_scope.h"
#include "screens/music_screen/music_screen_rules.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/cover_image_cache.h"
#include "providers/music_provider.h"
#include "providers/now_playing_visual_provider.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QRegularExpression>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <QCoro/QCoroTask>

#include <cmath>

namespace {

const QString kDefaultCover = QStringLiteral("assets/images/icon_music_cover.webp");

// Raw bytes have no path or address to serve as a cache key, so their SHA-1 does. Equal pictures
// get equal keys, and the prefix keeps these keys apart from file paths and addresses.
QString inlineKey(const QByteArray &bytes)
{
    return QStringLiteral("inline:") + QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

} // namespace

MusicScreenCover::MusicScreenCover(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("player-album-cover"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
}

void MusicScreenCover::bind(MusicProvider *music, NowPlayingVisualProvider *visual)
{
    m_music = music;
    m_visual = visual;
    if (music)
        connect(music, &MusicProvider::changed, this, &MusicScreenCover::refresh);
    if (visual)
        connect(visual, &NowPlayingVisualProvider::changed, this, &MusicScreenCover::refresh);
    // The providers may already hold a track, so the first picture must not wait for their next
    // change signal.
    refresh();
}

void MusicScreenCover::setRadius(double radius)
{
    m_radius = radius;
    update();
}

// Gives nothing for a blank or unreachable address, and also when ArtworkUrlUtils prefers the
// thumbnail. In those cases choose falls back to _thumbnailArtwork.
std::optional<QString> MusicScreenCover::_mainArtwork(const ThirdPartyMusicInfo &info)
{
    const QString cover = info.artworkUrl.value_or(QString()).trimmed();
    if (cover.isEmpty() || MusicScreenRules::_isUnreachableExternalCoverArtwork(cover)
        || ArtworkUrlUtils::shouldPreferDeviceThumbnailForNetease(info.artworkUrl, info.artworkThumbnailUrl))
        return std::nullopt;
    return cover;
}

std::optional<QString> MusicScreenCover::_thumbnailArtwork(const ThirdPartyMusicInfo &info)
{
    const QString thumb = info.artworkThumbnailUrl.value_or(QString()).trimmed();
    if (thumb.isEmpty() || MusicScreenRules::_isUnreachableExternalCoverArtwork(thumb))
        return std::nullopt;
    return thumb;
}

// Builds "source:id" in order of preference: the app's own song id, then the song path, then title
// and artist. With source "Radio", no path, title "Song" and artist "Ann" the result is
// "radio:Song_Ann". refresh compares these strings to notice a change of song, so the source
// prefix keeps equal ids of two apps apart.
QString MusicScreenCover::_thirdPartyArtworkSongIdentifier(const ThirdPartyMusicInfo *info)
{
    if (!info)
        return QString();
    QString source;
    if (info->isKugouHifi())
        source = QLatin1String(MusicScreenRules::kKugouHifiPackage);
    else if (info->isCloudMusic())
        source = QLatin1String(MusicScreenRules::kCloudMusicPackage);
    else if (info->isAppleMusic())
        source = QLatin1String(MusicScreenRules::kAppleMusicPackage);
    else
        source = MusicScreenRules::_trimToNull(info->metadataKeySource)
                     .value_or(MusicScreenRules::_trimToNull(info->actualSource()).value_or(info->source.value_or(QString())));
    std::optional<QString> id;
    if (info->isKugouHifi())
        id = info->kugouHifiSongId();
    else if (info->isCloudMusic())
        id = info->cloudMusicSongId();
    else if (info->isAppleMusic())
        id = info->appleMusicSongId();
    const QString path = info->songPath.value_or(QString()).trimmed();
    // A missing or blank app id falls back to the path, which may itself be empty and then leads
    // to the title and artist form.
    if (!id || id->trimmed().isEmpty())
        id = path;
    if (id->isEmpty())
        return source.toLower() + QLatin1Char(':') + info->title.value_or(QString()) + QLatin1Char('_')
               + info->artist.value_or(info->albumArtist.value_or(QString()));
    return source.toLower() + QLatin1Char(':') + *id;
}

std::optional<QByteArray> MusicScreenCover::decodeInlineArtwork(const QString &text)
{
    // The length is checked before the text is copied or cleaned. The limit is 8,388,608
    // characters, which is about 6 MiB of decoded data.
    if (text.size() > kMaxInlineArtworkChars) {
        LogUtils::w(QStringLiteral("解析第三方封面失败: ") + QStringLiteral("inline artwork of %1 characters refused").arg(text.size()));
        return std::nullopt;
    }
    QString data = text;
    // Base64 has no comma in its alphabet, so the last one can only end a data URL header:
    // "data:image/png;base64,AAAA" leaves "AAAA". Plain Base64 has no comma and is kept whole.
    const qsizetype comma = data.lastIndexOf(QLatin1Char(','));
    if (comma >= 0)
        data = data.mid(comma + 1);
    // The decoder below aborts on characters outside the alphabet, so line breaks in wrapped
    // Base64 have to go first.
    static const QRegularExpression space(QStringLiteral("\\s"));
    data.remove(space);
    const auto decoded = QByteArray::fromBase64Encoding(data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Empty text decodes without an error, so it is refused explicitly. The log gets only the
    // length, not the data.
    if (data.isEmpty() || !decoded || decoded.decoded.isEmpty()) {
        LogUtils::d(QStringLiteral("解析第三方封面失败: ") + QStringLiteral("Invalid base64 data (length %1)").arg(data.size()));
        return std::nullopt;
    }
    return *decoded;
}

// The order of the tests is the priority of the sources, and the first match wins. The reference
// depends on the step: a path, an address, inline data or a lookup key. It stays empty for the
// visual steps, where load reads the source from m_visual.
MusicScreenCover::Choice MusicScreenCover::choose(const MusicModel *song, const ThirdPartyMusicInfo *info,
                                                  bool visualHasArtwork, bool visualHasTrack, const QString &baseUrl)
{
    if (visualHasArtwork)
        return {Step::visual, {}};
    // A track that the visual provider knows but has no artwork for ends the chain here. The
    // sources below are not tried, and load shows the default picture.
    if (visualHasTrack)
        return {Step::visualPending, {}};
    const QString local = song ? song->localPath().value_or(QString()) : QString();
    if (!local.isEmpty())
        return {Step::localFile, local};
    const std::optional<QString> main = info ? _mainArtwork(*info) : std::nullopt;
    const std::optional<QString> thumb = info ? _thumbnailArtwork(*info) : std::nullopt;
    if (main || thumb)
        return {Step::thirdParty, main ? *main : *thumb};
    const QString coverArt = song ? song->coverArt().value_or(QString()).trimmed() : QString();
    // A song that names a cover ends here either way: an address that can't be built, isn't remote
    // or can't be reached gives the default picture, not the local lookup.
    if (!coverArt.isEmpty()) {
        const std::optional<QString> url = MusicCoverUrlBuilder::build(coverArt, baseUrl);
        if (url && MusicCoverUrlBuilder::_isRemoteUrl(*url) && !MusicScreenRules::_isUnreachableExternalCoverArtwork(*url))
            return {Step::deviceCover, *url};
        return {Step::defaultCover, {}};
    }
    // The name and path together form the key under which refresh caches the answer of the lookup.
    if (song && !song->name().isEmpty())
        return {Step::localLookup, song->name() + QLatin1Char('_') + song->path()};
    return {Step::defaultCover, {}};
}

// Address and image are dropped together, because load treats the cached image as the picture of
// exactly that address.
void MusicScreenCover::_clearThirdPartyArtworkCache()
{
    if (_thirdPartyArtworkUrl.isEmpty() && _thirdPartyArtworkImage.isNull())
        return;
    LogUtils::d(QStringLiteral("MusicScreen: 清除第三方封面缓存: ") + _thirdPartyArtworkUrl);
    _thirdPartyArtworkUrl.clear();
    _thirdPartyArtworkImage = QImage();
}

void MusicScreenCover::refresh()
{
    const MusicModel *song = m_music && m_music->currentMusic() ? &*m_music->currentMusic() : nullptr;
    const ThirdPartyMusicInfo *info = m_music ? m_music->thirdPartyMusicInfo().get() : nullptr;
    const bool visualArt = m_visual && m_visual->artworkProvider().has_value();
    const bool visualTrack = m_visual && m_visual->hasNowPlaying();
    // Only a change of the song, the app track or the shared artwork reaches the chain.
    const QString signature = (song ? song->playbackIdentity() + song->localPath().value_or(QString()) + song->coverArt().value_or(QString()) : QString())
                              + QLatin1Char('|') + (info ? _thirdPartyArtworkSongIdentifier(info) + info->artworkUrl.value_or(QString())
                                                               + info->artworkThumbnailUrl.value_or(QString()) : QString())
                              + QLatin1Char('|') + (m_visual ? m_visual->artworkIdentity().value_or(QString()) : QString())
                              + QLatin1Char('|') + QString::number(visualTrack);
    // Provider signals that change none of these inputs stop here, which spares a new load. With
    // nothing bound the signature is "|||0", so it is never empty, and an empty m_signature always
    // lets the next refresh through.
    if (signature == m_signature)
        return;
    m_signature = signature;
    Choice c = choose(song, info, visualArt, visualTrack, DeviceScope::of(this).http().baseUrl());
    // Artwork of the app track, or an app track for which the chain found nothing, is where the
    // page's cached picture matters. The visual steps leave that cache untouched.
    if (c.step == Step::thirdParty || (info && c.step == Step::defaultCover)) {
        const QString id = _thirdPartyArtworkSongIdentifier(info);
        const bool hasArtwork = c.step == Step::thirdParty;
        if (!id.isEmpty() && !_lastThirdPartyArtworkSongId.isEmpty() && id != _lastThirdPartyArtworkSongId) {
            // A new song drops the old picture, except when a Kugou HiFi track arrives without
            // artwork. That frame keeps the earlier cover until artwork follows.
            if (hasArtwork || !info->isKugouHifi())
                _clearThirdPartyArtworkCache();
            else
                LogUtils::d(QStringLiteral("MusicScreen: 酷狗切歌空封面帧，暂保留封面缓存"));
        }
        _lastThirdPartyArtworkSongId = id;
        // This must come after the clearing above. The same song without an address still finds
        // its image and becomes thirdPartyCached, while a new song whose cache was cleared stays
        // at the default.
        if (!hasArtwork && !_thirdPartyArtworkImage.isNull()) {
            LogUtils::d(QStringLiteral("MusicScreen: 收到空封面URL，但保留之前的缓存: ") + _thirdPartyArtworkUrl);
            c = {Step::thirdPartyCached, _thirdPartyArtworkUrl};
        }
    } else if (c.step == Step::localFile || c.step == Step::deviceCover) {
        _clearThirdPartyArtworkCache();
    }
    if (c.step == Step::localLookup) {
        const auto found = _localCoverPathCache.constFind(c.reference);
        if (found != _localCoverPathCache.constEnd()) {
            // An empty cached path means the lookup ran and found no cover, so the default is used
            // without asking again.
            c = found->isEmpty() ? Choice{Step::defaultCover, {}} : Choice{Step::localFile, *found};
        } else if (_pendingLocalCoverKey != c.reference && song) {
            // Remembers the running lookup, so that another refresh for the same track does not
            // start a second one. Until the answer comes the step stays localLookup and load shows
            // the default picture.
            _pendingLocalCoverKey = c.reference;
            QPointer<MusicScreenCover> self(this);
            const QString key = c.reference;
            // The lambda captures nothing and takes its values as parameters, because those are
            // copied into the coroutine frame. Captures would die with the temporary lambda at the
            // first suspension.
            [](QPointer<MusicScreenCover> self, QString key, QString name, QString path) -> QCoro::Task<> {
                std::optional<QString> answer;
                try {
                    answer = co_await MusicRepository::instance().getLocalCoverPath(name, path);
                } catch (const std::exception &) {
                }
                // The widget may have been destroyed during the wait, so no member is touched
                // before this check.
                if (!self)
                    co_return;
                // A failed lookup is stored as an empty path as well, the same as one that found
                // nothing.
                self->_localCoverPathCache.insert(key, answer.value_or(QString()));
                if (answer && !answer->isEmpty() && self->m_music && self->m_music->currentMusic()
                    && self->m_music->currentMusic()->localPath().value_or(QString()) != *answer)
                    self->m_music->updateCurrentMusicLocalPath(*answer);
                // The provider's data may look the same as before the lookup, so the signature is
                // cleared to let refresh reach the cached answer.
                self->m_signature.clear();
                self->refresh();
            }(self, key, song->name(), song->path());
        }
    }
    m_choice = c;
    load(c);
}

void MusicScreenCover::load(const Choice &c)
{
    // A new number makes the callbacks of earlier loads stale. If load 5 is still decoding when
    // load 6 starts, the answer to 5 no longer matches and is dropped.
    const int generation = ++m_generation;
    // Decoded once at the largest size the page shows (362 x 1.5 at 2x), capped in pixels.
    const int side = std::clamp(int(std::lround(std::min(width(), height()) * devicePixelRatioF())), 1100, 1100);
    const QSize decode(side, side);
    QPointer<MusicScreenCover> self(this);
    const auto deliver = [self, generation](const QString &reference, bool thirdParty) {
        return [self, generation, reference, thirdParty](const QImage &image) {
            if (!self || self->m_generation != generation)
                return;
            if (image.isNull()) {
                // A picture that does not draw falls back to the default.
                if (!thirdParty || self->_thirdPartyArtworkImage.isNull())
                    self->show(QImage(), QString());
                return;
            }
            // The cache is filled only once the picture has decoded, so an address that fails
            // never replaces the last good cover.
            if (thirdParty) {
                self->_thirdPartyArtworkUrl = reference;
                self->_thirdPartyArtworkImage = image;
            }
            self->show(image, reference);
        };
    };
    switch (c.step) {
    case Step::visual: {
        // The dereference relies on refresh choosing this step only when m_visual has artwork, and
        // calling load straight afterwards.
        const CoverImageSource &src = *m_visual->artworkProvider();
        const QString ref = m_visual->artworkIdentity().value_or(src.location);
        // The picture is already on screen, so it is neither requested nor painted again.
        if (ref == m_shownReference && !m_image.isNull())
            return;
        if (src.kind == CoverImageSource::Kind::memory)
            CoverImageCache::instance().request(CoverImageCache::Source::bytes, inlineKey(src.bytes), decode, this,
                                                deliver(ref, false), src.bytes);
        else
            CoverImageCache::instance().request(src.kind == CoverImageSource::Kind::file ? CoverImageCache::Source::file
                                                                                        : CoverImageCache::Source::network,
                                                src.location, decode, this, deliver(ref, false), {}, src.headers);
        return;
    }
    case Step::visualPending:
    case Step::defaultCover:
    case Step::localLookup:
        // The empty reference matches no real source, so the next picture is requested normally.
        show(QImage(), QString());
        return;
    case Step::localFile:
        if (c.reference == m_shownReference && !m_image.isNull())
            return;
        CoverImageCache::instance().request(CoverImageCache::Source::file, c.reference, decode, this, deliver(c.reference, false));
        return;
    case Step::deviceCover:
        if (c.reference == m_shownReference && !m_image.isNull())
            return;
        CoverImageCache::instance().request(CoverImageCache::Source::network, c.reference, decode, this,
                                            deliver(c.reference, false));
        return;
    case Step::thirdPartyCached:
        show(_thirdPartyArtworkImage, _thirdPartyArtworkUrl);
        return;
    case Step::thirdParty: {
        // The decoded image of this address is still held, for example when the chain returns from
        // the visual provider, so it is shown without a request.
        if (c.reference == _thirdPartyArtworkUrl && !_thirdPartyArtworkImage.isNull()) {
            show(_thirdPartyArtworkImage, c.reference);
            return;
        }
        LogUtils::d(QStringLiteral("MusicScreen: 检测到新的封面URL，将更新缓存"));
        // The prefix tells an address from inline Base64, since both arrive in the same field.
        if (c.reference.startsWith(QLatin1String("http"))) {
            const std::optional<CoverImageSource> source = NowPlayingVisualProvider::networkCover(c.reference);
            if (!source) {
                // Runs the callback by hand with a null image, so an address without a usable
                // source takes the same fallback as a failed download.
                deliver(c.reference, true)(QImage());
                return;
            }
            CoverImageCache::instance().request(CoverImageCache::Source::network, source->location, decode, this,
                                                deliver(c.reference, true), {}, source->headers);
            return;
        }
        const std::optional<QByteArray> bytes = decodeInlineArtwork(c.reference);
        if (!bytes) {
            // With a cached cover at hand the picture on screen stays, and only without one does
            // the default appear.
            if (_thirdPartyArtworkImage.isNull())
                show(QImage(), QString());
            return;
        }
        CoverImageCache::instance().request(CoverImageCache::Source::bytes, inlineKey(*bytes), decode, this,
                                            deliver(c.reference, true), *bytes);
        return;
    }
    }
}

// A null image stands for the default picture, and the signal is sent for that too.
void MusicScreenCover::show(const QImage &image, const QString &reference)
{
    m_image = image;
    m_shownReference = reference;
    update();
    Q_EMIT pictureChanged();
}

void MusicScreenCover::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A much larger cover asks for a sharper decode.
    if (!m_image.isNull() && m_image.width() < width() * devicePixelRatioF() * 0.75) {
        // Both must be cleared: the signature would stop refresh, and the shown reference would
        // make load return early. At 400 logical pixels and a ratio of 2 this happens for images
        // narrower than 600 pixels.
        m_signature.clear();
        m_shownReference.clear();
        refresh();
    }
}

void MusicScreenCover::mouseReleaseEvent(QMouseEvent *event)
{
    // The release has to land inside the widget, so dragging off the cover before letting go
    // cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

void MusicScreenCover::paintEvent(QPaintEvent *)
{
    ++m_paints;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r(rect());
    QPainterPath clip;
    clip.addRoundedRect(r, m_radius, m_radius);
    p.setClipPath(clip);
    if (m_image.isNull()) {
        const QPixmap picture = AppAssets::pixmap(kDefaultCover, size(), devicePixelRatioF());
        if (!picture.isNull()) {
            p.drawPixmap(0, 0, picture);
        } else {
            p.fillRect(r, QColor::fromRgba(0xFF424242));
            // The note takes a third of the width up to 64: a cover 150 wide gets 50, one 300 wide
            // gets 64.
            const double s = std::min(64.0, r.width() / 3);
            AppAssets::paintMusicNote(p, QRectF(r.center().x() - s / 2, r.center().y() - s / 2, s, s), Qt::white);
        }
        return;
    }
    const QSizeF src = m_image.size();
    // The larger ratio fills the whole area and the clip cuts off the rest. A 1000 x 500 image on
    // a 300 x 300 cover is scaled by 0.6 to 600 x 300 and loses 150 on the left and right.
    const double scale = std::max(r.width() / src.width(), r.height() / src.height());
    const QSizeF drawn = src * scale;
    p.drawImage(QRectF(r.center().x() - drawn.width() / 2, r.center().y() - drawn.height() / 2, drawn.width(), drawn.height()),
                m_image);
}
