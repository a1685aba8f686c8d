// Cloud-music covers: the candidate table, the byte cache's limits and single flight, the
// strict fetcher against a loopback image server (and the authorities it trusts), and the cover
// view's decode size, walk and revisit.

#include "core/config/app_config.h"
#include "core/services/secret_store.h"
#include "core/utils/artwork_url_utils.h"
#include "core/utils/preferences_utils.h"
#include "data/services/https_exchange.h"
#include "neteasemusic/data/images/netease_image_fetcher.h"
#include "neteasemusic/data/images/netease_native_image_cache.h"
#include "neteasemusic/data/netease_image_resolver.h"
#include "neteasemusic/presentation/netease_native_image.h"

#include "support/support_https_fake.h"
#include "support/test_registry.h"

#include <QtCore/QBuffer>
#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QSslKey>
#include <QtNetwork/QSslServer>
#include <QtNetwork/QSslSocket>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QtTest>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QScrollArea>

#include <functional>
#include <memory>

namespace {

// PNG is lossless, so a decoded pixel can be compared with the exact colour given here.
QByteArray pngBytes(QColor colour, int side = 8)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

// A loopback HTTP server whose answers the test writes: each path maps to a handler that gets
// the socket once the request head has arrived.
class ImageServer : public QObject {
public:
    using Handler = std::function<void(QTcpSocket *socket)>;
    // Takes over a server passed in, which is how the certificate test supplies a TLS one, or
    // makes a plain one.
    explicit ImageServer(QTcpServer *server = nullptr)
        : m_server(server ? server : new QTcpServer(this))
    {
        // The parent deletes the server, so a caller that passes one must not delete it.
        m_server->setParent(this);
        // For a TLS server this signal comes after the handshake, so accept gets sockets that are
        // ready to carry a request.
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &ImageServer::accept);
    }
    // Port 0 lets the system pick a free one. url reads the port back, so listen has to come
    // first.
    bool listen() { return m_server->listen(QHostAddress(QStringLiteral("127.0.0.1")), 0); }
    QString url(const QString &path, const QString &scheme = QStringLiteral("http")) const
    {
        return scheme + QStringLiteral("://127.0.0.1:") + QString::number(m_server->serverPort()) + path;
    }
    // The path is matched as a whole, query included, so a route for a resized cover must spell
    // out its parameters.
    void route(const QString &path, Handler handler) { m_routes.insert(path, std::move(handler)); }
    // Counts requests without a route as well, so a test can see that an address answered with 404
    // was asked for.
    int hits(const QString &path) const { return m_hits.value(path); }
    QList<QByteArray> heads;

    // An empty type leaves the Content-Type header out altogether. disconnectFromHost sends what
    // is still buffered before it closes, so the body isn't cut short.
    static void answer(QTcpSocket *socket, const QByteArray &status, const QByteArray &type, const QByteArray &body, bool withLength = true)
    {
        QByteArray head = "HTTP/1.1 " + status + "\r\nConnection: close\r\n";
        if (!type.isEmpty())
            head += "Content-Type: " + type + "\r\n";
        if (withLength)
            head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        socket->write(head + "\r\n" + body);
        socket->disconnectFromHost();
    }

private:
    void accept()
    {
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            // Each connection has its own buffer, kept alive by the handler that captures it.
            auto head = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, head] {
                // The head is already complete and has been answered; bytes arriving later must
                // not trigger a second answer.
                if (head->contains("\r\n\r\n"))
                    return;
                *head += socket->readAll();
                // A head may arrive in pieces. Bytes that never form one, such as a TLS greeting
                // on the plain server, stay here unanswered and uncounted, which
                // imageHostOverPlainHttp depends on.
                if (!head->contains("\r\n\r\n"))
                    return;
                heads.append(*head);
                // The request line reads "GET /png HTTP/1.1", so the second word is the path with
                // its query.
                const QString path = QString::fromLatin1(head->split(' ').value(1));
                ++m_hits[path];
                const auto found = m_routes.constFind(path);
                if (found == m_routes.constEnd())
                    answer(socket, "404 Not Found", "text/plain", "missing");
                else
                    (*found)(socket);
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }
    QTcpServer *m_server;
    QHash<QString, Handler> m_routes;
    QHash<QString, int> m_hits;
};

