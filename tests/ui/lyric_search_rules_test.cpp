/*
 * Feeds literal JSON replies and raw track names to the lyric and encyclopedia reading functions
 * and compares the results, without starting a simulated device. Where a rule has many cases, a
 * _data function fills a table and the function of the same name runs once per row. Replies are
 * parsed first, then turned into plain text, a success flag or candidate objects whose fields,
 * tags and flags are checked. The encyclopedia cases build the screen without showing it and call
 * its query methods directly. The active language is shared state, since expected texts are taken
 * from the catalogue.
 */
#include "generated/l10n/app_localizations.h"
#include "screens/lyrics/lyric_candidate.h"
#include "screens/lyrics/ai_search_button.h"
#include "screens/lyrics/lyric_search_sheets.h"
#include "screens/music_ai_encyclopedia/music_ai_encyclopedia_screen.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using Json = nlohmann::ordered_json;
using namespace LyricReplyRules;

namespace {
// Parsing throws on malformed text, so a typo in a test literal stops the test with an exception
// instead of passing as an empty reply.
Json j(const char *text) { return Json::parse(text); }

// Returns the keys in insertion order, which ordered_json keeps. With plain nlohmann::json the
// keys would come back sorted and the order checks below would mean nothing.
QStringList keysOf(const Json &object)
{
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.append(QString::fromStdString(it.key()));
    return keys;
}
} // namespace

