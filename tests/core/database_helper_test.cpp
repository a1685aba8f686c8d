/*
 * Turns serial numbers into table names, uses those names in real SQL, and checks batches,
 * transactions and failed opens. The in-memory tests get a private SQLite database that vanishes
 * with its helper, so no state passes between them; the last two tests need a real path and use a
 * temporary folder. Names from tableNameForSn go through quoteIdentifier before they join SQL
 * text, while values are bound to placeholders.
 */
#include "core/database/database_helper.h"

#include "support/test_registry.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtSql/QSqlDatabase>
#include <QtTest/QtTest>

class DatabaseHelperTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tableNames_data()
    {
        QTest::addColumn<QString>("sn");
        QTest::addColumn<QString>("table"); // null when refused
        QTest::newRow("mac") << QStringLiteral("AA:BB:CC:DD:EE:FF") << QStringLiteral("music_data_AA_BB_CC_DD_EE_FF");
        QTest::newRow("mac other form") << QStringLiteral("aa-bb-cc-dd-ee-ff") << QStringLiteral("music_data_AA_BB_CC_DD_EE_FF");
        // Outer spaces are dropped and the dash becomes an underscore, so " VLM-0001 " ends as
        // VLM_0001 after the prefix.
        QTest::newRow("plain") << QStringLiteral(" VLM-0001 ") << QStringLiteral("music_data_VLM_0001");
        QTest::newRow("placeholder") << QStringLiteral("unknown") << QString();
        QTest::newRow("nothing usable") << QStringLiteral("\"; ]") << QString();
    }

    void tableNames()
    {
        QFETCH(QString, sn);
        QFETCH(QString, table);
        const std::optional<QString> name = DatabaseHelper::tableNameForSn(sn);
        // A null QString stands for a refusal, so refusal is compared before the name itself is
        // read.
        QCOMPARE(name.has_value(), !table.isNull());
        if (name)
            QCOMPARE(*name, table);
    }

    // Hostile serial numbers never reach the SQL text, and one SN always gives one table.
    void hostileSerialNumbersStayOutOfSql()
    {
        const QStringList hostile = {QStringLiteral("x\"; DROP TABLE t; --"), QStringLiteral("a b]c"),
            QStringLiteral("sn'); DELETE FROM x;"), QStringLiteral("AB;CD"), QStringLiteral("ABCD")};
        const QRegularExpression safe(QStringLiteral("^music_data_[A-Za-z0-9_]+$"));
        QSet<QString> names;
        for (const QString &sn : hostile) {
            const std::optional<QString> name = DatabaseHelper::tableNameForSn(sn);
            QVERIFY(name);
            QVERIFY2(safe.match(*name).hasMatch(), qPrintable(*name));
            QCOMPARE(DatabaseHelper::tableNameForSn(sn), name);
            // SQLite compares table names without regard to ASCII case, so two names that differ
            // only in case would share one table. Lowering them makes such a pair count as one and
            // fail the size check.
            names.insert(name->toLower());
        }
        // "AB;CD" and "ABCD" are different devices and keep different tables.
        QCOMPARE(names.size(), hostile.size());

        DatabaseHelper db(QStringLiteral(":memory:"));
        for (const QString &sn : hostile) {
            // The dereference relies on the loop above, which has verified that each of these
            // serial numbers yields a name. A table name cannot be a bound parameter, so it is
            // quoted and joined to the text.
            const QString table = DatabaseHelper::quoteIdentifier(*DatabaseHelper::tableNameForSn(sn));
            QVERIFY(db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + table + QStringLiteral(" (path TEXT, album TEXT)")));
            QVERIFY(db.execute(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (path, album) VALUES (?, ?)"),
                {sn, QStringLiteral("it's \"quoted\"")}));
        }
        const auto tables = db.getAllMusicDataTables();
        QVERIFY(tables);
        // IF NOT EXISTS would let two serial numbers quietly share a table; this count would then
        // fall below five.
        QCOMPARE(tables.value().size(), hostile.size());
        const QString first = *DatabaseHelper::tableNameForSn(hostile[0]);
        QVERIFY(db.tableExists(first).value());
        // A missing table is a successful answer of false, not an error.
        QVERIFY(!db.tableExists(QStringLiteral("music_data_nope")).value());
        const auto rows = db.select(QStringLiteral("SELECT path, album FROM ") + DatabaseHelper::quoteIdentifier(first)
            + QStringLiteral(" WHERE path = ?"), {hostile[0]});
        QVERIFY(rows);
        QCOMPARE(rows.value().size(), 1);
        QCOMPARE(rows.value()[0].value(QStringLiteral("album")).toString(), QStringLiteral("it's \"quoted\""));
    }

    void transactionsAndBatches()
    {
        DatabaseHelper db(QStringLiteral(":memory:"));
        QVERIFY(db.execute(QStringLiteral("CREATE TABLE music_data_T (path TEXT PRIMARY KEY, is_favorite INTEGER)")));
        const auto inserted = db.executeBatch(QStringLiteral("INSERT INTO music_data_T VALUES (?, ?)"),
            {{QStringLiteral("/a"), 0}, {QStringLiteral("/b"), 1}});
        QVERIFY(inserted);
        QCOMPARE(inserted.value(), 2);
        // A failing row rolls the whole batch back.
        const auto duplicate = db.executeBatch(QStringLiteral("INSERT INTO music_data_T VALUES (?, ?)"),
            {{QStringLiteral("/c"), 0}, {QStringLiteral("/a"), 1}});
        QVERIFY(!duplicate);
        QVERIFY(!duplicate.error().isEmpty());
        // The row /c was valid and came before the duplicate /a, so without the rollback three
        // rows would be found here.
        QCOMPARE(db.select(QStringLiteral("SELECT * FROM music_data_T")).value().size(), 2);
        // Returning false asks for a rollback, yet the call itself reports success. The DELETE has
        // run by then, so finding two rows afterwards proves it was undone.
        const auto rolledBack = db.transaction([&] {
            db.execute(QStringLiteral("DELETE FROM music_data_T"));
            return false;
        });
        QVERIFY(rolledBack);
        QCOMPARE(db.select(QStringLiteral("SELECT * FROM music_data_T")).value().size(), 2);
        QVERIFY(!db.execute(QStringLiteral("SELECT * FROM no_such_table")));
    }

    void unopenableDatabaseFailsEveryCall()
    {
        QTemporaryDir dir;
        // A folder where the file should be: SQLite cannot open it.
        QDir(dir.path()).mkpath(QStringLiteral("cache.db"));
        DatabaseHelper db(dir.filePath(QStringLiteral("cache.db")));
        // The constructor reports nothing, so the failure has to show in the result of each later
        // call, not just the first.
        const auto first = db.tableExists(QStringLiteral("music_data_X"));
        const auto second = db.getAllMusicDataTables();
        QVERIFY(!first);
        QVERIFY(!second);
        QVERIFY(!first.error().isEmpty());
        QVERIFY(!db.isOpen());
    }

    void fileDatabasePersists()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("databases/music.db"));
        {
            // The databases folder does not exist yet, so the helper has to create it. The inner
            // scope destroys this helper before the second one opens the same path, so the table
            // must come from the file.
            DatabaseHelper db(path);
            QVERIFY(db.execute(QStringLiteral("CREATE TABLE music_data_P (path TEXT)")));
        }
        DatabaseHelper db(path);
        QCOMPARE(db.getAllMusicDataTables().value(), QStringList{QStringLiteral("music_data_P")});
    }
};

VH_TEST_CLASS(DatabaseHelperTest)
#include "database_helper_test.moc"
