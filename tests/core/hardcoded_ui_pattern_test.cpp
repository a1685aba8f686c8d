/*
 * Pins down the regular expression dialect of HardcodedUiPattern and compares it with node's
 * ECMAScript engine. Small table rows fix cases where engines commonly differ, and a second test
 * makes sure the expressions in the tables compile. The large comparison builds sample texts from
 * those expressions, hands texts and tables to a node process through JSON files, and then
 * requires equal matches, equal groups and equal translations. It is skipped when node is not
 * installed, which leaves the dialect rows as the guard there.
 */
#include "core/localization/hardcoded_ui_pattern.h"
#include "core/localization/hardcoded_ui_text.h"
#include "core/localization/hardcoded_ui_text_data.h"
#include "core/localization/hardcoded_ui_translations.h"

#include "support/test_registry.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

// fromUtf16 reads up to the terminating zero and takes a leading U+FEFF as a byte order mark, so a
// sample that needs that character must carry it further inside the text.
QString u(const char16_t *s) { return QString::fromUtf16(s); }

// Texts travel to node as UTF-16 code units, so unpaired surrogates survive the trip.
QJsonArray units(const QString &s)
{
    QJsonArray a;
    for (const QChar c : s)
        a.append(int(c.unicode()));
    return a;
}

QString fromUnits(const QJsonValue &v)
{
    // Reverses units one code unit at a time. A value that is not an array gives an empty string.
    QString s;
    for (const QJsonValue &c : v.toArray())
        s += QChar(char16_t(c.toInt()));
    return s;
}

// Sample texts built from each expression: every group filled with samples that probe the
// dialect (line terminators, Unicode spaces, surrogates, separators the groups must cross).
QStringList corpusFor(const QStringList &sources)
{
    // Some samples hold a line feed or U+2028, which a dot must refuse, so the corpus contains
    // texts that should fail as well as texts that should match.
    const QStringList groupSamples{u"A"_qs, u(u"周杰伦 · 12"), u"x: y"_qs, u"a\nb"_qs, u(u"a\u2028b"),
                                   u(u"\xD800z"), u"a  b"_qs, u(u"连接失败"), u(u"失败: B 失败")};
    const QStringList spaceSamples{u" "_qs, u(u"\u3000"), u"\n"_qs, u(u"\u00a0\t")};
    const QStringList edges{QString(), u"\n"_qs, u" "_qs, u"\r\n"_qs};
    QStringList corpus;
    for (const QString &source : sources) {
        QString body = source;
        // Drops the first and last character, taken to be the anchors ^ and $, so an expression
        // without both would lose part of its text here.
        body.remove(0, 1).chop(1);
        for (int s = 0; s < groupSamples.size(); ++s) {
            QString text;
            int group = 0;
            for (qsizetype i = 0; i < body.size(); ++i) {
                if (body.mid(i).startsWith(u"(.+?)") || body.mid(i).startsWith(u"(.+)")) {
                    // The step of 3 gives the first three groups of one text different samples out
                    // of nine: with s = 7, group 0 gets sample 7 and group 1 gets (7 + 3) % 9 = 1.
                    text += groupSamples.at((s + 3 * group++) % groupSamples.size());
                    // The groups are 5 and 4 characters long; the loop's own increment supplies
                    // the last step.
                    i += body.mid(i).startsWith(u"(.+?)") ? 4 : 3;
                } else if (body.mid(i).startsWith(u"\\s+")) {
                    text += spaceSamples.at(s % spaceSamples.size());
                    i += 2;
                } else if (body.at(i) == QLatin1Char('\\') && i + 1 < body.size()) {
                    // An escaped character stands for itself, such as a backslash and space for a
                    // space. The \s+ case has to be tested before this one, or it would leave a
                    // literal "s+" in the text.
                    text += body.at(++i);
                } else {
                    text += body.at(i);
                }
            }
            for (const QString &edge : edges) {
                // The empty edge adds the text once and the other three add it twice, so a sample
                // yields 1 + 3 * 2 = 7 texts and an expression 9 * 7 = 63.
                corpus << text + edge;
                if (!edge.isEmpty())
                    corpus << edge + text;
            }
        }
    }
    // Fixed cases outside the expressions: an empty text, two that trim to nothing, bare and
    // padded words, and a counter word with and without its number.
    corpus << QString() << u"   "_qs << u(u"\u0085") << u(u"确定") << u(u" 确定\t") << u(u"首") << u(u"12首\n");
    return corpus;
}

