#include "dac_home_support.h"

#include "support/still_window.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtCore/QSet>

using namespace dachometest;
using devicesim::SimDac;

namespace {

const QString kDacHomeScreenshotsHost = QStringLiteral("127.0.149.30");

QString shotDir()
{
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/dac_home"));
    QDir().mkpath(dir);
    return dir;
}

void save(QWidget *widget, const QString &name)
{
    const QImage image = widget->grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    QVERIFY2(colours.size() > 2, qPrintable(name + QStringLiteral(" rendered empty")));
    QVERIFY(vhtest::saveShot(image, QDir(shotDir()).filePath(name + QStringLiteral(".png"))));
}

} // namespace

// The DAC home and its sheets in three themes and in English, Chinese and Arabic (German and
// Russian for the card titles), saved under build-test/screenshots/dac_home for a look by eye.
class DacHomeScreenshotsTest : public QObject {
    Q_OBJECT
    DacHomeRig rig;

private Q_SLOTS:
    void initTestCase() { QVERIFY(rig.start(kDacHomeScreenshotsHost)); }
    void cleanupTestCase()
    {
        rig.shutdown();
        S::activate(QStringLiteral("en"));
    }

    void shots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("theme");
        for (const char *lang : {"en", "zh", "ar"})
            for (AppTheme t : {AppTheme::blue, AppTheme::white, AppTheme::dark})
                QTest::newRow(qPrintable(QString::fromLatin1(lang) + u'_' + ThemeProvider::themeName(t).toLower()))
                    << QString::fromLatin1(lang) << int(t);
        for (const char *lang : {"de", "ru"})
            QTest::newRow(qPrintable(QString::fromLatin1(lang) + u"_dark"_qs)) << QString::fromLatin1(lang) << int(AppTheme::dark);
    }
    void shots()
    {
        QFETCH(QString, language);
        QFETCH(int, theme);
        QVERIFY(S::activate(language));
        const QString suffix = u'_' + language + u'_' + ThemeProvider::themeName(AppTheme(theme)).toLower();
        const Qt::LayoutDirection direction = language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight;
        const QSize size(402, 874);

        // No readings yet.
        QVERIFY(rig.open(false, size, AppTheme(theme), direction));
        QTest::qWait(30);
        save(rig.window.get(), QStringLiteral("home_empty") + suffix);

        // PCM 44.1 kHz with a phone linked.
        rig.dac->setDecodeFormat(QStringLiteral("PCM"), 44100);
        rig.dac->setBluetoothStatus(2);
        rig.dac->setModeReadBack(SimDac::ModeReadBack::confirm);
        rig.dac->setNodeXml(QStringLiteral("netRemote.sys.mode"), QStringLiteral("<u32>1</u32>"));
        rig.dac->setNodeXml(QStringLiteral("netRemote.sys.audio.mute"), QStringLiteral("<u8>0</u8>"));
        QVERIFY(rig.open(true, size, AppTheme(theme), direction));
        QVERIFY(DacHomeRig::waitFor([&] { return rig.provider->playback().audioInfo && !rig.provider->playback().audioInfo->isStale; }));
        QTest::qWait(30);
        save(rig.window.get(), QStringLiteral("home_pcm_bluetooth") + suffix);

        // The input sheet with a busy entry.
        rig.dac->setModeReadBack(SimDac::ModeReadBack::silent);
        rig.child<DacHomeControlCard>(QStringLiteral("dac-home-input"))->click();
        DacOptionSheet *sheet = rig.waitForSheet(QStringLiteral("dac-input-sheet"));
        QVERIFY(sheet);
        sheet->tiles()[2]->click();
        QTest::qWait(60);
        save(rig.window.get(), QStringLiteral("sheet_input_busy") + suffix);
        QVERIFY(DacHomeRig::waitFor([&] { return !rig.page->pendingSourceKey(); }, 8000));
        // A change the DAC confirmed closes the sheet itself.
        if (rig.child<DacOptionSheet>(QStringLiteral("dac-input-sheet")))
            rig.root->pop();
        QVERIFY(rig.sheetClosed(QStringLiteral("dac-input-sheet")));
        // The unconfirmed change put the page back on Bluetooth; the DAC goes back there too.
        rig.dac->setNodeXml(QStringLiteral("netRemote.sys.mode"), QStringLiteral("<u32>1</u32>"));

        // The output sheet.
        rig.child<DacHomeControlCard>(QStringLiteral("dac-home-output"))->click();
        QVERIFY(rig.waitForSheet(QStringLiteral("dac-output-sheet")));
        QTest::qWait(30);
        save(rig.window.get(), QStringLiteral("sheet_output") + suffix);
        rig.root->pop();
        QVERIFY(rig.sheetClosed(QStringLiteral("dac-output-sheet")));

        // DSD256, muted, read at a fresh connection. After a change of input the DAC's report
        // counts only as the source's first format, so a report sent after the sheets' switches
        // back and forth may be the second one for its source and be ignored.
        rig.dac->setModeReadBack(SimDac::ModeReadBack::confirm);
        rig.dac->setDecodeFormat(QStringLiteral("DSD"), 11289600);
        rig.dac->setNodeXml(QStringLiteral("netRemote.sys.audio.mute"), QStringLiteral("<u8>1</u8>"));
        QVERIFY(rig.open(true, size, AppTheme(theme), direction));
        QVERIFY(DacHomeRig::waitFor([&] {
            const DacPlaybackState &playback = rig.provider->playback();
            return playback.audioInfo && !playback.audioInfo->isStale && playback.audioInfo->format == QLatin1String("DSD") && playback.muted
                && !rig.provider->isRefreshingPlayback();
        }));
        QTest::qWait(30);
        save(rig.window.get(), QStringLiteral("home_dsd_muted") + suffix);
        rig.dac->setNodeXml(QStringLiteral("netRemote.sys.audio.mute"), QStringLiteral("<u8>0</u8>"));
    }
};

VH_TEST_CLASS(DacHomeScreenshotsTest)

#include "dac_home_screenshots_test.moc"