// The reading rules of the player's lyric and encyclopedia replies, and the query values the
// encyclopedia sends.
class LyricSearchRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each row. QtTest calls a _data function ahead of the init() for its rows, so
    // catalogue texts placed in a table use the language that is active at that earlier moment.
    void init() { S::activate(QStringLiteral("en")); }

    void lyricPayloadsBecomeOneText_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("text");
        // Entries are joined with a line break and empty ones are dropped, so three entries give
        // two lines with no gap between them.
        QTest::newRow("list with an empty entry") << R"(["[00:01.00]a", "", "[00:02.00]b"])" << "[00:01.00]a\n[00:02.00]b";
        // Blank lyrics do not count as an answer: the single space is skipped and the reading goes
        // on to content.
        QTest::newRow("map: empty lyrics, then content") << R"({"lyrics": " ", "content": "c"})" << "c";
        // List entries may be of mixed kinds. The map yields its text "t", the number 5 becomes
        // "5", and the two are joined as "t\n5".
        QTest::newRow("map in a list") << R"([{"text": "t"}, 5])" << "t\n5";
        QTest::newRow("number") << "5" << "5";
        QTest::newRow("null") << "null" << "";
        QTest::newRow("text is trimmed") << R"("  x \n")" << "x";
    }
    void lyricPayloadsBecomeOneText()
    {
        QFETCH(QString, payload);
        QFETCH(QString, text);
        QCOMPARE(_normalizeLyricsText(Json::parse(payload.toStdString())), text);
    }

    void cacheRepliesSucceedOnlyOnCodeZero_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("success");
        // Code zero alone is not enough: an explicit cleared of false turns the reply into a
        // failure, while a missing cleared leaves it a success.
        QTest::newRow("0, cleared false") << R"({"code":0,"cleared":false})" << false;
        QTest::newRow("0, no cleared") << R"({"code":0})" << true;
        QTest::newRow("0, cleared \"1\"") << R"({"code":0,"cleared":"1"})" << true;
        QTest::newRow("\"0\" text") << R"({"code":"0"})" << true;
        // The code is cut to a whole number before the comparison, so 0.7 becomes 0 and passes.
        QTest::newRow("0.7 truncates") << R"({"code":0.7})" << true;
        QTest::newRow("1") << R"({"code":1})" << false;
        QTest::newRow("no code") << R"({"cleared":true})" << false;
        QTest::newRow("code not a number") << R"({"code":"ok"})" << false;
    }
    void cacheRepliesSucceedOnlyOnCodeZero()
    {
        QFETCH(QString, reply);
        QFETCH(bool, success);
        QCOMPARE(_isCacheReplySuccess(Json::parse(reply.toStdString())), success);
        // No reply at all counts as a failure, the same as a reply without a code.
        QVERIFY(!_isCacheReplySuccess(std::nullopt));
    }

    void candidatesNeedAnAbsentOrZeroCode()
    {
        // Five entries, of which two are objects. The 7, the "x" and the null are skipped without
        // spoiling the rest, which gives the count of 2 below.
        const char *list = R"([{"title":"A"}, 7, "x", null, {"name":"B","artist":null}])";
        // The head goes straight in front of the candidates key, so it must be empty or end with a
        // comma to keep the JSON valid.
        const auto count = [&](const QString &head) {
            return _extractLyricCandidates(Json::parse(QString(QStringLiteral("{") + head + QStringLiteral("\"candidates\":") + QString::fromLatin1(list) + u'}').toStdString()),
                                           QStringLiteral("Typed"))
                .size();
        };
        QCOMPARE(count(QString()), 2);
        QCOMPARE(count(QStringLiteral("\"code\":0,")), 2);
        // A non-zero code discards the whole list even though it holds usable candidates. The next
        // check shows that a code given as text, "1", is read as a number too.
        QCOMPARE(count(QStringLiteral("\"code\":200,")), 0);
        QCOMPARE(count(QStringLiteral("\"code\":\"1\",")), 0);
        // A single object under candidates is not taken as a list of one.
        QVERIFY(_extractLyricCandidates(j(R"({"candidates":{"title":"A"}})"), QString()).isEmpty());
        QVERIFY(_extractLyricCandidates(std::nullopt, QString()).isEmpty());
    }

    void candidateFieldsReadCamelThenSnake()
    {
        // The first candidate has snake-case keys, the second has both spellings of its id and the
        // third both spellings of its lyrics. The value "no" marks the spelling that must lose.
        // The last argument, "Typed", is the artist used when a candidate names none.
        const QList<LyricCandidate> list = _extractLyricCandidates(j(R"({"candidates":[
            {"name":"N","candidate_id":"c9","source_type":"web","source_label":"Ai pick","lyric_type":"Synced",
             "album":"Blue","is_synced":"true","is_ai_generated":0,"lrc_text":"[00:01.00]x"},
            {"title":"T","artist":"Ar","candidateId":"c1","candidate_id":"no","description":null,"album":"Al","lyrics":["[00:01.00]a"]},
            {"title":"L","lrcText":"[00:02.00]b","lrc_text":"no"}]})"),
                                                                   QStringLiteral("Typed"));
        QCOMPARE(list.size(), 3);
        const LyricCandidate &a = list[0];
        QCOMPARE(a.title, QStringLiteral("N"));
        QCOMPARE(a.artist, QStringLiteral("Typed"));
        QCOMPARE(a.candidateId, QStringLiteral("c9"));
        QCOMPARE(a.description, QStringLiteral("Blue"));  // the album stands in for a missing description
        // Flags accept more than JSON booleans: the text "true" gives true here and the number 0
        // gives false.
        QVERIFY(a.isSynced);
        QVERIFY(!a.isAiGenerated);
        QCOMPARE(a.lrcText, QStringLiteral("[00:01.00]x"));
        QCOMPARE(list[1].candidateId, QStringLiteral("c1"));
        QCOMPARE(list[1].description, QStringLiteral("Al"));
        // Lyrics that arrive as a list under the lyrics key pass through the same joining as a
        // plain payload, so one entry gives one line.
        QCOMPARE(list[1].lrcText, QStringLiteral("[00:01.00]a"));
        QCOMPARE(list[2].lrcText, QStringLiteral("[00:02.00]b"));
        // Pins the written form: camel-case names whatever spelling was read, in this order, with
        // album last.
        QCOMPARE(keysOf(a.toJson()), QStringList({"title", "artist", "candidateId", "sourceType", "sourceLabel", "lyricType",
                                                  "description", "isSynced", "isAiGenerated", "lrcText", "album"}));
    }

    void tagsDescriptionsAndTheAiTest_data()
    {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("ai");
        QTest::addColumn<bool>("muted");
        const S &s = S::of(nullptr);
        // Lyric types are matched with their case for the tag, so "Synced" falls back to the
        // general candidate tag while "synced" in the next row gets its own.
        QTest::newRow("Synced is no synced") << R"({"lyricType":"Synced"})" << s.lyricsTagCandidate() << s.lyricsDescCandidateFallback()
                                             << false << false;
        // A candidate's id is the service's own key, never shown to the user.
        QTest::newRow("synced") << R"({"lyricType":"synced","candidateId":"cand-7"})" << s.lyricsTagSynced() << s.lyricsDescCandidateFallback()
                                << false << false;
        // Muting does not follow from the lyric type: "static" stays unmuted here, while the label
        // 静态 further down is muted.
        QTest::newRow("static") << R"({"lyricType":"static","description":"d"})" << s.lyricsTagStatic() << "d" << false << false;
        // The AI test ignores case although the tag does not: "AI" as a type still gives true in
        // the ai column but only the general tag. The AI description comes with isAiGenerated, as
        // the "ai" row without that flag shows.
        QTest::newRow("lyric type AI") << R"({"lyricType":"AI","isAiGenerated":true})" << s.lyricsTagCandidate() << s.lyricsDescAiGenerated()
                                       << true << false;
        QTest::newRow("ai") << R"({"lyricType":"ai"})" << "AI" << s.lyricsDescCandidateFallback() << true << false;
        QTest::newRow("label Ai pick") << R"({"sourceLabel":"Ai pick"})" << "Ai pick" << s.lyricsDescCandidateFallback() << true << false;
        // The label is shown as received, spaces included, while the muted check ignores the
        // spaces around it.
        QTest::newRow("label 静态") << R"({"sourceLabel":" 静态 "})" << " 静态 " << s.lyricsDescCandidateFallback() << false << true;
        // The source type is enough to mark a candidate as AI, but it leaves the tag and the
        // description alone.
        QTest::newRow("source type AI") << R"({"sourceType":"Ai"})" << s.lyricsTagCandidate() << s.lyricsDescCandidateFallback() << true
                                        << false;
    }
    void tagsDescriptionsAndTheAiTest()
    {
        QFETCH(QString, candidate);
        QFETCH(QString, tag);
        QFETCH(QString, description);
        QFETCH(bool, ai);
        QFETCH(bool, muted);
        const QList<LyricCandidate> list
            = _extractLyricCandidates(Json::parse(QString(QStringLiteral("{\"candidates\":[") + candidate + QStringLiteral("]}")).toStdString()), QString());
        // Checked before list[0] is used, because indexing an empty QList is not allowed.
        QCOMPARE(list.size(), 1);
        const S &s = S::of(nullptr);
        QCOMPARE(LyricCandidateTexts::_resolveCandidateTag(s, list[0]), tag);
        QCOMPARE(LyricCandidateTexts::_resolveCandidateDescription(s, list[0]), description);
        QCOMPARE(_isAiCandidate(list[0]), ai);
        QCOMPARE(LyricCandidateTexts::_isMutedTag(list[0]), muted);
    }

    void unknownArtistsAreNotSearched_data()
    {
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("searched");
        // The placeholder names are compared after trimming and without regard to case, so both
        // "unknown artist" and " Unknown " give an empty search field.
        QTest::newRow("unknown artist") << "unknown artist" << "";
        QTest::newRow("Unknown") << " Unknown " << "";
        QTest::newRow("未知歌手") << "未知歌手" << "";
        QTest::newRow("未知艺术家") << "未知艺术家" << "";
        QTest::newRow("blank") << "   " << "";
        QTest::newRow("a name") << " Mira Vale " << "Mira Vale";
        // This list of placeholders differs from the encyclopedia's: "unknown singer" is kept here
        // and dropped there. Sharing one list between the two would break one of the tables.
        QTest::newRow("unknown singer is a name here") << "unknown singer" << "unknown singer";
    }
    void unknownArtistsAreNotSearched()
    {
        QFETCH(QString, artist);
        QFETCH(QString, searched);
        QCOMPARE(_normalizeArtistForSearchInput(artist), searched);
        QCOMPARE(_normalizeArtistForSearchInput(std::nullopt), QString());
    }

    void anAiReplyWithoutCandidatesCarriesOne()
    {
        // With no sourceType the reply is taken as AI output: label "AI", type "ai", and not
        // synced even though the text carries a time stamp.
        const std::optional<LyricCandidate> ai = _candidateFromTopLevel(j(R"({"code":0,"lyrics":"[00:01.00]x"})"), "T", "A");
        QVERIFY(ai);
        QCOMPARE(ai->sourceLabel, QStringLiteral("AI"));
        QCOMPARE(ai->lyricType, QStringLiteral("ai"));
        QVERIFY(ai->isAiGenerated);
        QVERIFY(!ai->isSynced);
        QCOMPARE(ai->title, QStringLiteral("T"));
        // A named web source changes the reading: the same time-stamped text now gives type
        // "synced" and no AI flag.
        const std::optional<LyricCandidate> web = _candidateFromTopLevel(j(R"({"sourceType":"web","lrc_text":"[00:01.00]x"})"), "T", "A");
        QVERIFY(web);
        QCOMPARE(web->lyricType, QStringLiteral("synced"));
        QVERIFY(web->isSynced);
        QVERIFY(!web->isAiGenerated);
        // Empty lyrics give no candidate, whatever hasData claims.
        QVERIFY(!_candidateFromTopLevel(j(R"({"hasData":true,"lyrics":""})"), "T", "A"));
    }

    void aiSearchBodyKeepsItsKeyOrder()
    {
        // One track number, 3, fills both track_id and cue_track_id.
        QCOMPARE(keysOf(AiSearchButton::_buildRequestBody("T", "A", "/m/x.cue", 3, 200, true)),
                 QStringList({"title", "artist", "music_path", "track_id", "cue_track_id", "duration_sec", "sync_song_info"}));
        // An empty title, an empty path, track 0 and a missing duration are left out of the body,
        // while sync_song_info stays even when it is false.
        QCOMPARE(keysOf(AiSearchButton::_buildRequestBody("", "A", "", 0, std::nullopt, false)), QStringList({"artist", "sync_song_info"}));
    }

    void encyclopediaTitleCandidates_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("candidates");
        // The cleaned title comes first and the title as given second, so "03 - Hello.flac" gives
        // "Hello" and then the full text.
        QTest::newRow("track number and extension") << "03 - Hello.flac" << QStringList{"Hello", "03 - Hello.flac"};
        QTest::newRow("copy number") << "Song (2)" << QStringList{"Song", "Song (2)"};
        QTest::newRow("path") << "/music/a/B.dsf" << QStringList{"B", "/music/a/B.dsf"};
        QTest::newRow("backslashes, upper-case extension") << "C:\\m\\01_Tune.MP3" << QStringList{"Tune", "C:\\m\\01_Tune.MP3"};
        // After trimming, the cleaned and the given title are equal, so the duplicate is dropped
        // and one entry remains.
        QTest::newRow("plain title once") << " Plain " << QStringList{"Plain"};
        // The placeholder for an unknown song gives no candidates, so there is nothing to query.
        QTest::newRow("unknown song") << S::of(nullptr).defaultUnknownSong() << QStringList();
        QTest::newRow("empty") << "" << QStringList();
    }
    void encyclopediaTitleCandidates()
    {
        QFETCH(QString, title);
        QFETCH(QStringList, candidates);
        MusicAiEncyclopediaScreen screen(title, QString(), std::nullopt);
        QCOMPARE(screen._queryTitleCandidates(), candidates);
        // value(0) returns an empty string for an empty list, so the rows without candidates also
        // check that the single query title is empty.
        QCOMPARE(screen._queryTitle(), candidates.value(0));
    }

    void encyclopediaArtistsLeftOut_data()
    {
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("sent");
        // Case is ignored, so this mixed-case spelling is still recognised as a placeholder and
        // not sent.
        QTest::newRow("unknown singer") << "UNKNOWN Singer" << "";
        QTest::newRow("未知") << " 未知 " << "";
        QTest::newRow("null") << "null" << "";
        // The placeholder in the active language is dropped too, beside the fixed spellings above.
        QTest::newRow("catalogue text") << S::of(nullptr).unknownSinger() << "";
        QTest::newRow("a name") << " Lin " << "Lin";
    }
    void encyclopediaArtistsLeftOut()
    {
        QFETCH(QString, artist);
        QFETCH(QString, sent);
        MusicAiEncyclopediaScreen screen(QStringLiteral("T"), artist, std::nullopt);
        QCOMPARE(screen._queryArtist(), sent);
    }
};

// A Q_OBJECT class defined in a .cpp file needs its .moc file included after the class. Without it
// the link fails for lack of the meta-object code.
VH_TEST_CLASS(LyricSearchRulesTest)
#include "lyric_search_rules_test.moc"
