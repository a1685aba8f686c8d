// The streaming services' web APIs as the demo sees them, on a loopback address only:
//   velmora-streaming-fakes --address 127.0.0.50 --apple-port 8801 --kugou-port 8802 --kugou-pkey KEY
//                           --netease-port 8803 --netease-sign-public-key FILE
// Apple Music: a whole Home of charts, topics, recommendations and 40 genres, with generated
// cover pictures under /art/ on the same server. It takes any token the simulator hands out.
// Kugou: the open API with the demo's recommendation, entry text, category library and curated
// albums; the SMS code and sign-in (any six-digit code) and the membership purchase address, a page
// of the fake itself; requests must be signed with the key the simulated player hands the app.
// With --kugou-art-cert and --kugou-art-key (a certificate of the demo's own authority for the
// address), the covers are pictures on an HTTPS image host of their own, on a free port.
#include "kugou/support/kugou_account_fixtures.h"
#include "kugou/support/kugou_browse_fixtures.h"
#include "kugou/support/kugou_demo_catalogue.h"
#include "kugou/support/kugou_search_fixtures.h"
#include "kugou/support/kugou_detail_fixtures.h"
#include "kugou/support/kugou_mine_list_fixtures.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "kugou/support/kugou_profile_fixtures.h"
#include "support/apple_detail_fixtures.h"
#include "support/apple_home_fixtures.h"
#include "support/apple_library_fixtures.h"
#include "support/apple_ranking_fixtures.h"
#include "support/fake_apple_music_api.h"

// NetEase: the fake OpenAPI of the tests with its catalogue fixtures; the fixtures' covers are
// pictures on the same server. It checks what the player signs against the public key of the
// throwaway key scripts/run --demo makes and gives the simulator.
#include "fake/netease_demo_catalogue.h"
#include "fake/netease_openapi_fake.h"
#include "search/search_demo_fixtures.h"

#include "support/test_support.h"

#include <QtCore/QFile>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslKey>

#include <QtCore/QCommandLineParser>
#include <QtGui/QGuiApplication>
#include <QtNetwork/QHostAddress>

#include <cstdio>


