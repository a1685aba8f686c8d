/*
 * Feeds the same page bytes to two readers and compares what they produce as lists of text lines.
 * One path parses the whole text into an ordered_json tree and converts that; the other goes
 * through MusicListPage::read. Both end in the same printing helper, which turns a reply, or the
 * exception thrown while building it, into lines. The tree supplies the full expected result, so a
 * table row names just one line that must occur in it. Two more tests cover the nesting limit and
 * values carried over between records.
 */
#include "data/models/music_list_page.h"
#include "data/models/music_model.h"
#include "data/models/music_response.h"

#include "core/utils/json_utils.h"

#include "support/test_registry.h"

#include <nlohmann/json.hpp>

#include <QtTest/QtTest>

using Json = nlohmann::ordered_json;

namespace {

// Fixtures written with single quotes, so that they read well in the table.
QByteArray q(QByteArray text)
{
    // Every single quote is replaced, so a fixture can't contain an apostrophe. An escaped one
    // still works: \' turns into \", which is a quote inside a JSON text.
    return text.replace('\'', '"');
}

// Custom members must end with a comma, because the "data" key is appended right after them.
// page("") gives {"code":1,"message":"success","data":[]}.
QByteArray page(const QByteArray &entries, const QByteArray &members = "'code':1,'message':'success',")
{
    return q(QByteArray("{") + members + "'data':[" + entries + "]}");
}

// A text in quotes, a NUL shown as \0 so that the failure message shows the whole line.
QString shown(const std::optional<QString> &t)
{
    // The copy is needed because QString::replace changes the string in place.
    return t ? QLatin1Char('"') + QString(*t).replace(QChar(0), QStringLiteral("\\0")) + QLatin1Char('"') : QStringLiteral("none");
}
QString shown(const std::optional<qint64> &n) { return n ? QString::number(*n) : QStringLiteral("none"); }

// Every field of every record and of the reply, one line each, or the failure's text.
QStringList lines(const std::function<MusicResponse()> &read)
{
    // Takes a callable rather than a finished reply so that the conversion runs inside the try
    // block. Nothing is printed before it returns, so a page that fails while being converted
    // gives a single "fails: ..." line and no record lines.
    QStringList out;
    try {
        const MusicResponse r = read();
        // The texts go through one multi-argument arg call, which fills the markers in a single
        // pass. A message containing something like %3 is therefore printed as it is and not taken
        // for a marker.
        out << QStringLiteral("code=%1 message=\"%2\" sn=%3 dataVersion=%4 sortType=%5 update=%6")
                   .arg(r.code)
                   .arg(r.message, shown(r.sn), shown(r.dataVersion), shown(r.sortType),
                        r.update ? (*r.update ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("none"));
        for (qsizetype i = 0; i < r.data.size(); ++i) {
            const MusicModel &m = r.data[i];
            // Fields are walked by enum index, so a field added within the counts is compared
            // without a change here. The rows' expected lines, such as "0 text3=", use the same
            // indexes and must follow if the enums are reordered.
            for (int t = 0; t < MusicModel::kTextCount; ++t)
                out << QStringLiteral("%1 text%2=%3").arg(i).arg(t).arg(shown(m.text(MusicModel::Text(t))));
            for (int n = 0; n < MusicModel::kIntCount; ++n)
                out << QStringLiteral("%1 int%2=%3").arg(i).arg(n).arg(shown(m.number(MusicModel::Int(n))));
            // Keeps three states apart: -1 for absent, 0 for false and 1 for true.
            const std::optional<bool> playing = m.isCurrentPlaying();
            out << QStringLiteral("%1 playing=%2").arg(i).arg(playing ? int(*playing) : -1);
        }
    } catch (const std::exception &e) {
        out << QStringLiteral("fails: ") + QString::fromUtf8(e.what());
    }
    return out;
}

// The page through the document tree: the decoder's verdict, the members with a "data" list
// held empty, its length, and the reply record.
QStringList viaTree(const QByteArray &text)
{
    // The last argument turns exceptions off, so malformed text comes back as a discarded value
    // instead of throwing.
    const Json value = Json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
    if (value.is_discarded())
        return {QStringLiteral("not JSON")};
    if (!value.is_object())
        return {QStringLiteral("not an object: ") + QString::fromUtf8(value.type_name())};
    // Works on a copy, since fromJson below still needs the full list. The length has to be taken
    // before the list is emptied: a page of two songs gives "data":[] in the dump and 2 as the
    // length.
    Json members = value;
    qsizetype length = 0;
    if (const auto data = members.find("data"); data != members.end() && data->is_array()) {
        length = qsizetype(data->size());
        *data = Json::array();
    }
    // The second line is the bare length, which is what rows expecting just "0", "1" or "2" match.
    return QStringList{QString::fromStdString(members.dump()), QString::number(length)} + lines([&] { return MusicResponse::fromJson(value); });
}

// The strings and their order must mirror viaTree exactly, because the two lists are compared
// whole.
QStringList direct(const QByteArray &text)
{
    const MusicListPage page = MusicListPage::read(text.constData(), text.constData() + text.size());
    switch (page.outcome) {
    case MusicListPage::Outcome::notJson:
        return {QStringLiteral("not JSON")};
    case MusicListPage::Outcome::notAnObject:
        // Builds an empty value of the reported type just to get the library's name for it, the
        // same wording that viaTree takes from the parsed value.
        return {QStringLiteral("not an object: ") + QString::fromUtf8(Json(page.valueType).type_name())};
    case MusicListPage::Outcome::read:
        break;
    }
    return QStringList{QString::fromStdString(page.members.dump()), QString::number(page.dataLength)} + lines([&] { return page.response(); });
}

} // namespace

// A song-list page read straight from its text gives what the document tree gives, field by
// field: the same records, the same reply, the same failures.
class ModelsMusicListPageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsAsTheDocumentTreeReads_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expect"); // a line the tree gives, so that the case shows what it covers

