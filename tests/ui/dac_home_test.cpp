/*
 * Checks the DAC home from two sides: its rules are called directly with small tables, and its
 * page is driven by real input events whose effect is read from both the widgets and the
 * simulator. One simulator serves the whole class, init() puts part of its state back before each
 * test, and cleanup() drops the window and the provider. A page test sets what the DAC should
 * report, opens the rig, acts, and then waits for the pending or preview state to clear before it
 * compares. Failed switches are produced by telling the simulator to stay silent.
 */
#include "dac_home_support.h"

#include "core/localization/hardcoded_ui_text.h"
#include "kit/widgets/common/snack_bar.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <QtGui/QWheelEvent>

using namespace dachometest;
using devicesim::SimDac;

namespace {

const QString kDacHomeHost = QStringLiteral("127.0.149.20");

// The texts come in tile order, so comparing the list checks the order of the entries too.
QStringList labelsOf(DacOptionSheet *sheet)
{
    QStringList out;
    for (DacSheetOptionTile *t : sheet->tiles())
        out << t->text();
    return out;
}

QList<DacSourceMode> modes(std::initializer_list<std::pair<int, const char *>> entries)
{
    QList<DacSourceMode> out;
    // Only the key and the label differ between rows; the remaining fields get the same values in
    // each entry.
    for (const auto &[key, label] : entries)
        out.append(DacSourceMode{key, QString(), QString::fromUtf8(label), true, false, std::nullopt});
    return out;
}

QString snackText(QWidget *window)
{
    const QList<SnackBar *> bars = window->findChildren<SnackBar *>();
    // Takes the last bar found when several are present, and gives an empty string when there is
    // none.
    return bars.isEmpty() ? QString() : bars.constLast()->message();
}

} // namespace

// The DAC home: its rules as tables, and the page through its real widgets, with mouse, wheel
// and keys sent offscreen, against the simulated DAC over HTTPS on loopback.
class DacHomeTest : public QObject {
    Q_OBJECT
    DacHomeRig rig;

    // Counts writes of three numbers that begin with 4; other tunnel traffic, such as the output
    // port's, is left out.
    int volumeWrites() const
    {
        int n = 0;
        for (const QList<int> &w : rig.dac->tunnelWrites())
            if (w.size() == 3 && w[0] == 4)
                ++n;
        return n;
    }
    QPoint trackPoint(double fraction) const
    {
        DacVolumeTrack *track = rig.page->findChild<DacVolumeTrack *>();
        // The position is cut to a whole pixel, which is why the previews are compared with a
        // tolerance of 0.01.
        return QPoint(int(track->width() * fraction), track->height() / 2);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(rig.start(kDacHomeHost));
        S::activate(QStringLiteral("en"));
    }
    void cleanupTestCase() { rig.shutdown(); }
    // Runs before each test and each data row, since the simulator keeps its state between them.
    // The output port, the volume and mute are not set here, so a test finds them as an earlier
    // one left them; outputSheetWithKeys, for one, ends with the port at XLR,RCA.
    void init()
    {
        rig.dac->setValidModes(QStringLiteral("inputs"));
        // Tests that need a failed switch turn this to silent themselves, and this line brings the
        // confirmation back for the next one.
        rig.dac->setModeReadBack(SimDac::ModeReadBack::confirm);
        rig.dac->setNodeXml(QStringLiteral("netRemote.sys.mode"), QStringLiteral("<u32>0</u32>"));
        rig.dac->setBluetoothStatus(0);
        rig.dac->setBluetoothDevices({});
        rig.dac->setTunnelScript(101, SimDac::TunnelScript::answer);
    }
    // Leaves the simulator running; the next open() makes a new provider and connects afresh.
    void cleanup() { rig.closeWindow(); }

