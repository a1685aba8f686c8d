/*
 * Checks how the home section and shortcut providers turn stored JSON strings into a full ordered
 * list and write changes back. The table-driven tests call _sanitize directly, while the others
 * run a whole provider over a FakeStore that the test keeps hold of, to count reads and writes or
 * make them fail. In the expected lists a trailing "-" marks a hidden entry. The written strings
 * are compared with the output of a real Python interpreter, so /usr/bin/python3 has to exist
 * where these tests run.
 */
#include "providers/home_sections_provider.h"
#include "providers/home_shortcuts_provider.h"

#include "support/test_registry.h"

#include <QCoro/QCoroTask>
#include <QtCore/QProcess>
#include <QtTest/QtTest>

#include <memory>

namespace {

// A store that records every read and write.
struct FakeStore {
    QStringList stored;
    int reads = 0;
    // Holds successful writes only; a refused one leaves both this list and stored as they were.
    QList<QStringList> writes;
    bool failWrites = false;
    bool failReads = false;
};

// Both callbacks hold the shared pointer by value, so the store lives as long as the provider
// does, and a flag the test sets later takes effect on the next call. A failing read throws while
// a failing write returns false, so the provider meets both kinds of error.
template <class Provider>
std::unique_ptr<Provider> makeProvider(const std::shared_ptr<FakeStore> &store)
{
    return std::make_unique<Provider>(
        [store] {
            ++store->reads;
            if (store->failReads)
                throw std::runtime_error("store offline");
            return store->stored;
        },
        [store](const QStringList &items) {
            if (store->failWrites)
                return false;
            store->writes.append(items);
            store->stored = items;
            return true;
        });
}

// Builds the stored form by hand, without spaces and with id first. The id is not escaped, so it
// must not contain quotes or backslashes.
QString entry(const char *id, bool visible)
{
    return QStringLiteral("{\"id\":\"%1\",\"visible\":%2}").arg(QLatin1String(id), visible ? QStringLiteral("true") : QStringLiteral("false"));
}

// Folds order and visibility into one comparable list: a visible apps followed by a hidden recent
// becomes "apps", "recent-".
QStringList sectionNames(const QList<HomeSectionPreference> &items)
{
    QStringList out;
    for (const auto &e : items)
        out.append(homeSectionIdName(e.id) + (e.visible ? QString() : QStringLiteral("-")));
    return out;
}

QStringList shortcutNames(const QList<HomeShortcutPreference> &items)
{
    QStringList out;
    for (const auto &e : items)
        out.append(homeShortcutIdName(e.id) + (e.visible ? QString() : QStringLiteral("-")));
    return out;
}

// What Python's json.dumps(obj, separators=(',', ':'), ensure_ascii=False) writes for each entry.
QStringList pythonCompact(const QList<std::pair<QString, bool>> &entries)
{
    // Each argument is an id and a 0 or 1 joined by a bar, so an id must not contain a bar itself.
    // For example "apps|1" prints {"id":"apps","visible":true}.
    QString script = QStringLiteral("import json,sys\nfor a in sys.argv[1:]:\n    i,v=a.split('|')\n"
                                    "    print(json.dumps({'id':i,'visible':v=='1'},separators=(',',':'),ensure_ascii=False))\n");
    QStringList args{QStringLiteral("-c"), script};
    for (const auto &[id, visible] : entries)
        args.append(id + QLatin1Char('|') + (visible ? QLatin1Char('1') : QLatin1Char('0')));
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), args);
    // A missing interpreter or a run over 30 seconds gives an empty list, which then fails the
    // comparison in the caller, since the caller expects entries.
    if (!python.waitForFinished(30000))
        return {};
    return QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class HomeLayoutProvidersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sectionSanitizing_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("expected");
        const QStringList defaults{"shortcuts", "apps", "recent", "albums", "artists"};
        QTest::newRow("nothing stored") << QStringList() << defaults;
        // Each string fails for its own reason: empty, not JSON, an array, an unknown id, a
        // visible that is no boolean, no id at all, and an id in the wrong case. With no entry
        // left the result is the same as for an empty store.
        QTest::newRow("all unreadable") << QStringList{"", "not json", "[1]", R"({"id":"nope","visible":true})",
                                                       R"({"id":"recent","visible":"no"})", R"({"visible":true})", R"({"id":"Recent","visible":true})"}
                                        << defaults;
        // The first entry for recent is the hidden one, so it stays hidden in front, and the four
        // sections not stored follow in default order.
        QTest::newRow("duplicate keeps the first")
            << QStringList{entry("recent", false), entry("recent", true)} << QStringList{"recent-", "shortcuts", "apps", "albums", "artists"};
        // The stored false is overruled because apps is locked, yet its stored place at the front
        // is kept.
        QTest::newRow("locked stays visible") << QStringList{entry("apps", false)} << QStringList{"apps", "shortcuts", "recent", "albums", "artists"};
        QTest::newRow("one entry first, defaults after")
            << QStringList{entry("artists", true)} << QStringList{"artists", "shortcuts", "apps", "recent", "albums"};
        // The text "5" names no section, so that entry drops out without taking the valid albums
        // entry after it along.
        QTest::newRow("a number id is read as its text") << QStringList{R"({"id":5,"visible":true})", entry("albums", false)}
                                                        << QStringList{"albums-", "shortcuts", "apps", "recent", "artists"};
    }
    void sectionSanitizing()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, expected);
        QCOMPARE(sectionNames(HomeSectionsProvider::_sanitize(stored)), expected);
        // The locked flag comes from the id and not from the stored string, which has no such
        // field.
        for (const HomeSectionPreference &e : HomeSectionsProvider::_sanitize(stored))
            QCOMPARE(e.locked, e.id == HomeSectionId::shortcuts || e.id == HomeSectionId::apps);
    }

    void shortcutSanitizing_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("expected");
        // Unlike the sections, two shortcuts start hidden, and they keep that default when they
        // are filled in after stored entries.
        QTest::newRow("nothing stored") << QStringList()
                                        << QStringList{"favorite", "playlist", "files", "screenMirroring", "roomCalibration-", "remote-"};
        // At least one shortcut has to show, so the first in stored order, here remote, is turned
        // visible although it was stored as hidden.
        QTest::newRow("all hidden: the first shows")
            << QStringList{entry("remote", false), entry("favorite", false), entry("playlist", false), entry("files", false),
                           entry("screenMirroring", false), entry("roomCalibration", false)}
            << QStringList{"remote", "favorite-", "playlist-", "files-", "screenMirroring-", "roomCalibration-"};
        // playbackDisplay is a known id but has no place in the list, so its entry is skipped even
        // when stored as visible. The missing shortcuts are then appended with their own default
        // visibility.
        QTest::newRow("playbackDisplay dropped")
            << QStringList{entry("files", true), entry("playbackDisplay", true), entry("favorite", false)}
            << QStringList{"files", "favorite-", "playlist", "screenMirroring", "roomCalibration-", "remote-"};
    }
    void shortcutSanitizing()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, expected);
        QCOMPARE(shortcutNames(HomeShortcutsProvider::_sanitize(stored)), expected);
    }

    void sectionChangesNotifyAndStore()
    {
        auto store = std::make_shared<FakeStore>();
        auto provider = makeProvider<HomeSectionsProvider>(store);
        QSignalSpy changed(provider.get(), &HomeSectionsProvider::changed);
        QCoro::waitFor(provider->initialize());
        // The second call must neither read the store nor notify again, so both counts below stay
        // at one.
        QCoro::waitFor(provider->initialize());
        QCOMPARE(store->reads, 1);
        QCOMPARE(changed.size(), 1);

        // Refused moves change nothing and write nothing.
        for (const auto &[from, to] : QList<std::pair<int, int>>{{0, 0}, {-1, 2}, {0, 5}, {5, 0}})
            QCoro::waitFor(provider->reorder(from, to));
        // With five sections the valid indexes are 0 to 4, so {0, 5} and {5, 0} miss by one, {-1,
        // 2} starts below the range and {0, 0} moves nothing.
        QCOMPARE(changed.size(), 1);
        QVERIFY(store->writes.isEmpty());

        // The target is the index the item has after the move: shortcuts goes from 0 to 4 and the
        // other four shift up by one.
        QCoro::waitFor(provider->reorder(0, 4));
        QCOMPARE(sectionNames(provider->items()), (QStringList{"apps", "recent", "albums", "artists", "shortcuts"}));
        QCOMPARE(changed.size(), 2);
        QCOMPARE(store->writes.size(), 1);

        // Hiding a locked section is refused with false. Setting recent to the visibility it
        // already has returns true but sends no notification, so the result tells whether the
        // request was allowed and not whether something changed.
        QCOMPARE(QCoro::waitFor(provider->setVisible(HomeSectionId::apps, false)), false);
        QCOMPARE(QCoro::waitFor(provider->setVisible(HomeSectionId::recent, true)), true);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(QCoro::waitFor(provider->setVisible(HomeSectionId::recent, false)), true);
        QCOMPARE(changed.size(), 3);
        QCOMPARE(sectionNames(provider->visibleItems()), (QStringList{"apps", "albums", "artists", "shortcuts"}));

        // The stored strings are exactly Python's compact JSON, in display order.
        QList<std::pair<QString, bool>> expected;
        // Taken from items() and not visibleItems(), because hidden entries are stored too;
        // otherwise their place and state would be lost on the next start.
        for (const HomeSectionPreference &e : provider->items())
            expected.append({homeSectionIdName(e.id), e.visible});
        QCOMPARE(store->writes.last(), pythonCompact(expected));

        // A new run reads back what was stored.
        auto again = makeProvider<HomeSectionsProvider>(store);
        QCoro::waitFor(again->initialize());
        QCOMPARE(again->items(), provider->items());
    }

    void shortcutChangesKeepOneVisible()
    {
        auto store = std::make_shared<FakeStore>();
        // files is the only visible shortcut, which makes it the one that cannot be hidden below.
        store->stored = {entry("files", true), entry("favorite", false), entry("playlist", false), entry("screenMirroring", false),
                         entry("roomCalibration", false), entry("remote", false)};
        auto provider = makeProvider<HomeShortcutsProvider>(store);
        QCoro::waitFor(provider->initialize());
        // Attached after initialize(), so the notification of the first load is not counted.
        QSignalSpy changed(provider.get(), &HomeShortcutsProvider::changed);
        QCOMPARE(QCoro::waitFor(provider->setVisible(HomeShortcutId::files, false)), false);
        // playbackDisplay is not in the list, so asking to hide it counts as done: the answer is
        // true, with no notification and no write.
        QCOMPARE(QCoro::waitFor(provider->setVisible(HomeShortcutId::playbackDisplay, false)), true);
        QCOMPARE(changed.size(), 0);
        QVERIFY(store->writes.isEmpty());
        QCOMPARE(QCoro::waitFor(provider->setVisible(HomeShortcutId::remote, true)), true);
        // remote had become visible in its last place, index 5, and now moves to the front.
        // Together with setVisible that makes the two notifications checked below.
        QCoro::waitFor(provider->reorder(5, 0));
        QCOMPARE(shortcutNames(provider->items()),
                 (QStringList{"remote", "files", "favorite-", "playlist-", "screenMirroring-", "roomCalibration-"}));
        QCOMPARE(changed.size(), 2);
        QList<std::pair<QString, bool>> expected;
        for (const HomeShortcutPreference &e : provider->items())
            expected.append({homeShortcutIdName(e.id), e.visible});
        QCOMPARE(store->writes.last(), pythonCompact(expected));
    }

    void storeFailures()
    {
        auto store = std::make_shared<FakeStore>();
        store->failReads = true;
        auto provider = makeProvider<HomeSectionsProvider>(store);
        QSignalSpy changed(provider.get(), &HomeSectionsProvider::changed);
        // The exception from the store must not leave initialize(): the provider falls back to the
        // defaults and still notifies once.
        QCoro::waitFor(provider->initialize());
        QCOMPARE(provider->items(), HomeSectionsProvider::defaults());
        QCOMPARE(changed.size(), 1);
        // A failed write keeps the change in memory.
        store->failWrites = true;
        // Swaps recent and albums, which sit at indexes 2 and 3; mid(2, 2) below looks at just
        // that pair.
        QCoro::waitFor(provider->reorder(2, 3));
        QCOMPARE(sectionNames(provider->items()).mid(2, 2), (QStringList{"albums", "recent"}));
    }
};

VH_TEST_CLASS(HomeLayoutProvidersTest)

#include "home_layout_providers_test.moc"
