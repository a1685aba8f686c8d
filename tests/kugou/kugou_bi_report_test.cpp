/*
 * Checks the usage events that KugouBiReportService hands to the player, by reading the list in
 * which the simulated player collects them. The slots await a report call on the shared service
 * and then compare the number of events, the order of their keys and their values. init() replaces
 * the bridges, so the list starts empty for each slot and the counts are exact.
 */
#include "kugou/kugou_test_support.h"
#include "kugoumusic/data/services/kugou_bi_report_service.h"

#include "device_simulator.h"
#include "sim_bridge_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QtTest>

using namespace kugoutest;

namespace {

const QString kHost = QStringLiteral("127.0.67.3");

} // namespace

// Usage events as the player receives them to relay: field order, the search and favourite
// rules, the generated request id, and nothing sent for what is blank.
class KugouBiReportTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    // A reference to the simulator's own list, so it shows events as they arrive. The tests copy
    // out the event they examine.
    QList<Json> &events() { return m_sim->bridges().kugou.events; }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        m_sim = startPlayer(kHost, &error);
        QVERIFY2(m_sim, qPrintable(error));
    }
    void cleanupTestCase()
    {
        // The shared HTTP client must not keep pointing to this host once the simulator is gone.
        DeviceClients::instance().http().clearMdnsDevice();
        m_sim.reset();
    }
    void init()
    {
        m_sim->bridges() = devicesim::SimBridges();
        selectPlayer(kHost);
    }

    void pageEvents() { VH_RUN_CORO(pageEventsBody()); }
    QCoro::Task<> pageEventsBody()
    {
        KugouBiReportService &bi = KugouBiReportService::instance();
        co_await bi.reportPageExposure(KugouBiPages::albumDetail);
        co_await bi.reportPageClick(KugouBiPages::search, KugouBiElements::sug);
        // This comes before the at() calls, which need both events to be in the list.
        VH_CO_COMPARE(events().size(), 2);
        const Json exposure = events().at(0);
        // QStringList compares by position, so this checks the order of the keys as well as their
        // presence. Page, element and event values are sent under two spellings, such as pageId
        // and page_id, and both must be kept.
        VH_CO_COMPARE(keysOf(exposure), (QStringList{"ip", "requestId", "pageId", "page_id", "pageName", "page_name", "elemId", "elem_id",
                                                     "elemName", "elem_name", "eventId", "event_id"}));
        VH_CO_COMPARE(exposure.at("pageName"), Json("专辑详情页"));
        // An exposure concerns a page and has no element. The four element keys are still sent,
        // with empty text, so the shape stays the same as for a click.
        for (const char *k : {"elemId", "elem_id", "elemName", "elem_name"})
            VH_CO_COMPARE(exposure.at(k), Json(""));
        VH_CO_COMPARE(exposure.at("eventId"), Json("Page_Exposure"));
        const Json click = events().at(1);
        VH_CO_COMPARE(click.at("elem_name"), Json("搜索提示词"));
        const QString id = QString::fromStdString(click.at("requestId").get<std::string>());
        // The page calls pass no request id, so one is generated, and it ends with the event id of
        // the call.
        VH_CO_VERIFY2(QRegularExpression(QStringLiteral("^kg_bi_\\d{13}_Page_Click$")).match(id).hasMatch(), qPrintable(id));
        // Cutting at the underscores and taking the parts from index 3 on skips kg, bi and the
        // number, which changes from call to call. In "a-b  c!" the hyphen, the two spaces
        // together and the exclamation mark each become one underscore, giving a_b_c_.
        VH_CO_COMPARE(KugouBiReportService::_requestIdFor(QStringLiteral("a-b  c!"), QString()).section(u'_', 3), QStringLiteral("a_b_c_"));
    }

    void searchEvent() { VH_RUN_CORO(searchEventBody()); }
    QCoro::Task<> searchEventBody()
    {
        KugouBiSearchResultIds ids;
        // Twelve padded ids with a blank one in fourth place. Blanks are dropped before the list
        // is cut to ten, so the event ends at s11; cutting first would have ended it at s10 with
        // nine ids.
        for (int i = 1; i <= 12; ++i)
            ids.songIds << (i == 4 ? QStringLiteral("  ") : QStringLiteral(" s%1 ").arg(i));
        ids.albumIds = {QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("a3")};
        // The number is sent as given and is not counted from the ids: there are twelve song ids
        // here, and the event says 15.
        ids.num = 15;
        co_await KugouBiReportService::instance().reportSearch(QStringLiteral(" 晴天 "), QStringLiteral(" kgsearch1 "), ids, QStringLiteral(" "));
        // A query of blanks returns no value and sends nothing, even though ids are given. The
        // count of 1 below belongs to the call before it.
        const std::optional<Json> none = co_await KugouBiReportService::instance().reportSearch(QStringLiteral("   "), QString(), ids, QString());
        VH_CO_VERIFY(!none.has_value());
        VH_CO_COMPARE(events().size(), 1);
        const Json e = events().first();
        VH_CO_COMPARE(keysOf(e), (QStringList{"ip", "requestId", "query", "keyword", "url", "songList", "albums", "playlists", "singers", "num",
                                              "eventId", "event_id"}));
        VH_CO_COMPARE(e.at("requestId"), Json("kgsearch1"));
        VH_CO_COMPARE(e.at("keyword"), Json("晴天"));
        // The blank last argument becomes a hyphen, whereas the empty playlist ids below become
        // empty text.
        VH_CO_COMPARE(e.at("url"), Json("-"));
        VH_CO_COMPARE(e.at("songList"), Json("s1|s2|s3|s5|s6|s7|s8|s9|s10|s11"));
        VH_CO_COMPARE(e.at("albums"), Json("a1|a2|a3"));
        VH_CO_COMPARE(e.at("playlists"), Json(""));
        VH_CO_COMPARE(e.at("num"), Json(15));
    }

    void favorEvent() { VH_RUN_CORO(favorEventBody()); }
    QCoro::Task<> favorEventBody()
    {
        KugouBiReportService &bi = KugouBiReportService::instance();
        // The media id is blank here, so the report is dropped without being sent, although path,
        // type and page are all given.
        const std::optional<Json> none = co_await bi.reportFavor(QStringLiteral("/favorite/oper/song"), true, QString(), QStringLiteral("  "),
                                                                 QStringLiteral("song"), KugouBiPages::userFavorite, QString());
        VH_CO_VERIFY(!none.has_value());
        VH_CO_COMPARE(events().size(), 0);
        co_await bi.reportFavor(QStringLiteral(" /favorite/oper/album "), false, QStringLiteral(" "), QStringLiteral(" 8812 "), QStringLiteral(" album "),
                                KugouBiPages::albumDetail, QString());
        VH_CO_COMPARE(events().size(), 1);
        const Json e = events().first();
        VH_CO_COMPARE(keysOf(e), (QStringList{"ip", "requestId", "mediaId", "mediaType", "action", "isFavorite", "pageId", "page_id", "pageName",
                                              "page_name", "elemId", "elem_id", "elemName", "elem_name", "api", "eventId", "event_id"}));
        // Passing false, the removal of a favourite, shows up in three fields that must agree:
        // action 2, isFavorite false and the element UnFav. The path and the media id arrive
        // trimmed.
        VH_CO_COMPARE(e.at("action"), Json(2));
        VH_CO_COMPARE(e.at("isFavorite"), Json(false));
        VH_CO_COMPARE(e.at("elemId"), Json("UnFav"));
        VH_CO_COMPARE(e.at("api"), Json("/favorite/oper/album"));
        VH_CO_COMPARE(e.at("mediaId"), Json("8812"));
    }
};

VH_TEST_CLASS(KugouBiReportTest)
#include "kugou_bi_report_test.moc"
