#pragma once

#include "core/utils/artwork_url_utils.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QtGui/QRgb>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

// Where a cover image comes from: a file, bytes in memory, or a network address with its request headers.
struct CoverImageSource {
    enum class Kind { file, memory, network };
    Kind kind = Kind::file;
    QString location;
    QByteArray bytes;
    ArtworkUrlUtils::Headers headers;

    static CoverImageSource fromFile(const QString &path) { return {Kind::file, path, {}, {}}; }
    static CoverImageSource fromBytes(const QByteArray &data) { return {Kind::memory, {}, data, {}}; }
    static CoverImageSource fromNetwork(const QString &url, const ArtworkUrlUtils::Headers &headers = {})
    {
        return {Kind::network, url, {}, headers};
    }
    bool operator==(const CoverImageSource &o) const
    {
        return kind == o.kind && location == o.location && bytes == o.bytes && headers == o.headers;
    }
    bool operator!=(const CoverImageSource &o) const { return !(*this == o); }
};

// Derives a dark two-colour gradient from a cover: scaled to 128 x 128, quantised colours counted,
// one colour chosen by a fixed order of tests, darkened within bounds, then a lighter and a darker variant.
// Results are kept in a small process-wide cache keyed by the caller's text; a cover that gives no
// palette is remembered by its source and the digest of its bytes, and not decoded again until
// they change.
class CoverPaletteExtractor
{
public:
    struct Swatch {
        QRgb color;
        int population;
    };
    struct Hsl {
        double h, s, l;
    };

    static constexpr int kWorkingSize = 128;
    static constexpr int kCacheCapacity = 24;
    static constexpr int kLoadTimeoutMs = 5000;

    // Lighter colour first, darker second; none when the image does not load or has no usable pixels.
    static QCoro::Task<std::optional<QList<QRgb>>> extractGradientColors(CoverImageSource image,
                                                                         std::optional<QString> cacheKey = std::nullopt);
    static void clearCache();
    // Covers decoded since the start, for the checks.
    static int decodesStarted();

    // The pure steps, for the extraction above and for tests.
    static std::optional<QList<QRgb>> gradientFromImage(const QImage &decoded);
    static std::vector<Swatch> computeSwatches(const uchar *rgba, qsizetype length);
    static std::optional<QRgb> selectBestColor(const std::vector<Swatch> &swatches);
    static Hsl colorToHsl(QRgb color);
    static QRgb hslToColor(double h, double s, double l);
};
