#include "data/repositories/paged_loader.h"

#include "support/test_registry.h"

#include <QtTest/QtTest>

class PagedLoaderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Pages follow one another until a short one; one read at a time; the first page starts over.
    void pagesUntilAShortOne()
    {
        PagedLoader load;
        QVERIFY(load.isLoading());
        const PagedLoader::Request first = load.startFirst();
        QVERIFY(!load.startMore());
        load.arrived(first, 200, 200);
        load.release(first);
        QVERIFY(load.hasMore());
        QCOMPARE(load.nextPage(), 1);
        QVERIFY(!load.isLoading() && load.hasLoaded());

        const std::optional<PagedLoader::Request> second = load.startMore();
        QVERIFY(second && second->more && second->page == 1);
        QVERIFY(load.isLoadingMore() && load.hasActiveRequest());
        QVERIFY(!load.startMore());
        load.arrived(*second, 37, 200);
        load.release(*second);
        QVERIFY(!load.hasMore() && !load.isLoadingMore() && !load.hasActiveRequest());
        QCOMPARE(load.nextPage(), 1);
        QVERIFY(!load.startMore());

        const PagedLoader::Request again = load.startFirst();
        QCOMPARE(again.page, 0);
        QVERIFY(load.hasMore());
    }

    // A reload reads again what is shown: the pages up to the last that brought entries, a
    // short last page included; a page of none, a stale answer and a new first page count none.
    void pagesReadUpToTheLastWithEntries()
    {
        PagedLoader load;
        const PagedLoader::Request first = load.startFirst();
        load.arrived(first, 200, 200);
        load.release(first);
        QCOMPARE(load.pagesRead(), 1);
        const std::optional<PagedLoader::Request> last = load.startMore();
        load.arrived(*last, 37, 200);
        load.release(*last);
        QCOMPARE(load.nextPage(), 1);
        QCOMPARE(load.pagesRead(), 2);

        const PagedLoader::Request again = load.startFirst();
        QCOMPARE(load.pagesRead(), 0);
        load.arrived(last.value(), 200, 200);
        QCOMPARE(load.pagesRead(), 0);
        load.arrived(again, 200, 200, true);
        load.release(again);
        const std::optional<PagedLoader::Request> none = load.startMore();
        load.arrived(*none, 0, 200);
        QVERIFY(!load.hasMore());
        QCOMPARE(load.pagesRead(), 1);
    }

    // A cancel or a newer first page makes the answers of the older reads stale: they change
    // nothing, and the running read's token is cancelled with the reason.
    void staleAnswersChangeNothing()
    {
        PagedLoader load;
        const PagedLoader::Request old = load.startFirst();
        QVERIFY(load.cancel(QStringLiteral("device changed")));
        QVERIFY(old.token.isCancelled());
        QCOMPARE(old.token.reason(), QStringLiteral("device changed"));
        QVERIFY(load.isStale(old));
        QVERIFY(!load.cancel(QStringLiteral("again")));

        const PagedLoader::Request current = load.startFirst();
        load.arrived(old, 5, 200);
        QVERIFY(load.hasMore());
        QVERIFY(load.isLoading());
        load.release(old);
        QVERIFY(load.hasActiveRequest());
        load.arrived(current, 5, 200);
        QVERIFY(!load.hasMore() && load.hasLoaded());
    }

    // Paging by offset: each page moves the offset on by its advance, whatever rows it brought;
    // the source's word on more decides; a new first page starts again at 0.
    void pagesByOffset_data()
    {
        QTest::addColumn<QList<int>>("advances");
        QTest::addColumn<QList<bool>>("mores");
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("more");
        QTest::newRow("first page") << QList<int>{100} << QList<bool>{true} << 100 << true;
        QTest::newRow("fixed pages, the last short") << QList<int>{80, 80, 80} << QList<bool>{true, true, false} << 240 << false;
        QTest::newRow("pages the source counted") << QList<int>{100, 37, 0} << QList<bool>{true, true, false} << 137 << false;
    }
    void pagesByOffset()
    {
        QFETCH(QList<int>, advances);
        QFETCH(QList<bool>, mores);
        QFETCH(int, offset);
        QFETCH(bool, more);
        PagedLoader load;
        QCOMPARE(load.nextOffset(), 0);
        std::optional<PagedLoader::Request> request = load.startFirst();
        for (qsizetype i = 0; i < advances.size(); ++i) {
            QVERIFY(request);
            load.arrivedAt(*request, advances[i], advances[i], mores[i]);
            load.release(*request);
            QVERIFY(!load.isLoading() && !load.isLoadingMore());
            request = load.startMore();
        }
        QCOMPARE(load.nextOffset(), offset);
        QCOMPARE(load.hasMore(), more);
        QCOMPARE(bool(request), more);

        // A stale answer moves nothing; a new first page starts at 0.
        const PagedLoader::Request again = load.startFirst();
        QCOMPARE(load.nextOffset(), 0);
        if (request)
            load.arrivedAt(*request, 100, 100, true);
        QCOMPARE(load.nextOffset(), 0);
        load.arrivedAt(again, 5, 5, false);
        QCOMPARE(load.nextOffset(), 5);
    }

    // A page of none while more follow is asked for again when the source pages that way; a
    // list that has nothing to ask for starts no page at all.
    void emptyPagesAndTheEnd()
    {
        PagedLoader load;
        const PagedLoader::Request first = load.startFirst();
        load.arrivedAgainIfEmpty(first, 40, true);
        load.release(first);
        const std::optional<PagedLoader::Request> second = load.startMore();
        QCOMPARE(second->page, 1);
        load.arrivedAgainIfEmpty(*second, 0, true);
        load.release(*second);
        QVERIFY(load.hasMore() && !load.isLoadingMore());
        const std::optional<PagedLoader::Request> again = load.startMore();
        QCOMPARE(again->page, 1);
        load.arrivedAgainIfEmpty(*again, 5, true);
        load.release(*again);
        QCOMPARE(load.nextPage(), 2);
        QCOMPARE(load.pagesRead(), 2);

        load.end();
        QVERIFY(!load.hasMore() && !load.startMore());
    }

    // How the list reads between reads: an error stays until a new load clears it; a list that
    // leaves the screen is loaded only when it shows rows.
    void statesBetweenReads()
    {
        PagedLoader load;
        load.showLoaded();
        load.setError(QStringLiteral("获取音乐列表失败"));
        QCOMPARE(load.error(), std::optional<QString>(QStringLiteral("获取音乐列表失败")));
        load.showLoading();
        QVERIFY(load.isLoading() && !load.hasLoaded() && !load.error());
        load.stop(false);
        QVERIFY(!load.isLoading() && !load.hasLoaded());
        load.reset(false);
        QVERIFY(!load.isLoading() && load.hasLoaded());
        load.reset(true);
        QVERIFY(load.isLoading() && !load.hasLoaded());
    }

    // A list that takes "more" from its source's answers: nothing before the first answer, and
    // a reload reads as the last answer said until its own comes. A default loader starts every
    // first read with more to come.
    void moreFromAnswersThroughAReload_data()
    {
        QTest::addColumn<bool>("fromAnswers");
        QTest::addColumn<bool>("lastAnswer");
        QTest::addColumn<bool>("beforeFirstAnswer");
        QTest::addColumn<bool>("duringReload");
        QTest::newRow("from answers, last said more") << true << true << false << true;
        QTest::newRow("from answers, last said no more") << true << false << false << false;
        QTest::newRow("default loader") << false << false << true << true;
    }
    void moreFromAnswersThroughAReload()
    {
        QFETCH(bool, fromAnswers);
        QFETCH(bool, lastAnswer);
        QFETCH(bool, beforeFirstAnswer);
        QFETCH(bool, duringReload);
        PagedLoader load = fromAnswers ? PagedLoader::moreFromAnswers() : PagedLoader();
        QCOMPARE(load.hasMore(), beforeFirstAnswer);
        const PagedLoader::Request first = load.startReload();
        QCOMPARE(load.hasMore(), beforeFirstAnswer);
        load.answered(first, 3, lastAnswer);
        QVERIFY(load.finish(first));
        QCOMPARE(load.hasMore(), lastAnswer);

        const PagedLoader::Request reload = load.startReload();
        QCOMPARE(load.hasMore(), duringReload);
        // Whatever it reads as, no further page is asked for while the first page loads.
        QVERIFY(!load.startMore());
        QVERIFY(!load.finish(first));
        QVERIFY(load.hasActiveRequest());
        load.answered(reload, 0, false);
        QVERIFY(load.finish(reload));
        QVERIFY(!load.hasMore() && !load.startMore());
    }
};

VH_TEST_CLASS(PagedLoaderTest)
#include "paged_loader_test.moc"
