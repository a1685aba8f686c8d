/*
 * Drives the room measurement recorder through a scripted channel whose replies are set before
 * each call, so that reply parsing, input selection and the probe sequence do not depend on real
 * devices. Replies travel as plain QVariant values, and one parser, RoomMeasurementInput::fromMap,
 * reads both the scripted maps and those the Qt channel builds from device data. Coroutine cases
 * run inside vhtest::runCoro with the VH_CO_ checks, while table cases pair a _data slot with a
 * slot of the same name that Qt Test runs once per row. The last slots feed made-up data to the Qt
 * channel's static conversions, then call a live channel whose expected results depend on the
 * machine's inputs.
 */
#include "data/services/room_measurement_capture.h"
#include "data/services/room_measurement_input.h"
#include "data/services/room_measurement_recorder.h"
#include "media/room_measurement_qt_channel.h"

#include "room_measurement_scripted_channel.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtMultimedia/QMediaDevices>
#include <QtTest/QtTest>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Goes through fromMap instead of filling fields, so table rows hold inputs parsed the same way as
// channel replies.
RoomMeasurementInput input(const QString &key, bool builtIn, bool usb = false, bool bluetooth = false)
{
    return RoomMeasurementInput::fromMap(inputMapOf(key, builtIn, usb, bluetooth));
}

// Keeps list order, so comparing the result checks both which inputs were kept and how they were
// sorted.
QStringList keys(const QList<RoomMeasurementInput> &inputs)
{
    QStringList out;
    for (const RoomMeasurementInput &in : inputs)
        out.append(in.routeKey);
    return out;
}

// Both arguments are QVariant so that a test can pass a value of the wrong type, such as text for
// the audio. No sample rate is set here; a test that needs one inserts it, and inserting
// routeChanged again replaces the false given here.
QVariantMap stopReply(const QVariant &pcm, const QVariant &input)
{
    QVariantMap m{{QStringLiteral("pcm16"), pcm}, {QStringLiteral("routeChanged"), false}};
    // An invalid input leaves the key out of the map instead of storing a null value under it.
    if (input.isValid())
        m.insert(QStringLiteral("input"), input);
    return m;
}

RoomMeasurementRecorder::Wait noWait()
{
    // Ignores the requested time and finishes at once. The lambda captures nothing, so the
    // coroutine does not depend on the closure object staying alive.
    return [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
}

} // namespace

