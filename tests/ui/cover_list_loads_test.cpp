#include "kit/widgets/common/cover_image_cache.h"

#include "support/hostile_http_peer.h"
#include "support/test_registry.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QtTest>

namespace {

// A loopback server that takes every connection and never answers: list loads stay running.
class SilentServer : public QTcpServer {
public:
    SilentServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection())
                m_sockets.append(socket);
        });
    }
    QString url(int n) const { return QStringLiteral("http://127.0.0.1:%1/cover/%2.jpg").arg(serverPort()).arg(n); }

private:
    QList<QTcpSocket *> m_sockets;
};

QByteArray png(int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class CoverListLoadsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { CoverImageCache::instance().clear(); }

    // A fling asks for far more covers than can load: a few run, the latest few screens wait,
    // the older ones are given up (told, never answered), and a row asked again is the latest.
    void listLoadsAreBoundedAndOldOnesGiveUp()
    {
        SilentServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        CoverImageCache &cache = CoverImageCache::instance();
        const int running = cache.listLoadsRunning();
        const int asked = 200;
        QList<int> dropped;
        int answered = 0;
        QObject context;
        for (int n = 0; n < asked; ++n)
            cache.requestForList(CoverImageCache::Source::network, server.url(n), QSize(48, 48), &context,
                                 [&answered](const QImage &) { ++answered; }, [&dropped, n] { dropped.append(n); });
        QCOMPARE(cache.listLoadsRunning() - running, CoverImageCache::kListLoadsAtOnce);
        QCOMPARE(cache.listLoadsWaiting(), CoverImageCache::kListLoadsWaiting);
        QCOMPARE(dropped.size(), asked - CoverImageCache::kListLoadsAtOnce - CoverImageCache::kListLoadsWaiting);
        // The first ones started; the ones given up are the oldest of those that waited.
        QCOMPARE(dropped.first(), CoverImageCache::kListLoadsAtOnce);
        QCOMPARE(dropped.last(), asked - CoverImageCache::kListLoadsWaiting - 1);
        QCOMPARE(answered, 0);
        // Asked again, a row that was given up waits once more, and the oldest waiting one goes.
        const int again = dropped.first();
        const int droppedBefore = int(dropped.size());
        cache.requestForList(CoverImageCache::Source::network, server.url(again), QSize(48, 48), &context,
                             [](const QImage &) {}, [&dropped] { dropped.append(-1); });
        QCOMPARE(cache.listLoadsWaiting(), CoverImageCache::kListLoadsWaiting);
        QCOMPARE(dropped.size(), droppedBefore + 1);
        QCOMPARE(dropped.last(), asked - CoverImageCache::kListLoadsWaiting);
        server.close();
    }

    // A list's thumbnails have a budget of their own: a long list does not push out the large covers.
    void thumbnailsDoNotEvictLargeCovers()
    {
        CoverImageCache &cache = CoverImageCache::instance();
        QObject context;
        const QByteArray large = png(300);
        bool loaded = false;
        cache.request(CoverImageCache::Source::bytes, QStringLiteral("large"), QSize(282, 282), &context,
                      [&loaded](const QImage &image) { loaded = !image.isNull(); }, large);
        QTRY_VERIFY(loaded);
        const QByteArray small = png(64);
        int thumbnails = 0;
        // 48 x 48 ARGB is 9 KB: 2,000 of them are many times the thumbnails' budget.
        for (int n = 0; n < 2000; ++n)
            cache.requestForList(CoverImageCache::Source::bytes, QStringLiteral("row%1").arg(n), QSize(48, 48), &context,
                                 [&thumbnails](const QImage &) { ++thumbnails; }, {}, small);
        QTRY_COMPARE_WITH_TIMEOUT(thumbnails, 2000, 30000);
        QVERIFY(!cache.cached(CoverImageCache::Source::bytes, QStringLiteral("large"), QSize(282, 282)).isNull());
        QVERIFY(!cache.cached(CoverImageCache::Source::bytes, QStringLiteral("row1999"), QSize(48, 48)).isNull());
        QVERIFY(cache.cached(CoverImageCache::Source::bytes, QStringLiteral("row0"), QSize(48, 48)).isNull());
    }

    // A cover whose body never ends is given up at the image cap: no cover, and the call ends.
    void endlessCoverIsGivenUp()
    {
        vhtest::HostileHttpPeer peer{vhtest::HostileHttpPeer::Mode::endless};
        peer.setContentType("image/png");
        QVERIFY(peer.listen(QHostAddress(QStringLiteral("127.0.213.30"))));
        QObject context;
        std::optional<bool> shown;
        CoverImageCache::instance().request(CoverImageCache::Source::network, peer.baseUrl() + QStringLiteral("/cover.png"), QSize(48, 48),
                                            &context, [&shown](const QImage &image) { shown = !image.isNull(); });
        QTRY_VERIFY_WITH_TIMEOUT(shown.has_value(), vhtest::waitBudget(10000));
        QVERIFY(!*shown);
        // 20 MiB, and what the buffers on the way hold.
        QVERIFY2(peer.bodyBytesSent() < 52LL * 1024 * 1024, qPrintable(QString::number(peer.bodyBytesSent())));
        QTRY_COMPARE_WITH_TIMEOUT(peer.openConnections(), 0, vhtest::waitBudget(5000));
    }
};

VH_TEST_CLASS(CoverListLoadsTest)

#include "cover_list_loads_test.moc"
