#include "kugou/kugou_test_support.h"
#include "data/services/websocket_service.h"
#include "generated/l10n/app_localizations.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "kugou/support/kugou_search_fixtures.h"
#include "kugoumusic/data/services/kugou_music_device_control_service.h"
#include "kugoumusic/presentation/pages/kugou_search_page.h"
#include "kugoumusic/presentation/pages/kugou_search_result_item.h"
#include "kugoumusic/presentation/widgets/kugou_album_song_list.h"
#include "kugoumusic/presentation/widgets/kugou_detail_openers.h"
#include "kugoumusic/presentation/widgets/kugou_page_messages.h"
#include "kit/navigation/app_scope.h"
#include "kit/widgets/common/playing_marks.h"
#include "kit/widgets/common/ui_text.h"
#include "kit/widgets/music/track_row_painter.h"
#include "providers/music_provider.h"

#include "sim_bridge_routes.h"
#include "sim_now_playing_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QCoro/QCoroTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>

using namespace kugoutest;
using kugoufake::KugouOpenApiFake;

namespace {

const QString kPlayerHost = QStringLiteral("127.0.81.21");
const QHostAddress kApiHost(QStringLiteral("127.0.81.22"));

QString u(const char *text) { return QString::fromUtf8(text); }

QStringList songIds(const QList<KugouSearchListItem> &items)
{
    QStringList out;
    for (const auto &item : items)
        if (item.result && item.result->song)
            out << item.result->song->songId;
    return out;
}

} // namespace

// The search page against the fake open API and the simulated player: hints, submission and
// history, the result tabs and paging, and the row actions.
class KugouSearchPageTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    KugouOpenApiFake m_fake;
    MusicProvider m_music;
    QWidget m_host;

    template <class Pred>
    static QCoro::Task<bool> until(Pred pred, int ms = 8000)
    {
        for (int waited = 0; waited < ms; waited += 20) {
            if (pred())
                co_return true;
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        }
        co_return pred();
    }

    std::unique_ptr<KugouSearchPage> open()
    {
        auto page = std::make_unique<KugouSearchPage>(&m_host);
        page->resize(402, 874);
        page->show();
        return page;
    }

    qsizetype sent(const char *path) const { return m_fake.payloadsFor(QString::fromLatin1(path)).size(); }
    QString storedHistory() const
    {
        return PreferencesUtils::instance().getString(key(PreferenceKeys::kugouSearchHistory)).value_or(QString());
    }

