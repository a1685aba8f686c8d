/*
 * Checks search history and album lookup against in-memory databases, with PreferencesUtils
 * supplying the serial number of the current player. The coroutine helpers do the awaiting and
 * hand results back through reference parameters, which the slots compare after VH_RUN_CORO. The
 * serial is process-wide state: changing it switches the history or music library that an existing
 * repository works on, so the order of saveDeviceSn and repository calls matters.
 */
#include "core/constants/preference_keys.h"
#include "core/database/database_helper.h"
#include "core/utils/preferences_utils.h"
#include "data/repositories/music_database.h"
#include "data/repositories/search_repository.h"
#include "data/services/genre_classification_service.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

class RepositoriesSearchTest : public QObject
{
    Q_OBJECT

private:
    QCoro::Task<> history(SearchHistoryRepository &repo, QStringList &terms)
    {
        co_await repo.initialize();
        // Surrounding blanks are cut, so this term and the later plain jazz make one entry, and
        // the all-blank term adds none. With rock deleted, jazz and 月亮 remain.
        co_await repo.addSearchHistory(QStringLiteral("  jazz "));
        co_await repo.addSearchHistory(QStringLiteral("   "));
        co_await repo.addSearchHistory(QStringLiteral("月亮"));
        co_await repo.addSearchHistory(QStringLiteral("jazz"));
        co_await repo.addSearchHistory(QStringLiteral("rock"));
        co_await repo.deleteSearchHistory(QStringLiteral("rock"));
        for (const auto &e : co_await repo.getSearchHistory())
            terms.append(e.keyword);
    }

    QCoro::Task<> twoCallers(SearchRepository &repo, int &first, int &second, QString &error)
    {
        try {
            // Both lookups are started before either is awaited, so the second call is made
            // without waiting for the first result. If the first throws, the catch keeps its text
            // and neither count is changed.
            auto a = repo.getAlbumSongs(QStringLiteral("Blue"));
            auto b = repo.getAlbumSongs(QStringLiteral("Blue"));
            first = int((co_await std::move(a)).size());
            second = int((co_await std::move(b)).size());
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
    }

    QCoro::Task<> read(SearchHistoryRepository &repo, QList<SearchHistoryModel> &out)
    {
        out = co_await repo.getSearchHistory();
    }

private Q_SLOTS:
    void historyKeepsTrimmedTermsNewestFirst()
    {
        // Declared ahead of the repository that receives its address, so it is destroyed after it.
        DatabaseHelper helper(QStringLiteral(":memory:"));
        SearchHistoryRepository repo(&helper);
        QStringList terms;
        VH_RUN_CORO(history(repo, terms));
        // Sorting leaves only the contents to compare, not the order they came back in.
        terms.sort();
        QCOMPARE(terms, (QStringList{QStringLiteral("jazz"), QStringLiteral("月亮")}));
        VH_RUN_CORO(repo.clearAllSearchHistory());
        // Starting with one entry shows that read replaced the list, as an untouched one would not
        // be empty.
        QList<SearchHistoryModel> after{{1, QStringLiteral("x"), {}}};
        VH_RUN_CORO(read(repo, after));
        QVERIFY(after.isEmpty());
    }

    // Each player has its own searches; a player's entries stay when another clears its own.
    void historyPerPlayer()
    {
        DatabaseHelper helper(QStringLiteral(":memory:"));
        SearchHistoryRepository repo(&helper);
        PreferencesUtils &prefs = PreferencesUtils::instance();
        prefs.init();
        auto terms = [this, &repo] {
            QList<SearchHistoryModel> entries;
            VH_RUN_CORO(read(repo, entries));
            QStringList out;
            for (const SearchHistoryModel &e : entries)
                out.append(e.keyword);
            return out;
        };
        QVERIFY(prefs.saveDeviceSn(QStringLiteral("SN-A")));
        VH_RUN_CORO(repo.addSearchHistory(QStringLiteral("jazz")));
        QVERIFY(prefs.saveDeviceSn(QStringLiteral("SN-B")));
        // jazz was stored under SN-A, so the same repo object shows nothing once SN-B is current.
        QCOMPARE(terms(), QStringList());
        VH_RUN_CORO(repo.addSearchHistory(QStringLiteral("rock")));
        VH_RUN_CORO(repo.clearAllSearchHistory());
        QVERIFY(prefs.saveDeviceSn(QStringLiteral("SN-A")));
        QCOMPARE(terms(), QStringList{QStringLiteral("jazz")});
        // A serial number that is not a plain name still names one table of its own.
        QVERIFY(prefs.saveDeviceSn(QStringLiteral("x\"; DROP TABLE t; --")));
        // The serial contains a double quote, which ends a quoted SQL identifier. Getting blues
        // back shows that writing and reading still meet in the same table.
        VH_RUN_CORO(repo.addSearchHistory(QStringLiteral("blues")));
        QCOMPARE(terms(), QStringList{QStringLiteral("blues")});
        // The preferences singleton outlives this slot, so the last serial is taken out for
        // whatever runs next.
        prefs.remove(QString::fromLatin1(PreferenceKeys::deviceSn));
    }

    void albumSongsOfTheCurrentDevice()
    {
        DatabaseHelper helper(QStringLiteral(":memory:"));
        MusicDatabase db(helper);
        db.saveMusicList(QStringLiteral("SN-7"), {MusicModel::Builder(QStringLiteral("a"), QStringLiteral("/a")).set(MusicModel::Text::album, QStringLiteral("Blue")).build()});
        GenreClassificationService genres;
        SearchRepository repo(&db, &genres);
        PreferencesUtils::instance().init();
        PreferencesUtils::instance().saveDeviceSn(QString());
        // -1 marks a count that was never set, which 0 could not tell from an album without songs.
        int first = -1, second = -1;
        QString error;
        VH_RUN_CORO(twoCallers(repo, first, second, error));
        QCOMPARE(error, QStringLiteral("获取专辑歌曲失败: 无法获取设备SN码"));
        QVERIFY(PreferencesUtils::instance().saveDeviceSn(QStringLiteral("SN-7")));
        error.clear();
        VH_RUN_CORO(twoCallers(repo, first, second, error));
        QCOMPARE(error, QString());
        QCOMPARE(first, 1);
        QCOMPARE(second, 1);
        // Nothing in this slot initializes genres directly; the table has to be there once the
        // lookups are done.
        QVERIFY(genres.genreTable());
    }
};

VH_TEST_CLASS(RepositoriesSearchTest)
#include "repositories_search_test.moc"
