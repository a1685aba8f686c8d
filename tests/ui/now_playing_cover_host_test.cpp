/*
 * Pushes track frames into a MusicProvider and checks what the cover widget, the mini player and
 * the cloud-music image view show, with a local HTTP host serving the pictures. The host lives for
 * the whole class, while init() builds a fresh socket service, provider, window and cover for each
 * test. Control runs from play() through the provider to the bound widgets, and results are read
 * both from the widgets and from the host's request log. That log and the shared picture cache are
 * emptied before each test, because many checks depend on exact request counts. The resolver tests
 * compare strings only and ask the host for nothing.
 */
#include "core/utils/artwork_url_utils.h"
#include "data/services/websocket_service.h"
#include "neteasemusic/data/netease_image_resolver.h"
#include "neteasemusic/presentation/netease_native_image.h"
#include "screens/music_screen/music_screen_cover.h"
#include "screens/music_screen/music_screen_rules.h"
#include "screens/shell/mini_player_binding.h"
#include "screens/shell/mini_player_card.h"
#include "kit/widgets/common/cover_image_cache.h"
#include "providers/dac_device_provider.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "providers/music_provider_test_support.h"
#include "support/test_registry.h"

#include "sim_image_host.h"
#include "sim_now_playing_routes.h"

#include <QtGui/QImageWriter>
#include <QtTest/QtTest>

#include <memory>

