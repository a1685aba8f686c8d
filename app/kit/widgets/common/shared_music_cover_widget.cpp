/*
 * Chooses one source for a song's cover, requests the picture from CoverImageCache and paints it
 * in a rounded square. Non-empty service artwork comes first, then a local file, then the device's
 * address, with the title's default picture as the last choice. Failed service artwork goes
 * straight to the default, while a failed local file tries the device first. Each callback
 * compares the generation it captured with m_generation, so an answer to an earlier build is
 * dropped. m_shown and m_image tell paintEvent() what to draw.
 */
#include "kit/widgets/common/shared_music_cover_widget.h"

#include "data/services/device_http_client.h"
#include "kit/navigation/device_scope.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/artwork_resolver.h"
#include "kit/widgets/common/card_painter.h"
#include "kit/widgets/common/cover_image_cache.h"

#include <QtCore/QDebug>
#include <QtCore/QRegularExpression>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

SharedMusicCoverWidget::SharedMusicCoverWidget(const MusicModel &song, int size, int radius,
                                               std::optional<QString> serviceArtwork, QWidget *parent)
    : QWidget(parent)
    , m_song(song)
    , m_size(size)
    , m_radius(radius)
    , m_artwork(std::move(serviceArtwork))
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(song.displayTitle());
    // Runs last because it reads the song, size and artwork set above.
    _buildContent();
}

int SharedMusicCoverWidget::_cacheSizeFor(int size, qreal dpr)
{
    // Halves round up: 50 at a ratio of 1.25 is 62.5 and gives 63. A ratio of 0 or less counts as
    // 1.
    return int(std::lround(size * (dpr > 0 ? dpr : 1.0)));
}

int SharedMusicCoverWidget::_cacheSize() const
{
    return _cacheSizeFor(m_size, devicePixelRatioF());
}

QString SharedMusicCoverWidget::defaultPictureFor(const QString &displayTitle)
{
    // The same title picks the same picture on every run.
    return QStringLiteral("assets/images/icon_single_") + ArtworkResolver::defaultSuffixFor(displayTitle) + QStringLiteral(".png");
}

QString SharedMusicCoverWidget::defaultPictureName() const
{
    return defaultPictureFor(m_song.displayTitle());
}