        const QByteArray song = "{'id':1,'music_id':'m1','album':'专辑 1','artist':'Ann','bit_depth':24,'duration':215000,"
                                "'format':'flac','isFavorite':0,'last_modified':1714557600000,'name':'a.flac',"
                                "'path':'/m/a.flac','sample_rate':96000,'size':107500000,'title':'Song 😀'}";
        QTest::newRow("songs as the player writes them")
            << page(song + "," + song + ",{'name':'b','path':'/b.cue#track3','isCue':'1','trackId':3,'startOffset':100,'endOffset':900}",
                    "'code':1,'message':'success','sn':'VLM1','update':false,'dataVersion':1,'sortType':'NAME_ASC',")
            << QStringLiteral("0 text3=\"专辑 1\"");
        QTest::newRow("empty list") << page("") << QStringLiteral("0");
        // A failing record would leave no record lines at all, so this expected line also shows
        // that the null, numeric and empty paths don't fail the page.
        QTest::newRow("path from musicPath, empty and null paths skipped")
            << page("{'name':'a','musicPath':'/x.flac'},{'name':'b','path':'','musicPath':'/y'},{'name':'c','path':null,'musicPath':5},"
                    "{'name':'d','path':7,'musicPath':''}")
            << QStringLiteral("0 text12=\"/x.flac\"");
        // Rank decides, not position: track_id gives 5 although cueTrackId with 7 stands before
        // it, and the null trackId is passed over.
        QTest::newRow("aliases by rank, nulls passed over")
            << page("{'name':'a','path':'/a','trackId':null,'cueTrackId':7,'track_id':5,'packageName':'pkg','source':'src',"
                    "'source_platform':null,'coverUrl':'c1','cover_url':'c2','platform_url':'u1','platformUrl':'u2','is_cue':'true',"
                    "'start_offset':'12','end_offset':3.9,'song_id':4}")
            << QStringLiteral("0 int14=5");
        // The last startOffset is 2^64-1, which doesn't fit a qint64. Beyond the one line named
        // here, the row demands only that both readers convert each value alike.
        QTest::newRow("tolerant conversions")
            << page("{'name':'a','path':'/a','isCue':true,'trackId':' 42 ','startOffset':-3.7,'endOffset':'x','isCurrentPlaying':'TRUE',"
                    "'sourcePlatform':[1,'b',{'c':null}],'sourceId':12,'sourceCategory':1.5,'sourceTitle':'\\u3000t\\u3000',"
                    "'sourceSubtitle':'null','sourceCoverUrl':'  ','platformURL':false},"
                    "{'name':'b','path':'/b','isCue':{'k':[1,2]},'trackId':'abc','isCurrentPlaying':2,'sourceId':-7},"
                    "{'name':'c','path':'/c','isCurrentPlaying':'0','trackId':1e2,'startOffset':18446744073709551615}")
            << QStringLiteral("0 text17=\"1\"");
        // The id 3.9 is cut to 3, not rounded. playOrder and addedTime sit exactly on the upper
        // and lower limits of qint64, while size and release_year lie beyond them.
        QTest::newRow("strict numbers: reals, large and negative")
            << page("{'name':'a','path':'/a','id':3.9,'size':18446744073709551615,'duration':-5,'bit_rate':-2.5,'channels':1.0e1,"
                    "'playOrder':9223372036854775807,'addedTime':-9223372036854775808,'release_year':1e300}")
            << QStringLiteral("0 int0=3");
        // In the second path %23 is an encoded #, and TRACK is in upper case, yet the track number
        // 12 is still found.
        QTest::newRow("track from the path's suffix")
            << page("{'name':'a','path':' /a.cue#track=3 '},{'name':'b','path':'/b.iso%23TRACK12'},{'name':'c','path':'/c#x1'},"
                    "{'name':'d','path':'/d%2399'},{'name':'e','musicPath':'/e#7'},{'name':'f','path':'/f#track'}")
            << QStringLiteral("1 int14=12");
        // The album goes from a text to null, so a reader that merely ignores nulls would wrongly
        // keep "x".
        QTest::newRow("a key met again takes the later value")
            << page("{'name':'a','path':'/a','artist':'first','artist':'second','album':'x','album':null,'name':'z'}",
                    "'code':2,'code':1,'message':'m',")
            << QStringLiteral("0 text5=\"second\"");
        // The records already read from the first list have to be dropped: the length is 2, not 3.
        QTest::newRow("a later data list replaces the first")
            << q("{'code':1,'message':'m','data':[{'name':'a','path':'/a'}],'data':[{'name':'b','path':'/b'},{'name':'c','path':'/c'}]}")
            << QStringLiteral("2");
        QTest::newRow("a later data that is not a list")
            << q("{'code':1,'message':'m','data':[{'name':'a','path':'/a'}],'data':{'x':[1]}}")
            << QStringLiteral("fails: \"data\" must be a list, got object");
        QTest::newRow("a list after data that was not one")
            << q("{'code':1,'message':'m','data':'none','data':[{'name':'b','path':'/b'}]}") << QStringLiteral("1");
        // The skipped value holds a text made of closing brackets, which must not end it early. In
        // the tree the repeated key leaves {"b":2}, so the raw text of that object is not
        // equivalent.
        QTest::newRow("nested values: skipped, kept or dumped")
            << page("{'name':'a','path':'/a','extra':{'deep':[[[{'x':'}]'}]]]},'album':'ok','isCue':[{'a':[]},{}],"
                    "'sourceTitle':{'b':1,'b':2}}",
                    "'code':1,'message':'m','meta':{'pages':[1,2,{'k':null}],'k':'v'},'list':[[],{}],")
            << QStringLiteral("0 text3=\"ok\"");
        // The escaped surrogate pair becomes one emoji, and the byte-order mark after it stays
        // because it isn't at the start of the text. The artist holds U+10FFFF and U+FFFF, and the
        // genre has the same letter once escaped and once as raw UTF-8.
        QTest::newRow("texts: escapes, NUL, a byte-order mark, the highest code point")
            << page("{'name':'a\\u0000b','path':'\\/p\\\\q\\'\\t','title':'\\ud83d\\ude00\xef\xbb\xbfx','album':'\xef\xbb\xbf" "lead',"
                    "'artist':'\xf4\x8f\xbf\xbf\xef\xbf\xbf','genre':'\\u00e9\xc3\xa9'}")
            << QString::fromUtf8("0 text14=\"😀\xef\xbb\xbfx\"");
        // Unlike in the row above, a mark at the very start of a text is dropped, so the title is
        // just "t".
        QTest::newRow("texts that begin with byte-order marks")
            << page("{'name':'\\ufeff','path':'\xef\xbb\xbf\xef\xbb\xbf/a#1','artist':'\xef\xbb\xbf','title':'\xef\xbb\xbft',"
                    "'sourceTitle':'\xef\xbb\xbf x '}")
            << QStringLiteral("0 text14=\"t\"");
        QTest::newRow("blanks and a byte-order mark around the value")
            << QByteArray("\xef\xbb\xbf \r\n\t") + page("{'name':'a','path':'/a'}") + " \n" << QStringLiteral("1");

