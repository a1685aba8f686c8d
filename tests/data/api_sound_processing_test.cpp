/*
 * Exercises the sound-processing client against a simulated device, from tone equaliser to room
 * measurement and correction profiles. Tests hand a call to run(), which drives the coroutine
 * through capture() and folds its ending into an Outcome, so that a value, an empty result and an
 * exception can be compared alike. The simulator's sound state is fresh for each test, and faults
 * planted on a path stand in for its answers. Several flows depend on order, because the simulator
 * refuses a measurement without an approved level and a commit without a staged candidate.
 */
#include "core/utils/error_text.h"
#include "data/services/device_clients.h"
#include "data/services/sound_processing_api_unsupported_exception.h"

#include "device_simulator.h"
#include "sim_sound_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using Json = nlohmann::ordered_json;
using devicesim::Fault;

namespace {
const QString kHost = QStringLiteral("127.0.0.180");
// Common start of the paths; lastBody() and the faults add the rest, such as "/eq".
const QString kPrefix = QStringLiteral("/settings/sound-processing");

// How a sound-processing call ended: a value, nothing, or which error.
struct Outcome {
    // Empty together with an empty error means that the call ended quietly without a result, which
    // is a distinct outcome from a failure that was thrown.
    std::optional<Json> value;
    QString error;  // "unsupported", "state:<message>", "client:<status>", or empty
};

// No request on the path gives a JSON null, and an unreadable body a discarded value; neither
// equals the empty object that some requests are expected to carry.
Json lastBody(devicesim::DeviceSimulator &sim, const QString &sub)
{
    const auto requests = sim.requests(kPrefix + sub);
    return requests.isEmpty() ? Json() : Json::parse(requests.last().body.toStdString(), nullptr, false);
}
} // namespace

// QTest needs the type known to the meta-type system before it can be a data column, as in
// unsupportedReplies_data().
Q_DECLARE_METATYPE(Json)

// The sound-processing client against the simulator: the request shapes, the room-correction
// flow, and how failures surface with and without exposeError.
class ApiSoundProcessingTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    DeviceClients &api = DeviceClients::instance();

    // Turns the three expected exception types into text; anything else passes through. The result
    // goes out by pointer, so the Outcome must stay alive until the coroutine has finished.
    static QCoro::Task<> capture(QCoro::Task<std::optional<Json>> task, Outcome *out)
    {
        try {
            out->value = co_await std::move(task);
        } catch (const SoundProcessingApiUnsupportedException &) {
            out->error = QStringLiteral("unsupported");
        } catch (const StateError &error) {
            out->error = QStringLiteral("state:") + error.message();
        } catch (const ApiClientError &error) {
            // An error without an HTTP status reads "client:0".
            out->error = QStringLiteral("client:") + QString::number(error.statusCode().value_or(0));
        }
    }

    // Takes a function instead of a finished task, so the client is not called until here. The out
    // variable is a local that capture() writes to, so the coroutine has to be over before it is
    // returned.
    Outcome run(std::function<QCoro::Task<std::optional<Json>>()> call)
    {
        Outcome out;
        VH_RUN_CORO(capture(call(), &out));
        return out;
    }

