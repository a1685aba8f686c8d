#include "kugou/kugou_test_support.h"
#include "kugou/support/kugou_demo_catalogue.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "support/support_https_fake.h"
#include "support/test_registry.h"

#include "core/config/app_config.h"
#include "kugoumusic/data/services/kugou_value_rules.h"
#include "kit/widgets/common/cover_image_cache.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QSslKey>
#include <QtTest/QtTest>

using namespace kugoutest;
using kugoufake::KugouOpenApiFake;

namespace {

const QString kImageHost = QStringLiteral("127.0.68.43");

// One cover through the app's cover cache, waited for.
QImage loadCover(const QString &address)
{
    QImage result;
    QEventLoop loop;
    QObject context;
    bool done = false;
    CoverImageCache::instance().request(CoverImageCache::Source::network, address, QSize(120, 120), &context, [&](const QImage &image) {
        result = image;
        done = true;
        loop.quit();
    });
    if (!done) {
        QTimer::singleShot(vhtest::waitBudget(8000), &loop, &QEventLoop::quit);
        loop.exec();
    }
    return result;
}

} // namespace

// The demo's Kugou covers come from an HTTPS image host on loopback whose certificate the demo's
// own authority signed. The cover cache trusts that authority only through the extra-authority
// setting, with verification on; without the setting the same host is refused.
class KugouDemoCoversTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void coversShowThroughTheConfiguredAuthorityOnly()
    {
        vhtest::TestCertificates certificates;
        QVERIFY(certificates.make(kImageHost));
        QFile keyFile(certificates.path(QStringLiteral("server.key")));
        QVERIFY(keyFile.open(QIODevice::ReadOnly));
        const QSslCertificate certificate = certificates.certificate(QStringLiteral("server"));
        const QSslKey key(keyFile.readAll(), QSsl::Ec);
        // Two hosts with the same certificate, one for each half: a connection the network layer
        // keeps for one address and port keeps the trust it was opened with.
        KugouOpenApiFake refusedHost;
        KugouOpenApiFake trustedHost;
        QVERIFY(refusedHost.startTls(QHostAddress(kImageHost), certificate, key));
        QVERIFY(trustedHost.startTls(QHostAddress(kImageHost), certificate, key));
        kugoufake::installDemoCovers(refusedHost);
        kugoufake::installDemoCovers(trustedHost);

        // The address rule keeps an https cover as it is.
        const QString first = trustedHost.baseUrl() + QStringLiteral("/kugou-art/11.png");
        QCOMPARE(KugouValueRules::_normalizeImage(first), first);

        CoverImageCache::instance().clear();
        // Without the setting the demo's authority is unknown: the handshake fails, nothing shows.
        setConfig(ConfigKeys::tlsExtraCaFile, QString());
        QVERIFY(loadCover(refusedHost.baseUrl() + QStringLiteral("/kugou-art/12.png")).isNull());
        QCOMPARE(refusedHost.pictureRequests(), 0);

        setConfig(ConfigKeys::tlsExtraCaFile, certificates.path(QStringLiteral("ca.pem")));
        const QImage trusted = loadCover(first);
        setConfig(ConfigKeys::tlsExtraCaFile, QString());
        QVERIFY(!trusted.isNull());
        QVERIFY(trusted.width() >= 120);
        QCOMPARE(trustedHost.pictureRequests(), 1);
    }

    void everyCoverTheCatalogueNamesIsServed()
    {
        KugouOpenApiFake host;
        QVERIFY(host.start(QHostAddress(kImageHost)));
        kugoufake::installDemoCovers(host);
        const QString base = host.baseUrl();
        KugouOpenApiFake catalogue;
        kugoufake::installDemoCatalogue(catalogue, base);
        QVERIFY(catalogue.start(QHostAddress(kImageHost)));
        // The catalogue's numbers stay inside the host's 1..99.
        for (int n : {1, 6, 11, 27, 46, 59, 77, 89}) {
            QNetworkAccessManager client;
            QNetworkReply *reply = client.get(QNetworkRequest(QUrl(base + QStringLiteral("/kugou-art/%1.png").arg(n))));
            QSignalSpy finished(reply, &QNetworkReply::finished);
            QVERIFY(finished.wait(vhtest::waitBudget(4000)));
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
            QVERIFY(!QImage::fromData(reply->readAll()).isNull());
            reply->deleteLater();
        }
    }
};

VH_TEST_CLASS(KugouDemoCoversTest)
#include "kugou_demo_covers_test.moc"
