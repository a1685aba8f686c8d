/*
 * Checks which name the app bar shows, how its buttons act, and from which source the cover widget
 * takes its picture. initTestCase() starts a loopback HTTP peer, points the device client at it
 * and installs a recording URL launcher; both serve the whole class. init() clears saved devices
 * and cached covers before each test function or data row, so none depends on what ran before.
 * Covers that load in the background are awaited with the QTRY macros, while states that must hold
 * right after construction are compared directly.
 */
#include "core/constants/app_constants.h"
#include "kit/navigation/app_scope.h"
#include "core/platform/platform_plugins.h"
#include "core/services/diagnostic_log_service.h"
#include "core/utils/preferences_utils.h"
#include "data/services/device_clients.h"
#include "generated/l10n/app_localizations.h"
#include "kit/widgets/common/common_app_bar.h"
#include "kit/widgets/common/cover_image_cache.h"
#include "kit/widgets/common/overlay_layer.h"
#include "kit/widgets/common/shared_music_cover_widget.h"
#include "providers/dac_device_provider.h"
#include "providers/locale_provider.h"
#include "providers/mdns_device_provider.h"
#include "support/test_registry.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtCore/QUrlQuery>
#include <QtGui/QImageWriter>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>

#include <memory>

namespace {

// A loopback address of this test's own. The artwork addresses in the tests below spell it out
// together with port 5000, so a change here has to be made there too.
const QHostAddress kPeer(QStringLiteral("127.0.0.112"));

// A square of one colour. The default 120 pixels exceed the 54 and 60 pixel covers below, so their
// size checks show that the picture was scaled down.
QByteArray pngBytes(const QColor &color, int size = 120)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The device's cover endpoint on a loopback address: "slow" answers after 300 ms,
// "missing" with 404, anything else at once; "/art.png" is service artwork.
class CoverPeer : public QTcpServer {
public:
    CoverPeer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket *socket = nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
        });
    }
    QStringList paths;

private:
    void serve(QTcpSocket *socket)
    {
        const QByteArray head = socket->readAll();
        const QList<QByteArray> words = head.split(' ');
        if (words.size() < 2)
            return;
        // From "GET /music/cover?path=slow HTTP/1.1" the second word is the target: its path is
        // "/music/cover" and its query "path=slow".
        const QUrl url(QString::fromLatin1(words.at(1)));
        // The question mark is added even without a query, so the artwork request is kept as
        // "/art.png?".
        paths << url.path() + QLatin1Char('?') + url.query(QUrl::FullyDecoded);
        const QString path = QUrlQuery(url).queryItemValue(QStringLiteral("path"), QUrl::FullyDecoded);
        // Each connection carries one answer. disconnectFromHost() still sends what is waiting to
        // be written before it closes.
        auto reply = [socket](int status, const QByteArray &body) {
            socket->write("HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Not Found")
                          + "\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: "
                          + QByteArray::number(body.size()) + "\r\n\r\n" + body);
            socket->disconnectFromHost();
        };
        if (path == QLatin1String("missing")) {
            reply(404, QByteArray());
        } else if (path == QLatin1String("slow")) {
            QPointer<QTcpSocket> guard(socket);
            // With the socket as the timer's context, the late answer is dropped if the client has
            // gone and the socket was destroyed.
            QTimer::singleShot(300, socket, [guard, reply] {
                if (guard)
                    reply(200, pngBytes(Qt::green));
            });
        } else {
            // The colours tell the tests where a picture came from: blue is service artwork, green
            // the slow cover and red any other device cover.
            reply(200, pngBytes(url.path() == QLatin1String("/art.png") ? Qt::blue : Qt::red));
        }
    }
};

// Stands in for the system's URL opener. The address is noted before the result is given, so a
// refused launch can be checked as well.
class FakeUrlLauncher : public UrlLauncherPlugin {
public:
    bool isAvailable() const override { return true; }
    bool canLaunch(const QUrl &) const override { return true; }
    bool launch(const QUrl &url) override
    {
        launched << url.toString();
        return succeed;
    }
    bool succeed = true;
    QStringList launched;
};