namespace {

// A loopback address, so the requests stay on this machine. Tests build their addresses with
// host->url() and never write out a port.
const QHostAddress kImageHost(QStringLiteral("127.0.131.1"));

// The limit is strict and applies to each channel separately: 200 against 223 passes, 200 against
// 224 does not. An invalid colour reads as black here, so a null picture matches only a nearly
// black expectation.
bool near(const QColor &a, const QColor &b)
{
    // JPEG and WebP are lossy: a few steps off is the same colour.
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 && std::abs(a.blue() - b.blue()) < 24;
}

// Samples a single pixel, for a 300 by 300 picture the one at (150, 150), which is enough because
// the expected pictures are told apart by one colour. A null image gives an invalid colour instead
// of a read outside its bounds.
QColor centreOf(const QImage &image)
{
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

// Covers of app tracks from a picture host over HTTP: the formats a service sends, a missing and a
// slow picture, inline pictures, the refusals, the page's own cache of the last picture, and the
// mini player's identity of a republished device cover.
class NowPlayingCoverHostTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::SimImageHost> host;
    // The provider gets a plain pointer to this service, so the service is declared first and
    // outlives it. Destruction in reverse order gives the same sequence as cleanup().
    std::unique_ptr<WebSocketService> ws;
    std::unique_ptr<MusicProvider> music;
    std::unique_ptr<QWidget> window;
    // Owned by the window as its child widget, so this pointer is dead once the window is reset;
    // init() sets it anew.
    MusicScreenCover *cover = nullptr;
    // Not reset between tests or data rows, so each row of artworkForms gets a title of its own
    // ("Form 1", "Form 2") and counts as a new song.
    int track = 0;

    // A new app track (its own title, so its own song) with these artwork fields.
    void play(const QString &title, const nlohmann::ordered_json &artwork)
    {
        // Works on a copy because the title and artist are added to the artwork fields. Calling
        // play() twice with one title describes the same song again, which the page cache and mini
        // player tests rely on.
        nlohmann::ordered_json fields = artwork;
        fields["title"] = title.toStdString();
        fields["artist"] = "Host Band";
        const auto frame = devicesim::pushes::appTrackFrame(QLatin1String(MusicScreenRules::kAppleMusicPackage), fields);
        // The frame is turned into text and handed in through the test access, so the provider
        // parses it like a message without an open connection.
        MusicProviderTestAccess::message(*music, QString::fromStdString(frame.dump()));
    }
    bool waitForPicture(int ms = 4000)
    {
        // Runs the event loop while it waits, which the HTTP answer needs to get through. It
        // returns true at once if a picture is already showing, so it only proves the arrival of a
        // first picture, not the change from one to another.
        return QTest::qWaitFor([this] { return !cover->showsDefault(); }, vhtest::waitBudget(ms));
    }
    int hostRequests(const QString &path) const { return int(host->http().requests(path).size()); }

private Q_SLOTS:
    void initTestCase()
    {
        host = std::make_unique<devicesim::SimImageHost>();
        QString error;
        QVERIFY2(host->start(kImageHost, 0, &error), qPrintable(error));
    }
    void init()
    {
        // The cache is a singleton and outlives the widgets. A picture kept from an earlier test
        // could be shown without a request, and a count expected to be 1 would then be 0.
        CoverImageCache::instance().clear();
        host->http().clearRequests();
        ws = std::make_unique<WebSocketService>();
        ws->setAutoReconnectEnabled(false);
        music = std::make_unique<MusicProvider>(nullptr, ws.get());
        window = std::make_unique<QWidget>();
        window->resize(400, 400);
        cover = new MusicScreenCover(window.get());
        cover->setGeometry(0, 0, 362, 362);
        // Binding comes before any play(), so the cover is already listening to the provider when
        // the first frame arrives.
        cover->bind(music.get(), nullptr);
        window->show();
    }
    void cleanup()
    {
        // Users go before what they use: the widgets are bound to the provider, and the provider
        // holds a pointer to the socket service.
        window.reset();
        music.reset();
        ws.reset();
    }
    void cleanupTestCase() { host.reset(); }

    // Each form a service's artwork comes in, and what the page shows of it.
    void artworkForms_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("colour");   // the picture's colour, empty for the default picture
        QTest::addColumn<QString>("fetched");  // the path the host is asked for, empty for none
        // Returns its argument unchanged; it only marks the third column as the path the host
        // should be asked for.
        const auto at = [](const QString &path) { return path; };
        QTest::newRow("png") << QStringLiteral("/covers/red.png") << QStringLiteral("red") << at(QStringLiteral("/covers/red.png"));
        QTest::newRow("jpeg") << QStringLiteral("/covers/green.jpg") << QStringLiteral("green") << at(QStringLiteral("/covers/green.jpg"));
        QTest::newRow("webp") << QStringLiteral("/covers/blue.webp") << QStringLiteral("blue") << at(QStringLiteral("/covers/blue.webp"));
        QTest::newRow("404") << QStringLiteral("/covers/missing.jpg") << QString() << at(QStringLiteral("/covers/missing.jpg"));
        // "data:red" is a shorthand of this table, not a real data URL; artworkForms() turns it
        // into one. The same goes for "base64:green", "oversized" and "external" below.
        QTest::newRow("data url") << QStringLiteral("data:red") << QStringLiteral("red") << QString();
        QTest::newRow("bare base64") << QStringLiteral("base64:green") << QStringLiteral("green") << QString();
        QTest::newRow("oversized blob") << QStringLiteral("oversized") << QString() << QString();
        QTest::newRow("external reference") << QStringLiteral("external") << QString() << QString();
    }
    void artworkForms()
    {
        QFETCH(QString, reference);
        QFETCH(QString, colour);
        QFETCH(QString, fetched);
        // Skips this row only, and does so before the track counter moves on.
        if (reference.endsWith(QLatin1String(".webp")) && !QImageWriter::supportedImageFormats().contains("webp"))
            QSKIP("no WebP image plug-in");
        QString artwork;
        // The prefix decides how the shorthand is expanded. A leading slash is a path on the host;
        // mid(5) leaves "red" of "data:red" and mid(7) leaves "green" of "base64:green". The
        // oversized text is one character over the page's limit, the shortest length that must be
        // refused.
        if (reference.startsWith(u'/'))
            artwork = host->url(reference);
        else if (reference.startsWith(QLatin1String("data:")))
            artwork = devicesim::SimImageHost::dataUrl(reference.mid(5));
        else if (reference.startsWith(QLatin1String("base64:")))
            artwork = devicesim::SimImageHost::base64Blob(reference.mid(7));
        else if (reference == QLatin1String("oversized"))
            artwork = devicesim::SimImageHost::oversizedBlob(MusicScreenCover::kMaxInlineArtworkChars + 1);
        else
            artwork = devicesim::SimImageHost::externalReference(3);
        play(QStringLiteral("Form %1").arg(++track), {{"coverUrl", artwork.toStdString()}});

        if (!colour.isEmpty()) {
            QVERIFY(waitForPicture());
            QVERIFY2(near(centreOf(cover->currentImage()), devicesim::SimImageHost::colourOf(colour)),
                     qPrintable(centreOf(cover->currentImage()).name()));
        } else {
            // The default picture is showing from the start, so checking it right away would prove
            // nothing. The test first waits until the host has been asked, then gives the answer
            // 200 ms to take effect.
            if (!fetched.isEmpty())
                QTRY_COMPARE_WITH_TIMEOUT(hostRequests(fetched), 1, vhtest::waitBudget(4000));
            QTest::qWait(200);
            QVERIFY(cover->showsDefault());
        }
        // For inline and refused artwork the whole log must be empty, whatever the path. For the
        // others the count must still be exactly 1, so a 404 is not followed by a second try.
        if (fetched.isEmpty())
            QCOMPARE(int(host->http().requests().size()), 0);
        else
            QCOMPARE(hostRequests(fetched), 1);
    }