private Q_SLOTS:
    // The device is announced to the client only once the simulator is up, because a failed start
    // leaves the method early.
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kHost);
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        api.http().setMdnsDevice(ServiceInfo::fromAddress(kHost, QStringLiteral("Lounge")));
    }

    void cleanupTestCase()
    {
        api.http().clearMdnsDevice();
        m_sim.reset();
    }

    // Resets faults and sound state, but neither recorded requests nor the device address. A test
    // that counts requests or removes the address has to take care of that itself.
    void init()
    {
        m_sim->http().clearFaults();
        m_sim->sound() = devicesim::SimSound();
    }

    // The code must be 404 or 0, as a number or as text, before the wording matters; the same "not
    // found" under code 500 is an ordinary failure. Code 0 with data false is enough even when the
    // message says "busy". If both texts are present, message decides and error is not consulted.
    void unsupportedReplies_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<bool>("unsupported");
        QTest::newRow("404 unknown path, any case") << Json::parse(R"({"code":404,"message":"Unknown Request Path: /x"})") << true;
        QTest::newRow("code as text") << Json::parse(R"({"code":"0","error":"route not found"})") << true;
        QTest::newRow("0 with data false") << Json::parse(R"({"code":0,"message":"busy","data":false})") << true;
        QTest::newRow("500 not found") << Json::parse(R"({"code":500,"message":"not found"})") << false;
        QTest::newRow("404 other message") << Json::parse(R"({"code":404,"message":"profile missing"})") << false;
        QTest::newRow("no code") << Json::parse(R"({"message":"unknown request path"})") << false;
        QTest::newRow("message wins over error") << Json::parse(R"({"code":404,"message":"busy","error":"not found"})") << false;
    }

    // Calls the classifier directly with a parsed reply, so no request is involved.
    void unsupportedReplies()
    {
        QFETCH(Json, reply);
        QFETCH(bool, unsupported);
        QCOMPARE(SoundProcessingClient::isUnsupportedSoundProcessingResponse(reply), unsupported);
    }

    // The same unsupported device is probed with the flag true and then false: the first must
    // throw, the second must end with neither value nor error.
    void capabilityProbeRecognisesOldFirmware()
    {
        m_sim->sound().supported = false;
        QCOMPARE(run([&] { return api.soundProcessing().getSoundProcessingStatus(true); }).error, QStringLiteral("unsupported"));
        const Outcome plain = run([&] { return api.soundProcessing().getSoundProcessingStatus(false); });
        QCOMPARE(plain.error, QString());
        QVERIFY(!plain.value);

        // An HTTP 404 to the probe is unsupported too, and raises no compatibility event.
        m_sim->sound().supported = true;
        Fault missing = Fault::withStatus(404, R"({"code":404})");
        // Limited to one request so that the last probe in this test gets the simulator's real
        // status again.
        missing.remaining = 1;
        m_sim->setFault(kPrefix + QStringLiteral("/status"), missing);
        QSignalSpy events(&api.http(), &DeviceHttpClient::apiCompatibilityEvents);
        QCOMPARE(run([&] { return api.soundProcessing().getSoundProcessingStatus(true); }).error, QStringLiteral("unsupported"));
        QCOMPARE(events.count(), 0);

        const Outcome status = run([&] { return api.soundProcessing().getSoundProcessingStatus(true); });
        QVERIFY(status.value);
        QVERIFY(status.value->contains("toneEqBands"));
    }

    // Plants one failure after another on the same path and checks which error comes out. The
    // newest fault takes over from the one before it.
    void failuresWithExposeError()
    {
        const QString start = kPrefix + QStringLiteral("/measurement/start");
        auto measure = [&] { return api.soundProcessing().startRoomMeasurement(QStringLiteral("both")); };

        QSignalSpy events(&api.http(), &DeviceHttpClient::apiCompatibilityEvents);
        m_sim->setFault(start, Fault::withStatus(405, "method not allowed"));
        QCOMPARE(run(measure).error, QStringLiteral("unsupported"));
        // Unlike the 404 to the status probe, a 405 to this command does raise a compatibility
        // event.
        QCOMPARE(events.count(), 1);

        // With both texts present, error is the one reported here, the opposite of the order used
        // when deciding whether a reply means unsupported.
        m_sim->setFault(start, Fault::withStatus(500, R"({"code":500,"error":"dsp offline","message":"failed"})"));
        QCOMPARE(run(measure).error, QStringLiteral("state:dsp offline"));

        // The body is not JSON, so there is no device message to report and the HTTP status is
        // what remains.
        m_sim->setFault(start, Fault::withStatus(500, "Internal error"));
        QCOMPARE(run(measure).error, QStringLiteral("client:500"));

        // The failure code sits in the body alone, and "not found" under 500 is passed on as a
        // state message instead of being taken for an unsupported path.
        m_sim->setFault(start, Fault::withBody(R"({"code":500,"message":"not found"})"));
        QCOMPARE(run(measure).error, QStringLiteral("state:not found"));

        // Neither message nor error is given, so a fixed text takes their place.
        m_sim->setFault(start, Fault::withBody(R"({"code":3})"));
        QCOMPARE(run(measure).error, QStringLiteral("state:sound_processing_request_failed"));

        // The simulator's own refusal: the level was never approved.
        m_sim->http().clearFaults();
        QCOMPARE(run(measure).error, QStringLiteral("state:level_not_approved"));

        // Without exposeError the same failures give nothing.
        const QString eq = kPrefix + QStringLiteral("/eq");
        m_sim->setFault(eq, Fault::withStatus(500, R"({"code":500,"error":"dsp offline"})"));
        const Outcome quiet = run([&] { return api.soundProcessing().updateToneEq({1, 2}, true); });
        QCOMPARE(quiet.error, QString());
        QVERIFY(!quiet.value);
    }

    // The text code "200" counts as success, but the data is a list. The caller then gets an empty
    // map, which differs from the missing value that marks a failure.
    void successWithoutMapDataGivesEmptyMap()
    {
        m_sim->setFault(kPrefix + QStringLiteral("/room/enabled"), Fault::withBody(R"({"code":"200","data":[true]})"));
        const Outcome out = run([&] { return api.soundProcessing().setRoomCorrectionEnabled(true); });
        QVERIFY(out.value);
        QCOMPARE(*out.value, Json::object());
    }

    // Bodies are compared as dumped text, so the order of members is checked along with their
    // values. The measurement calls form one sequence, each working on the state left by the one
    // before.
    void equaliserAndMeasurementRequests()
    {
        const Outcome eq = run([&] { return api.soundProcessing().updateToneEq({3, -2, 0}, true); });
        QVERIFY(eq.value);
        QCOMPARE(lastBody(*m_sim, QStringLiteral("/eq")).dump(), std::string(R"({"enabled":true,"bands":[3,-2,0]})"));
        QCOMPARE(m_sim->sound().bands, QList<int>({3, -2, 0}));
        QCOMPARE(m_sim->requests(kPrefix + QStringLiteral("/eq")).last().header("Content-Type"),
                 QByteArray("application/json; charset=UTF-8"));

        // Preview and confirmation must come first: without them the start is refused with
        // level_not_approved, as failuresWithExposeError() shows.
        QVERIFY(run([&] { return api.soundProcessing().startRoomMeasurementLevelPreview(); }).value);
        QVERIFY(run([&] { return api.soundProcessing().confirmRoomMeasurementLevelPreview(); }).value);
        const Outcome started = run([&] { return api.soundProcessing().startRoomMeasurement(QStringLiteral("both")); });
        QCOMPARE(started.error, QString());
        // The caller passes just the channel; the duration of 6000 ms and the demand for an
        // approved level are added by the client.
        QCOMPARE(lastBody(*m_sim, QStringLiteral("/measurement/start")).dump(),
                 std::string(R"({"channel":"both","durationMs":6000,"requireApprovedLevel":true})"));
        const Outcome status = run([&] { return api.soundProcessing().getRoomMeasurementStatus(); });
        QVERIFY(status.value);
        QCOMPARE(status.value->at("state"), Json("measuring"));
        QVERIFY(run([&] { return api.soundProcessing().pauseRoomMeasurement(); }).value);
        // Passing true ends the run as cancelled and goes to the cancel path with an empty object
        // as its body.
        QVERIFY(run([&] { return api.soundProcessing().finishRoomMeasurement(true); }).value);
        QCOMPARE(m_sim->sound().measurementState, QStringLiteral("cancelled"));
        QCOMPARE(lastBody(*m_sim, QStringLiteral("/measurement/cancel")), Json::object());
    }

    // Follows one profile from staging through commit, rename, selection and deletion. Each step
    // uses the id from the commit, so the order can't be changed freely.
    void roomCorrectionProfiles()
    {
        // Taken before the call so that the creation time stamped by the client can be bounded
        // from below without knowing it exactly.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const Json report = Json::parse(R"({"score":82,"bands":[1.5,-0.5]})");
        const Outcome staged = run([&] {
            return api.soundProcessing().stageRoomCorrectionCandidate(QStringLiteral("draft"), QStringLiteral("Living room"), 48000, -350, {0.5, 0.25},
                                                    {0.125}, report);
        });
        QCOMPARE(staged.error, QString());
        const Json body = lastBody(*m_sim, QStringLiteral("/profile/candidate/stage"));
        QStringList keys;
        // Iteration follows the order of the received members, which lets the next comparison
        // check order as well as presence.
        for (auto it = body.begin(); it != body.end(); ++it)
            keys.append(QString::fromStdString(it.key()));
        QCOMPARE(keys, QStringList({"profileId", "name", "createdAtEpochMs", "sampleRate", "preampMillibels", "leftTaps", "rightTaps", "report"}));
        QVERIFY(body.at("createdAtEpochMs").get<qint64>() >= before);
        // Halves and quarters are exact in binary, so the dumped text has no rounding digits.
        QCOMPARE(body.at("leftTaps").dump(), std::string("[0.5,0.25]"));
        QCOMPARE(body.at("report"), report);

        const Outcome committed = run([&] { return api.soundProcessing().commitRoomCorrectionCandidate(QStringLiteral("new"), QStringLiteral("Lounge")); });
        QVERIFY(committed.value);
        const QString id = QString::fromStdString(committed.value->at("roomCorrectionProfileId").get<std::string>());
        // The candidate's own id, "draft", survives the commit; the "new" passed to it does not
        // become the profile's id.
        QCOMPARE(id, QStringLiteral("draft"));
        QVERIFY(run([&] { return api.soundProcessing().renameRoomCorrectionProfile(id, QStringLiteral("Evening")); }).value);
        QVERIFY(run([&] { return api.soundProcessing().selectRoomCorrectionProfile(id); }).value);
        const Outcome profiles = run([&] { return api.soundProcessing().getRoomCorrectionProfiles(); });
        QVERIFY(profiles.value);
        QCOMPARE(profiles.value->at("roomCorrectionProfileId"), Json(id.toStdString()));
        // The name has been Living room, then Lounge at the commit; Evening proves that the rename
        // took effect.
        QCOMPARE(profiles.value->at("profiles").at(0).at("name"), Json("Evening"));
        const Outcome read = run([&] { return api.soundProcessing().getRoomCorrectionReport(); });
        QVERIFY(read.value);
        QCOMPARE(read.value->at("report"), report);

        // A commit with nothing staged, and a profile that is gone, are the device's refusals.
        QCOMPARE(run([&] { return api.soundProcessing().commitRoomCorrectionCandidate(QStringLiteral("new"), QString()); }).error,
                 QStringLiteral("state:no_candidate"));
        QVERIFY(run([&] { return api.soundProcessing().deleteRoomCorrectionProfile(id); }).value);
        QCOMPARE(run([&] { return api.soundProcessing().selectRoomCorrectionProfile(id); }).error, QStringLiteral("state:unknown_profile"));
        // Discarding succeeds even though nothing is staged, as the refused commit above has just
        // shown.
        QVERIFY(run([&] { return api.soundProcessing().discardRoomCorrectionCandidate(); }).value);
    }

    // The request log is emptied here because init() keeps it, and the final count of 0 would
    // otherwise include earlier tests.
    void noAddressSendsNothing()
    {
        api.http().clearMdnsDevice();
        m_sim->http().clearRequests();
        const Outcome out = run([&] { return api.soundProcessing().getRoomMeasurementStatus(); });
        // Put back before the checks: a failing QCOMPARE returns at once and would leave the
        // shared client without an address for whatever runs next.
        api.http().setMdnsDevice(ServiceInfo::fromAddress(kHost, QStringLiteral("Lounge")));
        QCOMPARE(out.error, QString());
        QVERIFY(!out.value);
        QCOMPARE(m_sim->http().requests().size(), 0);
    }
};

// The moc file is included below because a class with Q_OBJECT is defined in this source file and
// not in a header.
VH_TEST_CLASS(ApiSoundProcessingTest)
#include "api_sound_processing_test.moc"
