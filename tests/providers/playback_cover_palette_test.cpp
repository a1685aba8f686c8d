/*
 * Checks CoverPaletteExtractor on bare pixels and colours, on whole images from file, bytes and
 * network, and on its cache of results by key. Exact gradients are expected in terms of the
 * extractor's own HSL functions, which hslRoundTrip() tests separately, so the other tests pin
 * down which colour is chosen and how its lightness is set. The cache is static and shared by the
 * tests, so it is cleared before each one. Tests that await the extractor consist of a void slot
 * and a coroutine that the slot runs.
 */
#include "providers/playback/cover_palette_extractor.h"

#include "device_simulator.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtCore/QBuffer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtTest/QtTest>

namespace {

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A cover of two flat areas: the first takes the given share of the rows.
QImage twoColourCover(QRgb first, QRgb second, double firstShare)
{
    QImage image(300, 200, QImage::Format_ARGB32);
    // The second colour fills everything and the first is painted over it from the top; a share of
    // 0.7 covers 140 of the 200 rows.
    image.fill(second);
    QPainter p(&image);
    p.fillRect(QRect(0, 0, 300, int(200 * firstShare)), QColor::fromRgba(first));
    return image;
}

double lightness(QRgb c) { return CoverPaletteExtractor::colorToHsl(c).l; }

} // namespace

class PlaybackCoverPaletteTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    // QtTest calls init() before each test function and each data row, so a palette cached by one
    // cannot answer for another.
    void init() { CoverPaletteExtractor::clearCache(); }

    void unusableImagesGiveNone_data()
    {
        QTest::addColumn<QRgb>("fill");
        // The same grey gives a palette in midGreyFromPngFile(), so here the alpha of 0 alone is
        // the reason for getting none.
        QTest::newRow("transparent") << QRgb(0x00808080);
        QTest::newRow("black") << QRgb(0xFF000000);
        QTest::newRow("white") << QRgb(0xFFFFFFFF);
    }
    void unusableImagesGiveNone()
    {
        QFETCH(QRgb, fill);
        // The format must have an alpha channel, or the transparent row would turn into plain
        // grey.
        QImage image(64, 64, QImage::Format_ARGB32);
        image.fill(fill);
        QVERIFY(!CoverPaletteExtractor::gradientFromImage(image));
    }

    void midGreyFromPngFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("grey.png"));
        QImage image(200, 200, QImage::Format_RGB32);
        image.fill(qRgb(0x80, 0x80, 0x80));
        QVERIFY(image.save(path));
        VH_RUN_CORO(midGreyFromPngFileTask(path));
    }
    QCoro::Task<> midGreyFromPngFileTask(QString path)
    {
        const auto colors = co_await CoverPaletteExtractor::extractGradientColors(CoverImageSource::fromFile(path));
        VH_CO_VERIFY(colors.has_value());
        // Grey has hue 0, outside the warm band; saturation is raised to 0.05 and lightness held at 0.35.
        VH_CO_COMPARE(colors->at(0), CoverPaletteExtractor::hslToColor(0, 0.05, 0.42));
        // The two colours lie 0.07 on either side of the held lightness of 0.35, at 0.42 and 0.28.
        VH_CO_COMPARE(colors->at(1), CoverPaletteExtractor::hslToColor(0, 0.05, 0.28));
        // Hue 0 is red, so the raised saturation gives the neutral grey a slight red tint.
        VH_CO_VERIFY(qRed(colors->at(0)) > qBlue(colors->at(0)));
    }

    // Orange fills 70 percent of the cover and still loses to blue, because colours outside the
    // warm band come first. On a plain orange cover it is used after all.
    void warmBandIsAvoidedFirst()
    {
        const QRgb orange = qRgb(144, 96, 48); // hue 30, saturation 0.5, lightness 0.38
        const QRgb blue = qRgb(48, 96, 144);   // hue 210, same saturation and lightness
        const auto both = CoverPaletteExtractor::gradientFromImage(twoColourCover(orange, blue, 0.7));
        QVERIFY(both);
        const auto blueHsl = CoverPaletteExtractor::colorToHsl(blue);
        // The blue's own lightness of about 0.38 is lowered to 0.35 before the step of 0.07 is
        // added or taken away; hue and saturation stay.
        QCOMPARE(both->at(0), CoverPaletteExtractor::hslToColor(blueHsl.h, blueHsl.s, 0.35 + 0.07));
        QCOMPARE(both->at(1), CoverPaletteExtractor::hslToColor(blueHsl.h, blueHsl.s, 0.35 - 0.07));

        QImage plain(100, 100, QImage::Format_RGB32);
        plain.fill(orange);
        const auto orangeOnly = CoverPaletteExtractor::gradientFromImage(plain);
        QVERIFY(orangeOnly);
        const auto orangeHsl = CoverPaletteExtractor::colorToHsl(orange);
        QCOMPARE(orangeOnly->at(0), CoverPaletteExtractor::hslToColor(orangeHsl.h, orangeHsl.s, 0.35 + 0.07));
    }

    void swatchCountingRules()
    {
        // Two pixels quantise together, one is too dark, one too transparent.
        const uchar pixels[] = {0x85, 0x40, 0x21, 0xFF, 0x8F, 0x4F, 0x2F, 0xFF, 10, 10, 10, 0xFF, 0x80, 0x80, 0x80, 0x7F, 1};
        // The bytes are read in groups of four with alpha last. The seventeenth byte fills no
        // pixel and must be ignored, and an alpha of 0x7F is just under half.
        const auto swatches = CoverPaletteExtractor::computeSwatches(pixels, sizeof pixels);
        QCOMPARE(int(swatches.size()), 1);
        // 0x85 and 0x8F both become 0x80, so the low part of a channel is cut off; a mean of the
        // two pixels would give 0x8A.
        QCOMPARE(swatches[0].color, qRgb(0x80, 0x40, 0x20));
        QCOMPARE(swatches[0].population, 2);
        // Low saturation and high lightness everywhere: the most saturated swatch wins once at 0.2 or more.
        const std::vector<CoverPaletteExtractor::Swatch> pale = {{qRgb(0xF0, 0xF0, 0xE0), 9}};
        // This colour has a lightness of about 0.91 and a saturation of about 0.35, which is above
        // the 0.2 that the fallback asks for.
        QCOMPARE(*CoverPaletteExtractor::selectBestColor(pale), qRgb(0xF0, 0xF0, 0xE0));
    }

    void hslRoundTrip()
    {
        // These cover a general colour, a pure primary, two channels sharing the maximum, and a
        // near grey whose hue hangs on a difference of one step.
        for (QRgb c : {qRgb(12, 200, 99), qRgb(255, 0, 0), qRgb(0, 255, 255), qRgb(77, 77, 78)}) {
            const auto hsl = CoverPaletteExtractor::colorToHsl(c);
            QCOMPARE(CoverPaletteExtractor::hslToColor(hsl.h, hsl.s, hsl.l), c);
        }
        // Green and blue sharing the maximum take the green case.
        QCOMPARE(CoverPaletteExtractor::colorToHsl(qRgb(0, 255, 255)).h, 0.5);
    }

    // The picture has many colours and JPEG alters them, so the test checks limits and distance
    // instead of exact values.
    void jpegBytesStayDarkAndApart()
    {
        QImage photo(256, 256, QImage::Format_RGB32);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                photo.setPixel(x, y, qRgb(x, (x + y) / 2, 255 - y));
        VH_RUN_CORO(jpegTask(encoded(photo, "JPG")));
    }
    QCoro::Task<> jpegTask(QByteArray bytes)
    {
        const auto colors = co_await CoverPaletteExtractor::extractGradientColors(CoverImageSource::fromBytes(bytes));
        VH_CO_VERIFY(colors.has_value());
        const double top = lightness(colors->at(0));
        const double bottom = lightness(colors->at(1));
        // A lightness held at 0.35 puts the upper colour at 0.42 at most; the little extra allows
        // for rounding to 8-bit channels.
        VH_CO_VERIFY(top <= 0.43 && bottom >= 0.025);
        // Twice the step of 0.07 makes 0.14.
        VH_CO_VERIFY(std::abs(top - bottom - 0.14) < 0.01);
        // Bytes that do not decode give an empty result and no exception.
        const auto broken = co_await CoverPaletteExtractor::extractGradientColors(
            CoverImageSource::fromBytes(QByteArrayLiteral("not an image")), QStringLiteral("broken"));
        VH_CO_VERIFY(!broken.has_value());
    }

    void networkCoverWithServiceHeaders() { VH_RUN_CORO(networkTask()); }
    QCoro::Task<> networkTask()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(QStringLiteral("127.0.0.232"));
        devicesim::DeviceSimulator sim(config);
        QString error;
        VH_CO_VERIFY2(sim.start(&error), qPrintable(error));
        QImage blue(40, 40, QImage::Format_RGB32);
        blue.fill(qRgb(48, 96, 144));
        const QByteArray png = encoded(blue, "PNG");
        // The handler runs later, when the request comes in, so it holds its own copy of the image
        // bytes.
        sim.route("GET", QStringLiteral("/img/blue.png"), [png](const devicesim::RecordedRequest &) {
            devicesim::HttpAnswer answer;
            answer.body = png;
            answer.contentType = "image/png";
            return answer;
        });
        // Treat the simulator as the cloud-music image host, so that the browser-like headers go along.
        const QString host = ArtworkUrlUtils::neteaseImageHost();
        // The host is a global setting. It is changed only while the headers are worked out and
        // put back before the next check, so a failing check cannot leave it changed for other
        // tests.
        ArtworkUrlUtils::setNeteaseImageHost(QStringLiteral("127.0.0.232"));
        const QString url = QStringLiteral("http://127.0.0.232:5000/img/blue.png");
        const auto headers = ArtworkUrlUtils::imageHeadersFor(url);
        ArtworkUrlUtils::setNeteaseImageHost(host);
        VH_CO_VERIFY(headers.has_value());

        const auto colors = co_await CoverPaletteExtractor::extractGradientColors(CoverImageSource::fromNetwork(url, *headers));
        VH_CO_VERIFY(colors.has_value());
        const auto hsl = CoverPaletteExtractor::colorToHsl(qRgb(48, 96, 144));
        VH_CO_COMPARE(colors->at(1), CoverPaletteExtractor::hslToColor(hsl.h, hsl.s, 0.28));
        const QList<devicesim::RecordedRequest> requests = sim.requests(QStringLiteral("/img/blue.png"));
        VH_CO_COMPARE(requests.size(), 1);
        // The recorded request shows that the headers given to fromNetwork() really went out with
        // the fetch.
        VH_CO_COMPARE(requests.first().header("Referer"), ArtworkUrlUtils::neteaseWebRoot().toUtf8());

        // No route was set up for this path; a failed fetch also ends in an empty result.
        const auto missing = co_await CoverPaletteExtractor::extractGradientColors(
            CoverImageSource::fromNetwork(QStringLiteral("http://127.0.0.232:5000/img/none.png")));
        VH_CO_VERIFY(!missing.has_value());
    }

    // The image tells where an answer came from: asking for a known key with the red image gives
    // the blue palette on a hit and another one on a miss.
    void cacheEvictsOldestAfterTwentyFour() { VH_RUN_CORO(cacheTask()); }
    QCoro::Task<> cacheTask()
    {
        QImage blue(8, 8, QImage::Format_RGB32);
        blue.fill(qRgb(48, 96, 144));
        QImage red(8, 8, QImage::Format_RGB32);
        red.fill(qRgb(160, 32, 32));
        const auto blueSource = CoverImageSource::fromBytes(encoded(blue, "PNG"));
        const auto redSource = CoverImageSource::fromBytes(encoded(red, "PNG"));
        const auto first = co_await CoverPaletteExtractor::extractGradientColors(blueSource, QStringLiteral("k0"));
        // With k0 already stored, the loop brings the cache to 24 entries, k0 to k23.
        for (int i = 1; i < 24; ++i)
            co_await CoverPaletteExtractor::extractGradientColors(blueSource, QStringLiteral("k%1").arg(i));
        // A hit answers from the cache, whatever image comes with it, and does not save the key.
        const auto hit = co_await CoverPaletteExtractor::extractGradientColors(redSource, QStringLiteral("k0"));
        VH_CO_COMPARE(hit, first);
        // The 25th key pushes out k0, which is the oldest by insertion although it was read just
        // before.
        co_await CoverPaletteExtractor::extractGradientColors(blueSource, QStringLiteral("k24"));
        const auto evicted = co_await CoverPaletteExtractor::extractGradientColors(redSource, QStringLiteral("k0"));
        VH_CO_VERIFY(evicted != first);
        // The key is k2 and not k1, because extracting k0 again stores it as the newest entry and
        // pushes out k1 in turn.
        const auto kept = co_await CoverPaletteExtractor::extractGradientColors(redSource, QStringLiteral("k2"));
        VH_CO_COMPARE(kept, first);
    }
};

VH_TEST_CLASS(PlaybackCoverPaletteTest)
#include "playback_cover_palette_test.moc"
