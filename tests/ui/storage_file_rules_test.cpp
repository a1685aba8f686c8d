/*
 * Pins down the rules by which file rows are judged: which names count as music, which icon a name
 * gets on a volume or on a server, when two paths mean the same file, and how the row model and
 * the breadcrumb bar act on that. The volume and server icon rules disagree on some names, such as
 * .lrc and .pdf, so each has its own table. Each slot ending in _data fills the table for the slot
 * of the same name, and its column names and types must match the QFETCH lines there. No device or
 * simulator is involved.
 */
#include "screens/storage/storage_breadcrumb_bar.h"
#include "screens/storage/storage_file_list_model.h"
#include "screens/storage/storage_file_rules.h"
#include "support/test_registry.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QtTest>

// Lets the enum travel through QVariant, which QTest columns and QFETCH rely on. It has to come
// before the first use of the type in a table.
Q_DECLARE_METATYPE(StorageFileIcon)

// Which names the file browsers play, and the icon each row gets.
class StorageFileRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Taken together the rows say that only the text after the last full stop counts, in any case.
    // "a.mp3.txt" ends in "txt" and is refused, ".mp3" has nothing before the stop and still
    // passes, and "flac" has no stop at all.
    void musicFileRule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("music");
        QTest::newRow("upper-case flac") << "Track01.FLAC" << true;
        QTest::newRow("mixed-case dsf") << "a.DSF" << true;
        QTest::newRow("disc image") << "image.iso" << true;
        QTest::newRow("cue sheet") << "disc.Cue" << true;
        QTest::newRow("two-letter wv") << "x.wv" << true;
        QTest::newRow("name is an extension") << "flac" << false;
        QTest::newRow("no full stop") << "song_flac" << false;
        QTest::newRow("photo") << "cover.jpg" << false;
        QTest::newRow("extension then more") << "a.mp3.txt" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("only the extension with a dot") << ".mp3" << true;
    }
    void musicFileRule()
    {
        QFETCH(QString, name);
        QFETCH(bool, music);
        QCOMPARE(StorageFileRules::isMusicFile(name), music);
    }

    void everyMusicExtensionInAnyCase()
    {
        const QStringList extensions = QStringLiteral("mp3 mp2 wav ogg flac aac wma m4a ape opus 3gp mid midi amr mmf m4r alac "
                                                      "aiff aif dsf dff mqa wv ac3 dts mka iso mds mdf cue dsd")
                                           .split(QLatin1Char(' '));
        // Guards the list itself. If the space at the end of the first literal were lost, "alac"
        // and "aiff" would join into one word and the count would drop to 30.
        QCOMPARE(extensions.size(), 31);
        for (const QString &extension : extensions) {
            // Each extension is tried in both cases across two rules: "song.MP3" must be playable
            // and "Song.mp3" must get the music icon on a server.
            QVERIFY2(StorageFileRules::isMusicFile(QStringLiteral("song.") + extension.toUpper()), qPrintable(extension));
            QCOMPARE(StorageFileRules::serverIconFor(QStringLiteral("Song.") + extension), StorageFileIcon::music);
        }
    }

    // The type is decided before the extension: "album.mp3" of type "folder" stays a folder, while
    // an empty type is handled like "file".
    void volumeIconRule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<StorageFileIcon>("icon");
        QTest::newRow("folder named like music") << "album.mp3" << "folder" << StorageFileIcon::folder;
        QTest::newRow("music") << "Track01.FLAC" << "file" << StorageFileIcon::music;
        QTest::newRow("no type is a file") << "a.mp3" << "" << StorageFileIcon::music;
        QTest::newRow("photo") << "cover.JPG" << "file" << StorageFileIcon::photo;
        QTest::newRow("webp") << "x.webp" << "file" << StorageFileIcon::photo;
        QTest::newRow("lyrics are text here") << "song.lrc" << "file" << StorageFileIcon::text;
        QTest::newRow("json") << "meta.json" << "file" << StorageFileIcon::text;
        QTest::newRow("pdf is other here") << "booklet.pdf" << "file" << StorageFileIcon::other;
        QTest::newRow("no extension") << "README" << "file" << StorageFileIcon::other;
    }
    void volumeIconRule()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(StorageFileIcon, icon);
        QCOMPARE(StorageFileRules::iconFor(name, type), icon);
    }

    // Differs from the volume table for the same names: here "song.lrc" is other and "booklet.pdf"
    // is text, the reverse of what a volume shows.
    void serverIconRule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<StorageFileIcon>("icon");
        QTest::newRow("upper-case flac") << "A.FLAC" << StorageFileIcon::music;
        QTest::newRow("heic photo") << "IMG.HEIC" << StorageFileIcon::photo;
        QTest::newRow("raw camera file") << "shot.nef" << StorageFileIcon::photo;
        QTest::newRow("svg") << "logo.svg" << StorageFileIcon::photo;
        QTest::newRow("pdf document") << "booklet.pdf" << StorageFileIcon::text;
        QTest::newRow("yaml") << "c.yml" << StorageFileIcon::text;
        QTest::newRow("lyrics are other here") << "song.lrc" << StorageFileIcon::other;
        QTest::newRow("no full stop") << "flac" << StorageFileIcon::other;
        QTest::newRow("trailing full stop") << "name." << StorageFileIcon::other;
    }
    void serverIconRule()
    {
        QFETCH(QString, name);
        QFETCH(StorageFileIcon, icon);
        QCOMPARE(StorageFileRules::serverIconFor(name), icon);
        // Every name is asked for once more with the second argument set, which must win over the
        // extension: "A.FLAC" turns from music into folder.
        QCOMPARE(StorageFileRules::serverIconFor(name, true), StorageFileIcon::folder);
    }

    // Backslashes are read as slashes and the rest is compared exactly, so a difference in case or
    // a slash at the end makes two different paths.
    void pathsMatchOnlyFoldsBackslashes()
    {
        QVERIFY(StorageFileRules::pathsMatch(QStringLiteral("\\mnt\\usb\\a.mp3"), QStringLiteral("/mnt/usb/a.mp3")));
        QVERIFY(!StorageFileRules::pathsMatch(QStringLiteral("/mnt/USB/a.mp3"), QStringLiteral("/mnt/usb/a.mp3")));
        QVERIFY(!StorageFileRules::pathsMatch(QStringLiteral("/mnt/usb/a.mp3/"), QStringLiteral("/mnt/usb/a.mp3")));
    }

    void everyIconPaintsSomething()
    {
        for (StorageFileIcon icon : {StorageFileIcon::folder, StorageFileIcon::music, StorageFileIcon::photo,
                                     StorageFileIcon::text, StorageFileIcon::other}) {
            // The image starts fully transparent, so any alpha found at its centre must come from
            // the icon.
            QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            StorageFileRules::paintIcon(painter, icon, QRectF(0, 0, 24, 24));
            // Painting is ended before the pixel is read, so the drawing is complete in the image
            // by then.
            painter.end();
            QVERIFY(qAlpha(image.pixel(12, 12)) > 0);
            QVERIFY(StorageFileRules::iconAssetPath(icon).startsWith(QLatin1String("assets/images/")));
        }
    }

    void highlightRepaintsOnlyChangedRows()
    {
        StorageFileListModel model;
        QString playing = QStringLiteral("/v/b.mp3");
        // The check holds playing by reference, so assigning a new path later changes what it
        // answers without setting it again.
        model.setHighlightCheck([&playing](const StorageFileRow &row) { return StorageFileRules::pathsMatch(row.path, playing); });
        // Row 0 is a folder with the very path being played, and row 2 has that path written with
        // backslashes. Only row 2 may be marked.
        model.setRows({{QStringLiteral("d"), QStringLiteral("/v/b.mp3"), true},
                       {QStringLiteral("a.mp3"), QStringLiteral("/v/a.mp3")},
                       {QStringLiteral("b.mp3"), QStringLiteral("\\v\\b.mp3")}});
        QVERIFY(!model.isHighlighted(0)); // folders are never marked
        QVERIFY(!model.isHighlighted(1));
        QVERIFY(model.isHighlighted(2));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        playing = QStringLiteral("/v/a.mp3");
        // Playing moves from b.mp3 to a.mp3, so row 2 loses its mark and row 1 gains one: two
        // signals, one per changed row. The second refresh finds nothing new and the count stays
        // at 2.
        model.refreshHighlights();
        QCOMPARE(changed.size(), 2);
        model.refreshHighlights();
        QCOMPARE(changed.size(), 2);
        QVERIFY(model.isHighlighted(1));
    }

    void breadcrumbReportsAllButTheLastCrumb()
    {
        StorageBreadcrumbBar bar;
        bar.resize(400, StorageBreadcrumbBar::kHeight);
        bar.setCrumbs({QStringLiteral("Root Directory"), QStringLiteral("USB"), QStringLiteral("Music")});
        QSignalSpy tapped(&bar, &StorageBreadcrumbBar::crumbTapped);
        // Crumb 2 is the last, the place already shown, so a click there reports nothing; crumb 1
        // reports its own index.
        QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.crumbRect(2).center());
        QCOMPARE(tapped.size(), 0);
        QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.crumbRect(1).center());
        QCOMPARE(tapped.size(), 1);
        QCOMPARE(tapped.at(0).at(0).toInt(), 1);
        // A long way scrolls so that the place shown stays in view.
        QStringList deep{QStringLiteral("Root Directory")};
        for (int i = 0; i < 12; ++i)
            deep.append(QStringLiteral("Folder %1").arg(i));
        // The root and twelve folders make 13 crumbs, so index 12 is the last. It must end within
        // the bar's width of 400, which pushes crumb 0 out past the left edge.
        bar.setCrumbs(deep);
        QVERIFY(bar.crumbRect(12).right() <= bar.width());
        QVERIFY(bar.crumbRect(0).left() < 0);
    }
};

// The moc output is included after the class because a Q_OBJECT class defined in a .cpp file needs
// it there.
VH_TEST_CLASS(StorageFileRulesTest)
#include "storage_file_rules_test.moc"