    void inputOptions_data()
    {
        QTest::addColumn<QList<DacSourceMode>>("modes");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<int>>("keys");
        // Key 5 gives no entry, and Wi-Fi comes from key 11. The other entries keep the order of
        // the DAC's list.
        QTest::newRow("streaming first") << modes({{5, "Spotify"}, {11, "Wi-Fi"}, {6, "USB"}, {7, "Bluetooth"}})
                                         << QStringList{u"Wi-Fi"_qs, u"USB-DAC"_qs, QStringLiteral("蓝牙")} << QList<int>{11, 6, 7};
        QTest::newRow("spotify only at 5") << modes({{5, "Spotify"}, {6, "USB"}}) << QStringList{u"USB-DAC"_qs} << QList<int>{6};
        // USB 2 is dropped because USB Audio already stands for that kind, and Phono because it
        // has no kind; so five modes give the keys 0, 3 and 4.
        QTest::newRow("first of each kind") << modes({{0, "USB Audio"}, {1, "USB 2"}, {2, "Phono"}, {3, "Coaxial"}, {4, "HDMI ARC"}})
                                            << QStringList{u"USB-DAC"_qs, u"COA"_qs, u"IIS"_qs} << QList<int>{0, 3, 4};
    }
    void inputOptions()
    {
        QFETCH(QList<DacSourceMode>, modes);
        QFETCH(QStringList, labels);
        QFETCH(QList<int>, keys);
        QStringList gotLabels;
        QList<int> gotKeys;
        // Labels and keys are collected apart, so a right label paired with the wrong mode key
        // still fails.
        for (const DacInputSourceOption &o : DacHomeRules::_inputSourceOptions(modes)) {
            gotLabels << o.kind.label();
            gotKeys << o.mode.key;
        }
        QCOMPARE(gotLabels, labels);
        QCOMPARE(gotKeys, keys);
    }