// The same algorithms in JavaScript, run by node's ECMAScript engine.
const char kNodeScript[] = R"JS(
const fs = require('fs');
const input = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const str = a => String.fromCharCode(...a);
const arr = s => Array.from({length: s.length}, (_, i) => s.charCodeAt(i));
const exact = new Map(input.exact.map(([k, v]) => [str(k), str(v)]));
const en = input.en.map(([src, form]) => [new RegExp(str(src)), str(form)]);
const tr = input.tr.map(([src, templ]) => [new RegExp(str(src)), str(templ)]);
const trimSet = /[\s\u0085]/;
function trim(s) {
  let a = 0, b = s.length;
  while (a < b && trimSet.test(s[a])) a++;
  while (b > a && trimSet.test(s[b - 1])) b--;
  return [a, b];
}
function english(text) {
  const [a, b] = trim(text);
  const t = text.slice(a, b);
  if (t.length === 0) return text;
  const keep = x => text.slice(0, a) + x + text.slice(b);
  if (exact.has(t)) return keep(exact.get(t));
  for (const [re, form] of en) {
    const m = t.match(re);
    if (!m) continue;
    return keep(form.replace(/\{(g1|g2|en1)\}/g, (_, n) =>
      n === 'g1' ? m[1] : n === 'g2' ? m[2] : english(m[1])));
  }
  return text;
}
function matches(list, text) {
  const out = [];
  list.forEach(([re], i) => { const m = text.match(re); if (m) out.push([i, m.slice(1).map(g => arr(g ?? ''))]); });
  return out;
}
function fill(templ, m) {
  return templ.replace(/\{arg([12])\}/g, (_, n) => m[Number(n)] ?? '');
}
const result = {
  en: input.corpusEn.map(a => { const t = str(a); const [x, y] = trim(t);
    return {m: matches(en, t.slice(x, y)), out: arr(english(t))}; }),
  tr: input.corpusTr.map(a => { const t = str(a); const ms = matches(tr, t);
    const first = tr.find(([re]) => re.test(t));
    return {m: ms, out: arr(first ? fill(first[1], t.match(first[0])) : t)}; }),
};
fs.writeFileSync(process.argv[3], JSON.stringify(result));
)JS";

} // namespace

class HardcodedPatternTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dialect_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("groups"); // empty: no match
        // Some engines let $ match before a final line feed. Here it must mean the very end, and
        // since the dot cannot take the line feed either, nothing matches.
        QTest::newRow("$ not before a final line feed") << "^a(.+)$" << "abc\n" << QStringList();
        QTest::newRow("$ at the end") << "^a(.+)$" << "abc" << QStringList{"bc"};
        QTest::newRow("dot and LF") << "^(.+)$" << "a\nb" << QStringList();
        QTest::newRow("dot and CR") << "^(.+)$" << "a\rb" << QStringList();
        QTest::newRow("dot and U+2028") << "^(.+)$" << u(u"a\u2028b") << QStringList();
        QTest::newRow("dot and U+2029") << "^(.+)$" << u(u"a\u2029b") << QStringList();
        // U+0085 is not a line terminator in ECMAScript, so the dot takes it.
        QTest::newRow("dot and U+0085") << "^(.+)$" << u(u"a\u0085b") << QStringList{u(u"a\u0085b")};
        QTest::newRow("\\s and U+3000") << "^(.+)\\s+(.+)$" << u(u"a\u3000b") << QStringList{"a", "b"};
        QTest::newRow("\\s and U+FEFF") << "^(.+)\\s+(.+)$" << u(u"a\uFEFFb") << QStringList{"a", "b"};
        QTest::newRow("\\s and U+00A0") << "^(.+)\\s+(.+)$" << u(u"a\u00a0b") << QStringList{"a", "b"};
        // In ECMAScript \s leaves out U+0085 but includes U+FEFF. The trimming done before
        // translation does strip U+0085, so the two space sets must not be merged.
        QTest::newRow("\\s not U+0085") << "^(.+)\\s+(.+)$" << u(u"a\u0085b") << QStringList();
        QTest::newRow("\\s and LF") << "^(.+)\\s+(.+)$" << u"a\nb"_qs << QStringList{"a", "b"};
        QTest::newRow("unpaired surrogate") << "^x(.+)$" << u(u"x\xDC00") << QStringList{u(u"\xDC00")};
        // The lazy first group stops at the first ": " and gives "a". The second is lazy too, but
        // $ forces it on to the end, so it takes "b: c".
        QTest::newRow("lazy two groups") << "^F:\\ (.+?):\\ (.+?)$" << "F: a: b: c" << QStringList{"a", "b: c"};
        // The greedy first group runs to the last " x ", so it keeps "a x b".
        QTest::newRow("greedy two groups") << "^(.+)\\ x\\ (.+)$" << "a x b x c" << QStringList{"a x b", "c"};
    }
    void dialect()
    {
        QFETCH(QString, source);
        QFETCH(QString, text);
        QFETCH(QStringList, groups);
        const HardcodedUiPattern pattern(source);
        // Checked on its own, because an expression that failed to compile could otherwise pass
        // the rows that expect no match.
        QVERIFY(pattern.isValid());
        const auto m = pattern.match(text);
        // An empty list can stand for no match because the expressions in the table all have at
        // least one group.
        QCOMPARE(m.has_value(), !groups.isEmpty());
        if (m)
            QCOMPARE(*m, groups);
    }

    void everyPatternCompiles()
    {
        int count = 0;
        for (const auto &row : hardcoded_ui_data::sectionRows(hardcodedEnglishTableData(), "patterns")) {
            QVERIFY2(HardcodedUiPattern(row.fields.at(0)).isValid(), qPrintable(row.fields.at(0)));
            ++count;
        }
        // The exact count keeps the loop from passing on an empty or shortened section; it has to
        // change together with the table.
        QCOMPARE(count, 101);
        for (const auto &p : hardcodedTranslationPatterns())
            QVERIFY2(HardcodedUiPattern(p.expression).isValid(), qPrintable(p.expression));
    }

    // Every expression against node's ECMAScript engine over one corpus: the same rows match
    // with the same groups, and the translations built from them are the same.
    void matchesNode()
    {
        const QString node = QStandardPaths::findExecutable(u"node"_qs);
        if (node.isEmpty())
            QSKIP("node is not installed");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());

        QStringList enSources, enForms;
        for (const auto &row : hardcoded_ui_data::sectionRows(hardcodedEnglishTableData(), "patterns")) {
            // Expressions and forms go into parallel lists, and the position is what identifies an
            // expression in node's answer, so the order must stay the same throughout.
            enSources << row.fields.at(0);
            enForms << row.fields.at(1);
        }
        QStringList trSources;
        QHash<QString, QString> germanTemplates;
        for (const auto &[form, templ] : hardcodedLanguageTable(u"de"_qs).templates)
            germanTemplates.insert(form, templ);
        QJsonArray tr;
        for (const auto &p : hardcodedTranslationPatterns()) {
            trSources << p.expression;
            // A form without a German template gives an empty string. The comparison at the end
            // uses the same lookup, so both sides fill the same template.
            tr.append(QJsonArray{units(p.expression), units(germanTemplates.value(p.englishForm))});
        }
        QJsonArray exact, en;
        for (const auto &e : hardcodedEnglishEntries())
            exact.append(QJsonArray{units(e.chinese), units(e.english)});
        for (qsizetype i = 0; i < enSources.size(); ++i)
            en.append(QJsonArray{units(enSources.at(i)), units(enForms.at(i))});
        const QStringList corpusEn = corpusFor(enSources);
        const QStringList corpusTr = corpusFor(trSources);
        QJsonArray cEn, cTr;
        for (const QString &t : corpusEn)
            cEn.append(units(t));
        for (const QString &t : corpusTr)
            cTr.append(units(t));
        const QJsonObject input{{u"exact"_qs, exact}, {u"en"_qs, en}, {u"tr"_qs, tr},
                                {u"corpusEn"_qs, cEn}, {u"corpusTr"_qs, cTr}};
        QFile in(dir.filePath(u"in.json"_qs)), script(dir.filePath(u"check.js"_qs));
        QVERIFY(in.open(QIODevice::WriteOnly) && script.open(QIODevice::WriteOnly));
        in.write(QJsonDocument(input).toJson(QJsonDocument::Compact));
        script.write(kNodeScript);
        // Closing writes out what QFile still buffers; node has to find both files complete when
        // it starts.
        in.close();
        script.close();

        QProcess proc;
        // The script sees the input path as process.argv[2] and the output path as
        // process.argv[3], after node and the script itself.
        proc.start(node, {script.fileName(), in.fileName(), dir.filePath(u"out.json"_qs)});
        QVERIFY(proc.waitForFinished(120000));
        QVERIFY2(proc.exitCode() == 0, proc.readAllStandardError().constData());
        QFile out(dir.filePath(u"out.json"_qs));
        QVERIFY(out.open(QIODevice::ReadOnly));
        const QJsonObject result = QJsonDocument::fromJson(out.readAll()).object();

        std::vector<HardcodedUiPattern> enPatterns, trPatterns;
        for (const QString &s : enSources)
            enPatterns.emplace_back(s);
        for (const QString &s : trSources)
            trPatterns.emplace_back(s);
        const auto compareMatches = [](const std::vector<HardcodedUiPattern> &patterns, const QString &text,
                                       const QJsonArray &expected) {
            // Both lists run in expression order and hold the index with its groups, so a missing
            // match, an extra match or a differing group makes them unequal.
            QList<std::pair<int, QStringList>> ours, theirs;
            for (int i = 0; i < int(patterns.size()); ++i) {
                if (const auto m = patterns[size_t(i)].match(text))
                    ours.append({i, *m});
            }
            for (const QJsonValue &v : expected) {
                QStringList groups;
                for (const QJsonValue &g : v.toArray().at(1).toArray())
                    groups << fromUnits(g);
                theirs.append({v.toArray().at(0).toInt(), groups});
            }
            return ours == theirs;
        };
        const QJsonArray enResults = result.value(u"en"_qs).toArray();
        // Results are paired with texts by position, so the sizes must agree before the loop
        // indexes into them.
        QCOMPARE(enResults.size(), corpusEn.size());
        int matched = 0;
        for (qsizetype i = 0; i < corpusEn.size(); ++i) {
            const QString &text = corpusEn.at(i);
            // Trims with the application's own space test, while node trims with its own set. A
            // character the two judge differently can then show up as a difference in matches or
            // in translated text.
            qsizetype a = 0, b = text.size();
            while (a < b && isHardcodedUiTrimSpace(text.at(a).unicode()))
                ++a;
            while (b > a && isHardcodedUiTrimSpace(text.at(b - 1).unicode()))
                --b;
            const QJsonObject r = enResults.at(i).toObject();
            QVERIFY2(compareMatches(enPatterns, text.mid(a, b - a), r.value(u"m"_qs).toArray()),
                     qPrintable(text.toHtmlEscaped()));
            // Takes the untrimmed text, so this also covers the exact entries, the nested
            // translation of a group and the outer spaces, which are put back around the result.
            QCOMPARE(translateHardcodedUiTextToEnglish(text), fromUnits(r.value(u"out"_qs)));
            matched += r.value(u"m"_qs).toArray().isEmpty() ? 0 : 1;
        }
        // Two engines that match nothing would agree as well, so over a quarter of the texts must
        // match something. With 101 expressions the corpus has 101 * 63 + 7 = 6370 texts, and at
        // least 1593 must match.
        QVERIFY(matched > corpusEn.size() / 4);
        const QJsonArray trResults = result.value(u"tr"_qs).toArray();
        QCOMPARE(trResults.size(), corpusTr.size());
        for (qsizetype i = 0; i < corpusTr.size(); ++i) {
            const QJsonObject r = trResults.at(i).toObject();
            // These texts are matched as they are, without trimming, just as the script does for
            // its second list.
            QVERIFY2(compareMatches(trPatterns, corpusTr.at(i), r.value(u"m"_qs).toArray()),
                     qPrintable(corpusTr.at(i).toHtmlEscaped()));
            // Through the German table, minus its exact entries, as node filled it.
            const QString text = corpusTr.at(i);
            // The first matching expression decides and a text without a match comes back
            // unchanged, as in the script. Index p serves both lists because trPatterns was filled
            // in the order of hardcodedTranslationPatterns.
            const QString ours = [&] {
                for (size_t p = 0; p < trPatterns.size(); ++p) {
                    if (const auto m = trPatterns[p].match(text))
                        return fillHardcodedTemplate(germanTemplates.value(hardcodedTranslationPatterns().at(qsizetype(p)).englishForm), *m);
                }
                return text;
            }();
            QCOMPARE(ours, fromUnits(r.value(u"out"_qs)));
        }
    }
};

VH_TEST_CLASS(HardcodedPatternTest)

#include "hardcoded_ui_pattern_test.moc"