        // Records that fail, and the order in which the reply's checks fail.
        QTest::newRow("no name") << page("{'name':'a','path':'/a'},{'path':'/b'}") << QStringLiteral("fails: \"name\" must be text, got null");
        QTest::newRow("name of the wrong type") << page("{'name':5,'path':'/a'}") << QStringLiteral("fails: \"name\" must be text, got number");
        QTest::newRow("a strict text of the wrong type")
            << page("{'name':'a','album':['x']}") << QStringLiteral("fails: \"album\" must be text, got array");
        QTest::newRow("a strict number that is text")
            << page("{'name':'a','size':'12'}") << QStringLiteral("fails: \"size\" must be a number, got string");
        QTest::newRow("a strict number that is a flag")
            << page("{'name':'a','id':true}") << QStringLiteral("fails: \"id\" must be a number, got boolean");
        // The second record fails first. The later ones are broken as well, one without a name and
        // one not even an object, but must not change the message.
        QTest::newRow("the first failing record names the failure")
            << page("{'name':'a'},{'name':'b','album':1},{'path':'/c'},7") << QStringLiteral("fails: \"album\" must be text, got number");
        QTest::newRow("an entry that is not an object")
            << page("{'name':'a'},[{'name':'b'}],{'name':'c'}") << QStringLiteral("fails: track is not a JSON object but array");
        QTest::newRow("null entry") << page("null") << QStringLiteral("fails: track is not a JSON object but null");
        // That "code" is absent is known only once the whole object has been read, so a reader
        // going through the text must hold back the record's failure until the reply's own members
        // are checked.
        QTest::newRow("the code is checked before the records")
            << page("{'path':'/a'}", "'message':'m',") << QStringLiteral("fails: \"code\" must be a number, got null");
        QTest::newRow("code as text") << page("", "'code':'1','message':'m',") << QStringLiteral("fails: \"code\" must be a number, got string");
        QTest::newRow("no message") << page("{'name':'a'}", "'code':1,") << QStringLiteral("fails: \"message\" must be text, got null");
        QTest::newRow("no data") << q("{'code':1,'message':'m'}") << QStringLiteral("fails: \"data\" must be a list, got null");
        QTest::newRow("data of the wrong type") << q("{'code':1,'message':'m','data':{'a':1}}")
                                                << QStringLiteral("fails: \"data\" must be a list, got object");
        // Here "update" stands before the list in the text and is wrong too, yet the record's
        // failure is the one reported. The order of the checks counts, not the order of the text.
        // The next row repairs the record, and the flag's failure then shows.
        QTest::newRow("the records are checked before the later members")
            << page("{'path':'/a'}", "'code':1,'message':'m','update':1,") << QStringLiteral("fails: \"name\" must be text, got null");
        QTest::newRow("update that is not a flag")
            << page("{'name':'a'}", "'code':1,'message':'m','update':1,") << QStringLiteral("fails: \"update\" must be a flag, got number");
        QTest::newRow("sortType of the wrong type")
            << page("", "'code':1,'message':'m','sortType':3,") << QStringLiteral("fails: \"sortType\" must be text, got number");