std::optional<QString> SharedMusicCoverWidget::deviceCoverUrl(const QWidget *context, const std::optional<QString> &coverArt)
{
    // A missing, empty or blank cover all end as no address.
    const QString art = coverArt.value_or(QString()).trimmed();
    if (art.isEmpty())
        return std::nullopt;
    if (art.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || art.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return art;
    // Anything that is not a full address is resolved against the base address of the device found
    // from context.
    return ArtworkResolver::coverUrlAt(DeviceScope::of(context).http().baseUrl(), art);
}

void SharedMusicCoverWidget::_buildContent()
{
    // Makes every pending answer stale before new requests go out.
    ++m_generation;
    if (m_artwork && !m_artwork->isEmpty()) {
        _buildThirdPartyArtwork(*m_artwork);
        return;
    }
    const QString local = m_song.localPath().value_or(QString());
    if (!local.isEmpty()) {
        // Captured by value, so the callback can tell whether its build is still the current one.
        // Until the answer comes, m_shown is left as it was.
        const int generation = m_generation;
        const QSize decode(_cacheSize(), _cacheSize());
        CoverImageCache::instance().request(CoverImageCache::Source::file, local, decode, this,
                                            [this, generation](const QImage &image) {
                                                if (m_generation != generation)
                                                    return;
                                                if (image.isNull())
                                                    _buildNetworkOrDefault();
                                                else
                                                    showImage(image);
                                            });
        return;
    }
    _buildNetworkOrDefault();
}

void SharedMusicCoverWidget::_buildThirdPartyArtwork(const QString &text)
{
    const int generation = m_generation;
    auto deliver = [this, generation](const QImage &image) {
        if (m_generation != generation)
            return;
        // No second source is tried here: the device's cover is not asked for when service artwork
        // fails.
        if (image.isNull())
            _buildDefaultCoverImage();
        else
            showImage(image);
    };
    const QSize decode(_cacheSize(), _cacheSize());
    if (text.startsWith(QLatin1String("http"))) {
        // While it loads only the grey frame shows.
        m_shown = Shown::frame;
        CoverImageCache::instance().request(CoverImageCache::Source::network, text, decode, this, deliver);
        return;
    }
    QString data = text;
    // Cuts the prefix of a data URL: "data:image/png;base64,AAAA" becomes "AAAA". Base64 has no
    // comma of its own, so the last one ends the prefix.
    const qsizetype comma = data.lastIndexOf(QLatin1Char(','));
    if (comma >= 0)
        data = data.mid(comma + 1);
    // Base64 may be wrapped over several lines, and the strict decoding below would reject the
    // line breaks.
    data.remove(QRegularExpression(QStringLiteral("\\s")));
    const auto decoded = QByteArray::fromBase64Encoding(data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // An empty text decodes without an error, so it is tested separately.
    if (!decoded || data.isEmpty()) {
        qDebug().noquote() << QStringLiteral("解析第三方封面失败: ")
                + QStringLiteral("FormatException: Invalid base64 data (length %1)").arg(data.size());
        _buildDefaultCoverImage();
        return;
    }
    // Comes before the request: if the answer arrived at once, setting the default afterwards
    // would wipe the image.
    _buildDefaultCoverImage();
    // Inline artwork has no address to serve as a key, so one is made from its decoded bytes.
    const QString key = QStringLiteral("inline:") + QString::number(qHash(*decoded));
    CoverImageCache::instance().request(CoverImageCache::Source::bytes, key, decode, this, deliver, *decoded);
}

void SharedMusicCoverWidget::_buildNetworkOrDefault()
{
    const std::optional<QString> url = deviceCoverUrl(this, m_song.coverArt());
    // The default picture stands in until the cover has fully loaded, and stays on failure.
    _buildDefaultCoverImage();
    if (!url)
        return;
    const int generation = m_generation;
    CoverImageCache::instance().request(CoverImageCache::Source::network, *url, QSize(_cacheSize(), _cacheSize()), this,
                                        [this, generation](const QImage &image) {
                                            // Unlike the other callbacks, this one has no fallback
                                            // to call, as the default picture is already up.
                                            if (m_generation == generation && !image.isNull())
                                                showImage(image);
                                        });
}

void SharedMusicCoverWidget::_buildDefaultCoverImage()
{
    m_shown = Shown::defaultPicture;
    // Cleared so that currentImage() does not return the earlier cover while the default is shown.
    m_image = QImage();
    update();
}

void SharedMusicCoverWidget::showImage(const QImage &image)
{
    m_image = image;
    m_shown = Shown::image;
    update();
}

void SharedMusicCoverWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r(rect());
    QPainterPath clip;
    clip.addRoundedRect(r, m_radius, m_radius);
    // Set before the first fill, so the grey ground gets round corners too.
    p.setClipPath(clip);
    // The ground lies under every state: it is all that shows for the bare frame, and it shows
    // through transparent parts of a picture.
    p.fillRect(r, QColor::fromRgba(0xFF424242));
    if (m_shown == Shown::image && !m_image.isNull()) {
        // Cover the square: crop the longer side around the centre.
        paintCoverImage(p, r, m_image);
        return;
    }
    if (m_shown == Shown::defaultPicture) {
        // Looked up at paint time with the current size and pixel ratio, so nothing has to be
        // stored for the default picture.
        const QPixmap picture = AppAssets::pixmap(defaultPictureName(), size(), devicePixelRatioF());
        if (!picture.isNull()) {
            p.drawPixmap(0, 0, picture);
            return;
        }
        // Without the asset, a 30 x 30 note is drawn around the centre.
        AppAssets::paintMusicNote(p, QRectF(r.center().x() - 15, r.center().y() - 15, 30, 30), Qt::white);
    }
}
