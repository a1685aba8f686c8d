/*
 * Checks the preference store against a real INI file in a temporary folder: what survives a
 * restart, how damaged values read, how device records merge, and which keys stay out of the file.
 * A restart is played by opening a second store on the same path, while the file's raw bytes show
 * what was really written. The secret store is shared by the whole test object, so it outlives the
 * single stores and carries values from one to the next. The file is removed before each test; the
 * secrets are not.
 */
#include "core/constants/preference_keys.h"
#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"

#include "support/test_registry.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>

namespace K = PreferenceKeys;

namespace {

QString key(const char *name) { return QString::fromLatin1(name); }

// Filled while a test has the handler below installed; the test clears it first.
QStringList g_lines;
void collect(QtMsgType, const QMessageLogContext &, const QString &message) { g_lines << message; }

} // namespace

class PreferencesUtilsTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    // Kept in memory, so no system key store is touched. The stores receive a pointer to it, and
    // as a member it outlives them.
    SecretStore m_secrets{SecretStore::Backend::MemoryOnly};

    // The prefs subfolder does not exist in a new temporary folder, so the first store that saves
    // has to create it.
    QString iniPath() const { return m_dir.filePath(QStringLiteral("prefs/preferences.ini")); }
    std::unique_ptr<PreferencesUtils> open() { return std::make_unique<PreferencesUtils>(iniPath(), &m_secrets); }
    // Gives empty bytes when the file cannot be opened. A check that some text is absent therefore
    // also passes with no file, and needs a check for present text beside it.
    QByteArray fileBytes() const
    {
        QFile file(iniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row. It removes a file only; a
    // folder at that path would stay.
    void init() { QFile::remove(iniPath()); }

    void normalizesIdentifiers_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected"); // null for none
        // A null QString marks the rows that expect no identifier. The test tells them apart with
        // isNull(), so an empty but non-null string would not do.
        QTest::newRow("placeholder") << QStringLiteral(" n/a ") << QString();
        QTest::newRow("unknown chinese") << QStringLiteral("未知") << QString();
        QTest::newRow("empty") << QStringLiteral("   ") << QString();
        QTest::newRow("plain kept") << QStringLiteral("AbC123") << QStringLiteral("AbC123");
        // Twelve hex digits, with hyphens, colons or nothing between the pairs, all end up as
        // upper-case pairs joined by colons.
        QTest::newRow("mac hyphens") << QStringLiteral("a4-5e-60-c1-22-0f") << QStringLiteral("A4:5E:60:C1:22:0F");
        QTest::newRow("mac bare") << QStringLiteral("A45E60C1220F") << QStringLiteral("A4:5E:60:C1:22:0F");
        QTest::newRow("mac colons") << QStringLiteral("a4:5e:60:c1:22:0f") << QStringLiteral("A4:5E:60:C1:22:0F");
        // One digit that is not hex stops the MAC handling, and the text stays as it was, lower
        // case included.
        QTest::newRow("not hex") << QStringLiteral("a4-5e-60-c1-22-0g") << QStringLiteral("a4-5e-60-c1-22-0g");
    }

    void normalizesIdentifiers()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        const std::optional<QString> result = normalizeDeviceIdentifier(input);
        QCOMPARE(result.has_value(), !expected.isNull());
        if (result)
            QCOMPARE(*result, expected);
    }

    void keysSurviveRestart()
    {
        {
            // The inner block destroys the first store before the second one opens, as on a
            // restart.
            auto prefs = open();
            // The comma and the space must come back as part of one string, not split it into a
            // list.
            QVERIFY(prefs->setString(key(K::languageCode), QStringLiteral("zh_Hant, TW")));
            QVERIFY(prefs->setStringList(key(K::appleMusicRecentSearchKeywords), {QStringLiteral("one")}));
            // Entries that hold commas, quotes and braces must return as the same two entries.
            QVERIFY(prefs->setStringList(key(K::homeSectionsConfig), {QStringLiteral("a,b"), QStringLiteral("{\"x\":1}")}));
            QVERIFY(prefs->setBool(key(K::hasSeenDeviceAddInitial), true));
            QVERIFY(prefs->setInt(key(K::kugouUserExpireEpochSeconds), 1767225600));
            QVERIFY(prefs->setInt(QStringLiteral("mobile_support.cooldown.v1.sn_X.log"), 42));
            QVERIFY(prefs->savePlayType(QStringLiteral("album")));
            // Stored from the hyphenated form and read back below as A4:5E:60:C1:22:0F.
            QVERIFY(prefs->saveDeviceSn(QStringLiteral("a4-5e-60-c1-22-0f")));
        }
        auto prefs = open();
        QCOMPARE(prefs->getString(key(K::languageCode)), std::optional<QString>(QStringLiteral("zh_Hant, TW")));
        QCOMPARE(prefs->getStringList(key(K::appleMusicRecentSearchKeywords)), QStringList{QStringLiteral("one")});
        QCOMPARE(prefs->getHomeSectionsConfig(), (QStringList{QStringLiteral("a,b"), QStringLiteral("{\"x\":1}")}));
        QCOMPARE(prefs->getBool(key(K::hasSeenDeviceAddInitial), false), true);
        QCOMPARE(prefs->getInt(key(K::kugouUserExpireEpochSeconds), 0), qint64(1767225600));
        QCOMPARE(prefs->getInt(QStringLiteral("mobile_support.cooldown.v1.sn_X.log"), 0), qint64(42));
        QCOMPARE(prefs->getPlayType(), QStringLiteral("album"));
        QCOMPARE(prefs->getDeviceSn(), std::optional<QString>(QStringLiteral("A4:5E:60:C1:22:0F")));
    }

    void freshStoreDefaults()
    {
        // No file exists at this point, so the getters answer from their defaults: "default" for
        // the play type, nothing or an empty list for the rest.
        auto prefs = open();
        QCOMPARE(prefs->getPlayType(), QStringLiteral("default"));
        QVERIFY(!prefs->getLastConnectedDevice());
        QVERIFY(prefs->getRecentDevices().isEmpty());
        QVERIFY(!prefs->getDeviceSn());
        QVERIFY(prefs->getHomeQuickAppsSelection().isEmpty());
    }

    void corruptValuesReadAsDefault()
    {
        {
            QDir().mkpath(QFileInfo(iniPath()).absolutePath());
            QFile file(iniPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Each line is wrong for its reader in its own way: a word for a number, a word for a
            // flag, JSON that does not parse, JSON of the wrong shape, and an unquoted comma in a
            // plain string.
            file.write("[General]\napp_theme=blue\nhas_seen_device_add_initial=maybe\n"
                       "last_connected_device={broken\nrecent_devices=\"[1,2]\"\nplay_type=a, b\n");
        }
        g_lines.clear();
        // The results go into locals and the handler is put back before the comparisons start. A
        // failed QCOMPARE returns at once and would otherwise leave this handler installed for
        // later tests.
        const QtMessageHandler previous = qInstallMessageHandler(&collect);
        auto prefs = open();
        const qint64 theme = prefs->getInt(key(K::appTheme), 7);
        const bool seen = prefs->getBool(key(K::hasSeenDeviceAddInitial), false);
        const bool noLast = !prefs->getLastConnectedDevice().has_value();
        const bool noRecent = prefs->getRecentDevices().isEmpty();
        const QString playType = prefs->getPlayType();
        qInstallMessageHandler(previous);
        // The caller's own default, 7, comes back for the unreadable number.
        QCOMPARE(theme, qint64(7));
        QCOMPARE(seen, false);
        QVERIFY(noLast);
        QVERIFY(noRecent);
        QCOMPARE(playType, QStringLiteral("default"));
        QVERIFY(g_lines.contains(QStringLiteral("PreferencesUtils: 偏好值无效，使用默认值 app_theme")));
        QVERIFY(!g_lines.filter(QStringLiteral("[DezarOdazeru] 获取最后连接设备失败: ")).isEmpty());
        // "[1,2]" is valid JSON, but its elements are numbers rather than device objects, so the
        // list reads as empty and the reason is logged.
        QVERIFY(g_lines.contains(QStringLiteral("[DezarOdazeru] 获取最近使用设备列表失败: an element is not an object")));
    }

    void recentDevicesMergeBySnThenAddress()
    {
        auto prefs = open();
        // Saving the last device also enters it in the recent list, which is what the checks below
        // read.
        QVERIFY(prefs->saveLastConnectedDevice(QStringLiteral("Living"), QStringLiteral("192.168.1.5"), 5000,
            QStringLiteral("CORVI"), QStringLiteral("SN-A")));
        // Same address without SN: takes the saved SN and replaces the record.
        QVERIFY(prefs->saveLastConnectedDevice(QStringLiteral("Living 2"), QStringLiteral("192.168.1.5"), 5000));
        QList<QVariantMap> recent = prefs->getRecentDevices();
        QCOMPARE(recent.size(), 1);
        QCOMPARE(recent[0].value(QStringLiteral("sn")).toString(), QStringLiteral("SN-A"));
        QCOMPARE(recent[0].value(QStringLiteral("name")).toString(), QStringLiteral("Living 2"));
        // Another SN on the same address is another device.
        QVERIFY(prefs->saveLastConnectedDevice(QStringLiteral("Study"), QStringLiteral("192.168.1.5"), 5000, QString(),
            QStringLiteral("SN-B")));
        recent = prefs->getRecentDevices();
        QCOMPARE(recent.size(), 2);
        // The newest record comes first.
        QCOMPARE(recent[0].value(QStringLiteral("sn")).toString(), QStringLiteral("SN-B"));

        const auto last = prefs->getLastConnectedDevice();
        QVERIFY(last);
        QCOMPARE(last->value(QStringLiteral("port")).toInt(), 5000);
        // The empty model passed for Study is left out of the record instead of being stored as an
        // empty value.
        QVERIFY(!last->contains(QStringLiteral("model")));
        QVERIFY(QDateTime::fromString(last->value(QStringLiteral("lastConnectedTime")).toString(), Qt::ISODateWithMs).isValid());

        // The SN decides over an old address; without an SN the address does.
        QVERIFY(prefs->updateDeviceName(QStringLiteral("10.0.0.9"), QStringLiteral("Renamed"), QStringLiteral("SN-B")));
        QCOMPARE(prefs->getLastConnectedDevice()->value(QStringLiteral("name")).toString(), QStringLiteral("Renamed"));
        // Without an SN the unknown address matches nothing. The call still returns true and the
        // name stays Renamed.
        QVERIFY(prefs->updateDeviceName(QStringLiteral("10.0.0.9"), QStringLiteral("Nobody")));
        QCOMPARE(prefs->getLastConnectedDevice()->value(QStringLiteral("name")).toString(), QStringLiteral("Renamed"));
        QVERIFY(prefs->clearLastConnectedDevice());
        QVERIFY(!prefs->getLastConnectedDevice());
    }

    void historyAndKeywordLimits()
    {
        auto prefs = open();
        // One more than the list holds. The newest goes to the front and the oldest drops off the
        // end, so SN1 is gone and SN2 is last.
        for (int n = 1; n <= 21; ++n)
            QVERIFY(prefs->addDeviceConnectionHistory(QStringLiteral("SN%1 - t").arg(n)));
        QStringList history = prefs->getStringList(key(K::deviceConnectionHistory));
        QCOMPARE(history.size(), 20);
        QCOMPARE(history.first(), QStringLiteral("SN21 - t"));
        QCOMPARE(history.last(), QStringLiteral("SN2 - t"));

        // n = 0, 4, 8 and 12 give blanks, which are dropped. The others give kw1, kw2, kw3, kw5,
        // kw6, kw0, kw2, kw3, kw4, kw6, kw0 after trimming. A repeated word keeps its first place,
        // which leaves the seven expected below.
        QStringList keywords;
        for (int n = 0; n < 15; ++n)
            keywords << (n % 4 == 0 ? QStringLiteral("  ") : QStringLiteral(" kw%1 ").arg(n % 7));
        QVERIFY(prefs->saveNetEaseSearchHistory(keywords));
        const QStringList stored = prefs->getNetEaseSearchHistory();
        QCOMPARE(stored, (QStringList{"kw1", "kw2", "kw3", "kw5", "kw6", "kw0", "kw4"}));
        // Thirty entries, but fifteen distinct ones. The limit of 12 applies after repeats are
        // dropped, so the last kept is k11; counting the repeats would have ended at k5.
        QStringList many;
        for (int n = 0; n < 15; ++n)
            many << QStringLiteral("k%1").arg(n) << QStringLiteral("k%1").arg(n);
        QVERIFY(prefs->saveNetEaseSearchHistory(many));
        QCOMPARE(prefs->getNetEaseSearchHistory().size(), 12);
        QCOMPARE(prefs->getNetEaseSearchHistory().last(), QStringLiteral("k11"));
        QVERIFY(prefs->clearNetEaseSearchHistory());
        QVERIFY(prefs->getNetEaseSearchHistory().isEmpty());
    }

    void invalidSnRefusedAndCleaned()
    {
        auto prefs = open();
        QVERIFY(!prefs->saveDeviceSn(QStringLiteral("unknown")));
        // setString does not check the value as saveDeviceSn does, so a placeholder can get into
        // the store this way.
        QVERIFY(prefs->setString(key(K::deviceSn), QStringLiteral("null")));
        // Reading the placeholder returns nothing and also removes the key, as the next check
        // shows.
        QVERIFY(!prefs->getDeviceSn());
        QVERIFY(!prefs->contains(key(K::deviceSn)));
    }

    void secretKeysNeverReachTheFile()
    {
        {
            auto prefs = open();
            QVERIFY(prefs->setString(key(K::kugouUserToken), QStringLiteral("tok-SECRET-123")));
            QVERIFY(prefs->setString(key(K::kugouUserId), QStringLiteral("u1")));
            // Callers use the same getString for a secret key as for any other; where the value is
            // kept does not show.
            QCOMPARE(prefs->getString(key(K::kugouUserToken)), std::optional<QString>(QStringLiteral("tok-SECRET-123")));
        }
        QVERIFY(!fileBytes().contains("tok-SECRET-123"));
        QVERIFY(!fileBytes().contains("kugou_user_token"));
        // An ordinary key is there, which proves that the file was written and that the two checks
        // above did not pass on empty bytes.
        QVERIFY(fileBytes().contains("kugou_user_id"));
        // A token left in the file by hand moves to the secret store on open.
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::Append));
        file.write("kugou_user_token=from-file\n");
        file.close();
        // Drops the token saved earlier in this test. The shared secret store would still hold it,
        // and the value read next must come from the file.
        m_secrets.remove(key(K::kugouUserToken));
        auto prefs = open();
        QCOMPARE(prefs->getString(key(K::kugouUserToken)), std::optional<QString>(QStringLiteral("from-file")));
        // Opening the store also took the token out of the file, not just copied it.
        QVERIFY(!fileBytes().contains("from-file"));
    }

    // The app's store writes behind the UI thread: values read back at once, the changes reach
    // the file in the order they were made, and a store opened on the file meanwhile (a
    // restarted app) reads them all.
    void writesBehindInOrder()
    {
        {
            // Built directly because open() leaves the write mode at its default.
            PreferencesUtils prefs(iniPath(), &m_secrets, nullptr, PreferencesUtils::FileWrites::behind);
            // Forty changes to one key, removed again further down. If the removal reached the
            // file before an earlier change, app_theme would still be there at the end.
            for (int i = 0; i < 40; ++i)
                QVERIFY(prefs.setInt(key(K::appTheme), i));
            QVERIFY(prefs.saveHomeSectionsConfig({QStringLiteral("recent"), QStringLiteral("albums")}));
            QVERIFY(prefs.setString(key(K::languageCode), QStringLiteral("de")));
            QVERIFY(prefs.remove(key(K::appTheme)));
            QVERIFY(!prefs.contains(key(K::appTheme)));
            QCOMPARE(prefs.getString(key(K::languageCode)), std::optional<QString>(QStringLiteral("de")));
            // Opened while the first store is alive and without waiting for its writes, so pending
            // changes have to be visible to the new store.
            auto reopened = open();
            QVERIFY(!reopened->contains(key(K::appTheme)));
            QCOMPARE(reopened->getString(key(K::languageCode)), std::optional<QString>(QStringLiteral("de")));
            QCOMPARE(reopened->getHomeSectionsConfig(), (QStringList{QStringLiteral("recent"), QStringLiteral("albums")}));
        }
        // The store is gone by now, so what it had queued must have reached the file by the end of
        // its destruction.
        QVERIFY(fileBytes().contains("language_code=de"));
        QVERIFY(!fileBytes().contains("app_theme"));
    }

    // A file that cannot be written refuses the change at once, though the value reads back;
    // once it can be written again, the refused change goes with the next one.
    void writeBehindRefusedWhileTheFileCannotBeWritten()
    {
        // A folder at the file's path cannot be opened for writing, which makes the save fail.
        QVERIFY(QDir().mkpath(iniPath())); // a folder where the file belongs
        PreferencesUtils prefs(iniPath(), &m_secrets, nullptr, PreferencesUtils::FileWrites::behind);
        QVERIFY(!prefs.setString(key(K::languageCode), QStringLiteral("fr")));
        QCOMPARE(prefs.getString(key(K::languageCode)), std::optional<QString>(QStringLiteral("fr")));
        // Lets the background work finish before the folder is taken away, so that no write runs
        // while the path changes.
        prefs.waitForWrites();
        // init() would not clear this folder, since QFile::remove does not remove folders.
        QVERIFY(QDir(iniPath()).removeRecursively());
        // Changes a different key on purpose: language_code=fr can reach the file only if the
        // refused change was kept and written along with this one.
        QVERIFY(prefs.setBool(key(K::hasSeenDeviceAddInitial), true));
        prefs.waitForWrites();
        QVERIFY(fileBytes().contains("language_code=fr"));
        QVERIFY(fileBytes().contains("has_seen_device_add_initial=true"));
    }

    void keyTableIsComplete()
    {
        // Adding or removing a key in the table means changing this number as well.
        QCOMPARE(int(preferenceKeyTable().size()), 31);
        // Some entries cover a family of keys: the name with a suffix, such as SN1, is found just
        // like the bare name.
        QVERIFY(findPreferenceKey(QStringLiteral("scan_folders_cache_SN1")));
        QVERIFY(findPreferenceKey(QStringLiteral("scan_folders_cache")));
        QVERIFY(findPreferenceKey(QStringLiteral("kugou_manual_quality_v2_acc")));
        // The token whose absence from the file is tested above has to carry the secret mark in
        // the table.
        QVERIFY(findPreferenceKey(QStringLiteral("kugou_user_token"))->secret);
        QVERIFY(!findPreferenceKey(QStringLiteral("no_such_key")));
    }
};

VH_TEST_CLASS(PreferencesUtilsTest)
#include "preferences_utils_test.moc"