// The recorder's reading of the recording channel's replies, its choice of inputs, and the real
// Qt Multimedia channel on whatever inputs this machine has (none on CI).
class RoomMeasurementRecorderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void inputMapsAreReadStrictly()
    {
        // An empty map is not an error: missing keys give an empty route key, the type "unknown"
        // and cleared flags.
        const RoomMeasurementInput empty = RoomMeasurementInput::fromMap({});
        QCOMPARE(empty.routeKey, QString());
        QCOMPARE(empty.type, QStringLiteral("unknown"));
        QVERIFY(!empty.builtIn && !empty.usb && !empty.umik1);
        // Only the boolean true sets a flag; a route key given as a number keeps its text form.
        const RoomMeasurementInput odd = RoomMeasurementInput::fromMap(
            {{QStringLiteral("routeKey"), 7}, {QStringLiteral("usb"), 1}, {QStringLiteral("builtIn"), QStringLiteral("true")},
             {QStringLiteral("umik1"), true}});
        QCOMPARE(odd.routeKey, QStringLiteral("7"));
        // QVariant::toBool would turn both 1 and "true" into true, so this check fails if the
        // parser ever falls back to that conversion.
        QVERIFY(!odd.usb && !odd.builtIn);
        QVERIFY(odd.umik1);
    }

    void listSkipsEntriesThatAreNotMaps()
    {
        ScriptedRoomMeasurementChannel channel;
        RoomMeasurementRecorder recorder(channel);
        // QCOMPARE and QVERIFY leave the function with a plain return, which a coroutine does not
        // allow, hence the VH_CO_ variants inside these lambdas.
        vhtest::runCoro([&]() -> QCoro::Task<> {
            // The unusable entries sit between two good ones: the reader has to step over them and
            // carry on, not stop at the first.
            channel.listReply = QVariantList{inputMapOf(QStringLiteral("a"), true), 5, QStringLiteral("text"),
                                             inputMapOf(QStringLiteral("b"), false, true)};
            const QList<RoomMeasurementInput> two = co_await recorder.listInputs();
            VH_CO_COMPARE(keys(two), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
            // A null reply as a whole reads as no inputs, which differs from a channel error; that
            // one is thrown to the caller.
            channel.listReply = QVariant();
            const QList<RoomMeasurementInput> none = co_await recorder.listInputs();
            VH_CO_VERIFY(none.isEmpty());
        });
    }

    void selectionKeepsUsbAndTheBestBuiltIn_data()
    {
        QTest::addColumn<QList<RoomMeasurementInput>>("inputs");
        QTest::addColumn<QStringList>("expected");
        // The built-in keys rank 3, 0 and 2 in builtInRouteRank, so only mic:bottom stays. The USB
        // input is last in the list yet comes first in the result.
        QTest::newRow("usb first, then bottom")
            << QList<RoomMeasurementInput>{input(QStringLiteral("mic:back"), true), input(QStringLiteral("mic:bottom"), true),
                                           input(QStringLiteral("mic:both"), true), input(QStringLiteral("umik"), false, true)}
            << QStringList{QStringLiteral("umik"), QStringLiteral("mic:bottom")};
        // Both keys rank 2, "front" being no special name. The winner sorts later by name, which
        // shows that list order breaks the tie.
        QTest::newRow("equal ranks, the first wins")
            << QList<RoomMeasurementInput>{input(QStringLiteral("z:both"), true), input(QStringLiteral("a:front"), true)}
            << QStringList{QStringLiteral("z:both")};
        // Here and in the next row the result is empty: Bluetooth and other external inputs are
        // not used as a fallback when nothing better exists.
        QTest::newRow("bluetooth only")
            << QList<RoomMeasurementInput>{input(QStringLiteral("bt"), false, false, true)} << QStringList{};
        QTest::newRow("external only")
            << QList<RoomMeasurementInput>{input(QStringLiteral("ext1"), false), input(QStringLiteral("ext2"), false)}
            << QStringList{};
        // Sorting by key applies within the USB group only: "pci" would sort before "usb-a" but
        // still follows both.
        QTest::newRow("usb inputs by route key")
            << QList<RoomMeasurementInput>{input(QStringLiteral("usb-b"), false, true), input(QStringLiteral("pci"), true),
                                           input(QStringLiteral("usb-a"), false, true)}
            << QStringList{QStringLiteral("usb-a"), QStringLiteral("usb-b"), QStringLiteral("pci")};
    }

    void selectionKeepsUsbAndTheBestBuiltIn()
    {
        QFETCH(QList<RoomMeasurementInput>, inputs);
        QFETCH(QStringList, expected);
        QCOMPARE(keys(RoomMeasurementRecorder::selectSupportedInputs(inputs)), expected);
    }

    // The lowest rank wins the selection. Case and surrounding blanks do not count, and a key
    // without a colon is judged as a whole.
    void builtInRouteRank_data()
    {
        QTest::addColumn<QString>("routeKey");
        QTest::addColumn<int>("rank");
        QTest::newRow("bottom") << QStringLiteral("phone:bottom") << 0;
        // An empty name after the colon has a rank of its own, behind bottom but ahead of both and
        // of unknown names.
        QTest::newRow("ends in a colon") << QStringLiteral("phone:") << 1;
        QTest::newRow("both") << QStringLiteral("a:b:Both") << 2;
        // Without trimming, " back " would match no name and get 2 instead of 3.
        QTest::newRow("back") << QStringLiteral("phone: back ") << 3;
        QTest::newRow("no colon, trailing blank") << QStringLiteral("BOTTOM ") << 0;
        // Unknown names share rank 2 with "both", so they are still preferred to a back
        // microphone.
        QTest::newRow("anything else") << QStringLiteral("alsa_input.pci-0000_00_1f.3.analog-stereo") << 2;
    }

    void builtInRouteRank()
    {
        QFETCH(QString, routeKey);
        QFETCH(int, rank);
        QCOMPARE(RoomMeasurementRecorder::_builtInRouteRank(input(routeKey, true)), rank);
    }

    void stopRepliesBecomeCapturesOrNone()
    {
        const QVariantMap in = inputMapOf(QStringLiteral("mic"), true);
        // The length is given because the data holds zero bytes; without it the array would end
        // after the first byte. In little-endian order these are the samples 1 and 2.
        const QByteArray audio("\x01\x00\x02\x00", 4);
        ScriptedRoomMeasurementChannel channel;
        RoomMeasurementRecorder recorder(channel);
        vhtest::runCoro([&]() -> QCoro::Task<> {
            // Each of the four replies up to the null one is unusable for a single reason, and
            // stop() answers all of them with an empty optional, not an exception.
            channel.stopReply = stopReply(QByteArray(), in);
            const auto empty = co_await recorder.stop();
            VH_CO_VERIFY(!empty);
            channel.stopReply = stopReply(audio, QStringLiteral("mic"));
            const auto notMap = co_await recorder.stop();
            VH_CO_VERIFY(!notMap);
            channel.stopReply = stopReply(QStringLiteral("not bytes"), in);
            const auto notBytes = co_await recorder.stop();
            VH_CO_VERIFY(!notBytes);
            channel.stopReply = QVariant();
            const auto null = co_await recorder.stop();
            VH_CO_VERIFY(!null);

            // This reply carries no rate and no timing, so 48000, 700 and 500 below are the
            // defaults of a capture.
            channel.stopReply = stopReply(audio, in);
            const auto defaults = co_await recorder.stop();
            VH_CO_VERIFY(defaults.has_value());
            VH_CO_COMPARE(defaults->sampleRate(), 48000);
            VH_CO_COMPARE(defaults->pcm16(), audio);
            VH_CO_COMPARE(defaults->startDelayMs(), 700);
            VH_CO_COMPARE(defaults->tailSilenceMs(), 500);

            QVariantMap reply = stopReply(audio, in);
            // The rate is sent as a double here and has to come out as the integer 44100.
            reply.insert(QStringLiteral("sampleRate"), 44100.0);
            // A changed route does not make stop() drop the capture. It is only passed on, and it
            // is probe() that refuses such a recording.
            reply.insert(QStringLiteral("routeChanged"), true);
            channel.stopReply = reply;
            const auto rate = co_await recorder.stop();
            VH_CO_VERIFY(rate.has_value());
            VH_CO_COMPARE(rate->sampleRate(), 44100);
            VH_CO_VERIFY(rate->routeChanged());

            // Only the two timing values are replaced. Rate and routeChanged differ from their
            // earlier values on purpose, so a copy that fell back to 48000 or false would be
            // noticed.
            const RoomMeasurementCapture timed = rate->withSweepTiming(650, 520);
            VH_CO_COMPARE(timed.pcm16(), audio);
            VH_CO_COMPARE(timed.sampleRate(), 44100);
            VH_CO_COMPARE(timed.input(), rate->input());
            VH_CO_VERIFY(timed.routeChanged());
            VH_CO_COMPARE(timed.startDelayMs(), 650);
            VH_CO_COMPARE(timed.tailSilenceMs(), 520);
        });
    }

    void startMarkAndTheirArguments()
    {
        ScriptedRoomMeasurementChannel channel;
        RoomMeasurementRecorder recorder(channel);
        vhtest::runCoro([&]() -> QCoro::Task<> {
            channel.startReply = inputMapOf(QStringLiteral("mic"), true);
            const auto session = co_await recorder.start(QStringLiteral("mic"));
            VH_CO_VERIFY(session.has_value());
            VH_CO_COMPARE(session->input.routeKey, QStringLiteral("mic"));
            const auto plain = co_await recorder.start();
            VH_CO_VERIFY(plain.has_value());
            // The scripted channel keeps the arguments of each start in call order. Without a
            // preferred route the key is absent from the map, not present with an empty value.
            VH_CO_COMPARE(channel.startArguments.at(0),
                          (QVariantMap{{QStringLiteral("sampleRate"), 48000}, {QStringLiteral("preferredRouteKey"), QStringLiteral("mic")}}));
            VH_CO_COMPARE(channel.startArguments.at(1), (QVariantMap{{QStringLiteral("sampleRate"), 48000}}));
            channel.startReply = QVariant();
            const auto none = co_await recorder.start();
            VH_CO_VERIFY(!none);

            // A null reply counts as "not marked", so the caller gets a plain false.
            channel.markReply = QVariant();
            const bool nullMark = co_await recorder.markValidStart();
            VH_CO_VERIFY(!nullMark);
            channel.markReply = true;
            const bool marked = co_await recorder.markValidStart();
            VH_CO_VERIFY(marked);
        });
    }

    // Empty strings stand for "none" in these columns: no preferred route on the way in, no proven
    // route on the way out.
    void probeProvesTheRoute_data()
    {
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<QString>("started");
        QTest::addColumn<QString>("stopped");
        QTest::addColumn<bool>("routeChanged");
        QTest::addColumn<QString>("expected");
        QTest::newRow("same route") << QStringLiteral("mic") << QStringLiteral("mic") << QStringLiteral("mic") << false
                                    << QStringLiteral("mic");
        QTest::newRow("no preference") << QString() << QStringLiteral("dflt") << QStringLiteral("dflt") << false
                                       << QStringLiteral("dflt");
        // Start and stop agree with each other here, but not with the route asked for, and that
        // alone fails the probe.
        QTest::newRow("start on another route") << QStringLiteral("mic") << QStringLiteral("other") << QStringLiteral("other")
                                                << false << QString();
        // The channel reports no route change, so the probe has to compare the start and stop keys
        // itself.
        QTest::newRow("stop on another route") << QString() << QStringLiteral("a") << QStringLiteral("b") << false << QString();
        // All keys match; the routeChanged flag by itself is enough to refuse the route.
        QTest::newRow("route changed") << QStringLiteral("mic") << QStringLiteral("mic") << QStringLiteral("mic") << true
                                       << QString();
    }

    void probeProvesTheRoute()
    {
        QFETCH(QString, preferred);
        QFETCH(QString, started);
        QFETCH(QString, stopped);
        QFETCH(bool, routeChanged);
        QFETCH(QString, expected);
        ScriptedRoomMeasurementChannel channel;
        channel.startReply = inputMapOf(started, true);
        // stop() gives no capture for empty audio, so one silent 16-bit sample is supplied and the
        // outcome depends on the routes alone.
        QVariantMap reply = stopReply(QByteArray(2, '\0'), inputMapOf(stopped, true));
        reply.insert(QStringLiteral("routeChanged"), routeChanged);
        channel.stopReply = reply;
        // The replaced wait keeps the probe from spending real time between start and stop.
        RoomMeasurementRecorder recorder(channel, noWait());
        // Declared outside the coroutine so that the ordinary QCOMPARE can check it once runCoro
        // has returned.
        std::optional<RoomMeasurementInput> answer;
        vhtest::runCoro([&]() -> QCoro::Task<> {
            answer = co_await recorder.probe(preferred.isEmpty() ? std::nullopt : std::optional<QString>(preferred));
        });
        QCOMPARE(answer ? answer->routeKey : QString(), expected);
        // Expected for every row: even when start opens the wrong route, the recording still has
        // to be stopped. A mark call would also show up here and fail the check.
        QCOMPARE(channel.calls, (QStringList{QStringLiteral("start"), QStringLiteral("stop")}));
    }

    void channelErrorsReachTheCaller()
    {
        ScriptedRoomMeasurementChannel channel;
        channel.failWith = QStringLiteral("no handler");
        RoomMeasurementRecorder recorder(channel);
        QString seen;
        vhtest::runCoro([&]() -> QCoro::Task<> {
            try {
                co_await recorder.listInputs();
            } catch (const RoomMeasurementChannelError &e) {
                // The text is kept in an outer variable because the exception object ends with the
                // handler. An empty string afterwards would mean that nothing was thrown.
                seen = e.message();
            }
        });
        QCOMPARE(seen, QStringLiteral("no handler"));
    }

    void qtDevicesAreClassified_data()
    {
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("isDefault");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("flags"); // builtIn external usb bluetooth umik1
        QTest::newRow("PCI analog") << QByteArray("alsa_input.pci-0000_00_1f.3.analog-stereo")
                                    << QStringLiteral("Built-in Audio Analog Stereo") << false << QStringLiteral("builtIn")
                                    << QStringLiteral("10000");
        QTest::newRow("platform card") << QByteArray("alsa_input.platform-sof-essx8336.HiFi__hw_sofessx8336__source")
                                       << QStringLiteral("Internal Microphone") << false << QStringLiteral("builtIn")
                                       << QStringLiteral("10000");
        // The type names the most specific match, while the external and usb flags stay set beside
        // umik1.
        QTest::newRow("USB UMIK-1") << QByteArray("alsa_input.usb-miniDSP_Umik-1_Gain__18dB_00000-00.analog-stereo")
                                    << QStringLiteral("Umik-1  Gain: 18dB Analog Stereo") << false << QStringLiteral("umik1")
                                    << QStringLiteral("01101");
        // This input and the next are the default one, yet marks in the id outweigh that, so
        // neither becomes built in.
        QTest::newRow("USB headset") << QByteArray("alsa_input.usb-Logitech_USB_Headset-00.mono-fallback")
                                     << QStringLiteral("Logitech USB Headset Mono") << true << QStringLiteral("usb")
                                     << QStringLiteral("01100");
        QTest::newRow("BlueZ headset") << QByteArray("bluez_input.00_1B_66_AA_BB_CC.0")
                                       << QStringLiteral("WH-1000XM4") << true << QStringLiteral("bluetooth")
                                       << QStringLiteral("01010");
        // With no telling mark in the id, the default status decides: this input counts as built
        // in, the next one, which is not the default, as external.
        QTest::newRow("default without marks") << QByteArray("default") << QStringLiteral("Default Input") << true
                                               << QStringLiteral("builtIn") << QStringLiteral("10000");
        QTest::newRow("unmarked other input") << QByteArray("virtual_source_3") << QStringLiteral("Virtual Source") << false
                                              << QStringLiteral("external") << QStringLiteral("01000");
        // The id contains the same pci text as the first row, so the monitor check has to take
        // precedence or an output would be offered as a built-in microphone.
        QTest::newRow("output monitor") << QByteArray("alsa_output.pci-0000_00_1f.3.analog-stereo.monitor")
                                        << QStringLiteral("Monitor of Built-in Audio") << false << QStringLiteral("monitor")
                                        << QStringLiteral("00000");
    }

    void qtDevicesAreClassified()
    {
        QFETCH(QByteArray, id);
        QFETCH(QString, description);
        QFETCH(bool, isDefault);
        QFETCH(QString, type);
        QFETCH(QString, flags);
        // Reading the map back through fromMap also checks that both sides agree on key names and
        // types: a flag stored as a number would be read as false here.
        const RoomMeasurementInput in = RoomMeasurementInput::fromMap(QtRoomMeasurementChannel::inputMap(id, description, isDefault));
        QCOMPARE(in.routeKey, QString::fromUtf8(id));
        QCOMPARE(in.name, description);
        QCOMPARE(in.type, type);
        // Each bool becomes "0" or "1", so a failed comparison shows all five flags at once.
        const QString got = QString::number(in.builtIn) + QString::number(in.external) + QString::number(in.usb)
            + QString::number(in.bluetooth) + QString::number(in.umik1);
        QCOMPARE(got, flags);
    }

    void qtSamplesBecomeMono16()
    {
        QAudioFormat stereoFloat;
        stereoFloat.setSampleRate(44100);
        stereoFloat.setChannelCount(2);
        stereoFloat.setSampleFormat(QAudioFormat::Float);
        // Three interleaved left and right pairs, whose averages are 0, 1 and -1.
        const float frames[] = {0.5f, -0.5f, 1.0f, 1.0f, -1.0f, -1.0f};
        const QByteArray mono = QtRoomMeasurementChannel::toMonoPcm16(
            QByteArray(reinterpret_cast<const char *>(frames), sizeof(frames)), stereoFloat);
        // Three mono samples of two bytes each.
        QCOMPARE(mono.size(), 6);
        const qint16 *s = reinterpret_cast<const qint16 *>(mono.constData());
        QCOMPARE(s[0], qint16(0));
        // The 16-bit range is uneven: 1.0 has to end at 32767 because 32768 does not fit, whereas
        // -1.0 reaches -32768.
        QCOMPARE(s[1], qint16(32767));
        QCOMPARE(s[2], qint16(-32768));
    }

    // CI has no audio server: every call then fails with a clear error. Where inputs exist, each
    // one is listed as an input map.
    void qtChannelOnThisMachine()
    {
        QtRoomMeasurementChannel channel;
        // Asked of Qt directly, not of the channel, so the expected results do not rest on the
        // code under test.
        const QList<QAudioDevice> devices = QMediaDevices::audioInputs();
        QStringList errors;
        QVariant listed;
        const QVariantMap startArguments{{QStringLiteral("sampleRate"), 48000}};
        vhtest::runCoro([&]() -> QCoro::Task<> {
            try {
                listed = co_await channel.listRoomMeasurementInputs();
            } catch (const RoomMeasurementChannelError &e) {
                errors.append(e.message());
            }
            // Where inputs exist the test stops after listing, so it does not try to record from a
            // real microphone.
            if (!devices.isEmpty())
                co_return;
            try {
                const QVariant started = co_await channel.startRoomMeasurementRecording(startArguments);
                VH_CO_VERIFY(!started.isValid());
            } catch (const RoomMeasurementChannelError &e) {
                errors.append(e.message());
            }
            // Mark and stop are not errors after a failed start: they answer false and null, which
            // the recorder reads as "not marked" and "no capture". They stand outside a try block
            // since no exception is expected.
            const QVariant mark = co_await channel.markRoomMeasurementRecordingStart();
            VH_CO_COMPARE(mark, QVariant(false));
            const QVariant stop = co_await channel.stopRoomMeasurementRecording();
            VH_CO_VERIFY(!stop.isValid());
        });
        if (devices.isEmpty()) {
            // One error comes from listing and one from start. If either call returned normally,
            // the count would be off.
            QCOMPARE(errors.size(), 2);
            QCOMPARE(errors.first(), QStringLiteral("No audio recording input is available on this computer"));
            QVERIFY(!channel.isRecording());
        } else {
            QVERIFY(errors.isEmpty());
            // The listing drops no device; narrowing the choice is left to selectSupportedInputs.
            QCOMPARE(listed.toList().size(), devices.size());
        }
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc file is included below, after the
// full definition it refers to.
VH_TEST_CLASS(RoomMeasurementRecorderTest)
#include "room_measurement_recorder_test.moc"
