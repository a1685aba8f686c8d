/*
 * Turns a cover image into a lighter and a darker shade of one colour picked from it.
 * extractGradientColors answers from the palette cache when it can; otherwise it fetches network
 * bytes, passes reading, hashing, decoding and counting to a worker pool, and records the outcome
 * once the worker has returned. The palette cache and the failure memory are function-local
 * statics without a lock, so the worker gets copies of what it needs and hands back an Extraction.
 * Code that touches either of them has to stay on the coroutine's side of that split.
 */
#include "providers/playback/cover_palette_extractor.h"

#include "core/utils/image_format_sniff.h"
#include "core/utils/log_utils.h"
#include "core/utils/reply_bounds.h"
#include "core/utils/worker_pool.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QSet>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace {

// keys lists the same keys as entries, oldest first, because QHash has no order of its own to
// evict by. Change one only together with the other.
struct PaletteCache {
    QHash<QString, QList<QRgb>> entries;
    QStringList keys;
};

PaletteCache &cache()
{
    static PaletteCache c;
    return c;
}

void putCache(const QString &key, const QList<QRgb> &colors)
{
    PaletteCache &c = cache();
    // Replacing the colours of a known key keeps its place in the queue. Appending the key twice
    // would let an eviction of the first copy drop an entry that the second copy still lists.
    if (!c.entries.contains(key)) {
        // Before a new entry goes in while the cache is full, the oldest key leaves; hits do not refresh.
        while (c.keys.size() >= CoverPaletteExtractor::kCacheCapacity) {
            c.entries.remove(c.keys.takeFirst());
        }
        c.keys.append(key);
    }
    c.entries.insert(key, colors);
}

QAtomicInt &decodeCount()
{
    static QAtomicInt count;
    return count;
}

QString num3(double v) { return std::isnan(v) ? QStringLiteral("NaN") : QString::number(v, 'f', 3); }

// Always eight hex digits, alpha first, as QRgb stores them: opaque red gives Color(0xffff0000).
QString colorText(QRgb c) { return QStringLiteral("Color(0x%1)").arg(c, 8, 16, QLatin1Char('0')); }

// Created on first use and never deleted, so it is not torn down among the static destructors
// after the application object has gone. The manager belongs to the thread that makes the first
// call, and later requests must come from that thread too.
QNetworkAccessManager &network()
{
    static QNetworkAccessManager *nam = new QNetworkAccessManager();
    return *nam;
}

// One attempt to fetch network bytes, bounded by the load time-out.
QNetworkRequest makeRequest(const CoverImageSource &source)
{
    QNetworkRequest request(QUrl(source.location));
    for (const auto &header : source.headers)
        request.setRawHeader(header.first, header.second);
    // Qt restarts this time-out whenever data moves, so a slow but steady transfer can outlast it;
    // the wait in fetchBytes limits the whole.
    request.setTransferTimeout(CoverPaletteExtractor::kLoadTimeoutMs);
    return request;
}

void logFailure(const QString &error) { LogUtils::w(QStringLiteral("CoverPaletteExtractor: 提取失败 ") + error); }

// Takes the source by value because a reference could dangle while the coroutine is suspended.
// Each failure ends in an empty array, which the caller treats like any other bytes.
QCoro::Task<QByteArray> fetchBytes(CoverImageSource source)
{
    std::unique_ptr<QNetworkReply> reply(network().get(makeRequest(source)));
    QNetworkReply *raw = reply.get();
    // Declared after the reply, hence destroyed before it, while the pointer it was given is still
    // valid.
    const ReplyBounds bounds(raw, std::chrono::milliseconds(CoverPaletteExtractor::kLoadTimeoutMs), ReplyBounds::kImageBytes);
    // Waits 5500 ms at most, 500 ms longer than the time given to the bounds and the request, so
    // that those can end the reply first.
    co_await qCoro(raw).waitForFinished(std::chrono::milliseconds(CoverPaletteExtractor::kLoadTimeoutMs + 500));
    if (!raw->isFinished()) {
        raw->abort();
        co_return QByteArray();
    }
    // Tested before the reply's own error, since that branch returns without logging anything.
    if (bounds.breached()) {
        logFailure(bounds.failureText());
        co_return QByteArray();
    }
    if (raw->error() != QNetworkReply::NoError)
        co_return QByteArray();
    co_return raw->readAll();
}

// Pictures that gave no palette, by source and the digest of their bytes: asked again with the
// same bytes, they are not decoded again (a broken cover is asked for at every refresh).
struct FailureMemory {
    // entries answers the lookups and order, oldest first, decides what is evicted; both hold the
    // same keys.
    QSet<QByteArray> entries;
    QList<QByteArray> order;
};