private Q_SLOTS:
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        QString error;
        m_sim = startPlayer(kPlayerHost, &error);
        QVERIFY2(m_sim, qPrintable(error));
        QVERIFY(m_fake.start(kApiHost));
        m_fake.setPkey(QStringLiteral("kgpk_test_5e1f"));
        kugoufake::installSearchRoutes(m_fake);
        selectPlayer(kPlayerHost);
        resetRuntime();
        setConfig(ConfigKeys::kugouOpenApiEndpoint, m_fake.baseUrl());
        AppScope::publish(&m_host, &m_music);
        m_host.resize(402, 874);
        m_host.show();
        KugouMusicDeviceControlService::instance().setTiming({.pollIntervalMs = 50, .deadlineMs = 3000, .firstResendMs = 3000, .nextResendMs = 4000});
    }
    void cleanupTestCase()
    {
        KugouDetailOpeners::setSingerOpenerForTesting({});
        AppScope::unpublish(&m_host, &m_music);
        DeviceClients::instance().http().clearMdnsDevice();
        m_sim.reset();
    }
    void init()
    {
        KugouPageMessages::shownForTesting().clear();
        m_fake.clearRecords();
        PreferencesUtils::instance().init();
        PreferencesUtils::instance().remove(key(PreferenceKeys::kugouSearchHistory));
        storeLogin(QStringLiteral("884213007"), QStringLiteral("tok"));
    }

    // A quickly extended text asks once, for the longer text; the hints show it highlighted. An
    // empty or failed reply offers the typed text; a reply after the text changed changes nothing.
    void hints() { VH_RUN_CORO(hintsBody()); }
    QCoro::Task<> hintsBody()
    {
        auto page = open();
        VH_CO_VERIFY(page->field()->hasFocus() || !QApplication::focusWidget());
        page->field()->setText(u("夏"));
        co_await QCoro::sleepFor(std::chrono::milliseconds(100));
        page->field()->setText(u("夏"));  // an unchanged text restarts nothing new
        VH_CO_COMPARE(sent("/search/tips"), qsizetype(0));
        VH_CO_VERIFY(co_await until([&] { return page->showHints(); }));
        VH_CO_COMPARE(sent("/search/tips"), qsizetype(1));
        VH_CO_COMPARE(page->hints(), QStringList({u("夏天"), u("夏天的风"), u("夏日 Hi-Res")}));
        VH_CO_COMPARE(page->bodyState(), QStringLiteral("hints"));

        for (const char *typed : {"无", "错"}) {
            page->field()->setText(QString::fromUtf8(typed));
            VH_CO_VERIFY(co_await until([&] { return page->hints() == QStringList{QString::fromUtf8(typed)}; }));
        }

        // The reply to "abc" arrives after the field moved on: nothing changes.
        page->field()->setText(QStringLiteral("abc"));
        auto late = page->_requestHints(QStringLiteral("abc"));
        page->field()->blockSignals(true);
        page->field()->setText(QStringLiteral("abcd"));
        page->field()->blockSignals(false);
        co_await std::move(late);
        VH_CO_COMPARE(page->hints(), QStringList{u("错")});
    }

    // A padded submission searches the trimmed text, rewrites the field with the caret at the end
    // and leads the history; a case variant replaces the old entry; an empty one shows the landing.
    void submission() { VH_RUN_CORO(submissionBody()); }
    QCoro::Task<> submissionBody()
    {
        PreferencesUtils::instance().setString(key(PreferenceKeys::kugouSearchHistory),
                                               QStringLiteral("love") + QChar(1) + QChar(1) + QStringLiteral("  晴天 "));
        auto page = open();
        VH_CO_COMPARE(page->history(), QStringList({QStringLiteral("love"), u("晴天")}));
        VH_CO_VERIFY(page->findChild<QPushButton *>(QStringLiteral("kugou-search-history-clear")));

        page->field()->setText(u("  夏天  "));
        co_await page->_submitSearch();
        VH_CO_COMPARE(page->keyword(), u("夏天"));
        VH_CO_COMPARE(page->field()->text(), u("夏天"));
        VH_CO_COMPARE(page->field()->cursorPosition(), 2);
        VH_CO_COMPARE(page->history().first(), u("夏天"));
        VH_CO_VERIFY(storedHistory().startsWith(u("夏天") + QChar(1)));
        VH_CO_VERIFY(!page->requestId().isEmpty());
        VH_CO_COMPARE(page->bodyState(), QStringLiteral("results"));
        VH_CO_VERIFY(page->tabStrip()->isVisible());
        const QString firstId = page->requestId();

        co_await page->_submitSearch(QStringLiteral("LOVE"), KugouBiElements::searchHistory);
        VH_CO_COMPARE(page->history(), QStringList({QStringLiteral("LOVE"), u("夏天"), u("晴天")}));
        VH_CO_VERIFY(page->requestId() != firstId);

        co_await page->_submitSearch(QStringLiteral("   "));
        VH_CO_COMPARE(page->bodyState(), QStringLiteral("landing"));
        VH_CO_VERIFY(page->items().isEmpty());

        page->_clearHistory();
        VH_CO_VERIFY(page->history().isEmpty());
        VH_CO_VERIFY(!PreferencesUtils::instance().getString(key(PreferenceKeys::kugouSearchHistory)).has_value());
        // The title stays; the clear button goes.
        VH_CO_VERIFY(page->findChild<QLabel *>(QStringLiteral("kugou-search-history-title")));
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        VH_CO_VERIFY(!page->findChild<QPushButton *>(QStringLiteral("kugou-search-history-clear")));
    }

    // The composite tab: 5 songs and a more row, 5 albums, 5 playlists and more, 5 singers and
    // more. The more row opens the songs tab, which pages 45 songs as 20, 20 and 5.
    void compositeAndPaging() { VH_RUN_CORO(compositeAndPagingBody()); }
    QCoro::Task<> compositeAndPagingBody()
    {
        auto page = open();
        co_await page->_submitSearch(u("夏天"));
        const QList<KugouSearchListItem> &rows = page->items();
        VH_CO_COMPARE(rows.size(), qsizetype(5 + 1 + 5 + 5 + 1 + 5 + 1));
        VH_CO_VERIFY(!rows.at(5).result);
        VH_CO_COMPARE(rows.at(5).moreLabel, u("查看更多歌曲"));
        VH_CO_VERIFY(rows.at(6).result && rows.at(6).result->type == KugouSearchResultType::album);
        VH_CO_VERIFY(rows.at(11).result && rows.at(11).result->type == KugouSearchResultType::playlist);
        VH_CO_VERIFY(!page->hasMore());
        VH_CO_COMPARE(m_fake.payloadsFor(QStringLiteral("/search/singer")).size(), qsizetype(1));
        const Json composite = m_fake.payloadsFor(QStringLiteral("/search/composite")).last();
        VH_CO_COMPARE(QString::fromStdString(composite.value("requestid", std::string())), page->requestId());
        // The subtitle with the song count.
        VH_CO_COMPARE(rows.at(6).result->subtitle, QStringLiteral("专辑 · Mira Vale · 12首歌曲"));

        co_await page->_openMoreTab(KugouSearchResultType::song);
        VH_CO_COMPARE(page->activeTab(), KugouSearchTab::songs);
        VH_CO_COMPARE(page->items().size(), qsizetype(20));
        VH_CO_VERIFY(page->hasMore());
        co_await page->_requestSearch(false);
        co_await page->_requestSearch(false);
        VH_CO_COMPARE(page->items().size(), qsizetype(45));
        VH_CO_VERIFY(!page->hasMore());
        co_await page->_requestSearch(false);
        VH_CO_COMPARE(sent("/search/song"), qsizetype(3));
        const QList<Json> pages = m_fake.payloadsFor(QStringLiteral("/search/song"));
        VH_CO_COMPARE(pages.at(2).value("page", 0), 3);

        // The tab already shown searches again from page 1; another tab empties the rows at once.
        co_await page->_selectTab(KugouSearchTab::songs);
        VH_CO_COMPARE(page->items().size(), qsizetype(20));
        VH_CO_COMPARE(sent("/search/song"), qsizetype(4));
        auto albums = page->_selectTab(KugouSearchTab::albums);
        VH_CO_VERIFY(page->items().isEmpty());
        co_await std::move(albums);
        VH_CO_COMPARE(page->items().size(), qsizetype(5));

        // A pull keeps the rows on show until the new page replaces them.
        auto refresh = page->_requestSearch(true, true);
        VH_CO_COMPARE(page->items().size(), qsizetype(5));
        VH_CO_VERIFY(!page->isLoading());
        co_await std::move(refresh);
        VH_CO_COMPARE(page->items().size(), qsizetype(5));
    }

    // In Arabic a result's subtitle reads from the right part by part: the kind, the Latin artist,
    // then the count, each whole in its own direction.
    void subtitleInRightToLeft() { VH_RUN_CORO(subtitleInRightToLeftBody()); }
    QCoro::Task<> subtitleInRightToLeftBody()
    {
        S::activate(QStringLiteral("ar"));
        auto page = open();
        co_await page->_submitSearch(u("夏天"));
        QString subtitle;
        for (KugouSongRowsView *rows : page->findChildren<KugouSongRowsView *>(QStringLiteral("kugou-search-results-rows")))
            for (const KugouSongRowsModel::Row &row : rows->model()->rows())
                if (row.title == u("夏日专辑 1"))
                    subtitle = row.subtitle;
        const QString kindText = localizedUiText(page.get(), u("专辑"));
        S::activate(QStringLiteral("en"));
        VH_CO_VERIFY(subtitle.contains(QStringLiteral("Mira Vale")) && subtitle.contains(QStringLiteral("12")) && subtitle.contains(kindText));
        const auto place = [&](const QString &part) { return placeInRightToLeft(subtitle, page->font(), int(subtitle.indexOf(part))); };
        const qreal count = place(QStringLiteral("12"));
        const qreal artist = place(QStringLiteral("Mira"));
        const qreal kind = place(kindText);
        VH_CO_VERIFY2(count < artist && artist < kind, qPrintable(subtitle));
    }

    // Without a total: 20 raw rows allow another page, 19 end paging. A failed page 2 keeps
    // page 1 with the error bar and the next scroll asks page 2 again.
    void pagingWithoutTotal() { VH_RUN_CORO(pagingWithoutTotalBody()); }
    QCoro::Task<> pagingWithoutTotalBody()
    {
        auto page = open();
        co_await page->_submitSearch(u("零"));
        co_await page->_selectTab(KugouSearchTab::songs);
        VH_CO_COMPARE(page->items().size(), qsizetype(20));
        VH_CO_VERIFY(page->hasMore());

        const KugouOpenApiFake::Handler normal = m_fake.handlerFor(QStringLiteral("/search/song"));
        m_fake.handle(QStringLiteral("/search/song"), [](const Json &) { return KugouOpenApiFake::raw(502, QByteArray()); });
        co_await page->_requestSearch(false);
        VH_CO_COMPARE(page->items().size(), qsizetype(20));
        VH_CO_VERIFY(page->errorMessage().has_value());
        VH_CO_VERIFY(page->errorBar()->isVisible());
        // The rows the new ones replaced are not drawn beneath them while they wait to be deleted
        // (a nested event loop, a sheet's, can hold that deletion back).
        qsizetype ghosts = 0;
        for (QWidget *rows : page->findChildren<KugouSongRowsView *>(QStringLiteral("kugou-search-results-rows")))
            ghosts += !rows->isHidden() && rows->parentWidget()->layout()->indexOf(rows) < 0 ? 1 : 0;
        VH_CO_COMPARE(ghosts, qsizetype(0));
        VH_CO_COMPARE(page->nextPage(), 2);
        m_fake.handle(QStringLiteral("/search/song"), normal);
        co_await page->_requestSearch(false);
        VH_CO_COMPARE(page->items().size(), qsizetype(39));
        VH_CO_VERIFY(!page->hasMore());
        VH_CO_VERIFY(!page->errorBar()->isVisible());

        // A failed first page shows the message with Retry.
        co_await page->_submitSearch(u("坏"));
        VH_CO_COMPARE(page->bodyState(), QStringLiteral("message"));
        auto *retry = page->findChild<QPushButton *>(QStringLiteral("kugou-search-retry"));
        VH_CO_VERIFY(retry && retry->isVisibleTo(page.get()));
    }

    // A second search during the first shows only the second; emptying the field during a
    // search drops the late reply and shows the landing.
    void supersededSearches() { VH_RUN_CORO(supersededSearchesBody()); }
    QCoro::Task<> supersededSearchesBody()
    {
        auto page = open();
        auto slow = page->_submitSearch(u("慢"));
        co_await QCoro::sleepFor(std::chrono::milliseconds(100));
        co_await page->_submitSearch(u("缺"));
        co_await page->_selectTab(KugouSearchTab::songs);
        co_await std::move(slow);
        VH_CO_COMPARE(page->keyword(), u("缺"));
        VH_CO_COMPARE(songIds(page->items()), QStringList({"m1", "", "m5"}));
        VH_CO_VERIFY(!page->isLoading());

        // Typing during a search moves the generation on: the dropped reply ends the loading.
        auto typed = page->_submitSearch(u("慢"));
        co_await QCoro::sleepFor(std::chrono::milliseconds(100));
        co_await page->_requestHints(QStringLiteral("慢x"));
        co_await std::move(typed);
        VH_CO_VERIFY(!page->isLoading());
        VH_CO_VERIFY(page->items().isEmpty());

        auto late = page->_submitSearch(u("慢"));
        co_await QCoro::sleepFor(std::chrono::milliseconds(100));
        page->_clearInput();
        co_await std::move(late);
        VH_CO_COMPARE(page->bodyState(), QStringLiteral("landing"));
        VH_CO_VERIFY(page->items().isEmpty());
        VH_CO_VERIFY(!page->isLoading());
    }

    // A song tap sends the listed songs with ids as the queue from the tapped one, with the
    // search source; a refused play returns the preparing mark to the song before.
    void playing() { VH_RUN_CORO(playingBody()); }
    QCoro::Task<> playingBody()
    {
        auto &player = m_sim->bridges().kugou;
        player.plays.clear();
        player.finalCode = 200;
        player.finalMessage = QStringLiteral("play_success");
        auto page = open();
        co_await page->_submitSearch(u("夏天"));
        co_await page->_playSearchSong(*page->items().at(2).result);
        VH_CO_COMPARE(player.plays.size(), qsizetype(1));
        const std::string composite = player.plays.last().dump();
        VH_CO_VERIFY2(composite.find("\"type\":\"search\"") != std::string::npos, composite.c_str());
        VH_CO_VERIFY2(composite.find("search_song_夏天") != std::string::npos, composite.c_str());
        VH_CO_VERIFY2(composite.find("ks5") != std::string::npos && composite.find("ks6") == std::string::npos, composite.c_str());
        VH_CO_COMPARE(page->pendingSongId(), std::optional<QString>(QStringLiteral("ks3")));

        co_await page->_selectTab(KugouSearchTab::songs);
        co_await page->_playSearchSong(*page->items().at(7).result);
        const std::string songs = player.plays.last().dump();
        VH_CO_VERIFY2(songs.find("ks20") != std::string::npos, songs.c_str());
        VH_CO_VERIFY2(songs.find("\"currentIndex\":7") != std::string::npos, songs.c_str());

        // Blank ids are left out and the index counts among the sent tracks.
        co_await page->_submitSearch(u("缺"));
        co_await page->_selectTab(KugouSearchTab::songs);
        const KugouSearchResultItem last = *page->items().at(2).result;
        co_await page->_playSearchSong(last);
        const std::string sparse = player.plays.last().dump();
        VH_CO_VERIFY2(sparse.find("\"currentIndex\":1") != std::string::npos && sparse.find("无号") == std::string::npos, sparse.c_str());
        KugouPageMessages::shownForTesting().clear();
        co_await page->_playSearchSong(*page->items().at(1).result);
        VH_CO_COMPARE(KugouPageMessages::shownForTesting().value(0), u("歌曲信息缺失，暂时无法播放"));

        player.finalCode = 500;
        player.finalMessage = u("设备繁忙");
        co_await page->_playSearchSong(*page->items().at(0).result);
        VH_CO_COMPARE(page->pendingSongId(), std::optional<QString>(QStringLiteral("m5")));
        VH_CO_COMPARE(KugouPageMessages::shownForTesting().last(), u("设备繁忙"));
        player.finalCode = 200;
        player.finalMessage = QStringLiteral("play_success");
    }

    // The marks of the rows as the player reports over its pushed frames: the tapped song prepares
    // only once the player announces the play as pending, not while it names another Kugou song,
    // and shows the bars once the player confirms; a player that announces its plays shows the
    // ring after a tap, then the bars.
    void preparingMarks() { VH_RUN_CORO(preparingMarksBody()); }
    QCoro::Task<> preparingMarksBody()
    {
        auto &player = m_sim->bridges().kugou;
        player.finalCode = 200;
        player.finalMessage = QStringLiteral("play_success");
        WebSocketService socket;
        socket.setAutoReconnectEnabled(false);
        VH_CO_VERIFY(co_await socket.connect(QStringLiteral("ws://%1:5100").arg(kPlayerHost)));
        MusicProvider music(nullptr, &socket);
        QWidget host;
        AppScope::publish(&host, &music);
        host.resize(402, 874);
        host.show();
        auto page = std::make_unique<KugouSearchPage>(&host);
        page->resize(402, 874);
        page->show();
        co_await page->_submitSearch(u("夏天"));
        const KugouSearchResultItem tapped = *page->items().at(2).result;
        VH_CO_COMPARE(tapped.song->songId, QStringLiteral("ks3"));
        co_await page->_playSearchSong(tapped);

        // Row marks by title: "P" preparing, "B" bars, "-" neither, as painted.
        const auto marks = [&] {
            QStringList out;
            for (KugouSongRowsView *rows : page->findChildren<KugouSongRowsView *>(QStringLiteral("kugou-search-results-rows"))) {
                for (int i = 0; i < rows->rowCount(); ++i) {
                    const QString title = rows->model()->rows().at(i).title;
                    if (!title.startsWith(u("夏天 ")))
                        continue;
                    const TrackMark mark = rows->model()->markAt(i);
                    out << title.mid(3) + (mark == TrackMark::busy ? u'P' : mark == TrackMark::playing ? u'B' : u'-');
                }
            }
            return out.join(u' ');
        };
        const auto push = [&](const nlohmann::ordered_json &frame) -> QCoro::Task<bool> {
            QSignalSpy received(&socket, &WebSocketService::messageReceived);
            m_sim->broadcast(QString::fromStdString(frame.dump()));
            co_return received.wait(3000);
        };
        const auto pending = [](const char *title, const char *songId) {
            nlohmann::ordered_json frame{{"type", "hirdPartyMusicTypeVLM"}, {"title", title}, {"artist", "林间"},
                                         {"metadata_key_source", "com.velmora.kugouhifi"}, {"playbackState", "buffering"}};
            if (*songId)
                frame["song_path"] = std::string("external_com.velmora.kugouhifi:") + songId;
            return frame;
        };
        // The preview alone awaits nothing: the row is the current song and shows the bars.
        VH_CO_COMPARE(marks(), u("1- 2- 3B 4- 5-"));
        // Pending, without a song id: the tapped row prepares.
        const nlohmann::ordered_json pendingUntold = pending("夏天 3", "");
        VH_CO_VERIFY(co_await push(pendingUntold));
        VH_CO_VERIFY(music.streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId).isPreparing());
        VH_CO_COMPARE(marks(), u("1- 2- 3P 4- 5-"));
        // Pending for another Kugou song: the tapped row no longer prepares, that song's row does.
        const nlohmann::ordered_json pendingOther = pending("夏天 4", "ks4");
        VH_CO_VERIFY(co_await push(pendingOther));
        VH_CO_COMPARE(marks(), u("1- 2- 3- 4P 5-"));
        // Pending for the tapped song, then the player confirms it playing: the bars.
        const nlohmann::ordered_json pendingTapped = pending("夏天 3", "ks3");
        VH_CO_VERIFY(co_await push(pendingTapped));
        VH_CO_COMPARE(marks(), u("1- 2- 3P 4- 5-"));
        nlohmann::ordered_json confirmed = nlohmann::ordered_json::object();
        confirmed["type"] = "typePausePlayback";
        confirmed["isPlaying"] = true;
        VH_CO_VERIFY(co_await push(confirmed));
        VH_CO_VERIFY(!music.streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId).isPreparing());
        VH_CO_COMPARE(marks(), u("1- 2- 3B 4- 5-"));

        // A tap on a player that announces its plays: the ring while the play is pending, the
        // bars once the player reports it playing.
        player.reportsPlays = true;
        player.pendingPolls = 4;
        const KugouSearchResultItem second = *page->items().at(1).result;
        auto play = page->_playSearchSong(second);
        const auto ringShown = [&] { return marks() == u("1- 2P 3- 4- 5-"); };
        const auto barsShown = [&] { return marks() == u("1- 2B 3- 4- 5-"); };
        VH_CO_VERIFY(co_await until(ringShown, 3000));
        co_await std::move(play);
        VH_CO_VERIFY(co_await until(barsShown, 3000));
        VH_CO_COMPARE(m_sim->nowPlaying().appTrack->mediaId, QStringLiteral("ks2"));
        player.reportsPlays = false;
        player.pendingPolls = 1;
        m_sim->nowPlaying().appTrack.reset();
        page.reset();
        AppScope::unpublish(&host, &music);
        socket.dispose();
    }

    // A singer named without an id is looked up with 5 results: the exact name ignoring space
    // and case, else the first with an id; nothing found gives the hint.
    void singerLookup() { VH_RUN_CORO(singerLookupBody()); }
    QCoro::Task<> singerLookupBody()
    {
        QList<KugouSingerPageInputs> opened;
        KugouDetailOpeners::setSingerOpenerForTesting([&](QWidget *, const KugouSingerPageInputs &in) { opened << in; });
        auto page = open();
        KugouSong song;
        song.songId = QStringLiteral("x");
        song.singerName = QStringLiteral("AnaReyes");
        co_await page->_openSongSingerFromSearch(song);
        song.singerName = QStringLiteral("Solo");
        co_await page->_openSongSingerFromSearch(song);
        song.singerName = QStringLiteral("Nobody");
        co_await page->_openSongSingerFromSearch(song);
        VH_CO_COMPARE(opened.size(), qsizetype(2));
        VH_CO_COMPARE(opened.at(0).singerId, QStringLiteral("s2"));
        VH_CO_COMPARE(opened.at(1).singerId, QStringLiteral("s9"));
        VH_CO_COMPARE(m_fake.payloadsFor(QStringLiteral("/search/singer")).first().value("size", 0), 5);
        VH_CO_COMPARE(KugouPageMessages::shownForTesting().last(), u("歌手信息缺失，暂时无法打开"));
        KugouDetailOpeners::setSingerOpenerForTesting({});
    }

    // One favourite change at a time; signed out the sheet offers "收藏".
    void favourites() { VH_RUN_CORO(favouritesBody()); }
    QCoro::Task<> favouritesBody()
    {
        auto page = open();
        co_await page->_submitSearch(u("夏天"));
        const KugouSearchResultItem album = *page->items().at(6).result;
        m_fake.answer(QStringLiteral("/favorite/album/add"), [] {
            KugouOpenApiFake::Answer a = KugouOpenApiFake::success(Json::object());
            a.delayMs = 300;
            return a;
        }());
        auto first = page->_toggleFavorite(album, KugouFavoriteState{});
        VH_CO_VERIFY(page->favoriteBusy());
        const qsizetype before = m_fake.records().size();
        co_await page->_toggleFavorite(album, KugouFavoriteState{});
        co_await std::move(first);
        VH_CO_VERIFY(!page->favoriteBusy());
        VH_CO_VERIFY(m_fake.records().size() <= before + 1);

        PreferencesUtils::instance().remove(key(PreferenceKeys::kugouUserId));
        SecretStore::instance().remove(key(PreferenceKeys::kugouUserToken));
        KugouVipLocalConfig::setRuntimeUserAuth(QString(), QString());
        auto signedOut = open();
        const KugouFavoriteState state = co_await signedOut->_fetchFavoriteState(album);
        VH_CO_VERIFY(!state.isFavorite);
        const auto options = page->_buildSearchMoreOptions(state, {}, {});
        VH_CO_COMPARE(options.at(1).label, u("收藏"));
        VH_CO_COMPARE(options.at(0).label, u("添加到当前播放列表"));
    }
};

VH_TEST_CLASS(KugouSearchPageTest)
#include "kugou_search_page_test.moc"
