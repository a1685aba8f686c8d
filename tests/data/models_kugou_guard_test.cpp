/*
 * Exercises the rules that decide whether an incoming track frame may change the Kugou song now
 * shown: trial clips, pending frames, cached-file handoffs, late frames of an older song and
 * frames with little detail. The guard receives its state as arguments, namely the frame, the
 * current or previous song, the times and the identifiers, so the tests use fixed instants and
 * need no player. Where a decision feeds a merge, it reaches TrackMetadataMerge through hooks, or
 * the merged result goes back to the guard to restore the song's identity.
 */
#include "kugoumusic/data/models/kugou_hifi_playback_guard.h"
#include "data/models/track_metadata_merge.h"

#include "support/test_registry.h"

#include <QtTest/QtTest>

#include <nlohmann/json.hpp>

using G = KugouHifiPlaybackGuard;
using Info = ThirdPartyMusicInfo;
using Json = nlohmann::ordered_json;

namespace {

// A minimal frame for a full song, whose path ends in a colon and the song id. Format, duration
// and audition fields stay unset, so each test adds just what its rule looks at.
Info kugou(const QString &songId, const QString &title = QStringLiteral("Song"))
{
    Info i;
    i.title = title;
    i.artist = QStringLiteral("Singer");
    i.metadataKeySource = QStringLiteral("com.velmora.kugouhifi");
    i.source = QStringLiteral("com.velmora.kugouhifi");
    i.songPath = QStringLiteral("external_com.velmora.kugouhifi:") + songId;
    return i;
}

// The trial covers 60 s to 90 s of the full song, which makes a 30 s clip. These bounds are
// milliseconds, while the guard's positions and limits are seconds.
Info audition(const QString &songId)
{
    Info i = kugou(songId);
    i.isAudition = true;
    i.trialBeginMs = 60000;
    i.trialEndMs = 90000;
    return i;
}

// Songs are compared by lower-cased path. A frame without a path gives empty text, so two such
// frames would count as the same song.
QString identifier(const Info &i) { return i.songPath.value_or(QString()).toLower(); }

} // namespace

class PlaybackKugouGuardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void auditionClipTimeline()
    {
        const Info clip = audition(QStringLiteral("7"));
        const double limit = *G::auditionLimitSeconds(&clip);
        QCOMPARE(limit, 30.0);
        // 75 lies beyond the 30 s clip, so it is taken as full-song time: 75 - 60 = 15. At 59.8
        // the difference would be -0.2, which is raised to 0.
        QCOMPARE(G::normalizeAuditionPositionSeconds(&clip, 75.0, limit), 15.0);
        QCOMPARE(G::normalizeAuditionPositionSeconds(&clip, 59.8, limit), 0.0);
        QCOMPARE(G::normalizeAuditionPositionSeconds(&clip, 12.0, limit), 12.0); // already clip time
        // The end counts as reached slightly early: 0.2 s before the limit is enough, 0.3 s is
        // not.
        QVERIFY(G::isAtAuditionProgressLimit(&clip, limit, 29.8));
        QVERIFY(!G::isAtAuditionProgressLimit(&clip, limit, 29.7));
        const Info full = kugou(QStringLiteral("7"));
        QVERIFY(!G::auditionLimitSeconds(&full));
    }

    void auditionSurvivesNonFinalDenial()
    {
        const Info previous = audition(QStringLiteral("7"));
        Info denial = kugou(QStringLiteral("7"));
        denial.isAudition = false;
        // The denial concerns the same song but is not marked final, so the earlier audition state
        // wins.
        QCOMPARE(G::preferAuditionState(denial, &previous, identifier), std::optional<bool>(true));
        TrackMetadataMerge::Hooks hooks;
        // The merge passes two songs to each hook, so the lambdas add the identifier function. One
        // hook decides the flag and the other the trial window; with the first alone, the merged
        // song could be an audition without its bounds.
        hooks.preferAuditionState = [](const Info &n, const Info *p) { return G::preferAuditionState(n, p, identifier); };
        hooks.keepPreviousTrialWindow = [](const Info &n, const Info *p) { return G::shouldKeepPreviousTrialWindow(n, p, identifier); };
        const Info merged = TrackMetadataMerge::merge(denial, &previous, std::nullopt, true, hooks);
        QCOMPARE(merged.isAudition, std::optional<bool>(true));
        // The denial has no trial bounds, so 60000 can only come from the previous song.
        QCOMPARE(merged.trialBeginMs.value_or(-1), 60000);

        // Once marked final, the same denial is believed, by the guard directly and through the
        // merge.
        denial.auditionFinal = true;
        QCOMPARE(G::preferAuditionState(denial, &previous, identifier), std::optional<bool>(false));
        const Info ended = TrackMetadataMerge::merge(denial, &previous, std::nullopt, true, hooks);
        QCOMPARE(ended.isAudition, std::optional<bool>(false));
        // Another song's denial is not overruled.
        Info other = kugou(QStringLiteral("8"));
        other.isAudition = false;
        QCOMPARE(G::preferAuditionState(other, &previous, identifier), std::optional<bool>(false));
    }

    void auditionPayloads_data()
    {
        // A payload of "text:" and the rest is that text as a JSON string; otherwise JSON with ' for ".
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("expected");
        // A plain value is wrapped in an object with a fixed type and source. The placeholder
        // receives raw JSON, so text values bring their own quotes.
        const QString flag = QStringLiteral("{'type':'vlm_kugou_audition_info','metadata_key_source':'com.velmora.kugouhifi','isKugouAudition':%1}");
        QTest::newRow("bare true") << "true" << flag.arg(QStringLiteral("true"));
        // The blanks go, but the value stays the text 'true' and does not become a boolean.
        QTest::newRow("text true") << "text: true " << flag.arg(QStringLiteral("'true'"));
        // Text that parses as an object replaces the wrapper: no type or source is added.
        QTest::newRow("json text") << "text: {\"isAudition\":1} " << "{'isAudition':1}";
        // Text that looks like an object but does not parse is kept as wrapped text, not dropped.
        QTest::newRow("broken json text") << "text:{nope}" << flag.arg(QStringLiteral("'{nope}'"));
        QTest::newRow("object") << "{'trialEndMs':5}" << "{'trialEndMs':5}";
    }
    void auditionPayloads()
    {
        QFETCH(QString, payload);
        QFETCH(QString, expected);
        auto quoted = [](QString t) { return Json::parse(t.replace(QLatin1Char('\''), QLatin1Char('"')).toStdString()); };
        // mid(5) cuts off "text:". The remainder becomes a JSON string without quote replacement,
        // so the decoder receives text and has to parse it itself.
        const Json input = payload.startsWith(QLatin1String("text:")) ? Json(payload.mid(5).toStdString()) : quoted(payload);
        // The expected text is parsed and dumped as well, which evens out spacing while key order
        // still counts.
        QCOMPARE(G::decodeAuditionPayload(input).dump(), quoted(expected).dump());
    }

    void windows()
    {
        const QDateTime t0 = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
        const Info song = kugou(QStringLiteral("7"));
        const QDateTime until = t0.addMSecs(G::kTrackTransitionGuardMs);
        const QString id = identifier(song);
        // These two checks place the guard time at about 4000 ms: 3999 after the start is still
        // active, 4001 is expired.
        QCOMPARE(G::trackTransitionWindow(until, id, t0.addMSecs(3999), &song, id), G::Window::active);
        QCOMPARE(G::trackTransitionWindow(until, id, t0.addMSecs(4001), &song, id), G::Window::expired);
        // Another song or a missing deadline gives inactive, not expired, so a caller can tell a
        // window that ran out from one that does not apply.
        QCOMPARE(G::trackTransitionWindow(until, id, t0, &song, QStringLiteral("other")), G::Window::inactive);
        QCOMPARE(G::trackTransitionWindow(std::nullopt, id, t0, &song, id), G::Window::inactive);

        // The limit is inclusive: exactly 15000 ms still waits, one more millisecond does not. The
        // song must also be a Kugou one, which the frame without any source fails.
        QVERIFY(G::isAwaitingConfirmation(true, t0, t0.addMSecs(15000), &song));
        QVERIFY(!G::isAwaitingConfirmation(true, t0, t0.addMSecs(15001), &song));
        QVERIFY(!G::isAwaitingConfirmation(false, t0, t0, &song));
        Info notKugou;
        notKugou.title = QStringLiteral("x");
        QVERIFY(!G::isAwaitingConfirmation(true, t0, t0, &notKugou));
    }

    void pendingFrames_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("pending");
        // Each pending row carries a single signal, and that alone is enough. Words match
        // regardless of case, and a number other than 1, such as 2, also counts.
        QTest::newRow("flag") << "{'metadataPending':'Yes'}" << true;
        QTest::newRow("number") << "{'pending':2}" << true;
        QTest::newRow("state") << "{'playbackState':'Buffering'}" << true;
        QTest::newRow("description") << "{'displayDescription':'a=1;KugouPending=1'}" << true;
        QTest::newRow("playing") << "{'playbackState':'playing','isPending':0}" << false;
    }
    void pendingFrames()
    {
        QFETCH(QString, message);
        QFETCH(bool, pending);
        // QFETCH makes a local copy, so replacing quotes in place leaves the table row alone.
        const Json parsed = Json::parse(message.replace(QLatin1Char('\''), QLatin1Char('"')).toStdString());
        QCOMPARE(G::isPendingFrame(parsed, kugou(QStringLiteral("7"))), pending);
        Info other;
        other.title = QStringLiteral("x");
        // The same message on a song that is not from Kugou is not pending, whatever the row says.
        QVERIFY(!G::isPendingFrame(parsed, other));
    }

    void d2pHandoff()
    {
        Info current = kugou(QStringLiteral("12345"), QStringLiteral("Kugou Title"));
        current.qualityLabel = QStringLiteral("DSD");
        current.trackId = 0;
        Info frame;
        // The digits after mx equal the current song id, 12345, which ties this cached file to the
        // song already shown.
        frame.title = QStringLiteral("mx12345_hq.dsf");
        frame.metadataKeySource = QStringLiteral("com.velmora.vlmplayer");
        frame.source = QStringLiteral("local");
        frame.songPath = QStringLiteral("/cache/mx12345_hq.dsf");
        frame.format = QStringLiteral("dsd");
        frame.bitDepth = 1;
        // 64 times 44.1 kHz, the DSD64 rate, which goes with a bit depth of 1.
        frame.sampleRateKhz = 2822.4;
        frame.trackId = 3;
        QVERIFY(G::isD2pHandoffFrame(frame, &current));
        const Info merged = TrackMetadataMerge::merge(frame, &current, QStringLiteral("com.velmora.kugouhifi"));
        // Runs after the merge, because it needs the merged audio details. Title, path, source and
        // track id return to the current song's values (0, not the frame's 3), while the sample
        // rate of the file that is playing stays.
        const Info kept = G::keepLogicalSongIdentity(frame, current, merged);
        QCOMPARE(*kept.title, QStringLiteral("Kugou Title"));
        QCOMPARE(*kept.songPath, QStringLiteral("external_com.velmora.kugouhifi:12345"));
        QCOMPARE(*kept.metadataKeySource, QStringLiteral("com.velmora.kugouhifi"));
        QCOMPARE(kept.sampleRateKhz.value_or(0), 2822.4);
        QCOMPARE(kept.trackId.value_or(-1), 0);

        // 999 is not the current song's id, so the frame is no handoff although nothing else about
        // it changed.
        frame.title = QStringLiteral("mx999_hq.dsf");
        frame.songPath = QStringLiteral("/cache/mx999_hq.dsf");
        QVERIFY(!G::isD2pHandoffFrame(frame, &current));
        // The mx marker may follow a slash or an underscore, but not a letter: _mx77 gives 77,
        // bmx77 gives nothing.
        QCOMPARE(*G::songIdFromD2pPath(QStringLiteral("/a/b_mx77.flac")), QStringLiteral("77"));
        QVERIFY(!G::songIdFromD2pPath(QStringLiteral("/a/bmx77.flac")));
    }

    void staleRollbackIsIgnored()
    {
        Info current = kugou(QStringLiteral("100"), QStringLiteral("New"));
        current.format = QStringLiteral("flac");
        current.bitDepth = 24;
        Info frame = kugou(QStringLiteral("99"), QStringLiteral("Old"));
        frame.format = QStringLiteral("pcm");
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
        G::StaleContext c;
        // The context points to the local song, so that song must outlive it. Identifiers are
        // worked out by the caller and have to be set again when the frame changes, as happens for
        // the last frame below.
        c.current = &current;
        c.currentIdentifier = identifier(current);
        c.frameIdentifier = identifier(frame);
        c.lastTrackFrameAt = now.addMSecs(-3000);
        c.now = now;
        // Three seconds after the last track frame, a bare frame of another song is ignored; after
        // six seconds it is accepted.
        QVERIFY(G::shouldIgnoreStaleRollback(frame, c));
        c.lastTrackFrameAt = now.addMSecs(-6000);
        QVERIFY(!G::shouldIgnoreStaleRollback(frame, c));
        // A duration conflict prolongs the protection: the frame is ignored again although six
        // seconds have passed.
        c.durationConflict = true;
        QVERIFY(G::shouldIgnoreStaleRollback(frame, c));
        c.durationConflict = false;
        c.lastTrackFrameAt = now;
        // The last track frame is as recent as it can be, yet a known channel count lets the frame
        // through.
        frame.channels = 2; // no longer a placeholder
        QVERIFY(!G::shouldIgnoreStaleRollback(frame, c));
        // A third-party frame without a provider path is weaker.
        Info app = frame;
        app.songPath = QStringLiteral("/x");
        app.metadataKeySource = QStringLiteral("com.velmora.kugouhifi");
        // The channel count is still set, as in the accepted frame above, but it does not save
        // this frame, which comes from no device player and conflicts in duration.
        c.devicePlayerFrame = false;
        c.durationConflict = true;
        c.frameIdentifier = identifier(app);
        QVERIFY(G::shouldIgnoreStaleRollback(app, c));
    }

    void weakFramesAnchorToCurrentSong()
    {
        Info current = kugou(QStringLiteral("5"));
        current.format = QStringLiteral("flac");
        current.durationMs = 200000;
        Info weak;
        // Title and artist differ from the current song in case alone and still match.
        weak.title = QStringLiteral("song");
        weak.artist = QStringLiteral("SINGER");
        weak.metadataKeySource = QStringLiteral("com.velmora.kugouhifi");
        // 1500 ms away from the current 200000 is tolerated, 3000 ms is not.
        weak.durationMs = 201500;
        QVERIFY(G::isWeakThirdPartyFrame(weak));
        QVERIFY(G::shouldAnchorWeakFrameToCurrentSong(weak, &current));
        weak.durationMs = 203000;
        QVERIFY(!G::shouldAnchorWeakFrameToCurrentSong(weak, &current));
        weak.durationMs.reset();
        // With the duration gone, the trial end alone lifts the frame out of the weak class.
        weak.trialEndMs = 30000;
        QVERIFY(!G::isWeakThirdPartyFrame(weak));
    }
};

VH_TEST_CLASS(PlaybackKugouGuardTest)
#include "models_kugou_guard_test.moc"