FailureMemory &failures()
{
    static FailureMemory f;
    return f;
}

constexpr int kFailureCapacity = 64;

// The digest comes last so that a call with an empty one yields a prefix to which the worker can
// append the real digest: a network source with cache key "a" gives "2|a|". The cache key replaces
// the location when present, which also tells apart in-memory covers, whose location is empty.
QByteArray failureKey(const CoverImageSource &source, const std::optional<QString> &cacheKey, const QByteArray &digest)
{
    const QString where = cacheKey ? *cacheKey : source.location;
    return QByteArray::number(int(source.kind)) + '|' + where.toUtf8() + '|' + digest;
}

void rememberFailure(const QByteArray &key)
{
    FailureMemory &f = failures();
    if (f.entries.contains(key))
        return;
    while (f.order.size() >= kFailureCapacity)
        f.entries.remove(f.order.takeFirst());
    f.order.append(key);
    f.entries.insert(key);
}

// Three outcomes matter: colors set is a success, decoded without colors is a new failure, and
// decoded false means the bytes were already known to fail and were skipped.
struct Extraction {
    std::optional<QList<QRgb>> colors;
    QByteArray digest;
    bool decoded = false;
};

// Called on the worker, so a cover file is read from disk there as well. A file that cannot be
// opened gives empty bytes.
QByteArray bytesOf(const CoverImageSource &source, const QByteArray &fetched)
{
    switch (source.kind) {
    case CoverImageSource::Kind::file: {
        QFile file(source.location);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    case CoverImageSource::Kind::memory:
        return source.bytes;
    case CoverImageSource::Kind::network:
        return fetched;
    }
    return {};
}

// Hashes the bytes and, unless they are known to fail (the key they would have), decodes them.
Extraction decodeAndExtract(const CoverImageSource &source, const QByteArray &fetched, const QSet<QByteArray> &known,
                            const QByteArray &keyPrefix)
{
    Extraction out;
    const QByteArray bytes = bytesOf(source, fetched);
    // Empty bytes from a failed read or fetch are hashed too. When the real bytes turn up later
    // their digest differs, so that earlier failure does not block them.
    out.digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
    // known is the copy made when the job was queued, so two overlapping requests for one broken
    // cover may both decode it.
    if (known.contains(keyPrefix + out.digest))
        return out;
    out.decoded = true;
    // Read as what its first bytes name, by that format's reader alone, so that a cover loads one
    // image plugin (or none, for a format built in) rather than all of them; bytes that fail the
    // reader their first bytes name are no picture, and are not handed to every plugin either.
    QImage image;
    if (const QByteArray format = imageFormatOf(bytes); !format.isEmpty()) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, format);
        reader.setAutoDetectImageFormat(false);
        image = reader.read();
    } else {
        image = QImage::fromData(bytes);
    }
    if (!image.isNull())
        out.colors = CoverPaletteExtractor::gradientFromImage(image);
    return out;
}

} // namespace

void CoverPaletteExtractor::clearCache()
{
    cache().entries.clear();
    cache().keys.clear();
    failures().entries.clear();
    failures().order.clear();
}

// The count rises after the worker has returned, so a decode still in progress is not in it.
int CoverPaletteExtractor::decodesStarted() { return decodeCount().loadRelaxed(); }

// All three results lie in 0..1, the hue as a fraction of a turn. For 0xFF204060 the maximum is
// blue: l = 0.251, s = 0.5 and h = (-0.5 + 4) / 6 = 0.583, or 210 degrees.
CoverPaletteExtractor::Hsl CoverPaletteExtractor::colorToHsl(QRgb color)
{
    const double r = qRed(color) / 255.0;
    const double g = qGreen(color) / 255.0;
    const double b = qBlue(color) / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double l = (max + min) / 2.0;
    // Greys leave here because d would be zero below and the hue would divide by it.
    if (max == min)
        return {0.0, 0.0, l};
    const double d = max - min;
    const double s = l > 0.5 ? d / (2.0 - max - min) : d / (max + min);
    double h;
    // The added 6 keeps reds that lean towards blue positive: a quotient of -0.5 becomes 5.5 / 6 =
    // 0.917.
    if (max == r)
        h = ((g - b) / d + (g < b ? 6.0 : 0.0)) / 6.0;
    else if (max == g)
        h = ((b - r) / d + 2.0) / 6.0;
    else
        h = ((r - g) / d + 4.0) / 6.0;
    return {h, s, l};
}