    // An unreachable main picture leaves the thumbnail; a slow picture arrives when it comes.
    void thumbnailAndSlowAnswer()
    {
        // The delay must be long enough for the default picture to be seen below while the answer
        // is still pending.
        host->setSlowMs(1200);
        play(QStringLiteral("Slow"), {{"coverUrl", devicesim::SimImageHost::externalReference(1).toStdString()},
                                      {"coverArtThumb", host->url(QStringLiteral("/covers/slow.jpg")).toStdString()}});
        // The choice is made as soon as the frame is handled, before any picture has arrived: the
        // external main address is passed over and the thumbnail is taken.
        QCOMPARE(cover->choice().step, MusicScreenCover::Step::thirdParty);
        QVERIFY(cover->showsDefault());
        // Needs more than the usual 4000 ms, since the host alone holds the answer back for 1200
        // ms.
        QVERIFY(waitForPicture(8000));
        QVERIFY(near(centreOf(cover->currentImage()), devicesim::SimImageHost::colourOf(QStringLiteral("slow"))));
        QCOMPARE(hostRequests(QStringLiteral("/covers/slow.jpg")), 1);
    }

    // A later frame of the same track without artwork keeps the last picture; a new track without
    // artwork clears it.
    void pageCacheKeepsTheLastPicture()
    {
        play(QStringLiteral("Kept"), {{"coverUrl", host->url(QStringLiteral("/covers/red.png")).toStdString()}});
        QVERIFY(waitForPicture());
        play(QStringLiteral("Kept"), {{"coverUrl", ""}});
        // Leaves time for a wrong clearing to happen; without the pause the red picture would be
        // found simply because nothing had run yet.
        QTest::qWait(200);
        QVERIFY(near(centreOf(cover->currentImage()), devicesim::SimImageHost::colourOf(QStringLiteral("red"))));
        play(QStringLiteral("Other"), {{"coverUrl", ""}});
        QTRY_VERIFY_WITH_TIMEOUT(cover->showsDefault(), vhtest::waitBudget(2000));
    }

