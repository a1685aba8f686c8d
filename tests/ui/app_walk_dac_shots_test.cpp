#include "app_walk_support.h"
#include "dac_home_support.h"

#include "support/test_support.h"

using namespace appwalk;
using namespace dachometest;
using devicesim::SimDac;

namespace {

const QString kDacHost = QStringLiteral("127.0.88.7");

} // namespace

// The DAC's home and its sheets in a desktop window, in the walks' looks: each stop is shot
// under build-test/screenshots/app and checked as the app walks check theirs (the kit's
// controls, no raw value, the leading edge in Arabic, contrast in the white theme).
class AppWalkDacShotsTest : public QObject {
    Q_OBJECT
    DacHomeRig rig;

    // The page checked is the one on top: the home, or a sheet over it (the home beneath is
    // dimmed by the sheet's scrim).
    void shoot(const Look &look, const QString &name, QWidget *page = nullptr)
    {
        const QStringList problems = shootAndCheck(rig.window.get(), page ? page : rig.page.data(), look, name);
        QVERIFY2(problems.isEmpty(), qPrintable(name + QStringLiteral(": ") + problems.join(QStringLiteral("; "))));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(rig.start(kDacHost)); }
    void cleanupTestCase()
    {
        rig.shutdown();
        S::activate(QStringLiteral("en"));
    }

    void walk_data() { addLookRows(); }
    void walk()
    {
        QFETCH(int, theme);
        QFETCH(QString, language);
        QFETCH(QSize, size);
        const Look look{AppTheme(theme), language, size};
        QVERIFY(S::activate(language));
        const Qt::LayoutDirection direction = language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight;

        rig.dac->setDecodeFormat(QStringLiteral("PCM"), 96000);
        rig.dac->setBluetoothStatus(2);
        rig.dac->setModeReadBack(SimDac::ModeReadBack::confirm);
        QVERIFY(rig.open(true, size, AppTheme(theme), direction));
        QVERIFY(DacHomeRig::waitFor([&] { return rig.provider->playback().audioInfo && !rig.provider->playback().audioInfo->isStale; }));
        QTest::qWait(200);
        shoot(look, QStringLiteral("dac_home"));
        // The volume track runs from the leading edge: right to left, a press near the right
        // end asks for a low volume. Let go where the knob was, the volume stays.
        auto *track = rig.page->findChild<DacVolumeTrack *>();
        QVERIFY(track);
        const double before = track->value();
        const bool rtl = direction == Qt::RightToLeft;
        const int y = track->height() / 2;
        QTest::mousePress(track, Qt::LeftButton, {}, QPoint(rtl ? track->width() - 4 : 4, y));
        QVERIFY2(track->gestureValue() && *track->gestureValue() < 0.05, qPrintable(QString::number(track->gestureValue().value_or(-1))));
        const int back = int(before * track->width());
        QTest::mouseRelease(track, Qt::LeftButton, {}, QPoint(rtl ? track->width() - back : back, y));
        QTest::qWait(300);

        rig.child<DacHomeControlCard>(QStringLiteral("dac-home-input"))->click();
        DacOptionSheet *input = rig.waitForSheet(QStringLiteral("dac-input-sheet"));
        QVERIFY(input);
        QTest::qWait(300);
        shoot(look, QStringLiteral("dac_input_sheet"), input);
        rig.root->pop();
        QVERIFY(rig.sheetClosed(QStringLiteral("dac-input-sheet")));

        rig.child<DacHomeControlCard>(QStringLiteral("dac-home-output"))->click();
        DacOptionSheet *output = rig.waitForSheet(QStringLiteral("dac-output-sheet"));
        QVERIFY(output);
        QTest::qWait(300);
        shoot(look, QStringLiteral("dac_output_sheet"), output);
        rig.root->pop();
        QVERIFY(rig.sheetClosed(QStringLiteral("dac-output-sheet")));
        rig.closeWindow();
    }
};

VH_TEST_CLASS(AppWalkDacShotsTest)

#include "app_walk_dac_shots_test.moc"