QRgb CoverPaletteExtractor::hslToColor(double h, double s, double l)
{
    auto channel = [](double v) { return int(std::clamp(std::round(v * 255.0), 0.0, 255.0)); };
    if (s == 0) {
        const int grey = channel(l);
        return qRgb(grey, grey, grey);
    }
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    const double p = 2 * l - q;
    // Gives one channel from the hue shifted by a third of a turn; q is the highest channel value
    // and p the lowest. One wrap each way is enough as long as h lies in 0..1.
    auto f = [&](double t) {
        if (t < 0)
            t += 1;
        if (t > 1)
            t -= 1;
        if (t < 1.0 / 6)
            return p + (q - p) * 6 * t;
        if (t < 1.0 / 2)
            return q;
        if (t < 2.0 / 3)
            return p + (q - p) * (2.0 / 3 - t) * 6;
        return p;
    };
    return qRgb(channel(f(h + 1.0 / 3)), channel(f(h)), channel(f(h - 1.0 / 3)));
}

std::vector<CoverPaletteExtractor::Swatch> CoverPaletteExtractor::computeSwatches(const uchar *rgba, qsizetype length)
{
    // Ordered by key so that swatches of equal population keep one order from run to run.
    std::map<quint32, int> counts;
    // Expects tightly packed RGBA bytes; an incomplete pixel at the end is ignored.
    for (qsizetype i = 0; i + 3 < length; i += 4) {
        const int r = rgba[i], g = rgba[i + 1], b = rgba[i + 2], a = rgba[i + 3];
        if (a < 128)
            continue;
        // The mean of the three channels must lie in 20..235: near-black and near-white say nothing.
        if ((r + g + b) < 20 * 3 || (r + g + b) > 235 * 3)
            continue;
        // Keeping the top four bits of each channel merges similar shades into one bucket, named
        // by its lowest colour: (200, 100, 50) counts under 0xC06030.
        const quint32 key = quint32((r & 0xF0) << 16 | (g & 0xF0) << 8 | (b & 0xF0));
        ++counts[key];
    }
    std::vector<Swatch> swatches;
    swatches.reserve(counts.size());
    for (const auto &[key, count] : counts)
        swatches.push_back({QRgb(0xFF000000u | key), count});
    std::stable_sort(swatches.begin(), swatches.end(),
                     [](const Swatch &a, const Swatch &b) { return a.population > b.population; });
    // Colours past the 24 most common never reach the selection, however vivid they are.
    if (swatches.size() > 24)
        swatches.resize(24);
    return swatches;
}

// The swatches should arrive most common first, as computeSwatches sorts them: within one test the
// first match wins, so their order is the tie-break.
std::optional<QRgb> CoverPaletteExtractor::selectBestColor(const std::vector<Swatch> &swatches)
{
    if (swatches.empty())
        return std::nullopt;
    struct Entry {
        QRgb color;
        double h, s, l;
    };
    std::vector<Entry> entries;
    entries.reserve(swatches.size());
    for (size_t i = 0; i < swatches.size(); ++i) {
        const Hsl hsl = colorToHsl(swatches[i].color);
        // The hue becomes degrees here, as the warm range of 18 to 78 is written in them. Greys
        // have hue 0 and so count as outside it.
        entries.push_back({swatches[i].color, std::fmod(hsl.h * 360.0, 360.0), hsl.s, hsl.l});
        if (i < 10)
            LogUtils::d(QStringLiteral("🎨 [Swatch#%1] color=%2 pop=%3 H=%4 S=%5 L=%6")
                            .arg(i)
                            .arg(colorText(swatches[i].color))
                            .arg(swatches[i].population)
                            .arg(num3(hsl.h), num3(hsl.s), num3(hsl.l)));
    }
    // Warm hues (skin, wood, orange) make muddy backgrounds, so they are avoided first.
    auto outsideWarm = [](const Entry &e) { return e.h < 18 || e.h > 78; };
    // Each test runs without the warm hues and then with them before the next test starts, so a
    // warm colour that passes test 1 beats a cool one that passes only test 2.
    const std::array<std::pair<int, bool>, 8> order = {{{1, true}, {1, false}, {2, true}, {2, false},
                                                        {3, true}, {3, false}, {4, true}, {4, false}}};
    auto passes = [](int test, const Entry &e) {
        switch (test) {
        case 1:
            return e.l < 0.45 && e.s >= 0.08 && e.s <= 0.65;
        case 2:
            return e.s >= 0.06 && e.s <= 0.5 && e.l <= 0.68;
        case 3:
            // Swatches from computeSwatches have a highest channel between 0x10 and 0xF0, so their
            // lightness runs from about 0.03 to 0.94 and this test accepts them at the latest.
            return e.l >= 0.02 && e.l <= 0.98;
        default:
            return e.l < 0.5 && e.s >= 0.4;
        }
    };
    // A lone swatch 0xFFC06030 has hue 20, s 0.6 and l 0.47. It is too light for test 1, too
    // saturated for test 2 and warm, so the second pass of test 3 picks it.
    for (const auto &[test, avoidWarm] : order)
        for (const Entry &e : entries)
            if ((!avoidWarm || outsideWarm(e)) && passes(test, e))
                return e.color;
    const Entry *mostSaturated = &entries.front();
    for (const Entry &e : entries)
        if (e.s > mostSaturated->s)
            mostSaturated = &e;
    if (mostSaturated->s >= 0.2)
        return mostSaturated->color;
    return entries.front().color;
}