    // The cloud-music addresses: clean-up, the image host's https and http forms with its resizing
    // parameters, other hosts, and texts that are no address.
    void resolverCandidates_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QStringList>("candidates");
        // What the image host's addresses gain when they carry neither parameter yet.
        const QString q = QStringLiteral("imageView&thumbnail=640y640");
        // The blanks are trimmed and the existing param=1 stays in front. The https form comes
        // first although the text says http.
        QTest::newRow("image host over http") << QStringLiteral("  http://p1.music.126.net/a.jpg?param=1  ")
            << QStringList{QStringLiteral("https://p1.music.126.net/a.jpg?param=1&") + q, QStringLiteral("http://p1.music.126.net/a.jpg?param=1&") + q};
        // The old 100y100 is replaced where it stands and imageView is added behind it, so the
        // order differs from the suffix above.
        QTest::newRow("protocol-relative, thumbnail replaced, cut at the bar")
            << QStringLiteral("//p2.music.126.net/b.jpg?thumbnail=100y100|extra")
            << QStringList{QStringLiteral("https://p2.music.126.net/b.jpg?thumbnail=640y640&imageView"),
                           QStringLiteral("http://p2.music.126.net/b.jpg?thumbnail=640y640&imageView")};
        // %7C is the encoded bar and cuts just like the plain one. imageView=1 keeps its value, so
        // only the thumbnail size is added.
        QTest::newRow("image view kept") << QStringLiteral("https://p3.music.126.net/e.jpg?imageView=1%7Cx")
            << QStringList{QStringLiteral("https://p3.music.126.net/e.jpg?imageView=1&thumbnail=640y640"),
                           QStringLiteral("http://p3.music.126.net/e.jpg?imageView=1&thumbnail=640y640")};
        // Other hosts give a single candidate with the scheme they came with and no resizing
        // parameters.
        QTest::newRow("other host over https") << QStringLiteral("https://art.example.com/c.jpg")
            << QStringList{QStringLiteral("https://art.example.com/c.jpg")};
        QTest::newRow("other host over http") << QStringLiteral("http://art.example.com/d.jpg")
            << QStringList{QStringLiteral("http://art.example.com/d.jpg")};
        // The text music.126.net occurs inside this host name but does not end it, so the address
        // must be treated as any other host.
        QTest::newRow("look-alike host") << QStringLiteral("http://evilmusic.126.net.example/f.jpg")
            << QStringList{QStringLiteral("http://evilmusic.126.net.example/f.jpg")};
        QTest::newRow("marker at the start cuts nothing") << QStringLiteral("|http://p1.music.126.net/a.jpg") << QStringList{};
        QTest::newRow("no address") << QStringLiteral("cover.jpg") << QStringList{};
    }
    void resolverCandidates()
    {
        QFETCH(QString, raw);
        QFETCH(QStringList, candidates);
        QCOMPARE(NetEaseImageResolver::buildNetworkCandidates(raw), candidates);
        // The cache key is the first candidate if there is one. Without candidates it is the
        // trimmed text, as "cover.jpg" for the last row, unless that text looks like a network
        // address, which gives no key.
        QCOMPARE(NetEaseImageResolver::buildCacheKey(raw),
                 candidates.isEmpty() ? (NetEaseImageResolver::looksLikeNetworkUrl(raw.trimmed()) ? std::nullopt : std::optional(raw.trimmed()))
                                      : std::optional(candidates.first()));
    }
    void resolverSources()
    {
        QVERIFY(NetEaseImageResolver::looksLikeNetworkUrl(QStringLiteral("//h/a")));
        // The scheme is matched with its case, so capitals are not taken for a network address.
        QVERIFY(!NetEaseImageResolver::looksLikeNetworkUrl(QStringLiteral("HTTP://h/a")));
        // Trimming leaves the encoded bar at position 0, and a bar there cuts nothing.
        QCOMPARE(NetEaseImageResolver::normalizeRawUrl(QStringLiteral(" %7Cx ")), QStringLiteral("%7Cx"));
        QVERIFY(!NetEaseImageResolver::buildDisplayImageProvider(QStringLiteral("  ")));
        QVERIFY(!NetEaseImageResolver::buildDisplayImageProvider(QStringLiteral("cover.jpg")));
        const auto asset = NetEaseImageResolver::buildDisplayImageProvider(QStringLiteral("assets/images/icon_yinyue.png"));
        QVERIFY(asset && asset->kind == NetEaseDisplayImage::Kind::asset);
        const auto network = NetEaseImageResolver::buildDisplayImageProvider(QStringLiteral("//p1.music.126.net/a.jpg"));
        QVERIFY(network && network->kind == NetEaseDisplayImage::Kind::network);
        // The location equals the first candidate: https is put before the double slash, and the
        // parameters start with a question mark because the address had no query.
        QCOMPARE(network->location, QStringLiteral("https://p1.music.126.net/a.jpg?imageView&thumbnail=640y640"));
        QCOMPARE(network->headers, NetEaseImageResolver::requestHeaders());
        QCOMPARE(network->headers.size(), 5);
    }

    // The cover view fetches with the image host's headers, shows the picture, and falls back to
    // its error picture for a missing one and to its placeholder for an empty address.
    void nativeImageThroughTheHost()
    {
        auto *view = new NetEaseNativeImage(window.get());
        view->setGeometry(0, 0, 48, 48);
        view->show();
        NetEaseNativeImage::Style style;
        // Plain black, so it can be recognised in the painted widget and not confused with the
        // blue picture loaded before it.
        style.error = QImage(8, 8, QImage::Format_RGB32);
        style.error.fill(Qt::black);
        view->setStyle(style);
        view->setUrl(host->url(QStringLiteral("/covers/blue.png")));
        QTRY_COMPARE_WITH_TIMEOUT(view->state(), NetEaseNativeImage::State::loaded, vhtest::waitBudget(4000));
        QVERIFY(near(centreOf(view->image()), devicesim::SimImageHost::colourOf(QStringLiteral("blue"))));
        // value(0) gives an empty request if none was recorded, so the header checks fail instead
        // of reading past the end.
        const devicesim::RecordedRequest asked = host->http().requests(QStringLiteral("/covers/blue.png")).value(0);
        QCOMPARE(asked.header("Referer"), ArtworkUrlUtils::neteaseWebRoot().toUtf8());
        QCOMPARE(asked.header("Cache-Control"), QByteArray("no-cache"));
        QVERIFY(asked.header("User-Agent").startsWith("Mozilla/5.0"));

        view->setUrl(host->url(QStringLiteral("/covers/missing.jpg")));
        QTRY_COMPARE_WITH_TIMEOUT(view->state(), NetEaseNativeImage::State::failed, vhtest::waitBudget(4000));
        // Grabs the painted widget, because the check is about what is drawn and not only about
        // the state. The centre comes from the grabbed size, which can exceed 48 pixels on a
        // scaled display.
        const QImage failed = view->grab().toImage();
        QCOMPARE(failed.pixelColor(failed.width() / 2, failed.height() / 2), QColor(Qt::black));
        // No waiting here: an empty address must change the state within the call.
        view->setUrl(QString());
        QCOMPARE(view->state(), NetEaseNativeImage::State::empty);
    }

    // The mini player: a device cover republished under a new time stamp is the same picture and
    // is not asked for again.
    void miniPlayerKeepsARepublishedCover()
    {
        // Deleting a child widget also takes it off its parent's list, so the window does not
        // delete it a second time.
        delete cover; // only the mini player asks the host here
        cover = nullptr;
        auto *card = new MiniPlayerCard(window.get());
        card->setGeometry(0, 0, 400, 64);
        // Both providers are declared before the binding that points to them, so the binding is
        // destroyed first. The card belongs to the window and goes later, in cleanup().
        MdnsDeviceProvider connection;
        DacDeviceProvider dac;
        MiniPlayerBinding binding(card, music.get(), &connection, &dac);
        // The two names differ only in the number before the extension, so the identity must leave
        // that number out.
        const QString first = QStringLiteral("/covers/media_art_cover_third_party_1700000000.jpg");
        const QString second = QStringLiteral("/covers/media_art_cover_third_party_1700000042.jpg");
        play(QStringLiteral("Republished"), {{"coverUrl", host->url(first).toStdString()}});
        QTRY_VERIFY_WITH_TIMEOUT(!card->artworkImage().isNull(), vhtest::waitBudget(4000));
        const QString identity = card->content().artworkIdentity;
        play(QStringLiteral("Republished"), {{"coverUrl", host->url(second).toStdString()}});
        // Gives a second request time to reach the host; otherwise the count of 0 below could come
        // from checking too early.
        QTest::qWait(300);
        QCOMPARE(card->content().artworkIdentity, identity);
        QVERIFY(!card->artworkImage().isNull());
        QCOMPARE(hostRequests(second), 0);
        // Only a lower bound: it shows that the log does see the mini player's requests, which
        // gives the 0 above its meaning.
        QVERIFY(hostRequests(first) >= 1);
    }
};

VH_TEST_CLASS(NowPlayingCoverHostTest)
#include "now_playing_cover_host_test.moc"