    void inputKinds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind"); // -1: none
        QTest::newRow("Coaxial") << u"Coaxial"_qs << int(DacInputKind::coa);
        QTest::newRow("Optical") << u"Optical"_qs << int(DacInputKind::opt);
        QTest::newRow("HDMI ARC") << u"HDMI ARC"_qs << int(DacInputKind::iis);
        QTest::newRow("USB Audio") << u"USB Audio"_qs << int(DacInputKind::usb);
        QTest::newRow("AirPlay") << u"AirPlay"_qs << int(DacInputKind::wifi);
        QTest::newRow("Setup word") << u"Input Setup"_qs << int(DacInputKind::iis);
        // Together with the row above this pins down that the word has to stand alone: "Input
        // Setup" counts, "Setupbox" does not.
        QTest::newRow("setup inside a word") << u"Setupbox"_qs << -1;
        // The dashes inside the name do not prevent the match.
        QTest::newRow("I2S") << u"I-2-S"_qs << int(DacInputKind::iis);
        // The text fits two kinds, and Bluetooth has to win, so the order of the checks in
        // fromText() matters.
        QTest::newRow("Bluetooth before coa") << u"Bluetooth coax"_qs << int(DacInputKind::bluetooth);
        QTest::newRow("Chinese Bluetooth") << QStringLiteral("蓝牙") << int(DacInputKind::bluetooth);
        QTest::newRow("Phono") << u"Phono"_qs << -1;
    }
    void inputKinds()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        const std::optional<DacInputKind> got = DacInputKind::fromText(text);
        QCOMPARE(got ? int(got->value) : -1, kind);
    }

    void modelNames()
    {
        // A null model leaves the field as ServiceInfo creates it, and a null cached name leaves
        // the attribute out, which differs from an empty one.
        auto device = [](const char *model, const char *cached) {
            ServiceInfo d;
            d.name = QStringLiteral("Den DAC");
            if (model)
                d.model = QString::fromLatin1(model);
            if (cached)
                d.attributes.insert(QStringLiteral("dacModelName"), QString::fromLatin1(cached));
            return std::optional<ServiceInfo>(d);
        };
        // The device's own model names another family than the cached name, so the cached name is
        // turned down, even though one text begins with the other.
        QCOMPARE(DacHomeRules::_trustedCachedModelName(device("DAC-R4", "DAC-R4PRO")), std::nullopt);
        // The -B suffix does not change the family, so both sides agree and the cached name is
        // kept.
        QCOMPARE(DacHomeRules::_trustedCachedModelName(device("DAC-R4PRO-B", "DAC-R4PRO")), std::optional<QString>(u"DAC-R4PRO"_qs));
        QCOMPARE(DacHomeRules::_trustedCachedModelName(device(nullptr, " DAC-R2 ")), std::optional<QString>(u"DAC-R2"_qs));
        // A model that names no known family cannot contradict the cached name, so the cached name
        // is used; the row before shows that it is trimmed.
        QCOMPARE(DacHomeRules::_trustedCachedModelName(device("Something", "DAC-R6")), std::optional<QString>(u"DAC-R6"_qs));
        QCOMPARE(DacHomeRules::_trustedCachedModelName(device("DAC-R4", "  ")), std::nullopt);
        // Case is ignored and the part after the family is cut off, but only at a dash: in the
        // next line the X directly behind R4 makes the name unknown.
        QCOMPARE(DacHomeRules::_modelFamily(u"dac-r4plus-x"_qs), std::optional<QString>(u"DAC-R4PLUS"_qs));
        QCOMPARE(DacHomeRules::_modelFamily(u"DAC-R4X"_qs), std::nullopt);
    }

    void cardsWithoutList()
    {
        // Without a list the label decides: a known kind shows its own label and icon.
        DacDeviceProvider p;
        // The playback state is put straight into a provider that has never connected, so its list
        // of source modes is empty.
        DacPlaybackState s;
        s.sourceId = 3;
        s.sourceLabel = QStringLiteral("Bluetooth");
        p.setPlayback(s);
        DacCurrentInputSource c = DacHomeRules::_currentInputSource(p);
        QCOMPARE(c.label, QStringLiteral("蓝牙"));
        QVERIFY(c.kind == DacInputKind{DacInputKind::bluetooth});
        // A label that fits no kind is shown trimmed and without a kind; a blank one, further
        // down, becomes the placeholder.
        s.sourceLabel = QStringLiteral(" Aux in ");
        p.setPlayback(s);
        c = DacHomeRules::_currentInputSource(p);
        QCOMPARE(c.label, QStringLiteral("Aux in"));
        QVERIFY(!c.kind);
        s.sourceLabel = QStringLiteral("  ");
        p.setPlayback(s);
        QCOMPARE(DacHomeRules::_currentInputSource(p).label, QStringLiteral("--"));
        QCOMPARE(DacOutputKind::fromPort(DacOutputPort::aux)->label(), QStringLiteral("RCA"));
        QVERIFY(!DacOutputKind::fromPort(std::nullopt));
    }

    void placeholdersWithoutReadings()
    {
        QVERIFY(rig.open(false));
        QCOMPARE(rig.child<QLabel>(QStringLiteral("dac-home-model"))->text(), QStringLiteral("DAC"));
        auto *decode = rig.child<DacDecodeInfoCard>(QStringLiteral("dac-home-decode"));
        QCOMPARE(decode->formatText(), QStringLiteral("--"));
        QCOMPARE(decode->rateText(), QStringLiteral("--"));
        QCOMPARE(rig.child<DacHomeControlCard>(QStringLiteral("dac-home-input"))->value(), QStringLiteral("--"));
        QCOMPARE(rig.child<DacHomeControlCard>(QStringLiteral("dac-home-output"))->value(), QStringLiteral("--"));
        auto *volume = rig.child<DacVolumeControl>(QStringLiteral("dac-home-volume"));
        // With no reading the bar stands in the middle. On the scale of 60 dB that volumeGestures
        // checks, half is -30 dB, so the label agrees with the bar.
        QCOMPARE(volume->track()->value(), 0.5);
        QCOMPARE(volume->levelLabel(), QStringLiteral("-30 dB"));
        // A tap on the speaker without a DAC does nothing; a sheet of inputs shows the snack bar.
        volume->speaker()->click();
        rig.child<DacHomeControlCard>(QStringLiteral("dac-home-input"))->click();
        // The missing sheet is checked once the mode list is no longer being read, since the tap
        // may have started that read.
        QVERIFY(DacHomeRig::waitFor([&] { return !rig.provider->isRefreshingSourceModes(); }));
        QVERIFY(!rig.child<DacOptionSheet>(QStringLiteral("dac-input-sheet")));
    }

    void showsTheDacAndSwitchesInput()
    {
        // Set before open(), so the connect's first read of the Bluetooth state already finds the
        // link.
        rig.dac->setBluetoothStatus(2);
        QVERIFY(rig.open());
        QVERIFY(DacHomeRig::waitFor([&] { return rig.provider->bluetoothConnected() == true; }));
        // The provider has the value by now; the short wait lets the widgets catch up through the
        // event loop.
        QTest::qWait(20);
        QCOMPARE(rig.child<QLabel>(QStringLiteral("dac-home-model"))->text(), QStringLiteral("DAC-R4PRO"));
        auto *decode = rig.child<DacDecodeInfoCard>(QStringLiteral("dac-home-decode"));
        QVERIFY(DacHomeRig::waitFor([&] { return decode->rateText() == QLatin1String("44.1"); }));
        QCOMPARE(decode->formatText(), QStringLiteral("PCM"));
        QCOMPARE(decode->unitText(), QStringLiteral("kHz"));
        QVERIFY(decode->bluetoothLinked());
        auto *input = rig.child<DacHomeControlCard>(QStringLiteral("dac-home-input"));
        QCOMPARE(input->value(), QStringLiteral("USB-DAC"));
        QCOMPARE(rig.child<DacHomeControlCard>(QStringLiteral("dac-home-output"))->value(), QStringLiteral("XLR"));

        // The sheet: one entry per kind in the DAC's order, Wi-Fi as key 11.
        QTest::mouseClick(input, Qt::LeftButton);
        DacOptionSheet *sheet = rig.waitForSheet(QStringLiteral("dac-input-sheet"));
        QVERIFY(sheet);
        // Tile texts are in the active language, hence "Bluetooth", while the card's value() and
        // the sheet's title() return the Chinese source text.
        QCOMPARE(labelsOf(sheet), (QStringList{u"USB-DAC"_qs, u"Bluetooth"_qs, u"COA"_qs, u"OPT"_qs, u"IIS"_qs, u"Wi-Fi"_qs}));
        QVERIFY(sheet->tiles()[0]->look().selected);
        QCOMPARE(sheet->title(), QStringLiteral("输入源选择"));

        // A slow confirmation keeps Bluetooth busy; a tap on another entry meanwhile does nothing.
        rig.dac->setModeReadBack(SimDac::ModeReadBack::silent);
        // Empties the request log, so the count of mode writes below covers just the taps that
        // follow.
        rig.dac->clearRequests();
        QTest::mouseClick(sheet->tiles()[1], Qt::LeftButton);
        // Compared without waiting: the tap itself has to set the pending key, or a quick second
        // tap could start another switch.
        QCOMPARE(rig.page->pendingSourceKey(), std::optional<int>(1));
        QVERIFY(sheet->tiles()[1]->look().busy);
        QTest::mouseClick(sheet->tiles()[2], Qt::LeftButton);
        QCOMPARE(rig.page->pendingSourceKey(), std::optional<int>(1));
        // Not confirmed: the snack bar, the sheet stays open without a busy entry.
        QVERIFY(DacHomeRig::waitFor([&] { return !rig.page->pendingSourceKey(); }, 8000));
        int modeWrites = 0;
        for (const auto &r : rig.dac->requests())
            modeWrites += r.path.contains(QLatin1String("SET/netRemote.sys.mode"));
        // One write for two taps shows that the tap on the busy sheet sent nothing.
        QCOMPARE(modeWrites, 1);
        QCOMPARE(snackText(rig.window.get()), QStringLiteral("Failed to switch input source"));
        QVERIFY(rig.child<DacOptionSheet>(QStringLiteral("dac-input-sheet")));
        // The pointer may still be used because the check before this one found the sheet open.
        QVERIFY(!sheet->tiles()[1]->look().busy);
        QCOMPARE(input->value(), QStringLiteral("USB-DAC"));

        // Confirmed: the DAC switches, the sheet closes, the card follows.
        rig.dac->setModeReadBack(SimDac::ModeReadBack::confirm);
        // With the DAC put back on USB, mode 1 below shows that the confirmed tap did the switch,
        // not the unconfirmed one before it.
        rig.dac->setNodeXml(QStringLiteral("netRemote.sys.mode"), QStringLiteral("<u32>0</u32>"));
        QTest::mouseClick(sheet->tiles()[1], Qt::LeftButton);
        // From here on the sheet and its tiles are gone, so the checks that follow use the card
        // and the simulator.
        QVERIFY(rig.sheetClosed(QStringLiteral("dac-input-sheet")));
        QCOMPARE(rig.dac->mode(), 1);
        QCOMPARE(input->value(), QStringLiteral("蓝牙"));
        QCOMPARE(input->homeIcon(), QStringLiteral("assets/images/svg/dac_input_bluetooth_home_selected_64.svg"));
    }

    void outputSheetWithKeys()
    {
        QVERIFY(rig.open());
        auto *output = rig.child<DacHomeControlCard>(QStringLiteral("dac-home-output"));
        // Space goes to the card only with the focus on it; this opens the sheet without the
        // mouse.
        output->setFocus();
        QTest::keyClick(output, Qt::Key_Space);
        DacOptionSheet *sheet = rig.waitForSheet(QStringLiteral("dac-output-sheet"));
        QVERIFY(sheet);
        QCOMPARE(labelsOf(sheet), (QStringList{u"RCA"_qs, u"XLR"_qs, u"XLR,RCA"_qs}));
        QVERIFY(sheet->tiles()[1]->look().selected);
        // The current entry has the keyboard; Down twice and Enter choose XLR,RCA.
        QVERIFY(DacHomeRig::waitFor([&] { return sheet->tiles()[1]->hasFocus(); }));
        // Keys go to whichever widget has the focus, as it moves with each one. The first Down
        // goes from tile 1 to tile 2, the last; the second has to stay there and not wrap round to
        // the top.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QVERIFY(sheet->tiles()[2]->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(rig.sheetClosed(QStringLiteral("dac-output-sheet")));
        QCOMPARE(rig.dac->outputPortCode(), 2);
        QCOMPARE(output->value(), QStringLiteral("XLR,RCA"));

        // A port the DAC does not confirm: the snack bar; Escape closes the sheet.
        rig.dac->setTunnelScript(101, SimDac::TunnelScript::silent);
        QTest::mouseClick(output, Qt::LeftButton);
        // The first sheet was destroyed when it closed, so the pointer must be fetched again.
        sheet = rig.waitForSheet(QStringLiteral("dac-output-sheet"));
        QVERIFY(sheet);
        QTest::mouseClick(sheet->tiles()[0], Qt::LeftButton);
        QVERIFY(DacHomeRig::waitFor([&] { return !rig.page->pendingOutputPort(); }, 8000));
        QCOMPARE(snackText(rig.window.get()), QStringLiteral("Failed to switch output port"));
        // The card falls back to the last port the DAC confirmed, not the one that was tapped.
        QCOMPARE(output->value(), QStringLiteral("XLR,RCA"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(rig.sheetClosed(QStringLiteral("dac-output-sheet")));
    }

    void volumeGestures()
    {
        QVERIFY(rig.open());
        DacVolumeTrack *track = rig.page->findChild<DacVolumeTrack *>();
        auto *volume = rig.child<DacVolumeControl>(QStringLiteral("dac-home-volume"));
        // Above 100 pixels, cutting to a whole pixel shifts a point by less than 0.01 of the
        // width, the tolerance used below.
        QVERIFY(track && track->width() > 100);
        rig.dac->clearRequests();

        // A tap at a quarter: 25 % (raw 450), one command, on release.
        QTest::mousePress(track, Qt::LeftButton, {}, trackPoint(0.25));
        QCOMPARE(volumeWrites(), 0);
        QVERIFY(rig.page->previewVolume() && std::abs(*rig.page->previewVolume() - 0.25) < 0.01);
        QTest::mouseRelease(track, Qt::LeftButton, {}, trackPoint(0.25));
        QVERIFY(DacHomeRig::waitFor([&] { return !rig.page->previewVolume(); }, 6000));
        QCOMPARE(volumeWrites(), 1);
        QCOMPARE(rig.dac->volumeRaw(), 450);
        QCOMPARE(volume->levelLabel(), QStringLiteral("-45 dB"));

        // Two quick drags: the first commit's end leaves the second drag's preview.
        QTest::mousePress(track, Qt::LeftButton, {}, trackPoint(0.6));
        QTest::mouseRelease(track, Qt::LeftButton, {}, trackPoint(0.6));
        // Read after the first release and before the second press, so a later change would mean
        // that another commit had begun.
        const int firstGeneration = rig.page->volumeCommitGeneration();
        QTest::mousePress(track, Qt::LeftButton, {}, trackPoint(0.2));
        // The event is built by hand so that it carries the held left button; the track then sees
        // a drag and not a plain hover.
        QMouseEvent move(QEvent::MouseMove, QPointF(trackPoint(0.8)), track->mapToGlobal(QPointF(trackPoint(0.8))), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(track, &move);
        QVERIFY(rig.page->previewVolume() && std::abs(*rig.page->previewVolume() - 0.8) < 0.01);
        // The label follows the DAC's value, not the finger.
        QCOMPARE(volume->levelLabel(), DacPlaybackState::dbLabelOfRaw(rig.provider->playback().volumeRaw.value_or(-1)));
        // Makes sure the comparison above means something: the DAC's label and the one for 80 %
        // must differ at this moment.
        QVERIFY(volume->levelLabel() != DacPlaybackState::volumeDbLabelForPercent(0.8));
        // The tap at a quarter was the first write and the drag to 0.6 is the second; with no raw
        // volume pending, that commit is over.
        QVERIFY(DacHomeRig::waitFor([&] { return volumeWrites() >= 2 && !rig.provider->pendingVolumeRaw(); }, 6000));
        // Gives a late end of the first commit time to reach the page before the preview is
        // checked again.
        QTest::qWait(50);
        QCOMPARE(rig.page->volumeCommitGeneration(), firstGeneration);
        QVERIFY(rig.page->previewVolume() && std::abs(*rig.page->previewVolume() - 0.8) < 0.01);
        QTest::mouseRelease(track, Qt::LeftButton, {}, trackPoint(0.8));
        QVERIFY(DacHomeRig::waitFor([&] { return !rig.page->previewVolume(); }, 6000));
        // 600 × (1 - 0.8) = 120, the place where the second drag was let go.
        QCOMPARE(rig.dac->volumeRaw(), 120);

        // Three wheel notches up: one command 300 ms after the last.
        const int before = volumeWrites();
        for (int i = 0; i < 3; ++i) {
            // An angle of 120 is one wheel notch. Each adds 0.05 to the preview, so three lead
            // from 0.8 to 0.95.
            QWheelEvent wheel(QPointF(trackPoint(0.5)), track->mapToGlobal(QPointF(trackPoint(0.5))), QPoint(), QPoint(0, 120), Qt::NoButton,
                              {}, Qt::NoScrollPhase, false);
            QApplication::sendEvent(track, &wheel);
        }
        // The tolerance is tiny here because the steps start from the DAC's value and not from a
        // pixel.
        QVERIFY(rig.page->previewVolume() && std::abs(*rig.page->previewVolume() - 0.95) < 1e-9);
        QVERIFY(DacHomeRig::waitFor([&] { return !rig.page->previewVolume(); }, 6000));
        QCOMPARE(volumeWrites(), before + 1);
        // 600 × (1 - 0.95) = 30; the single write carries the sum of the notches.
        QCOMPARE(rig.dac->volumeRaw(), 30);

        // Left on the focused bar: 5 % down, sent on key release.
        track->setFocus();
        // The preview goes from 0.95 to 0.90, which is raw 60 once the release sends it. Until
        // then the count of writes must not move.
        QTest::keyPress(track, Qt::Key_Left);
        QCOMPARE(volumeWrites(), before + 1);
        QTest::keyRelease(track, Qt::Key_Left);
        QVERIFY(DacHomeRig::waitFor([&] { return rig.dac->volumeRaw() == 60 && !rig.page->previewVolume(); }, 6000));

        // The speaker toggles mute on the DAC.
        QTest::mouseClick(volume->speaker(), Qt::LeftButton);
        QVERIFY(DacHomeRig::waitFor([&] { return rig.provider->playback().muted; }, 6000));
        // Read from the simulator as well, so a provider that only changed its own flag would
        // fail.
        QCOMPARE(rig.dac->nodeXml(QStringLiteral("netRemote.sys.audio.mute")), std::optional<QString>(u"<u8>1</u8>"_qs));
        // The second click also leaves the DAC unmuted, as init() does not reset mute.
        QTest::mouseClick(volume->speaker(), Qt::LeftButton);
        QVERIFY(DacHomeRig::waitFor([&] { return !rig.provider->playback().muted; }, 6000));
    }

    void textsAreLocalised()
    {
        // Every Chinese text of the page has a row in every language.
        const QStringList texts{QStringLiteral("输入源"),     QStringLiteral("输出端口"),       QStringLiteral("输入源选择"),
                                QStringLiteral("输出端口选择"), QStringLiteral("没有可切换的输入源"), QStringLiteral("输入源切换失败"),
                                QStringLiteral("输出端口切换失败"), QStringLiteral("已连接"),       QStringLiteral("未连接"),
                                QStringLiteral("蓝牙"),        QStringLiteral("音量")};
        // Matches a Han character anywhere in the text, so a translation that is only partly done
        // fails too.
        static const QRegularExpression han(QStringLiteral("\\p{Han}"));
        for (const char *language : {"en", "de", "fr", "es", "pt", "ru", "ja", "ko", "ar", "pl"}) {
            // The language is shared by the whole program and has to be active before the lookup
            // in the inner loop.
            QVERIFY(S::activate(QString::fromLatin1(language)));
            // Japanese writes kanji of its own: there the text only has to change (音量 is Japanese too).
            const bool kanji = QLatin1String(language) == QLatin1String("ja");
            for (const QString &text : texts) {
                const QString shown = localizeHardcodedUiText(text);
                // For Japanese the text must differ from the Chinese one, except for 音量; in the
                // other languages a single Han character left over is a failure. The message names
                // the language and the text, as one check serves every pair.
                QVERIFY2(kanji ? (shown != text || text == QStringLiteral("音量")) : !shown.contains(han), qPrintable(QString::fromLatin1(language) + u' ' + text));
            }
        }
        // Puts English back, which the other tests of this class expect from initTestCase().
        S::activate(QStringLiteral("en"));
    }
};

VH_TEST_CLASS(DacHomeTest)

#include "dac_home_test.moc"