// Builds a track whose file is "/music/<title>.flac". Leaving out both optional values gives a
// track without a cover source, which is how the default picture is reached.
MusicModel song(const QString &title, std::optional<QString> coverArt = std::nullopt,
                std::optional<QString> localPath = std::nullopt)
{
    return MusicModel::Builder(title, QStringLiteral("/music/") + title + QStringLiteral(".flac"))
            .set(MusicModel::Text::title, title)
            .set(MusicModel::Text::coverArt, coverArt)
            .set(MusicModel::Text::localPath, localPath)
            .build();
}

} // namespace

class AppBarAndCoversTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The expected button names below are English.
        S::activate(QStringLiteral("en"));
        // The port is fixed, so this fails if something else already listens there. A failure here
        // keeps Qt Test from running the test functions.
        QVERIFY(m_peer.listen(kPeer, 5000));
        // From here on a cover path such as "slow" is asked of the peer as /music/cover?path=slow.
        DeviceClients::instance().http().setMdnsDevice(ServiceInfo{.name = QStringLiteral("Sim"), .address = kPeer.toString(), .port = 5000});
        PlatformPlugins::set(PluginKind::UrlLauncher, &m_launcher);
        QVERIFY(m_logDir.isValid());
        DiagnosticLogService::instance().initialize(m_logDir.path());
    }
    // The launcher was registered by address and is a member of this object, so it is withdrawn
    // before the object goes.
    void cleanupTestCase() { PlatformPlugins::set(PluginKind::UrlLauncher, nullptr); }

    // A cover or device left by an earlier test could otherwise satisfy a later one without the
    // work it means to check.
    void init()
    {
        PreferencesUtils::instance().clearLastConnectedDevice();
        PreferencesUtils::instance().saveRecentDevices({});
        CoverImageCache::instance().clear();
    }

    // The rows fix an order of precedence: a usable player, then a connected DAC, then the saved
    // player's name. Saved DACs suppress that last step and leave the title empty, and an empty
    // saved name gives way to the first recent device.
    void appBarTitle_data()
    {
        QTest::addColumn<bool>("playerUsable");
        QTest::addColumn<bool>("reachableOnly");
        QTest::addColumn<bool>("dacConnected");
        QTest::addColumn<bool>("savedDacs");
        QTest::addColumn<QString>("lastName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("usable player wins over a DAC") << true << false << true << true << "Saved" << "Living Room";
        QTest::newRow("reachable, not connected: saved name") << false << true << false << false << "Saved" << "Saved";
        QTest::newRow("DAC connected") << false << false << true << true << "Saved" << "Desk DAC";
        QTest::newRow("saved DACs hide the saved player") << false << false << false << true << "Saved" << "";
        QTest::newRow("empty last name: first recent") << false << false << false << false << "" << "Kitchen";
    }
    void appBarTitle()
    {
        QFETCH(bool, playerUsable);
        QFETCH(bool, reachableOnly);
        QFETCH(bool, dacConnected);
        QFETCH(bool, savedDacs);
        QFETCH(QString, lastName);
        QFETCH(QString, expected);
        PreferencesUtils &prefs = PreferencesUtils::instance();
        // The row's own name is saved second, which makes it the last connected device. The
        // differing addresses keep the two records apart.
        prefs.saveLastConnectedDevice(QStringLiteral("Kitchen"), QStringLiteral("10.0.0.9"), 5000);
        prefs.saveLastConnectedDevice(lastName, QStringLiteral("10.0.0.8"), 5000);
        if (lastName.isEmpty()) {
            // Keep the kitchen record first in the recent list.
            QList<QVariantMap> recent = prefs.getRecentDevices();
            std::reverse(recent.begin(), recent.end());
            prefs.saveRecentDevices(recent);
        }
        QWidget host;
        MdnsDeviceProvider mdns;
        DacDeviceProvider dac;
        // Both providers are published on the host before the bar is created under it, so the bar
        // can find them from the start.
        AppScope::publish(&host, &mdns);
        AppScope::publish(&host, &dac);
        // The last two arguments separate reachable from connected: the usable player gives true
        // and true, the row that is reachable but not connected gives true and false, the
        // remaining rows false and false.
        mdns.setState(ServiceInfo{.name = QStringLiteral("Living Room")}, false, playerUsable || reachableOnly,
                      playerUsable);
        dac.setState(dacConnected, ServiceInfo{.name = QStringLiteral("Desk DAC")}, savedDacs);
        // The host is the bar's parent and deletes it.
        auto *bar = new CommonAppBar(std::nullopt, 40, {}, &host);
        host.resize(402, 40);
        host.show();
        QTRY_COMPARE(bar->title(), expected);
        QCOMPARE(bar->height(), 40);
        QCOMPARE(bar->manualButton()->accessibleName(), QStringLiteral("User Manual"));
        QCOMPARE(bar->editButton()->accessibleName(), QStringLiteral("Edit"));
    }

    void appBarEditAndManual()
    {
        QWidget host;
        LocaleProvider locale(AppLocale{QStringLiteral("zh"), QStringLiteral("TW"), QString()}, nullptr);
        AppScope::publish(&host, &locale);
        int edits = 0;
        auto *bar = new CommonAppBar(std::nullopt, 40, [&] { ++edits; }, &host);
        host.show();
        bar->editButton()->click();
        QCOMPARE(edits, 1);
        // The region plays no part: zh with TW leads to the manual for zh.
        QCOMPARE(bar->manualUrl(), AppConstants::manualUrlForLanguageCode(QStringLiteral("zh")));
        locale.setLocale(AppLocale{QStringLiteral("de"), QString(), QString()});
        // German falls back to the English manual. The next check makes sure the English and
        // Chinese addresses differ, since otherwise these comparisons would prove little.
        QCOMPARE(bar->manualUrl(), AppConstants::manualUrlForLanguageCode(QStringLiteral("en")));
        QVERIFY(bar->manualUrl() != AppConstants::manualUrlForLanguageCode(QStringLiteral("zh")));

        m_launcher.launched.clear();
        // The refusal sends the click down the error path. The list is emptied first so that the
        // count of one below belongs to this click.
        m_launcher.succeed = false;
        bar->manualButton()->click();
        QTRY_COMPARE(m_launcher.launched.size(), 1);
        m_launcher.succeed = true;
        // The expected message is built from the address the launcher was really given, in the
        // language active now.
        const QString expected = S::of().errorCannotOpenUrl(m_launcher.launched.first());
        // The file is opened anew at each poll, so text written since the last one is seen. A log
        // that cannot be opened yet reads as empty, and the wait goes on.
        auto logText = [] {
            QFile log(DiagnosticLogService::instance().logPath(0));
            return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
        };
        QTRY_VERIFY2(logText().contains(expected), qPrintable(logText().right(400)));
        // The user is told too: a desktop without a browser would otherwise open nothing.
        QTRY_COMPARE(OverlayLayer::of(bar)->entries().size(), 1);
        locale.setLocale(AppLocale{QStringLiteral("en"), QString(), QString()});
    }

    void coverDecodeSize()
    {
        // The size is the logical size times the pixel ratio: 60 at 1.5 gives 90, and 54 at 2.0
        // gives 108. A ratio of 0 counts as 1, so 48 stays 48 instead of becoming an empty
        // picture.
        QCOMPARE(SharedMusicCoverWidget::_cacheSizeFor(60, 1.5), 90);
        QCOMPARE(SharedMusicCoverWidget::_cacheSizeFor(54, 2.0), 108);
        QCOMPARE(SharedMusicCoverWidget::_cacheSizeFor(48, 0.0), 48);
    }

    // Covers come in whatever format the player or a service sends: the common ones are read with
    // their format named from the first bytes, the others by probing, each scaled as asked.
    void coverDecodeFormats_data()
    {
        QTest::addColumn<QByteArray>("format");
        for (const char *format : {"png", "jpeg", "gif", "bmp", "webp", "tiff"})
            QTest::newRow(format) << QByteArray(format);
    }

    void coverDecodeFormats()
    {
        QFETCH(QByteArray, format);
        // Which formats can be written depends on the installed Qt image plugins, so a row without
        // a writer is skipped rather than failed.
        if (!QImageWriter::supportedImageFormats().contains(format))
            QSKIP("no writer for this format here");
        // Twice the requested size in both directions, so the result must have been scaled from 40
        // by 20 to 20 by 10.
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(QColor(200, 40, 40));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(QImageWriter(&buffer, format).write(picture));
        const QImage read = CoverImageCache::decode(bytes, QSize(20, 10));
        QVERIFY2(!read.isNull(), format.constData());
        QCOMPARE(read.size(), QSize(20, 10));
        // Lossy formats shift colours a little, so a red value from 177 to 223 is accepted for the
        // original 200.
        QVERIFY(qAbs(QColor(read.pixel(10, 5)).red() - 200) < 24);
        // The first bytes announce a JPEG but no picture follows. Recognising the format must not
        // be enough: the result has to be null.
        QVERIFY(CoverImageCache::decode(QByteArray("\xFF\xD8\xFF not a picture"), QSize(20, 10)).isNull());
    }

    void defaultPictureIsStablePerTitle()
    {
        const MusicModel a = song(QStringLiteral("Blue in Green"));
        SharedMusicCoverWidget first(a, 48);
        SharedMusicCoverWidget second(a, 48);
        QCOMPARE(first.shown(), SharedMusicCoverWidget::Shown::defaultPicture);
        QCOMPARE(first.defaultPictureName(), second.defaultPictureName());
        QSet<QString> pictures;
        // Forty titles have to reach all six default pictures. The count is exact, so adding or
        // removing a picture means changing it here.
        for (int i = 0; i < 40; ++i)
            pictures << SharedMusicCoverWidget::defaultPictureFor(QStringLiteral("Song %1").arg(i));
        QCOMPARE(pictures.size(), 6);
    }

    void inlineArtwork()
    {
        const QByteArray png = pngBytes(Qt::blue);
        QString wrapped = QString::fromLatin1(png.toBase64());
        // Breaks the text into lines of 76 characters, as MIME does. Each inserted newline moves
        // the rest by one, hence the step of 77: the newlines land at 76, 153 and 230.
        for (int i = 76; i < wrapped.size(); i += 77)
            wrapped.insert(i, QLatin1Char('\n'));
        SharedMusicCoverWidget dataUri(song(QStringLiteral("x")), 60, 8,
                                       QStringLiteral("data:image/png;base64,") + wrapped);
        QTRY_COMPARE(dataUri.shown(), SharedMusicCoverWidget::Shown::image);
        QCOMPARE(dataUri.currentImage().size(), QSize(60, 60));

        // Announced before the widget is built, because the message comes while the constructor
        // runs. Qt Test also fails the function if the expected message does not arrive.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^解析第三方封面失败: ")));
        SharedMusicCoverWidget broken(song(QStringLiteral("x")), 60, 8, QStringLiteral("not base64 at all!"));
        QCOMPARE(broken.shown(), SharedMusicCoverWidget::Shown::defaultPicture);

        // Valid Base64 of bytes that are no picture.
        SharedMusicCoverWidget notPicture(song(QStringLiteral("x")), 60, 8, QStringLiteral("aGVsbG8gd29ybGQ="));
        // That nothing changes cannot be polled for, so a fixed wait gives a background decode
        // time to finish before the check.
        QTest::qWait(100);
        QCOMPARE(notPicture.shown(), SharedMusicCoverWidget::Shown::defaultPicture);

        // An address written in capitals is not taken as an address.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^解析第三方封面失败: ")));
        // The text is tried as inline picture data instead, which fails with the same message as
        // the broken Base64 above.
        SharedMusicCoverWidget capitals(song(QStringLiteral("x")), 60, 8,
                                        QStringLiteral("HTTP://127.0.0.112:5000/art.png"));
        QCOMPARE(capitals.shown(), SharedMusicCoverWidget::Shown::defaultPicture);
    }

    void networkSources()
    {
        SharedMusicCoverWidget artwork(song(QStringLiteral("x")), 60, 8, QStringLiteral("http://127.0.0.112:5000/art.png"));
        // Service artwork shows a frame while it loads, whereas the device cover below shows the
        // default picture in the meantime.
        QCOMPARE(artwork.shown(), SharedMusicCoverWidget::Shown::frame);
        QTRY_COMPARE(artwork.shown(), SharedMusicCoverWidget::Shown::image);
        QCOMPARE(artwork.currentImage().pixelColor(30, 30), QColor(Qt::blue));

        SharedMusicCoverWidget slow(song(QStringLiteral("slow song"), QStringLiteral("slow")), 60);
        QCOMPARE(slow.shown(), SharedMusicCoverWidget::Shown::defaultPicture);
        // The peer holds this answer back for 300 ms, so the default picture checked above is
        // really a state in between. The limit of 5000 ms grows to 25000 ms with the default
        // factor.
        QTRY_COMPARE_WITH_TIMEOUT(slow.shown(), SharedMusicCoverWidget::Shown::image, ::vhtest::waitBudget(5000));
        QCOMPARE(slow.currentImage().pixelColor(10, 10), QColor(Qt::green));
        // Shows that the picture was fetched from the device's cover endpoint under the track's
        // cover path.
        QVERIFY(m_peer.paths.contains(QStringLiteral("/music/cover?path=slow")));

        SharedMusicCoverWidget missing(song(QStringLiteral("gone"), QStringLiteral("missing")), 60);
        // The peer answers 404 at once, so by now the failure should have arrived and must have
        // left the default picture in place.
        QTest::qWait(300);
        QCOMPARE(missing.shown(), SharedMusicCoverWidget::Shown::defaultPicture);
    }

    void localFiles()
    {
        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("cover.png"));
        QFile file(good);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pngBytes(Qt::yellow));
        // Closed before the widget is created, so the whole picture is on disk when it is read.
        file.close();
        const QString bad = dir.filePath(QStringLiteral("broken.jpg"));
        QFile badFile(bad);
        QVERIFY(badFile.open(QIODevice::WriteOnly));
        badFile.write("not a jpeg");
        badFile.close();

        SharedMusicCoverWidget local(song(QStringLiteral("x"), std::nullopt, good), 54);
        QTRY_COMPARE(local.shown(), SharedMusicCoverWidget::Shown::image);
        QCOMPARE(local.currentImage().size(), QSize(54, 54));
        // A broken file falls through to the device cover.
        SharedMusicCoverWidget fallback(song(QStringLiteral("y"), QStringLiteral("cover-y"), bad), 54);
        QTRY_COMPARE(fallback.shown(), SharedMusicCoverWidget::Shown::image);
        // Red is the peer's answer for "cover-y", which shows that the picture came from the
        // device and not from a file.
        QCOMPARE(fallback.currentImage().pixelColor(5, 5), QColor(Qt::red));
    }

private:
    // These members last for the whole class run, since the device client and the plugin registry
    // refer to the peer and the launcher across test functions.
    CoverPeer m_peer;
    FakeUrlLauncher m_launcher;
    QTemporaryDir m_logDir;
};

// Adds the class to the registry during static initialisation, before main() walks the list; its
// name is also the argument that selects it. The .moc include below is needed because the Q_OBJECT
// class is defined in a .cpp file.
VH_TEST_CLASS(AppBarAndCoversTest)
#include "app_bar_and_covers_test.moc"