// Filled in by a fetch callback that holds a reference to it, so a test has to wait for done
// before the probe goes out of scope. The flag is separate because a failure is a result too.
struct FetchProbe {
    bool done = false;
    NetEaseImageFetcher::Result result;
};

} // namespace

// The cache and the fetcher keep their state in statics shared by the whole process, so each test
// begins by putting limits, hooks and contents back.
class NetEaseImagesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        NetEaseNativeImageCache::clear();
        // An empty function puts the real fetcher back, which imageHostOverPlainHttp needs after
        // tests that replaced it.
        NetEaseNativeImageCache::setFetcherForTesting({});
        NetEaseNativeImageCache::setCallerLimitMsForTesting(4000);
        NetEaseImageFetcher::setLimitsForTesting({});
        NetEaseImageFetcher::setTrustedCertificatesForTesting({});
    }

    // The address edge list as one table: normalisation, the resizing parameters, the https/http
    // order (the clear retry only on the image host) and the cache key.
    void candidates_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QStringList>("candidates");
        QTest::newRow("protocol-relative on the image host")
            << QStringLiteral("//p1.music.126.net/a.jpg")
            << QStringList{QStringLiteral("https://p1.music.126.net/a.jpg?imageView&thumbnail=640y640"),
                           QStringLiteral("http://p1.music.126.net/a.jpg?imageView&thumbnail=640y640")};
        QTest::newRow("plain http on the image host goes https first")
            << QStringLiteral("http://music.126.net/a.jpg")
            << QStringList{QStringLiteral("https://music.126.net/a.jpg?imageView&thumbnail=640y640"),
                           QStringLiteral("http://music.126.net/a.jpg?imageView&thumbnail=640y640")};
        // The value changes where it stands and the other parameters keep their order. The missing
        // imageView is appended at the end.
        QTest::newRow("thumbnail replaced in place")
            << QStringLiteral("https://p2.music.126.net/b.jpg?x=1&thumbnail=100y100&y=2")
            << QStringList{QStringLiteral("https://p2.music.126.net/b.jpg?x=1&thumbnail=640y640&y=2&imageView"),
                           QStringLiteral("http://p2.music.126.net/b.jpg?x=1&thumbnail=640y640&y=2&imageView")};
        // An existing parameter is recognised in any case and left as written, so imageView isn't
        // added a second time.
        QTest::newRow("image view in any case, with a value")
            << QStringLiteral("https://p3.music.126.net/c.jpg?IMAGEVIEW=1")
            << QStringList{QStringLiteral("https://p3.music.126.net/c.jpg?IMAGEVIEW=1&thumbnail=640y640"),
                           QStringLiteral("http://p3.music.126.net/c.jpg?IMAGEVIEW=1&thumbnail=640y640")};
        // The cut comes before the parameters are added; otherwise they would be lost with the
        // text after the bar.
        QTest::newRow("bar after the file name cuts")
            << QStringLiteral("https://p4.music.126.net/d.jpg|extra")
            << QStringList{QStringLiteral("https://p4.music.126.net/d.jpg?imageView&thumbnail=640y640"),
                           QStringLiteral("http://p4.music.126.net/d.jpg?imageView&thumbnail=640y640")};
        // An encoded bar cuts like a plain one. A host other than the image host gets neither
        // resizing parameters nor an http retry.
        QTest::newRow("encoded bar cuts") << QStringLiteral("https://art.example.com/e.jpg%7Cx")
                                          << QStringList{QStringLiteral("https://art.example.com/e.jpg")};
        QTest::newRow("another host over https stays https")
            << QStringLiteral("https://art.example.com/f.jpg?s=1") << QStringList{QStringLiteral("https://art.example.com/f.jpg?s=1")};
        QTest::newRow("another host over http") << QStringLiteral("http://art.example.com/g.jpg")
                                                << QStringList{QStringLiteral("http://art.example.com/g.jpg")};
        // The name contains the image host's name without being it or one of its subdomains, so
        // the address is left unchanged.
        QTest::newRow("look-alike host") << QStringLiteral("http://evilmusic.126.net.example/h.jpg")
                                         << QStringList{QStringLiteral("http://evilmusic.126.net.example/h.jpg")};
        // Cutting here would leave nothing. The text stays whole, and since it doesn't start with
        // a scheme it gives no candidate.
        QTest::newRow("a bar at the start cuts nothing") << QStringLiteral("|http://p1.music.126.net/a.jpg") << QStringList{};
        // No scheme is guessed for a bare name, even when it is the image host's.
        QTest::newRow("bare host and path") << QStringLiteral("p1.music.126.net/a.jpg") << QStringList{};
        QTest::newRow("asset") << QStringLiteral("assets/images/icon_home_album.png") << QStringList{};
    }
    void candidates()
    {
        QFETCH(QString, raw);
        QFETCH(QStringList, candidates);
        QCOMPARE(NetEaseImageResolver::buildNetworkCandidates(raw), candidates);
        // The first candidate is the key, so the http and https forms of one cover on the image
        // host share an entry. Text that isn't a network address is its own key, trimmed; a
        // network address without candidates has none.
        const std::optional<QString> key = NetEaseImageResolver::buildCacheKey(raw);
        if (!candidates.isEmpty())
            QCOMPARE(key, std::optional<QString>(candidates.first()));
        else if (!NetEaseImageResolver::looksLikeNetworkUrl(raw.trimmed()))
            QCOMPARE(key, std::optional<QString>(raw.trimmed()));
        else
            QVERIFY(!key);
    }

    // 786,432 bytes are kept, 786,433 not (and replace nothing); the 19th address evicts the
    // least recently used, and a hit protects an entry.
    void cacheLimits()
    {
        // 786,432 bytes are 768 KiB, the largest body that is kept.
        NetEaseNativeImageCache::_put(QStringLiteral("a"), QByteArray(786432, 'x'));
        QCOMPARE(NetEaseNativeImageCache::entryCount(), 1);
        // One byte more is not stored, and the entry already held under that address goes as well:
        // the count falls from 1 to 0.
        NetEaseNativeImageCache::_put(QStringLiteral("a"), QByteArray(786433, 'x'));
        QCOMPARE(NetEaseNativeImageCache::entryCount(), 0);
        QCOMPARE(NetEaseNativeImageCache::totalBytes(), 0);
        NetEaseNativeImageCache::_put(QStringLiteral("b"), QByteArray(786433, 'x'));
        QCOMPARE(NetEaseNativeImageCache::entryCount(), 0);

        // Eighteen bodies of 10 bytes stay far below the byte limit, so what follows tests the
        // limit on the number of entries.
        for (int i = 0; i < 18; ++i)
            NetEaseNativeImageCache::_put(QStringLiteral("u%1").arg(i), QByteArray(10, 'x'));
        QCOMPARE(NetEaseNativeImageCache::entryCount(), 18);
        bool hit = false;
        // A cached address is answered inside the call. The same hit makes u0 the most recently
        // used entry.
        NetEaseNativeImageCache::load(QStringLiteral("u0"), this, [&hit](const std::optional<QByteArray> &bytes) { hit = bytes.has_value(); });
        QVERIFY(hit); // answered before returning
        // The 19th entry has to push one out. u0 was just used, so the oldest is now u1.
        NetEaseNativeImageCache::_put(QStringLiteral("u18"), QByteArray(10, 'x'));
        QCOMPARE(NetEaseNativeImageCache::entryCount(), 18);
        QVERIFY(NetEaseNativeImageCache::peek(QStringLiteral("u0")));
        QVERIFY(!NetEaseNativeImageCache::peek(QStringLiteral("u1")));

        // The byte total: 6 MiB at most.
        NetEaseNativeImageCache::clear();
        // Eight bodies of 786,432 bytes make exactly 6 MiB, so the ninth drops the first. Nine
        // entries are too few to meet the limit of 18.
        for (int i = 0; i < 9; ++i)
            NetEaseNativeImageCache::_put(QStringLiteral("big%1").arg(i), QByteArray(786432, 'x'));
        QCOMPARE(NetEaseNativeImageCache::entryCount(), 8);
        QVERIFY(NetEaseNativeImageCache::totalBytes() <= NetEaseNativeImageCache::maxTotalBytes);
        // Keys are listed from the least recently used on, so big0 is the one that went.
        QCOMPARE(NetEaseNativeImageCache::keys().first(), QStringLiteral("big1"));
    }

    // Two views asking for one uncached address make one request; a caller gets none after its
    // limit while the fetch goes on and still fills the cache.
    void cacheSingleFlightAndLateFill()
    {
        QList<NetEaseImageFetcher::Done> running;
        // Keeps the completion callback instead of calling it, so the test decides when the fetch
        // ends.
        NetEaseNativeImageCache::setFetcherForTesting([&running](const QString &, QObject *, NetEaseImageFetcher::Done done) {
            running.append(std::move(done));
        });
        NetEaseNativeImageCache::setCallerLimitMsForTesting(50);
        int answers = 0;
        // Starts with a value, so that finding it empty later proves the callback ran with no
        // bytes.
        std::optional<QByteArray> first = QByteArray("unset");
        NetEaseNativeImageCache::load(QStringLiteral("https://h/x.png"), this, [&](const std::optional<QByteArray> &b) {
            ++answers;
            first = b;
        });
        NetEaseNativeImageCache::load(QStringLiteral("https://h/x.png"), this, [&](const std::optional<QByteArray> &) { ++answers; });
        // The second load joined the fetch under way and started none of its own.
        QCOMPARE(running.size(), 1);
        QTRY_COMPARE(answers, 2);
        QVERIFY(!first); // the caller limit passed
        // The fetch ends after both callers have given up. The bytes still enter the cache, and
        // nobody is called a second time.
        running.first()(NetEaseImageFetcher::Result{QByteArray("late"), QString()});
        QCOMPARE(answers, 2);
        QCOMPARE(NetEaseNativeImageCache::peek(QStringLiteral("https://h/x.png")), std::optional<QByteArray>(QByteArray("late")));
    }

    // The fetcher against the image server: the kinds it takes and the ones it refuses.
    void fetcherLimits_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        QTest::newRow("png") << QStringLiteral("/png") << true << QString();
        QTest::newRow("jpeg") << QStringLiteral("/jpeg") << true << QString();
        // A missing content type is accepted; a wrong one, as in the next row, is not.
        QTest::newRow("no content type") << QStringLiteral("/untyped") << true << QString();
        QTest::newRow("html") << QStringLiteral("/html") << false << QStringLiteral("NetEase image response has invalid content type: text/html");
        // The limit is 5 MiB, 5,242,880 bytes, and this declares one byte more.
        QTest::newRow("declared too large") << QStringLiteral("/declared") << false
                                            << QStringLiteral("NetEase image response is too large: 5242881 bytes");
        QTest::newRow("streamed too large") << QStringLiteral("/streamed") << false
                                            << QStringLiteral("NetEase image response exceeded 5242880 bytes");
        QTest::newRow("not found") << QStringLiteral("/missing") << false << QStringLiteral("NetEase image request failed with HTTP 404");
        QTest::newRow("stall") << QStringLiteral("/stall") << false << QStringLiteral("NetEase image request timed out");
        // The empty path stands for a file address, which fetcherLimits puts in its place.
        QTest::newRow("no scheme") << QString() << false << QStringLiteral("Invalid NetEase image URL");
    }
    void fetcherLimits()
    {
        QFETCH(QString, path);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        ImageServer server;
        QVERIFY(server.listen());
        const QByteArray png = pngBytes(Qt::red);
        server.route(QStringLiteral("/png"), [png](QTcpSocket *s) { ImageServer::answer(s, "200 OK", "image/png", png); });
        // The body is really a PNG and the header has a parameter after the type. The fetcher goes
        // by the declared type and hands the bytes on as they came.
        server.route(QStringLiteral("/jpeg"), [png](QTcpSocket *s) { ImageServer::answer(s, "200 OK", "image/jpeg; charset=binary", png); });
        server.route(QStringLiteral("/untyped"), [png](QTcpSocket *s) { ImageServer::answer(s, "200 OK", QByteArray(), png); });
        server.route(QStringLiteral("/html"), [](QTcpSocket *s) { ImageServer::answer(s, "200 OK", "text/html", "<html></html>"); });
        // Sends three bytes and leaves the connection open, so the refusal has to come from the
        // declared length. Waiting for the body would end in the timeout message instead.
        server.route(QStringLiteral("/declared"), [](QTcpSocket *s) {
            s->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 5242881\r\n\r\nabc");
        });
        // Declares no length, so the limit can be noticed only while counting. Six blocks of 1 MiB
        // go past 5 MiB during the sixth.
        server.route(QStringLiteral("/streamed"), [](QTcpSocket *s) {
            s->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n\r\n");
            for (int i = 0; i < 6; ++i)
                s->write(QByteArray(1024 * 1024, 'x'));
            s->disconnectFromHost();
        });
        // Two of the promised 100 bytes arrive and the connection stays open, so nothing but the
        // time limit ends this fetch.
        server.route(QStringLiteral("/stall"), [](QTcpSocket *s) { s->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 100\r\n\r\nab"); });
        // 300 ms keeps the stall row short; the size limit is the one the expected messages name.
        NetEaseImageFetcher::setLimitsForTesting({300, 5242880});
        FetchProbe probe;
        NetEaseImageFetcher::fetch(path.isEmpty() ? QStringLiteral("file:///etc/hostname") : server.url(path), this,
                                   [&probe](const NetEaseImageFetcher::Result &r) {
                                       probe.done = true;
                                       probe.result = r;
                                   });
        // The callback must not run inside fetch, not even for an address that is refused without
        // a request. Callers can rely on having returned first.
        QVERIFY(!probe.done);
        QTRY_VERIFY_WITH_TIMEOUT(probe.done, vhtest::waitBudget(8000));
        QCOMPARE(probe.result.ok(), ok);
        if (ok) {
            QCOMPARE(probe.result.bytes, std::optional<QByteArray>(png));
            QVERIFY(server.heads.value(0).contains("Referer: "));
            QVERIFY(server.heads.value(0).contains("Cache-Control: no-cache"));
        } else {
            // Compares the beginning of the message, so details after it may vary.
            QVERIFY2(probe.result.error.startsWith(error), qPrintable(probe.result.error));
        }
    }

    // An https cover whose certificate the fetcher does not trust fails; trusted through the
    // extra-authority setting, or through the test seam, it loads.
    void fetcherRefusesAnUntrustedCertificate()
    {
        vhtest::TestCertificates certificates;
        // Without a usable openssl the test is skipped rather than failed.
        if (!certificates.make(QStringLiteral("127.0.0.1")))
            QSKIP("openssl could not make test certificates");
        // Has no parent here; ImageServer takes it over below and deletes it.
        auto *tls = new QSslServer;
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(certificates.certificate(QStringLiteral("server")));
        QFile keyFile(certificates.path(QStringLiteral("server.key")));
        QVERIFY(keyFile.open(QIODevice::ReadOnly));
        // The algorithm is stated because QSslKey can't load the key under a different one. It has
        // to follow the kind of key TestCertificates makes.
        config.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Ec));
        // The server asks the client for no certificate. What is tested is the client's check of
        // the server.
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        tls->setSslConfiguration(config);
        ImageServer server(tls);
        QVERIFY(server.listen());
        const QByteArray png = pngBytes(Qt::green);
        server.route(QStringLiteral("/tls.png"), [png](QTcpSocket *s) { ImageServer::answer(s, "200 OK", "image/png", png); });
        FetchProbe refused;
        NetEaseImageFetcher::fetch(server.url(QStringLiteral("/tls.png"), QStringLiteral("https")), this,
                                   [&refused](const NetEaseImageFetcher::Result &r) {
                                       refused.done = true;
                                       refused.result = r;
                                   });
        QTRY_VERIFY_WITH_TIMEOUT(refused.done, vhtest::waitBudget(8000));
        QVERIFY(!refused.result.ok());
        // No request head arrived, so the fetch failed during the handshake and sent nothing over
        // the connection.
        QCOMPARE(server.hits(QStringLiteral("/tls.png")), 0);

        // The override below is handed this preferences object, so it is initialised first.
        PreferencesUtils::instance().init();
        const auto setAuthorityFile = [](const QString &file) {
            return AppConfig::setOverride(ConfigKeys::tlsExtraCaFile, file, PreferencesUtils::instance(), SecretStore::instance());
        };
        // Names the authority's certificate, not the server's own, so the server is accepted
        // through the chain.
        QVERIFY(setAuthorityFile(certificates.path(QStringLiteral("ca.pem"))));
        FetchProbe configured;
        NetEaseImageFetcher::fetch(server.url(QStringLiteral("/tls.png"), QStringLiteral("https")), this,
                                   [&configured](const NetEaseImageFetcher::Result &r) {
                                       configured.done = true;
                                       configured.result = r;
                                   });
        QTRY_VERIFY_WITH_TIMEOUT(configured.done, vhtest::waitBudget(8000));
        // Taken back before the checks, since a failing check returns at once and would leave the
        // authority set for later tests. It also makes the last fetch depend on the test seam
        // alone.
        setAuthorityFile(QString());
        QVERIFY2(configured.result.ok(), qPrintable(configured.result.error));
        QCOMPARE(configured.result.bytes, std::optional<QByteArray>(png));
        QCOMPARE(server.hits(QStringLiteral("/tls.png")), 1);

        NetEaseImageFetcher::setTrustedCertificatesForTesting({certificates.certificate(QStringLiteral("ca"))});
        FetchProbe trusted;
        NetEaseImageFetcher::fetch(server.url(QStringLiteral("/tls.png"), QStringLiteral("https")), this,
                                   [&trusted](const NetEaseImageFetcher::Result &r) {
                                       trusted.done = true;
                                       trusted.result = r;
                                   });
        QTRY_VERIFY_WITH_TIMEOUT(trusted.done, vhtest::waitBudget(8000));
        QVERIFY2(trusted.result.ok(), qPrintable(trusted.result.error));
        QCOMPARE(trusted.result.bytes, std::optional<QByteArray>(png));
    }

    // Each side is first held between 48 and 240, then multiplied by the ratio, then held between
    // 96 and 640. For 48 at 1.5 that is 72, raised to 96; for 240 at 3 it is 720, cut to 640.
    void decodeSizes_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QSize>("pixels");
        // A negative side stands for "not given".
        QTest::newRow("48 at 1.5 is raised to 96") << 48.0 << 48.0 << 1.5 << QSize(96, 96);
        QTest::newRow("200 at 3") << 200.0 << 200.0 << 3.0 << QSize(600, 600);
        QTest::newRow("240 at 3 is capped") << 240.0 << 240.0 << 3.0 << QSize(640, 640);
        // Were the clamp applied after scaling, 300 at 1 would stay 300. With one side missing,
        // the other serves for both.
        QTest::newRow("300 clamps to 240 first") << 300.0 << -1.0 << 1.0 << QSize(240, 240);
        QTest::newRow("20 is raised to 48") << 20.0 << -1.0 << 2.0 << QSize(96, 96);
        // With neither side given, 160 is taken for both, and at ratio 2 that makes 320.
        QTest::newRow("neither given") << -1.0 << -1.0 << 2.0 << QSize(320, 320);
        QTest::newRow("only the height") << -1.0 << 100.0 << 2.0 << QSize(200, 200);
        QTest::newRow("no ratio counts as 2") << 100.0 << 50.0 << 0.0 << QSize(200, 100);
    }
    void decodeSizes()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, ratio);
        QFETCH(QSize, pixels);
        // Turns the table's negative sides into empty optionals, the form decodeSize takes.
        const auto side = [](double v) { return v < 0 ? std::nullopt : std::optional<double>(v); };
        QCOMPARE(NetEaseNativeImage::decodeSize(side(width), side(height), ratio), pixels);
    }

    // Every candidate failing: the loading picture, then the plain request of the first
    // candidate, then the placeholder; an address changed to an asset drops the old answer.
    void coverViewWalk()
    {
        // Holds each started fetch with its address, so the test can see the loading state and
        // then choose the outcome.
        QList<QPair<QString, NetEaseImageFetcher::Done>> running;
        NetEaseNativeImageCache::setFetcherForTesting([&running](const QString &url, QObject *, NetEaseImageFetcher::Done done) {
            running.append({url, std::move(done)});
        });
        ImageServer server;
        QVERIFY(server.listen());
        QWidget window;
        window.resize(100, 100);
        window.show();
        auto *view = new NetEaseNativeImage(&window);
        view->setGeometry(0, 0, 48, 48);
        view->setLogicalSize(48, 48);
        view->show();
        NetEaseNativeImage::Style style;
        style.loading = QImage(4, 4, QImage::Format_RGB32);
        style.loading.fill(Qt::blue);
        view->setStyle(style);
        view->setUrl(server.url(QStringLiteral("/gone.png")));
        QCOMPARE(view->state(), NetEaseNativeImage::State::loading);
        QCOMPARE(running.size(), 1);
        // The loading picture fills the view, so the pixel in the middle shows whether it was
        // drawn.
        QCOMPARE(view->grab().toImage().pixelColor(24, 24), QColor(Qt::blue));
        // Taken off the list before it is called, because the failure may start another fetch that
        // appends to the same list.
        running.takeFirst().second(NetEaseImageFetcher::Result{std::nullopt, QStringLiteral("refused")});
        QTRY_COMPARE_WITH_TIMEOUT(view->state(), NetEaseNativeImage::State::failed, vhtest::waitBudget(4000));
        QVERIFY(view->usedNetworkFallback());
        // The cache's fetcher is replaced and never touches the server, so this one hit is the
        // fallback. It has no route and gets a 404, which leads to the placeholder.
        QCOMPARE(server.hits(QStringLiteral("/gone.png")), 1); // only the plain request reached it
        // The music note leaves the placeholder plain.
        const QImage plain = view->grab().toImage();
        QCOMPARE(plain.pixelColor(24, 24), style.background);

        view->setUrl(server.url(QStringLiteral("/late.png")));
        QCOMPARE(running.size(), 1);
        // Changes the address while the fetch for the old one is still open.
        view->setUrl(QStringLiteral("assets/images/icon_home_album.png"));
        // The old answer arrives now, as a valid red picture, so showing it by mistake would be
        // visible.
        running.takeFirst().second(NetEaseImageFetcher::Result{pngBytes(Qt::red), QString()});
        QCOMPARE(view->url(), QStringLiteral("assets/images/icon_home_album.png"));
        // The mark left by the first address was reset along with the change.
        QVERIFY(!view->usedNetworkFallback());
        // Nothing signals that a picture was not taken, so the test gives a wrong one 50 ms to be
        // decoded and shown.
        QTest::qWait(50);
        QVERIFY(view->image().isNull() || view->image().pixelColor(view->image().width() / 2, view->image().height() / 2) != QColor(Qt::red));
    }

    // A plain-http address of the image host (as the loopback fakes serve it): the https form
    // goes first, but one that never answers does not hold the address itself back for the
    // fetcher's limits; the cover shows from the http request. A view of the same cover at the
    // same size afterwards (the page visited again, its byte cache emptied on leaving) shows it
    // at once and asks for nothing.
    void imageHostOverPlainHttp()
    {
        // The image host is a setting for the whole process. It is pointed at the loopback server
        // so that the address counts as one of its own.
        const QString host = ArtworkUrlUtils::neteaseImageHost();
        ArtworkUrlUtils::setNeteaseImageHost(QStringLiteral("127.0.0.1"));
        // A failing check returns from the middle of the test, and the guard puts the host back
        // then too.
        const auto restoreHost = qScopeGuard([host] { ArtworkUrlUtils::setNeteaseImageHost(host); });
        // Limits far beyond the wait below: only not waiting the https form out passes.
        NetEaseImageFetcher::setLimitsForTesting({600000, 5242880, 600000});
        NetEaseNativeImageCache::setCallerLimitMsForTesting(600000);
        ImageServer server;
        QVERIFY(server.listen());
        // The resolver adds these parameters to addresses of the image host, and routes match the
        // query too, so the route has to include them.
        const QString target = QStringLiteral("/plain/cover.png?imageView&thumbnail=640y640");
        server.route(target, [](QTcpSocket *s) { ImageServer::answer(s, "200 OK", "image/png", pngBytes(Qt::green, 16)); });
        const QString address = server.url(QStringLiteral("/plain/cover.png"));
        // Confirms what the test builds on: the https form comes first. The server speaks plain
        // HTTP, so that attempt gets no answer.
        QCOMPARE(NetEaseImageResolver::buildNetworkCandidates(address).value(0).left(8), QStringLiteral("https://"));

        QWidget window;
        window.resize(200, 100);
        window.show();
        // The window owns each view. The second is placed beside the first so that both are
        // visible.
        const auto coverView = [&window, &address](int x) {
            auto *view = new NetEaseNativeImage(&window);
            view->setGeometry(x, 0, 48, 48);
            view->setLogicalSize(48, 48);
            view->show();
            view->setUrl(address);
            return view;
        };
        NetEaseNativeImage *first = coverView(0);
        QTRY_COMPARE_WITH_TIMEOUT(first->state(), NetEaseNativeImage::State::loaded, vhtest::waitBudget(8000));
        // The http form is the second candidate of the ordinary walk, so loading it does not count
        // as the fallback.
        QVERIFY(!first->usedNetworkFallback());
        QCOMPARE(first->image().pixelColor(first->image().width() / 2, first->image().height() / 2), QColor(Qt::green));
        QCOMPARE(server.hits(target), 1);

        // Empties the bytes and, as the check for 0 below shows, resets the count of started
        // fetches.
        NetEaseNativeImageCache::clear();
        NetEaseNativeImage *again = coverView(60);
        // Checked right after setUrl, with no event loop in between: the decoded picture is kept
        // apart from the bytes and is found at once.
        QCOMPARE(again->state(), NetEaseNativeImage::State::loaded);
        QCOMPARE(again->image(), first->image());
        QCOMPARE(NetEaseNativeImageCache::fetchesStarted(), 0);
        QCOMPARE(server.hits(target), 1);
        // Drops the connections the client holds, so none to this test's server is left for a
        // later test.
        webServicesClient()->clearConnectionCache();
    }

    // A row of a long list asks for its cover only once painted: one scrolled out of the
    // viewport sends nothing, and scrolling it into view loads it.
    void coverLoadsWhenFirstPainted()
    {
        QStringList asked;
        // Answers inside the call, so a cover is delivered as soon as its fetch is asked for.
        NetEaseNativeImageCache::setFetcherForTesting([&asked](const QString &url, QObject *, NetEaseImageFetcher::Done done) {
            asked.append(url);
            done(NetEaseImageFetcher::Result{pngBytes(Qt::red), QString()});
        });
        QScrollArea area;
        area.resize(100, 100);
        auto *column = new QWidget;
        // Ten times the height of the scroll area, so the second view, at 900, starts well below
        // what is visible.
        column->resize(100, 1000);
        QList<NetEaseNativeImage *> views;
        for (int i = 0; i < 2; ++i) {
            auto *view = new NetEaseNativeImage(column);
            view->setGeometry(0, i * 900, 48, 48);
            view->setLogicalSize(48, 48);
            // Set before the address, because setUrl would otherwise begin loading at once.
            view->setLoadWhenPainted(true);
            view->setUrl(QStringLiteral("https://p1.example.test/%1.png").arg(i));
            views.append(view);
        }
        area.setWidget(column);
        area.show();
        // Nothing is painted before the window is exposed, and painting is what starts the load.
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QTRY_COMPARE_WITH_TIMEOUT(views[0]->state(), NetEaseNativeImage::State::loaded, vhtest::waitBudget(3000));
        QCOMPARE(asked.size(), 1);
        // The second view has its address but has not been painted, so it isn't even in the
        // loading state.
        QCOMPARE(views[1]->state(), NetEaseNativeImage::State::empty);
        // The end of the range shows the bottom of the column, where the second view lies.
        area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
        QTRY_COMPARE_WITH_TIMEOUT(views[1]->state(), NetEaseNativeImage::State::loaded, vhtest::waitBudget(3000));
        QCOMPARE(asked.size(), 2);
    }
};

// The moc output is included after the class because it defines the meta-object of a class
// declared in this .cpp file.
VH_TEST_CLASS(NetEaseImagesTest)
#include "netease_images_test.moc"