        // Texts the decoder refuses.
        QTest::newRow("empty text") << QByteArray() << QStringLiteral("not JSON");
        QTest::newRow("only blanks") << QByteArray(" \n ") << QStringLiteral("not JSON");
        // Removes the closing }]} and so leaves the record, the list and the page open.
        QTest::newRow("cut off") << page("{'name':'a','path':'/a'}").chopped(3) << QStringLiteral("not JSON");
        QTest::newRow("bytes after the value") << page("") + "x" << QStringLiteral("not JSON");
        // The parser takes a NUL byte as the end of input, so the x after it is never looked at.
        // The explicit length of 3 is needed because a plain literal would stop at the NUL.
        QTest::newRow("a NUL byte ends the text") << page("") + QByteArray(" \0x", 3) << QStringLiteral("0");
        // Position 5 falls inside the first key, between "cod" and "e", where a raw control
        // character is not allowed.
        QTest::newRow("a NUL byte inside the value") << page("").insert(5, '\0') << QStringLiteral("not JSON");
        QTest::newRow("two values") << page("") + page("") << QStringLiteral("not JSON");
        QTest::newRow("a trailing comma") << page("{'name':'a'},") << QStringLiteral("not JSON");
        QTest::newRow("html") << QByteArray("<html>busy</html>") << QStringLiteral("not JSON");
        QTest::newRow("a broken byte-order mark") << QByteArray("\xef\xbb") + page("") << QStringLiteral("not JSON");
        QTest::newRow("a byte that is not UTF-8") << page("{'name':'t\xff','path':'/a'}") << QStringLiteral("not JSON");
        // Even what is skipped has to be checked as UTF-8, keys included.
        QTest::newRow("not UTF-8 in a key of a skipped value") << page("{'name':'t','x\xfe':{}}") << QStringLiteral("not JSON");
        // These two bytes are a two-byte form of "/", which UTF-8 allows only as a single byte.
        // The next rows encode U+D800, then U+110000, then a three-byte character without its last
        // byte.
        QTest::newRow("an overlong encoding") << page("{'name':'\xc0\xaf'}") << QStringLiteral("not JSON");
        QTest::newRow("an encoded surrogate") << page("{'name':'\xed\xa0\x80'}") << QStringLiteral("not JSON");
        QTest::newRow("past the highest code point") << page("{'name':'\xf4\x90\x80\x80'}") << QStringLiteral("not JSON");
        QTest::newRow("a sequence cut short") << page("{'name':'\xe4\xb8'}") << QStringLiteral("not JSON");
        QTest::newRow("a lone surrogate escape") << page("{'name':'\\ud800x'}") << QStringLiteral("not JSON");
        QTest::newRow("a raw control character") << page("{'name':'a\x01'}") << QStringLiteral("not JSON");
        // 1e400 overflows a double and the parser refuses it, unlike the 1e300 used in the row of
        // strict numbers.
        QTest::newRow("a number too large for a real") << page("{'name':'a','id':1e400}") << QStringLiteral("not JSON");
        QTest::newRow("a leading zero") << page("{'name':'a','id':01}") << QStringLiteral("not JSON");
        QTest::newRow("a comment") << page("/* x */{'name':'a'}") << QStringLiteral("not JSON");
        // Not passed through q, so the single quotes really reach the readers.
        QTest::newRow("single quotes") << QByteArray("{'code':1}") << QStringLiteral("not JSON");

