/*
 * Tests shared helpers: page merging, JSON parsing with a nesting bound, configuration overrides,
 * privacy consent, run-once initialization and secret storage. Table-driven slots take their rows
 * from the slot of the same name ending in _data, and the coroutine bodies are private members
 * that a plain slot runs to their end. Tests that need preferences build their own over a
 * memory-only or keychain-backed SecretStore. The secret test changes the session bus address for
 * the whole process and is the last slot to run.
 */
#include "core/config/app_config.h"
#include "core/constants/app_constants.h"
#include "core/services/privacy_consent_service.h"
#include "core/services/secret_store.h"
#include "core/services/update_download_provider.h"
#include "core/utils/async_once.h"
#include "core/utils/json_utils.h"
#include "core/utils/preferences_utils.h"

#include "support/coro_test.h"
#include "support/paged_list_utils.h"
#include "support/test_registry.h"

#include <QtCore/QDirIterator>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <QCoro/QCoroTimer>

#include <nlohmann/json.hpp>

#include <numeric>

namespace {

QList<int> range(int from, int count)
{
    QList<int> out(count);
    std::iota(out.begin(), out.end(), from);
    return out;
}

} // namespace

class CoreUtilitiesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void mergePage_data()
    {
        QTest::addColumn<int>("currentCount");
        QTest::addColumn<int>("pageIndex");
        QTest::addColumn<int>("itemCount");
        QTest::addColumn<bool>("last");
        QTest::addColumn<int>("expectedCount");
        QTest::addColumn<int>("replacedFrom");
        QTest::addColumn<int>("replacedTo"); // exclusive
        // Page 1 starts at position 200 in these rows. Here it replaces 200 to 399, and the 50
        // items after it stay.
        QTest::newRow("middle page") << 450 << 1 << 200 << false << 450 << 200 << 400;
        // The last page ends the list: 200 + 120 = 320, so the 130 old items from 320 on are
        // dropped.
        QTest::newRow("last page trims") << 450 << 1 << 120 << true << 320 << 200 << 320;
        // Page 2 would start beyond the 100 items present, so its items are joined on at 100 and
        // leave no gap.
        QTest::newRow("past the end appends") << 100 << 2 << 50 << false << 150 << 100 << 150;
        QTest::newRow("oversized first page") << 200 << 0 << 250 << false << 250 << 0 << 250;
        // An empty last page still cuts the list at its start, 200. The replaced range 0 to 0 is
        // empty, so every item left must be an old one.
        QTest::newRow("empty last page") << 300 << 1 << 0 << true << 200 << 0 << 0;
    }

    void mergePage()
    {
        QFETCH(int, currentCount);
        QFETCH(int, pageIndex);
        QFETCH(int, itemCount);
        QFETCH(bool, last);
        QFETCH(int, expectedCount);
        QFETCH(int, replacedFrom);
        QFETCH(int, replacedTo);
        const QList<int> current = range(0, currentCount);
        // Page values start at 10000, above any current value, so each merged item shows where it
        // came from. With replacedFrom at 200, position 250 must hold 10050.
        const QList<int> page = range(10000, itemCount);
        const QList<int> merged = PagedListUtils::mergePage(current, page, pageIndex, last);
        // The input list must not be changed by the merge.
        QCOMPARE(current.size(), currentCount);
        QCOMPARE(merged.size(), expectedCount);
        for (int n = 0; n < merged.size(); ++n) {
            const bool replaced = n >= replacedFrom && n < replacedTo;
            QCOMPARE(merged[n], replaced ? 10000 + n - replacedFrom : n);
        }
    }

    // The shared parser entries answer as the template does: key order kept, malformed text
    // discarded (never thrown) by one entry and thrown as parse_error by the other.
    void jsonParseEntries_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("object keeps its key order") << QByteArray(R"({"z":1,"a":[true,null,"\u00e9"],"m":{"k":2.5}})") << true;
        QTest::newRow("scalar") << QByteArray("  42 ") << true;
        QTest::newRow("UTF-8 text") << QByteArray("\"\xe4\xbd\xa0\xe5\xa5\xbd\"") << true;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("truncated") << QByteArray(R"({"a":)") << false;
        QTest::newRow("trailing text") << QByteArray("{} x") << false;
    }

    void jsonParseEntries()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        const std::string utf8 = text.toStdString();
        // The library's own parser is the reference. ordered_json keeps keys in the order they
        // were read, so comparing dumps also catches reordered keys.
        const nlohmann::ordered_json expected = nlohmann::ordered_json::parse(utf8, nullptr, false);
        const nlohmann::ordered_json fromBytes = parseJsonOrDiscarded(text);
        const nlohmann::ordered_json fromView = parseJsonOrDiscarded(std::string_view(utf8));
        QCOMPARE(fromBytes.is_discarded(), !valid);
        QCOMPARE(fromView.is_discarded(), !valid);
        // The same bad text has to throw from parseJsonText(), whether it is given as bytes or as
        // a view.
        if (!valid) {
            QVERIFY_THROWS_EXCEPTION(nlohmann::ordered_json::parse_error, parseJsonText(text));
            QVERIFY_THROWS_EXCEPTION(nlohmann::ordered_json::parse_error, parseJsonText(std::string_view(utf8)));
            return;
        }
        QCOMPARE(fromBytes.dump(), expected.dump());
        QCOMPARE(fromView.dump(), expected.dump());
        QCOMPARE(parseJsonText(text).dump(), expected.dump());
        QCOMPARE(parseJsonText(std::string_view(utf8)).dump(), expected.dump());
    }

    // Nesting is bounded at 128 levels of lists and objects alike; brackets in texts are not
    // levels, and a level closed is given back. Deeper text is refused as malformed text is.
    void jsonNestingBound_data()
    {
        // Wraps inner in the given number of lists: 2 levels around 1 give [[1]].
        const auto lists = [](int levels, const QByteArray &inner = QByteArray()) -> QByteArray {
            return QByteArray(levels, '[') + inner + QByteArray(levels, ']');
        };
        // Each round opens an object and a list, so 64 rounds make 128 levels, and objectsEnd
        // closes them in matching order.
        QByteArray objects;
        for (int i = 0; i < 64; ++i)
            objects += "{\"k\":[";
        const QByteArray objectsEnd = QByteArray("]}").repeated(64);
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("128 lists") << lists(128) << true;
        QTest::newRow("129 lists") << lists(129) << false;
        QTest::newRow("128 levels of objects and lists") << QByteArray(objects + "1" + objectsEnd) << true;
        QTest::newRow("129 levels of objects and lists") << QByteArray("[" + objects + "1" + objectsEnd + "]") << false;
        // The 128 lists are allowed by themselves; the empty object inside them would be level
        // 129.
        QTest::newRow("an empty object is a level") << lists(128, "{}") << false;
        // Only the 127 lists and the one real object count, which makes 128. The text holding just
        // an escaped backslash checks that the quote after it is taken as the end of the text.
        QTest::newRow("brackets and escaped quotes in texts")
            << lists(127, "\"[[[{{\\\"[[{\" , \"\\\\\" , {\"[{\":\"]]\"}") << true;
        // Each sibling reaches 128 and gives its levels back: 1 + 127 for the lists, and 1 + 1 +
        // 126 for the list inside the object. A count that never went down would refuse the second
        // sibling.
        QTest::newRow("siblings at the limit") << lists(1, lists(127) + "," + lists(127) + ",{\"a\":" + lists(126) + "}") << true;
        // Far beyond the bound, so the refusal has to come from counting levels and not from
        // recursing through them.
        QTest::newRow("100000 lists") << lists(100000) << false;
        QTest::newRow("100000 lists left open") << QByteArray(100000, '[') << false;
    }

    void jsonNestingBound()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        QCOMPARE(parseJsonOrDiscarded(text).is_discarded(), !valid);
        if (valid) {
            QCOMPARE(parseJsonText(text).dump(), nlohmann::ordered_json::parse(text.toStdString()).dump());
            return;
        }
        QVERIFY_THROWS_EXCEPTION(nlohmann::ordered_json::parse_error, parseJsonText(text));
        // Starts as a number, so the null check below proves that a failed parseJson() overwrites
        // the output rather than leaving it alone.
        nlohmann::ordered_json out = 1;
        QString error;
        QVERIFY(!parseJson(QString::fromUtf8(text), out, &error));
        QVERIFY(out.is_null());
        QVERIFY2(error.contains(QLatin1String("parse error")), qPrintable(error));
    }

    void listStateNames()
    {
        QCOMPARE(updateDownloadStateName(UpdateDownloadState::idle), QStringLiteral("UpdateDownloadState.idle"));
    }

    void manualAddressByLanguage()
    {
        const QString zh = AppConfig::value(ConfigKeys::userManualUrlZh);
        const QString other = AppConfig::value(ConfigKeys::userManualUrlOther);
        QVERIFY(!zh.isEmpty() && zh != other);
        // Script and region parts, either separator and upper case all lead to the Chinese manual;
        // the empty code below falls to the other one.
        for (const char *code : {"zh", "zh_Hant", "ZH-TW"})
            QCOMPARE(AppConstants::manualUrlForLanguageCode(QString::fromLatin1(code)), zh);
        QCOMPARE(AppConstants::manualUrlForLanguageCode(QStringLiteral("en")), other);
        QCOMPARE(AppConstants::manualUrlForLanguageCode(QString()), other);
    }

    void configOverridesWinOverDefaults()
    {
        QTemporaryDir dir;
        // Declared before the preferences that hold a pointer to it, so it is destroyed after
        // them.
        SecretStore secrets(SecretStore::Backend::MemoryOnly);
        PreferencesUtils prefs(dir.filePath(QStringLiteral("p.ini")), &secrets);
        const QString shipped = AppConfig::value(ConfigKeys::userManualUrlZh, prefs, secrets);
        QVERIFY(AppConfig::setOverride(ConfigKeys::userManualUrlZh, QStringLiteral("https://manual.test/zh"), prefs, secrets));
        QCOMPARE(AppConfig::value(ConfigKeys::userManualUrlZh, prefs, secrets), QStringLiteral("https://manual.test/zh"));
        // Storing an empty value takes the override away, and the shipped value shows through
        // again.
        QVERIFY(AppConfig::setOverride(ConfigKeys::userManualUrlZh, QString(), prefs, secrets));
        QCOMPARE(AppConfig::value(ConfigKeys::userManualUrlZh, prefs, secrets), shipped);
        // An unknown key answers with an empty string instead of failing.
        QVERIFY(AppConfig::value("no_such_entry", prefs, secrets).isEmpty());
    }

    void privacyConsent()
    {
        QTemporaryDir dir;
        SecretStore secrets(SecretStore::Backend::MemoryOnly);
        PreferencesUtils prefs(dir.filePath(QStringLiteral("p.ini")), &secrets);
        PrivacyConsentService consent(prefs);
        QVERIFY(consent.shouldShowForInitialDeviceSetup(true));
        // Without the initial setup flag the prompt stays away, even though nothing has been
        // accepted yet.
        QVERIFY(!consent.shouldShowForInitialDeviceSetup(false));
        QVERIFY(consent.acceptCurrentPolicy());
        QVERIFY(consent.hasAcceptedCurrentPolicy());
        QVERIFY(!consent.shouldShowForInitialDeviceSetup(true));
        // Overwrites the stored version with one that does not count as the current policy, so the
        // earlier acceptance no longer holds.
        QVERIFY(prefs.setInt(QStringLiteral("privacy_policy_accepted_version"), 2));
        QVERIFY(!consent.hasAcceptedCurrentPolicy());
        // Accepted again first, so that the withdrawal has a valid consent to remove.
        QVERIFY(consent.acceptCurrentPolicy());
        QVERIFY(consent.withdrawConsent());
        QVERIFY(consent.shouldShowForInitialDeviceSetup(true));
    }

    void initializationRunsOnce() { VH_RUN_CORO(initOnceBody()); }

    // No keychain answers in the test session: a secret lives in memory only and no file
    // under the app's folders ever holds it.
    void secretsWithoutKeychainStayInMemory()
    {
        vhtest::runCoro([this] { return secretBody(); }, 20000);
    }