std::optional<QList<QRgb>> CoverPaletteExtractor::gradientFromImage(const QImage &decoded)
{
    if (decoded.isNull())
        return std::nullopt;
    // Each cover is stretched to the same square whatever its proportions, so the counting always
    // covers 16384 pixels.
    QImage scaled(kWorkingSize, kWorkingSize, QImage::Format_RGBA8888_Premultiplied);
    // A new QImage holds uninitialised pixels. Cleared first, the see-through parts of a cover
    // stay transparent and fail the alpha test in computeSwatches.
    scaled.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&scaled);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(QRect(0, 0, kWorkingSize, kWorkingSize), decoded);
    }
    std::vector<uchar> bytes;
    bytes.reserve(size_t(kWorkingSize) * kWorkingSize * 4);
    // Copying row by row keeps the result packed whatever the stride of the image.
    for (int y = 0; y < kWorkingSize; ++y) {
        const uchar *line = scaled.constScanLine(y);
        bytes.insert(bytes.end(), line, line + kWorkingSize * 4);
    }
    const std::optional<QRgb> best = selectBestColor(computeSwatches(bytes.data(), qsizetype(bytes.size())));
    if (!best)
        return std::nullopt;
    const Hsl raw = colorToHsl(*best);
    // The hue is kept while the rest is forced into a dark, muted range: s 0.6 and l 0.47 become
    // 0.6 and 0.35, giving shades at 0.42 and 0.28. A pure grey gets s 0.05 at hue 0, a faint red
    // tint.
    const Hsl clamped{raw.h, std::clamp(raw.s, 0.05, 0.6), std::clamp(raw.l, 0.1, 0.35)};
    LogUtils::d(QStringLiteral("🎨 [Palette] baseColor=%1 rawHSL=[%2, %3, %4] clampedHSL=[%5, %6, %7]")
                    .arg(colorText(*best), num3(raw.h), num3(raw.s), num3(raw.l), num3(clamped.h), num3(clamped.s),
                         num3(clamped.l)));
    const QRgb lighter = hslToColor(clamped.h, clamped.s, std::clamp(clamped.l + 0.07, 0.0, 1.0));
    const QRgb darker = hslToColor(clamped.h, clamped.s, std::clamp(clamped.l - 0.07, 0.0, 1.0));
    return QList<QRgb>{lighter, darker};
}

QCoro::Task<std::optional<QList<QRgb>>> CoverPaletteExtractor::extractGradientColors(CoverImageSource image,
                                                                                   std::optional<QString> cacheKey)
{
    // A hit is decided by the key alone, without a look at the image, so callers must change the
    // key when the cover changes.
    if (cacheKey) {
        const auto hit = cache().entries.constFind(*cacheKey);
        if (hit != cache().entries.constEnd()) {
            std::optional<QList<QRgb>> cached = *hit;
            co_return cached;
        }
    }
    Extraction result;
    QString failure;
    const QByteArray keyPrefix = failureKey(image, cacheKey, QByteArray());
    try {
        QByteArray fetched;
        if (image.kind == CoverImageSource::Kind::network)
            fetched = co_await fetchBytes(image);
        // Decoding and counting leave the UI thread; a large cover takes several milliseconds.
        result = co_await QtConcurrent::run(WorkerPool::instance(), &decodeAndExtract, image, fetched,
                                            failures().entries, keyPrefix);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // An exception is logged but not remembered as a failed cover, so the next request tries
    // again.
    if (!failure.isEmpty()) {
        logFailure(failure);
        co_return std::nullopt;
    }
    if (result.decoded)
        decodeCount().fetchAndAddRelaxed(1);
    // A skipped decode is left out because its key was in the failure memory already.
    if (result.decoded && !result.colors)
        rememberFailure(keyPrefix + result.digest);
    if (result.colors && cacheKey)
        putCache(*cacheKey, *result.colors);
    co_return result.colors;
}