        // Texts that are JSON but not an object.
        QTest::newRow("a list") << q("[{'name':'a'}]") << QStringLiteral("not an object: array");
        QTest::newRow("a text") << q("'x'") << QStringLiteral("not an object: string");
        QTest::newRow("a number") << QByteArray("12") << QStringLiteral("not an object: number");
        QTest::newRow("null") << QByteArray("null") << QStringLiteral("not an object: null");
        // Malformed text outranks the wrong type: a reader may not report "array" on seeing the
        // first bracket but has to read on to the end.
        QTest::newRow("a list that is not JSON further on") << QByteArray("[1,2,") << QStringLiteral("not JSON");
    }
    void readsAsTheDocumentTreeReads()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, expect);
        const QStringList tree = viaTree(text);
        // Checks the row before the readers: if the tree no longer gives the named line, the row
        // has stopped covering its case. The failure message then prints all the lines of the
        // tree.
        QVERIFY2(tree.contains(expect), qPrintable(tree.join(QLatin1Char('\n'))));
        QCOMPARE(direct(text), tree);
    }

    // The page is nested no deeper than the parser takes: the same texts are refused, wherever
    // the depth is reached (a skipped value, a kept member, a record's value, the list itself).
    void nestingBoundAsTheParser_data()
    {
        // Wraps inner in the given number of lists: lists(2, "1") is [[1]].
        const auto lists = [](int levels, const QByteArray &inner = QByteArray()) -> QByteArray {
            return QByteArray(levels, '[') + inner + QByteArray(levels, ']');
        };
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("read");
        // The page is level 1, the list 2, a record 3.
        QTest::newRow("a record's skipped value at 128") << page("{'name':'a','extra':" + lists(125) + "}") << true;
        // The lists start below the record at level 3, so 125 of them reach 128 and pass, while
        // 126 reach 129 and are refused.
        QTest::newRow("a record's skipped value at 129") << page("{'name':'a','extra':" + lists(126) + "}") << false;
        QTest::newRow("a record's kept value at 129") << page("{'name':'a','isCue':" + lists(126) + "}") << false;
        // A member of the page itself starts below level 1, so it takes 127 lists to reach 128.
        QTest::newRow("a kept member at 128") << page("", "'code':1,'message':'m','meta':" + lists(127) + ",") << true;
        QTest::newRow("a kept member at 129") << page("", "'code':1,'message':'m','meta':" + lists(128) + ",") << false;
        // The 125 lists reach 128, and the empty pair inside them is level 129. It counts although
        // it holds nothing.
        QTest::newRow("an empty list at 129") << page("{'name':'a','extra':" + lists(125, "[]") + "}") << false;
        // The first inner text is one escaped backslash, so the quote after it closes the text.
        // Misreading it as an escaped quote would shift every later boundary and count the
        // brackets in the next text as levels.
        QTest::newRow("brackets in texts") << page("{'name':'[[[{{{','extra':" + lists(125, "'\\\\',']]]'") + "}") << true;
        // The expected outcome is notJson, not notAnObject: passing the depth limit outranks the
        // wrong top-level type.
        QTest::newRow("100000 lists") << lists(100000) << false;
        QTest::newRow("100000 lists in a record") << page("{'name':'a','extra':" + lists(100000) + "}") << false;
    }
    void nestingBoundAsTheParser()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, read);
        // Compares with parseJsonOrDiscarded rather than viaTree, since a plain Json::parse has no
        // nesting limit of its own.
        QCOMPARE(parseJsonOrDiscarded(text).is_discarded(), !read);
        const MusicListPage page = MusicListPage::read(text.constData(), text.constData() + text.size());
        QCOMPARE(page.outcome, read ? MusicListPage::Outcome::read : MusicListPage::Outcome::notJson);
        if (read)
            QCOMPARE(page.songs.size(), page.dataLength);
    }

    // One reader serves the records of a page one after another: nothing of a record stays for the next.
    void recordsShareNothing()
    {
        // The first record fills the optional fields, the second has only a name and a path
        // without a track suffix. Any value found in the second can therefore only have been left
        // over from the first.
        const QByteArray text = page("{'name':'a','path':'/a.cue#track2','album':'x','trackId':'9','isCurrentPlaying':true,'isCue':[1]},"
                                     "{'name':'b','path':'/b'}");
        QCOMPARE(direct(text), viaTree(text));
        const MusicListPage read = MusicListPage::read(text.constData(), text.constData() + text.size());
        QCOMPARE(read.songs.size(), 2);
        QCOMPARE(read.songs[1].album(), std::nullopt);
        QCOMPARE(read.songs[1].trackId(), std::nullopt);
        QCOMPARE(read.songs[1].isCurrentPlaying(), std::nullopt);
        QCOMPARE(read.songs[1].isCue(), std::nullopt);
    }
};

// The moc include that follows has to stay, because a Q_OBJECT class defined in a source file
// needs its generated code compiled in the same unit.
VH_TEST_CLASS(ModelsMusicListPageTest)
#include "models_music_list_page_test.moc"