private:
    QCoro::Task<> initOnceBody()
    {
        AsyncOnce once;
        int runs = 0;
        auto body = [&runs]() -> QCoro::Task<> {
            ++runs;
            // The pause keeps the first run open while the second caller arrives.
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        };
        // A QCoro task starts when it is called, before it is awaited, so the second call joins a
        // run already in progress. The third call below comes after the end and must not run the
        // body either.
        QCoro::Task<> first = once.run(body);
        QCoro::Task<> second = once.run(body);
        co_await first;
        co_await second;
        co_await once.run(body);
        VH_CO_COMPARE(runs, 1);

        UpdateDownloadProvider provider;
        QSignalSpy ready(&provider, &UpdateDownloadProvider::ready);
        // Two overlapping calls must share one initialization, seen as a single ready signal.
        QCoro::Task<> a = provider.initialize();
        QCoro::Task<> b = provider.initialize();
        co_await a;
        co_await b;
        VH_CO_VERIFY(provider.isInitialized());
        VH_CO_COMPARE(ready.count(), 1);
        VH_CO_VERIFY(!(co_await provider.discardTrackedDownloadIfOutdated()));
        VH_CO_COMPARE(provider.state(), UpdateDownloadState::idle);
    }

    QCoro::Task<> secretBody()
    {
        // Point the session bus nowhere, so the keychain cannot answer.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/velmora-bus");
        const QString secret = QStringLiteral("kg-token-5f2c9a71e0");
        {
            // The scope destroys the preferences and the store before the folders are searched, so
            // anything they write while closing is on disk by then.
            SecretStore store(SecretStore::Backend::Keychain);
            const QString iniPath = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                                        .filePath(QStringLiteral("secret-test.ini"));
            PreferencesUtils prefs(iniPath, &store);
            // The write reports false because nothing was persisted, yet the value must stay
            // readable through the preferences for the rest of the session.
            const bool persisted = co_await store.write(QStringLiteral("kugou_user_token"), secret);
            VH_CO_VERIFY(!persisted);
            VH_CO_VERIFY(!store.keychainAvailable());
            VH_CO_COMPARE(prefs.getString(QStringLiteral("kugou_user_token")), std::optional<QString>(secret));
            // A secret key set through the preferences lands in the same store, so the direct read
            // below has to return the new value.
            VH_CO_VERIFY(prefs.setString(QStringLiteral("kugou_user_token"), secret + QStringLiteral("-2")));
            VH_CO_VERIFY(prefs.setString(QStringLiteral("kugou_user_id"), QStringLiteral("u-1")));
            const auto readBack = co_await store.read(QStringLiteral("kugou_user_token"));
            VH_CO_COMPARE(readBack, std::optional<QString>(secret + QStringLiteral("-2")));
        }
        // The changed value begins with the first one, so a search for this one text finds either
        // of them in a file.
        const QByteArray needle = secret.toUtf8();
        for (const char *variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
            // Hidden files and subfolders are included, since settings and caches often live
            // there. Files that cannot be opened are passed over.
            QDirIterator it(qEnvironmentVariable(variable), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile file(it.next());
                if (file.open(QIODevice::ReadOnly))
                    VH_CO_VERIFY2(!file.readAll().contains(needle), qPrintable(file.fileName()));
            }
        }
    }
};

VH_TEST_CLASS(CoreUtilitiesTest)
#include "core_utilities_test.moc"