namespace vhtest {
// Where the fake's fixtures are read from: the checkout this program was built from.
QString sourceDir()
{
    const QString given = qEnvironmentVariable("VELMORA_SOURCE_DIR");
    return given.isEmpty() ? QStringLiteral(VELMORA_SOURCE_DIR) : given;
}
QString systemPython() { return QStringLiteral("/usr/bin/python3"); }
} // namespace vhtest

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption addressOption(QStringLiteral("address"), QStringLiteral("Loopback address to listen on."), QStringLiteral("address"),
                                           QStringLiteral("127.0.0.50"));
    const QCommandLineOption appleOption(QStringLiteral("apple-port"), QStringLiteral("Port of the Apple Music fake."), QStringLiteral("port"),
                                         QStringLiteral("8801"));
    parser.addOption(addressOption);
    parser.addOption(appleOption);
    const QCommandLineOption kugouOption(QStringLiteral("kugou-port"), QStringLiteral("Port of the Kugou open-API fake."), QStringLiteral("port"),
                                         QStringLiteral("8802"));
    const QCommandLineOption kugouPkeyOption(QStringLiteral("kugou-pkey"), QStringLiteral("Signing key the simulated player hands over."),
                                             QStringLiteral("key"));
    parser.addOption(kugouOption);
    parser.addOption(kugouPkeyOption);
    const QCommandLineOption kugouArtCertOption(QStringLiteral("kugou-art-cert"), QStringLiteral("PEM certificate of the Kugou image host."),
                                                QStringLiteral("file"));
    const QCommandLineOption kugouArtKeyOption(QStringLiteral("kugou-art-key"), QStringLiteral("PEM key of the Kugou image host."),
                                               QStringLiteral("file"));
    parser.addOption(kugouArtCertOption);
    parser.addOption(kugouArtKeyOption);
    const QCommandLineOption neteaseOption(QStringLiteral("netease-port"), QStringLiteral("Port of the NetEase OpenAPI fake."), QStringLiteral("port"),
                                           QStringLiteral("8803"));
    const QCommandLineOption neteaseKeyOption(QStringLiteral("netease-sign-public-key"),
                                              QStringLiteral("PEM public key of the player's signing key."), QStringLiteral("file"));
    parser.addOption(neteaseOption);
    parser.addOption(neteaseKeyOption);
    parser.process(app);

    const QHostAddress address(parser.value(addressOption));
    if (!address.isLoopback()) {
        std::fprintf(stderr, "streaming fakes listen on loopback addresses only\n");
        return 2;
    }
    vhtest::FakeAppleMusicApi apple;
    apple.acceptAnyToken = true;
    const quint16 port = quint16(parser.value(appleOption).toUInt());
    if (!apple.start(address, port)) {
        std::fprintf(stderr, "Apple Music fake: cannot listen on %s:%u\n", qPrintable(address.toString()), unsigned(port));
        return 1;
    }
    vhtest::applefix::HomeFixtureOptions options;
    options.genreCount = 40;
    options.imageBase = QStringLiteral("http://%1:%2").arg(address.toString()).arg(port);
    vhtest::applefix::installHomeFixtures(apple, options);
    vhtest::applefix::installCoverPictures(apple);
    vhtest::applefix::installDetailFixtures(apple, options);
    // Charts that page by offset, the weekly Top 100 by id and the city charts: the ranking tab,
    // its full lists and Home's paged grids.
    vhtest::applefix::installRankingFixtures(apple, options);
    // The user's library, the name over the Library tab, and the search with its hints.
    vhtest::applefix::installDemoLibrary(apple, options);
    std::printf("Apple Music fake on http://%s:%u\n", qPrintable(address.toString()), unsigned(port));

    kugoufake::KugouOpenApiFake kugou;
    const quint16 kugouPort = quint16(parser.value(kugouOption).toUInt());
    if (!kugou.start(address, kugouPort)) {
        std::fprintf(stderr, "Kugou fake: cannot listen on %s:%u\n", qPrintable(address.toString()), unsigned(kugouPort));
        return 1;
    }
    kugou.setPkey(parser.value(kugouPkeyOption));
    kugoufake::KugouOpenApiFake kugouArt;
    QString kugouArtBase;
    if (parser.isSet(kugouArtCertOption) && parser.isSet(kugouArtKeyOption)) {
        const QList<QSslCertificate> certificates = QSslCertificate::fromPath(parser.value(kugouArtCertOption), QSsl::Pem);
        QFile keyFile(parser.value(kugouArtKeyOption));
        const QSslKey key = keyFile.open(QIODevice::ReadOnly) ? QSslKey(keyFile.readAll(), QSsl::Ec) : QSslKey();
        if (!certificates.isEmpty() && !key.isNull() && kugouArt.startTls(address, certificates.first(), key)) {
            kugoufake::installDemoCovers(kugouArt);
            kugouArtBase = kugouArt.baseUrl();
            std::printf("Kugou image host on %s\n", qPrintable(kugouArtBase));
        } else {
            std::fprintf(stderr, "Kugou image host: no certificate or no port; covers stay drawn\n");
        }
    }
    kugoufake::installDemoCatalogue(kugou, kugouArtBase);
    kugoufake::installKugouAccountDemoRoutes(kugou);
    // The album and playlist pages: album songs, playlist songs, own and collected playlists,
    // the saved songs; their songs' covers are on the image host too, so a song played from them
    // shows its cover in the mini player and on the now-playing screen, as do the favourites' rows.
    kugoufake::installDetailPageRoutes(kugou, kugouArtBase);
    // The singer pages, the category pages and the curated albums with their filter tags.
    kugoufake::installBrowseRoutes(kugou, kugouArtBase);
    // The search page: "夏天" finds every kind, with hints while typing.
    kugoufake::installSearchRoutes(kugou, kugouArtBase);
    kugoufake::installMineDemoRoutes(kugou);
    // The account page: the nickname and avatar edits are taken.
    kugoufake::installProfileDemoRoutes(kugou, kugouArtBase.isEmpty() ? nullptr : &kugouArt);
    kugoufake::installMineListRoutes(kugou, kugouArtBase);
    std::printf("Kugou fake on %s\n", qPrintable(kugou.baseUrl()));

    vhtest::NetEaseOpenApiFake netease;
    const quint16 neteasePort = quint16(parser.value(neteaseOption).toUInt());
    if (!netease.listen(address, neteasePort)) {
        std::fprintf(stderr, "NetEase fake: cannot listen on %s:%u\n", qPrintable(address.toString()), unsigned(neteasePort));
        return 1;
    }
    QFile publicKey(parser.value(neteaseKeyOption));
    if (publicKey.open(QIODevice::ReadOnly))
        netease.setPlayerPublicKey(publicKey.readAll());
    vhtest::installNetEaseDemoCatalogue(netease);
    netease.setFixture(QStringLiteral("/openapi/music/basic/oauth2/login/anonymous"), QStringLiteral("anonymous_login.json"));
    netease.setServeCovers(true);
    vhtest::installSearchDemoAnswers(kugou, netease);
    std::printf("NetEase fake on %s\n", qPrintable(netease.baseUrl()));
    std::fflush(stdout);
    return app.exec();
}
