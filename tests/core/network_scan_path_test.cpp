/*
 * Checks, row by row, how a folder picked on a network server becomes the path the player scans. A
 * scan path of its own takes precedence; otherwise an NFS folder at or below the browse root maps
 * to a mount folder built from the address and the root's last name, and the remaining rows keep
 * the given folder apart from tidying.
 */
#include "core/utils/network_scan_path_utils.h"

#include "support/test_registry.h"

#include <QtTest/QtTest>

// Where the player scans a folder marked on a network server.
class NetworkScanPathTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void resolve_data()
    {
        QTest::addColumn<QString>("scanPath");
        QTest::addColumn<QString>("folderPath");
        QTest::addColumn<QString>("browseRoot");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected");
        const QString a = QStringLiteral("10.0.0.5");
        // The worked examples.
        QTest::newRow("own scan path wins") << " /mnt/smb/box#share/ " << "/anything" << "/x" << "NFS" << a << "/mnt/smb/box#share";
        QTest::newRow("blank folder") << "" << "   " << "/x" << "NFS" << a << "";
        // Backslashes become slashes and the trailing one goes. The result is already under /mnt,
        // so it is not mapped again although the type is NFS.
        QTest::newRow("backslashes under /mnt") << "" << "\\mnt\\usb\\music\\" << "/x" << "NFS" << a << "/mnt/usb/music";
        QTest::newRow("smb as given") << "" << "/share/music/" << "/share" << "SMB" << a << "/share/music";
        // The last name of the root, music, joins the address with a '#'. The lower-case type
        // counts as NFS too.
        QTest::newRow("the browse root itself") << "" << "/volume1/music" << "/volume1/music" << "nfs" << a << "/mnt/nfs/10.0.0.5#music";
        // What follows the root, jazz, is appended to the mount folder: /volume1/music/jazz/ loses
        // its last slash and its root.
        QTest::newRow("below the root") << "" << "/volume1/music/jazz/" << "/volume1/music" << "NFS" << a << "/mnt/nfs/10.0.0.5#music/jazz";
        QTest::newRow("relative") << "" << "jazz" << "/volume1/music" << "NFS" << a << "/mnt/nfs/10.0.0.5#music/jazz";
        QTest::newRow("outside the root") << "" << "/other/jazz" << "/volume1/music" << "NFS" << a << "/other/jazz";
        // Without an address no mount name can be formed, so the folder comes back as given.
        QTest::newRow("no address") << "" << "/volume1/music" << "/volume1/music" << "NFS" << "" << "/volume1/music";
        // A root made of slashes has no last name to put after the '#'.
        QTest::newRow("root of slashes") << "" << "/a/b" << "/" << "NFS" << a << "/a/b";
        // What the browser sends: folder values are names, paths may be relative.
        QTest::newRow("nfs share by name") << "" << "music" << "music" << " nfs " << a << "/mnt/nfs/10.0.0.5#music";
        QTest::newRow("nfs below by name") << "" << "music/jazz" << "music" << "NFS" << a << "/mnt/nfs/10.0.0.5#music/jazz";
        QTest::newRow("nfs with the player's path") << "/mnt/nfs/10.0.0.5#music/jazz/" << "music/jazz" << "music" << "NFS" << a
                                                    << "/mnt/nfs/10.0.0.5#music/jazz";
        QTest::newRow("smb relative stays") << "" << "media/Live" << "media" << "SMB" << a << "media/Live";
        QTest::newRow("smb with the player's path") << "/mnt/smb/10.0.0.5#media" << "media" << "media" << "SMB" << a
                                                    << "/mnt/smb/10.0.0.5#media";
        // Trimming trailing slashes must not turn this into an empty path.
        QTest::newRow("lone slash") << "" << "/" << "/" << "NFS" << a << "/";
    }
    void resolve()
    {
        QFETCH(QString, scanPath);
        QFETCH(QString, folderPath);
        QFETCH(QString, browseRoot);
        QFETCH(QString, type);
        QFETCH(QString, address);
        QFETCH(QString, expected);
        // The arguments come in another order than the columns. All five are strings, so a swapped
        // pair would still compile.
        QCOMPARE(resolveNetworkScanPath(folderPath, browseRoot, scanPath, address, type), expected);
    }
};

VH_TEST_CLASS(NetworkScanPathTest)

#include "network_scan_path_test.moc"
