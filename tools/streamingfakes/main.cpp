// The streaming services' web APIs as the demo sees them, on a loopback address only:
//   velmora-streaming-fakes --address 127.0.0.50 --apple-port 8801
// Apple Music: a whole Home of charts, topics, recommendations and 40 genres, with generated
// cover pictures under /art/ on the same server. It takes any token the simulator hands out.
// Kugou open API (--kugou-port): the SMS code and sign-in (any six-digit code) and the membership
// purchase address, a page of the fake itself; requests are signed with the simulator's key.
#include "support/apple_home_fixtures.h"
#include "support/fake_apple_music_api.h"
#include "kugou/support/kugou_account_fixtures.h"
#include "kugou/support/kugou_open_api_fake.h"

#include <QtCore/QCommandLineParser>
#include <QtGui/QGuiApplication>
#include <QtNetwork/QHostAddress>

#include <cstdio>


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
    const QCommandLineOption kugouOption(QStringLiteral("kugou-port"), QStringLiteral("Port of the Kugou open API fake."), QStringLiteral("port"),
                                         QStringLiteral("8802"));
    parser.addOption(addressOption);
    parser.addOption(appleOption);
    parser.addOption(kugouOption);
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
    std::printf("Apple Music fake on http://%s:%u\n", qPrintable(address.toString()), unsigned(port));

    kugoufake::KugouOpenApiFake kugou;
    // The signing key the simulated players hand out with their credentials.
    kugou.setPkey(QStringLiteral("kgpk_7f3a9c1e5b2d4086af1c3e5b7d9f0a2c"));
    const quint16 kugouPort = quint16(parser.value(kugouOption).toUInt());
    if (!kugou.start(address, kugouPort)) {
        std::fprintf(stderr, "Kugou fake: cannot listen on %s:%u\n", qPrintable(address.toString()), unsigned(kugouPort));
        return 1;
    }
    kugoufake::installKugouAccountDemoRoutes(kugou);
    std::printf("Kugou open API fake on %s\n", qPrintable(kugou.baseUrl()));
    std::fflush(stdout);
    return app.exec();
}
