/*
 * Turns a cover address into two colours and paints a header backdrop from colours handed to it.
 * An address is first resolved to an image and a cache key, then a coroutine extracts the colours
 * and stores them if no newer refresh has begun. Listeners learn of each step through changed()
 * and read the state back. The backdrop widget does no extraction itself: it is given colours and
 * repaints when the four derived from them differ.
 */
#include "kugoumusic/presentation/widgets/kugou_palette_background.h"

#include "core/utils/artwork_url_utils.h"
#include "kugoumusic/presentation/widgets/kugou_music_widgets.h"
#include "providers/playback/cover_palette_extractor.h"

#include <QtCore/QBuffer>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

namespace {

// One override shared by every palette; while it is empty, refreshes use extractWithPlaybackState.
KugouCoverPalette::Extractor &paletteExtractorOverride()
{
    static KugouCoverPalette::Extractor extractor;
    return extractor;
}

// A network address whose URI parses with a host, in its text form.
std::optional<QString> parsedNetworkAddress(const QString &normalized)
{
    // A URL can be valid without a host: "https:a.jpg" parses as a scheme and a path. Hence the
    // separate host test.
    const QUrl url(normalized, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url.toString();
}

QCoro::Task<std::optional<QList<QRgb>>> extractWithPlaybackState(KugouPaletteImage image, std::optional<QString> key)
{
    if (image.kind == KugouPaletteImage::Kind::network) {
        auto task = CoverPaletteExtractor::extractGradientColors(CoverImageSource::fromNetwork(image.location), key);
        co_return co_await std::move(task);
    }
    const QSize size(KugouPaletteImage::kDecodeSize, KugouPaletteImage::kDecodeSize);
    const QPixmap bundled = kugouBundledImage(image.location, size, 1);
    if (bundled.isNull())
        co_return std::nullopt;
    // The extractor is given encoded bytes here, so the pixmap is written as PNG in memory, which
    // loses no colour.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bundled.toImage().save(&buffer, "PNG");
    auto task = CoverPaletteExtractor::extractGradientColors(CoverImageSource::fromBytes(bytes), key);
    co_return co_await std::move(task);
}

} // namespace

std::optional<QString> KugouCoverPaletteResolver::buildCacheKey(const QString &address)
{
    const QString normalized = ArtworkUrlUtils::normalizeRawUrl(address);
    if (normalized.isEmpty())
        return std::nullopt;
    // Any other text is its own key, even where buildPaletteImageProvider finds no image:
    // "foo.png" gives the key "foo.png" but no picture.
    if (!ArtworkUrlUtils::looksLikeNetworkUrl(normalized))
        return normalized;
    return parsedNetworkAddress(normalized);
}

std::optional<KugouPaletteImage> KugouCoverPaletteResolver::buildPaletteImageProvider(const QString &address)
{
    const QString normalized = ArtworkUrlUtils::normalizeRawUrl(address);
    if (normalized.isEmpty())
        return std::nullopt;
    if (ArtworkUrlUtils::looksLikeNetworkUrl(normalized)) {
        if (const std::optional<QString> url = parsedNetworkAddress(normalized))
            return KugouPaletteImage{KugouPaletteImage::Kind::network, *url};
        return std::nullopt;
    }
    if (normalized.startsWith(QLatin1String("assets/")))
        return KugouPaletteImage{KugouPaletteImage::Kind::asset, normalized};
    return std::nullopt;
}

KugouCoverPalette::KugouCoverPalette(QObject *parent)
    : QObject(parent)
{
}

void KugouCoverPalette::setExtractorForTesting(Extractor extractor) { paletteExtractorOverride() = std::move(extractor); }

void KugouCoverPalette::_updateCoverGradient(const QString &address)
{
    const std::optional<KugouPaletteImage> image = KugouCoverPaletteResolver::buildPaletteImageProvider(address);
    const std::optional<QString> key = KugouCoverPaletteResolver::buildCacheKey(address);
    // Skips only when colours are already held for this key. After a failed extraction the same
    // address is tried again, and an address without a key always goes on, so that old colours get
    // cleared.
    if (key && key == m_key && (m_baseColor || m_gradient))
        return;
    m_image = image;
    m_key = key;
    // At this point the image and key are new while the colours are still the previous ones; they
    // change when the refresh ends.
    Q_EMIT changed();
    _refreshCoverBaseColor(image, key);
}

QCoro::Task<> KugouCoverPalette::_refreshCoverBaseColor(std::optional<KugouPaletteImage> image, std::optional<QString> key)
{
    // Counted up even without an image, so an extraction still running cannot bring colours back
    // after they were cleared. If A takes 1 and B takes 2, A resumes, finds 1 != 2 and stores
    // nothing.
    const int generation = ++m_generation;
    if (!image) {
        if (m_baseColor || m_gradient) {
            m_baseColor.reset();
            m_gradient.reset();
            Q_EMIT changed();
        }
        co_return;
    }
    QPointer<KugouCoverPalette> self(this);
    const Extractor &custom = paletteExtractorOverride();
    std::optional<QList<QRgb>> colors;
    if (custom) {
        auto task = custom(*image, key);
        colors = co_await std::move(task);
    } else {
        auto task = extractWithPlaybackState(*image, key);
        colors = co_await std::move(task);
    }
    // The palette may have been deleted during the wait, so self is tested before any member is
    // read.
    if (!self || generation != m_generation)
        co_return;
    Colors pair;
    std::optional<QColor> candidate;
    // Fewer than two colours count as none and clear the old pair; of a longer list only the first
    // two are kept.
    if (colors && colors->size() >= 2) {
        pair = QList<QColor>{QColor::fromRgba(colors->at(0)), QColor::fromRgba(colors->at(1))};
        candidate = pair->first();
    }
    const bool sameBase = (!candidate && !m_baseColor) || (candidate && m_baseColor && candidate->rgba() == m_baseColor->rgba());
    if (sameBase && _isSameGradientColors(pair, m_gradient))
        co_return;
    m_baseColor = candidate;
    m_gradient = pair;
    Q_EMIT changed();
}

bool KugouCoverPalette::_isSameGradientColors(const Colors &a, const Colors &b)
{
    if (!a && !b)
        return true;
    if (!a || !b || a->size() != b->size())
        return false;
    for (qsizetype i = 0; i < a->size(); ++i)
        if (a->at(i).rgba() != b->at(i).rgba())
            return false;
    return true;
}

KugouCoverPaletteBackground::KugouCoverPaletteBackground(QWidget *parent)
    : QWidget(parent)
    , m_colors(kugouPaletteGradientColors(std::nullopt, {}))
{
    // Qt does not erase the background first, so paintEvent has to fill the whole rectangle
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void KugouCoverPaletteBackground::setColors(std::optional<QColor> base, const std::optional<QList<QColor>> &palette)
{
    const QList<QColor> next = kugouPaletteGradientColors(base, palette.value_or(QList<QColor>()));
    if (next == m_colors)
        return;
    m_colors = next;
    update();
}

void KugouCoverPaletteBackground::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF area(rect());
    QLinearGradient fill(area.topLeft(), area.bottomLeft());
    const double stops[] = {0, 0.38, 0.72, 1};
    for (int i = 0; i < 4 && i < m_colors.size(); ++i)
        fill.setColorAt(stops[i], m_colors.at(i));
    painter.fillRect(area, fill);
    // The grain: a fixed sparse pattern of faint light dots, drawn at half opacity.
    painter.setOpacity(0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 10));
    // A fixed seed puts the dots in the same places on every repaint of one size; a changing one
    // would make the grain flicker.
    quint32 seed = 0x9E3779B9u;
    // One dot for every 900 square pixels: 360 × 300 gives 120.
    const int dots = int(area.width() * area.height() / 900);
    for (int i = 0; i < dots; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat quickly, so the lowest eight are dropped. qMax
        // keeps the divisor from being zero.
        const double x = (seed >> 8) % qMax(1, width());
        seed = seed * 1664525u + 1013904223u;
        const double y = (seed >> 8) % qMax(1, height());
        painter.drawRect(QRectF(x, y, 1, 1));
    }
    painter.setOpacity(1);
    QLinearGradient shade(area.topLeft(), area.bottomLeft());
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(0.68, QColor(0, 0, 0, 31));
    // Fully opaque at the end, so the bottom edge has the same colour whatever the palette.
    shade.setColorAt(1, QColor::fromRgba(0xFF050505));
    painter.fillRect(area, shade);
}
