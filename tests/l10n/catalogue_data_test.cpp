/*
 * Runs the l10n Python tool as a child process, on the shipped catalogue data and on a small
 * faulty data set, and checks its exit codes, its messages and the files it writes. The shipped
 * JSON is also read directly, to hold it against the key count and key names compiled into S and
 * to search texts for words about phones. The tests share no state, and those that write files use
 * temporary directories of their own, so their order does not matter. The key count stands here
 * twice, in the tool's summary line and in the check of S::kKeyCount; adding or removing a key
 * changes both.
 */
#include "generated/l10n/app_localizations.h"

#include "support/test_registry.h"
#include "support/test_support.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

// The default exit code of -1 matches none of the codes 0, 1 and 2 that the tests expect, so a
// default ToolRun makes them fail.
struct ToolRun {
    int exitCode = -1;
    QString output;
};

// Blocks until the tool ends. A tool that cannot start, or is still running after 60 seconds,
// gives a default ToolRun with no output.
ToolRun runTool(const QStringList &args)
{
    QProcess process;
    // With the channels merged, readAll() also returns what the tool writes to stderr, so the
    // tests can search one string.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(vhtest::systemPython(),
                  QStringList{QDir(vhtest::sourceDir()).filePath(QStringLiteral("tools/l10n/l10n.py"))} + args);
    // On a timeout the destructor of process kills the tool, so the child does not outlive this
    // call.
    if (!process.waitForFinished(60000))
        return {};
    // exitCode() means something only after a normal exit. A crash gives -1 but keeps the output,
    // which then shows up in the failure message.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

// A failed QVERIFY leaves only this helper, not the test that called it. The file is closed when f
// goes out of scope, so the content is on disk before the tool is started.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QString dataDir()
{
    return QDir(vhtest::sourceDir()).filePath(QStringLiteral("app/generated/l10n/data"));
}

} // namespace

class CatalogueDataTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shippedDataIsConsistent()
    {
        // Every locale file: known keys, the English placeholders (in any order), the English
        // line-break count, and plural forms that exist in the language.
        const ToolRun run = runTool({QStringLiteral("check"), QStringLiteral("--data"), dataDir()});
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        // The exit code alone would not tell whether the tool read the whole data set; the key
        // count in the summary does.
        QVERIFY2(run.output.contains(QLatin1String("1447 keys, 0 error(s)")), qPrintable(run.output));
    }

    // Equal sizes, together with each generated name being found in messages.json, mean that both
    // sides hold the same keys, as long as keyName() gives no name twice.
    void generatedCatalogueMatchesTheData()
    {
        QFile f(QDir(dataDir()).filePath(QStringLiteral("messages.json")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonObject schema = QJsonDocument::fromJson(f.readAll()).object();
        QCOMPARE(schema.size(), S::kKeyCount);
        QCOMPARE(S::kKeyCount, 1447);
        int withArgs = 0;
        for (int i = 0; i < S::kKeyCount; ++i) {
            QVERIFY2(schema.contains(S::keyName(i)), qPrintable(S::keyName(i)));
            // A key whose "args" is absent or empty yields an empty array here and counts as a
            // text without arguments.
            if (!schema.value(S::keyName(i)).toObject().value(QLatin1String("args")).toArray().isEmpty())
                ++withArgs;
        }
        QCOMPARE(withArgs, 123);
    }

    void desktopTextsSpeakOfThisComputer()
    {
        // The app runs on this computer, not on a phone: no text speaks of the user's phone,
        // save the player's own menu names and a phone number as a way to be reached.
        const QSet<QString> allowed{QStringLiteral("scanToAddGuide"), QStringLiteral("deviceRestartInstruction"),
                                    QStringLiteral("feedbackContactHint")};
        // The word boundaries keep the English pattern from matching inside words such as
        // "headphone" or "microphone". The Chinese and Arabic patterns match anywhere in a text.
        const std::pair<const char *, QRegularExpression> checks[] = {
            {"en", QRegularExpression(QStringLiteral("\\b(phone|mobile app)\\b"), QRegularExpression::CaseInsensitiveOption)},
            {"zh", QRegularExpression(QStringLiteral("手机"))},
            {"ar", QRegularExpression(QStringLiteral("الهاتف"))},
        };
        for (const auto &[locale, phone] : checks) {
            QFile f(QDir(dataDir()).filePath(QString::fromLatin1(locale) + QStringLiteral(".json")));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QJsonObject texts = QJsonDocument::fromJson(f.readAll()).object();
            for (auto it = texts.begin(); it != texts.end(); ++it) {
                // A plural message is an object of forms. Turning it back into JSON lets one
                // search cover all its forms; toJson() writes non-ASCII characters as UTF-8, not
                // as escapes, so the Chinese and Arabic patterns still match.
                const QString text = it.value().isString() ? it.value().toString() : QString::fromUtf8(QJsonDocument(it.value().toObject()).toJson());
                QVERIFY2(allowed.contains(it.key()) || !phone.match(text).hasMatch(), qPrintable(QString::fromLatin1(locale) + u' ' + it.key() + u' ' + text));
            }
        }
    }

    void checkReportsEveryKindOfFault()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Six keys with one rule or more each: "hello" has a placeholder, "lines" a line break in
        // English, "songs" plural forms chosen by count, "twin" must equal "left", and "brand"
        // must keep the word Velmora.
        writeFile(dir.filePath(QStringLiteral("messages.json")), R"({
  "hello": {"args": [["name", "text"]]},
  "lines": {"args": []},
  "songs": {"args": [["count", "integer"]], "plural": "count"},
  "left": {"args": []},
  "twin": {"args": [], "sameAs": "left"},
  "brand": {"args": [], "keeps": ["Velmora"]}
})");
        writeFile(dir.filePath(QStringLiteral("en.json")), R"({
  "hello": "Hello {name}", "lines": "one\ntwo", "songs": {"one": "1 song", "other": "{count} songs"}, "left": "Left",
  "twin": "Left", "brand": "Velmora Home"
})");
        // German breaks five rules: an unknown placeholder, a lost line break, a form "two" that
        // German does not have, a key unknown to messages.json, and a "twin" without its "left".
        writeFile(dir.filePath(QStringLiteral("de.json")), R"({
  "hello": "Hallo {nam}", "lines": "eins zwei", "songs": {"two": "2 Titel", "other": "{count} Titel"}, "gone": "x",
  "twin": "Links", "brand": "Velmora Zuhause"
})");
        // Japanese has a single fault, a plain string where plural forms are due. Its "twin" and
        // "brand" are right and must not be reported.
        writeFile(dir.filePath(QStringLiteral("ja.json")), R"({
  "hello": "{name}さん", "lines": "一\n二", "songs": "{count}曲", "left": "左", "twin": "左", "brand": "Velmora ホーム"
})");
        writeFile(dir.filePath(QStringLiteral("fr.json")), R"({
  "hello": "Bonjour", "lines": "un\ndeux", "songs": {"one": "1 titre", "other": "{count} titres"}, "left": "Gauche",
  "twin": "Droite", "brand": "Maison"
})");
        ToolRun run = runTool({QStringLiteral("check"), QStringLiteral("--data"), dir.path()});
        QCOMPARE(run.exitCode, 1);
        const QStringList expected{
            QStringLiteral("de.json: hello: unknown placeholder(s) ['nam']"),
            QStringLiteral("de.json: lines: [0] line break(s) where English has [1]"),
            QStringLiteral("de.json: songs: plural forms ['two'] do not exist in this language"),
            QStringLiteral("de.json: gone: not a key of messages.json"),
            QStringLiteral("ja.json: songs: a plural message needs its plural forms in this language"),
            QStringLiteral("fr.json: hello: placeholders [] differ from English ['name']"),
            QStringLiteral("de.json: twin: has a text, but left does not and the two must match"),
            QStringLiteral("fr.json: twin: must be the same text as left"),
            QStringLiteral("fr.json: brand: must keep \"Velmora\""),
        };
        for (const QString &line : expected)
            QVERIFY2(run.output.contains(line), qPrintable(line + QLatin1String("\n---\n") + run.output));
        // Missing texts are gaps that fall back to English, until completeness is required.
        QVERIFY2(run.output.contains(QLatin1String("warning: de: 1 of 6 key(s) fall back to English")), qPrintable(run.output));
        // French has a text for all six keys, wrong ones included, so it has no gap. German lacks
        // only "left", hence 1 of 6 above; the unknown "gone" does not change the count.
        QVERIFY(!run.output.contains(QLatin1String("warning: fr:")));
        QVERIFY(!run.output.contains(QLatin1String("ja.json: twin")));
        QVERIFY(!run.output.contains(QLatin1String("ja.json: brand")));

        // There is no Arabic file in the directory, so all six keys are gaps, and --complete turns
        // that warning into an error. French faults could also lead to exit code 1, so the message
        // is the real proof.
        run = runTool({QStringLiteral("check"), QStringLiteral("--data"), dir.path(), QStringLiteral("--complete"),
                       QStringLiteral("--locale"), QStringLiteral("fr"), QStringLiteral("--locale"), QStringLiteral("ar")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.output.contains(QLatin1String("error: ar: 6 of 6 key(s) fall back to English")), qPrintable(run.output));

        // The build refuses data with faults rather than generating a catalogue from it.
        QTemporaryDir out;
        run = runTool({QStringLiteral("generate"), QStringLiteral("--data"), dir.path(), QStringLiteral("--out"), out.path()});
        QCOMPARE(run.exitCode, 2);
        QVERIFY(!QFile::exists(QDir(out.path()).filePath(QStringLiteral("app_localizations.h"))));
    }

    void generationRewritesOnlyChangedFiles()
    {
        QTemporaryDir out;
        QVERIFY(out.isValid());
        const QStringList args{QStringLiteral("generate"), QStringLiteral("--data"), dataDir(), QStringLiteral("--out"),
                               out.path()};
        QCOMPARE(runTool(args).exitCode, 0);
        // Unchanged outputs keep their time stamps, so the build does not recompile what includes them.
        const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-3);
        QStringList files = QDir(out.path()).entryList(QDir::Files);
        // The number of generated files is fixed here; a new output file changes it.
        QCOMPARE(files.size(), 16);
        for (const QString &name : files) {
            QFile f(QDir(out.path()).filePath(name));
            // ReadWrite leaves the content as it is, while WriteOnly would empty the file and the
            // second run would have to write it again. The file must be open for setFileTime() to
            // work.
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
        }
        const ToolRun again = runTool(args);
        QVERIFY2(again.exitCode == 0, qPrintable(again.output));
        // Whole seconds are compared, since a file system may store times more coarsely than
        // QDateTime does. A rewritten file would be about three days newer, far beyond such
        // rounding.
        for (const QString &name : files)
            QCOMPARE(QFileInfo(QDir(out.path()).filePath(name)).lastModified().toUTC().toSecsSinceEpoch(),
                     old.toSecsSinceEpoch());
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file; it
// needs the full class definition above it.
VH_TEST_CLASS(CatalogueDataTest)
#include "catalogue_data_test.moc"
