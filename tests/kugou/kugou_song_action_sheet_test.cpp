/*
 * Exercises the song action sheet, its row actions, the playlist and singer pickers, the dialogs
 * and the cover palette. A simulated player and a fake open API are started once and shared by the
 * slots, and canned coroutines set through the static ForTesting hooks replace pickers, sign-in
 * restore, clock and colour extraction. Those hooks, the runtime user and the recorded page
 * messages are process-wide, so a slot sets what it needs first and clears its hooks at the end.
 * Asynchronous slots hand a coroutine named after them with "Body" to VH_RUN_CORO.
 */
#include "kugou/kugou_test_support.h"
#include "data/services/service_result.h"
#include "generated/l10n/app_localizations.h"
#include "kugou/support/kugou_detail_fixtures.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "kugoumusic/data/models/kugou_mine_playlist_models.h"
#include "kugoumusic/data/models/kugou_search_result_models.h"
#include "kugoumusic/data/models/kugou_song_singers.h"
#include "kugoumusic/data/services/kugou_auth_service.h"
#include "kugoumusic/data/services/kugou_music_device_control_service.h"
#include "kugoumusic/data/services/kugou_music_home_service.h"
#include "kugoumusic/data/services/kugou_value_rules.h"
#include "kugoumusic/presentation/state/kugou_session_favorites.h"
#include "kugoumusic/presentation/state/kugou_sign_in_readiness.h"
#include "kugoumusic/presentation/widgets/kugou_page_messages.h"
#include "kugoumusic/presentation/widgets/kugou_palette_background.h"
#include "kugoumusic/presentation/widgets/kugou_playlist_dialogs.h"
#include "kugoumusic/presentation/widgets/kugou_playlist_picker_sheet.h"
#include "kugoumusic/presentation/widgets/kugou_singer_picker_sheet.h"
#include "kugoumusic/presentation/widgets/kugou_song_action_sheet.h"
#include "kugoumusic/presentation/widgets/kugou_song_action_sheet_args.h"
#include "kugoumusic/presentation/widgets/kugou_song_actions.h"
#include "kugoumusic/presentation/widgets/kugou_sort_bottom_sheet.h"
#include <QtWidgets/QAbstractButton>

#include "sim_bridge_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QCoro/QCoroTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>

using namespace kugoutest;
using kugoufake::KugouOpenApiFake;

namespace {

// Both addresses lie in the loopback range, so the traffic stays on this machine. Two different
// ones keep the player and the API fake from competing for a port.
const QString kPlayerHost = QStringLiteral("127.0.76.1");
const QHostAddress kApiHost(QStringLiteral("127.0.76.2"));

KugouSongSinger singer(const char *id, const char *name) { return {QString::fromUtf8(id), QString::fromUtf8(name), QString()}; }

// Reduces rows to their labels in order, so one list comparison checks the number, the order and
// the wording of the rows.
QStringList labels(const QList<KugouSongActionSheetOption> &rows)
{
    QStringList out;
    for (const KugouSongActionSheetOption &row : rows)
        out << row.label;
    return out;
}

// The texts are stored untrimmed, which lets cases pass blanks on purpose. The default count of 0
// matters to the picker, whose subtitle changes with it.
KugouMinePlaylist playlist(const char *id, const char *name, const char *extraId = "", qint64 count = 0)
{
    KugouMinePlaylist p;
    p.playlistId = QString::fromUtf8(id);
    p.playlistName = QString::fromUtf8(name);
    p.playlistExtraId = QString::fromUtf8(extraId);
    p.songCount = count;
    return p;
}

} // namespace

// The song sheet's rows and shared routines, its views, the pickers and dialogs, and the
// default actions against the simulated player and the fake open API.
class KugouSongActionSheetTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    // Its request records pile up across slots. A test that counts requests either clears them
    // first or depends on no earlier slot having used that route.
    KugouOpenApiFake m_fake;

private Q_SLOTS:
    // The steps depend on each other: the fake has to be started before its base URL is written
    // into the configuration, and the player before it is selected.
    void initTestCase()
    {
        QString error;
        // startPlayer returns null and fills the error text when the player cannot listen, so the
        // next check fails with that reason instead of a later null dereference.
        m_sim = startPlayer(kPlayerHost, &error);
        QVERIFY2(m_sim, qPrintable(error));
        QVERIFY(m_fake.start(kApiHost));
        // This equals the default pkey that resetRuntime installs below, so the fake and the
        // runtime hold the same one. Change both together.
        m_fake.setPkey(QStringLiteral("kgpk_test_5e1f"));
        kugoufake::installDetailPageRoutes(m_fake, QString());
        selectPlayer(kPlayerHost);
        resetRuntime();
        setConfig(ConfigKeys::kugouOpenApiEndpoint, m_fake.baseUrl());
        // The expected labels and messages are mostly Chinese literals, so the language is fixed
        // before the first slot runs.
        S::activate(QStringLiteral("zh"));
    }
    void cleanupTestCase()
    {
        // A failed QCOMPARE returns from its slot at once and skips the resets at the slot's end.
        // Clearing these hooks again keeps a lambda that captured dead locals from outliving the
        // class.
        KugouSongActions::setPlaylistPickerForTesting({});
        KugouSignInReadiness::setRestorerForTesting({});
        KugouSignInReadiness::setClockForTesting({});
        // DeviceClients is a singleton that lives on after this class, so it lets go of the
        // player's address before the simulator is destroyed.
        DeviceClients::instance().http().clearMdnsDevice();
        m_sim.reset();
    }

    // The default rows, the favourite row by state and flag, options replacing them, extras appended.
    void rowTable()
    {
        QWidget page;
        KugouSongActionSheetArgs args;
        args.songId = QStringLiteral("s1");
        QCOMPARE(labels(KugouSongActions::optionsFor(&page, args)),
                 (QStringList{QStringLiteral("添加到当前播放"), QStringLiteral("收藏"), QStringLiteral("添加到自建歌单"), QStringLiteral("歌手"),
                              QStringLiteral("专辑")}));
        args.isFavorite = true;
        const QList<KugouSongActionSheetOption> favourite = KugouSongActions::optionsFor(&page, args);
        // Row 1 is the favourite row in the default order. The flag changes its label and its
        // icon, not its place.
        QCOMPARE(favourite.at(1).label, QStringLiteral("取消收藏"));
        QCOMPARE(favourite.at(1).iconAsset, QStringLiteral("assets/images/icon_collection_yes.png"));
        // An optional tells "never called" apart from "called with false", which is the value
        // expected here.
        std::optional<bool> wanted;
        args.onFavoriteTap = [&](bool w) { wanted = w; };
        // The handler receives the wanted state, not the current one: the song is a favourite, so
        // a tap asks for false.
        KugouSongActions::optionsFor(&page, args).at(1).action();
        QCOMPARE(wanted, std::optional<bool>(false));
        args.showFavoriteAction = false;
        // Hiding the favourite row leaves four of the five default rows.
        QCOMPARE(KugouSongActions::optionsFor(&page, args).size(), qsizetype(4));
        args.additionalOptions = {{QStringLiteral("从歌单移除"), QStringLiteral("assets/images/icon_delete.png"), {}}};
        QCOMPARE(labels(KugouSongActions::optionsFor(&page, args)).last(), QStringLiteral("从歌单移除"));
        // Given options replace the default rows, but the additional ones still follow them: one
        // replaced row plus one extra gives two.
        args.options = QList<KugouSongActionSheetOption>{{QStringLiteral("添加到当前播放列表"), QStringLiteral("assets/images/icon_add_play.png"), {}}};
        QCOMPARE(labels(KugouSongActions::optionsFor(&page, args)), (QStringList{QStringLiteral("添加到当前播放列表"), QStringLiteral("从歌单移除")}));
    }

    // A favourite change the user made shows when the sheet opens again: for that user only,
    // and not where the page handles the favourite itself.
    void favouriteStateRemembered()
    {
        QWidget page;
        KugouSongActionSheetArgs args;
        // The blanks are deliberate: the change is remembered under "s1", so it is found only if
        // the sheet's id is trimmed before the lookup.
        args.songId = QStringLiteral(" s1 ");
        KugouVipLocalConfig::setRuntimeUserAuth(QStringLiteral("u1"), QStringLiteral("t1"));
        KugouSessionFavorites::remember(QStringLiteral("s1"), true);
        QCOMPARE(KugouSongActions::optionsFor(&page, args).at(1).label, QStringLiteral("取消收藏"));
        // Even a handler that does nothing counts as the page handling the favourite, so the
        // remembered change is ignored and the row shows the state in the arguments.
        args.onFavoriteTap = [](bool) {};
        QCOMPARE(KugouSongActions::optionsFor(&page, args).at(1).label, QStringLiteral("收藏"));
        args.onFavoriteTap = {};
        // The change was remembered while u1 was signed in. Under u2 the same song id must not
        // find it.
        KugouVipLocalConfig::setRuntimeUserAuth(QStringLiteral("u2"), QStringLiteral("t2"));
        QCOMPARE(KugouSongActions::optionsFor(&page, args).at(1).label, QStringLiteral("收藏"));
        // The user and the remembered changes are both global, so they are cleared to keep later
        // slots from seeing a signed-in u2 or a favourite s1.
        KugouVipLocalConfig::setRuntimeUserAuth(QString(), QString());
        KugouSessionFavorites::forgetForTesting();
    }

    // Singers split from one text, the song's id on the first; duplicates by id or by name in
    // any letter case give one row; an id alone gives one nameless singer.
    void singerNormalisation()
    {
        // Slash, ideographic comma, and both the plain and the full-width comma separate names.
        // Parts are trimmed and empty ones dropped, so the trailing ",， " adds no name.
        QCOMPARE(KugouValueRules::_splitSingerNames(QStringLiteral(" A / B、C ,， ")), (QStringList{"A", "B", "C"}));
        // The id 9 belongs to the song's first singer only. B and C get an empty id, since giving
        // them 9 would open the wrong singer.
        const QList<KugouSongSinger> split = kugouSongSingers(QStringLiteral("9"), QStringLiteral("A/B、C"), {});
        QCOMPARE(split, (QList<KugouSongSinger>{singer("9", "A"), singer("", "B"), singer("", "C")}));
        // The first entry of a set of duplicates wins: " 7 " trims to the 7 already held by X, "
        // ANA " equals "Ana" without regard to case, and the entry with neither id nor name is
        // dropped. Five entries become two.
        const QList<KugouSongSinger> merged = kugouSongSingers(
            QString(), QString(), {singer("7", "X"), singer(" 7 ", "Other"), singer("", "Ana"), singer("", " ANA "), singer("", "")});
        QCOMPARE(merged, (QList<KugouSongSinger>{singer("7", "X"), singer("", "Ana")}));
        QCOMPARE(kugouSongSingers(QStringLiteral("5"), QString(), {}), (QList<KugouSongSinger>{singer("5", "")}));
    }

    // The route depends on the number of singers: two go through the picker, one is opened
    // directly, and none shows the given message.
    void singerRowRoutes()
    {
        QWidget page;
        page.show();
        // The message list is compared as a whole further down, so leftovers from an earlier slot
        // would make that comparison fail.
        KugouPageMessages::shownForTesting().clear();
        std::optional<KugouSongSinger> opened;
        auto onSinger = [&](const KugouSongSinger &s) { opened = s; };
        // The stub finishes without suspending, so the result can be compared right after the call
        // with no turn of the event loop. It takes the second singer, which a route that skipped
        // the picker and opened the first would not yield.
        KugouSongActions::setSingerPickerForTesting([](QWidget *, QList<KugouSongSinger> singers) -> QCoro::Task<std::optional<KugouSongSinger>> {
            co_return singers.at(1);
        });
        KugouSongActions::_handleViewArtistAction(&page, QStringLiteral("歌手信息暂不可用"), {}, onSinger, {singer("1", "A"), singer("", "B")});
        QCOMPARE(opened, std::optional<KugouSongSinger>(singer("", "B")));
        // A lone singer is opened even without a name, the id being enough. The variable still
        // holds B from the step before, so the comparison also proves that the callback ran again.
        KugouSongActions::_handleViewArtistAction(&page, QStringLiteral("歌手信息暂不可用"), {}, onSinger, {singer("5", "")});
        QCOMPARE(opened, std::optional<KugouSongSinger>(singer("5", "")));
        KugouSongActions::_handleViewArtistAction(&page, QStringLiteral("歌手信息暂不可用"), {}, {}, {});
        QCOMPARE(KugouPageMessages::shownForTesting(), QStringList{QStringLiteral("歌手信息暂不可用")});
        KugouSongActions::setSingerPickerForTesting({});
    }

    void errorText()
    {
        // The outer blanks and the "Exception: " prefix go, while the space inside the message
        // stays.
        QCOMPARE(KugouSongActions::_formatActionError(QStringLiteral("  Exception: 网络 不可用 ")), QStringLiteral("网络 不可用"));
        // A text that is blank after trimming gives the general failure message, so the user is
        // not shown an empty one.
        QCOMPARE(KugouSongActions::_formatActionError(QStringLiteral("   ")), QStringLiteral("操作失败"));
        // An HttpException wrapped in a ServiceFailure has its prefix removed just like a plain
        // text.
        QCOMPARE(KugouSongActions::_formatActionError(ServiceFailure::of(std::make_exception_ptr(HttpException(QStringLiteral("Exception: 请先登录"))))),
                 QStringLiteral("请先登录"));
    }

    // Two actions within 30 s sync once; 300 s hold after a successful sync; a user change syncs again.
    void readinessMemo() { VH_RUN_CORO(readinessMemoBody()); }
    // The clock counts milliseconds. The sync at 1000 fails; at 30000, 29 s later, it is not
    // repeated; at 32000, 31 s after the failure, the second one runs and succeeds; at 331000, 299
    // s later, that result still holds. The change to u2 then forces a third sync with no time
    // passing.
    QCoro::Task<> readinessMemoBody()
    {
        qint64 now = 1000;
        int syncs = 0;
        bool succeed = false;
        // A result kept from an earlier slot could suppress the first sync and throw off every
        // count below.
        KugouSignInReadiness::reset();
        KugouSignInReadiness::setClockForTesting([&] { return now; });
        KugouSignInReadiness::setRestorerForTesting([&]() -> QCoro::Task<ServiceResult<KugouRuntimeAuthRestoreResult>> {
            ++syncs;
            // Only the third field changes during the test. While it is false the short wait of 30
            // s applies, and once it is true the long one of 300 s.
            co_return KugouRuntimeAuthRestoreResult{true, true, succeed};
        });
        KugouVipLocalConfig::setRuntimeUserAuth(QStringLiteral("u1"), QStringLiteral("t1"));
        co_await KugouSignInReadiness::ensure();
        now += 29000;
        co_await KugouSignInReadiness::ensure();
        VH_CO_COMPARE(syncs, 1);
        now += 2000;
        succeed = true;
        co_await KugouSignInReadiness::ensure();
        VH_CO_COMPARE(syncs, 2);
        now += 299000;
        co_await KugouSignInReadiness::ensure();
        VH_CO_COMPARE(syncs, 2);
        KugouVipLocalConfig::setRuntimeUserAuth(QStringLiteral("u2"), QStringLiteral("t2"));
        co_await KugouSignInReadiness::ensure();
        VH_CO_COMPARE(syncs, 3);
        // Both lambdas capture locals of this coroutine by reference, so they have to be removed
        // before it ends and its frame is destroyed.
        KugouSignInReadiness::setRestorerForTesting({});
        KugouSignInReadiness::setClockForTesting({});
        KugouSignInReadiness::reset();
    }

    // Each hidden row has one reason to be hidden. Where the extra id or the playlist id decides,
    // the name is the harmless "Road"; where the name decides, the ids are neutral. Blanks around
    // a name or an extra id do not matter, nor does the one inside the default playlist's name.
    void hiddenPlaylists_data()
    {
        QTest::addColumn<KugouMinePlaylist>("playlist");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("liked") << playlist("p1", "我喜欢") << true;
        QTest::newRow("english") << playlist("p2", " My Liked Songs ") << true;
        QTest::newRow("extra 2") << playlist("p3", "Road", "2") << true;
        QTest::newRow("id _2_0") << playlist("u_2_0", "Road") << true;
        QTest::newRow("extra 1") << playlist("p4", "Road", " 1 ") << true;
        QTest::newRow("id _1_0") << playlist("u_1_0", "Road") << true;
        QTest::newRow("default") << playlist("p5", "默 认收藏夹") << true;
        // An extra id that merely contains a digit does not hide a playlist.
        QTest::newRow("ordinary") << playlist("p6", "Road Trip", "ex6") << false;
    }
    void hiddenPlaylists()
    {
        // The fetched local takes the name of its data column and hides the playlist() helper
        // inside this slot.
        QFETCH(KugouMinePlaylist, playlist);
        QFETCH(bool, hidden);
        QCOMPARE(KugouMusicHomeService::_isHiddenSelfPlaylist(playlist), hidden);
    }

    void pickerRows()
    {
        // A count of 0 shows the general text for an own playlist instead of "0首".
        QCOMPARE(KugouPlaylistPickerSheet::subtitleFor(playlist("p", "x")), QStringLiteral("自建歌单"));
        QCOMPARE(KugouPlaylistPickerSheet::subtitleFor(playlist("p", "x", "", 3)), QStringLiteral("3首"));
        KugouPlaylistPickerSheet empty({});
        QVERIFY(empty.findChild<QWidget *>(QStringLiteral("kugou-playlist-picker-empty")));
        KugouPlaylistPickerSheet some({playlist("p", "  "), playlist("q", "Road")});
        QCOMPARE(some.rowTitles(), (QStringList{QStringLiteral("未命名歌单"), QStringLiteral("Road")}));
        // The four values fit 120 plus 64 for each row, held between 220 and 460: two rows give
        // 248 and five give 440, while none would give 120 and ten 760, so both are clamped.
        QCOMPARE(KugouSingerPickerSheet::heightFor(0), 220);
        QCOMPARE(KugouSingerPickerSheet::heightFor(2), 248);
        QCOMPARE(KugouSingerPickerSheet::heightFor(5), 440);
        QCOMPARE(KugouSingerPickerSheet::heightFor(10), 460);
        KugouSingerPickerSheet singers({singer("1", " "), singer("2", "Ana")});
        QCOMPARE(singers.rowNames(), (QStringList{QStringLiteral("未知歌手"), QStringLiteral("Ana")}));
    }

    // The sheet view: "-" for a blank title, no subtitle line for a blank one, icons vector by
    // the ".svg" ending in any case, the question mark for an unknown asset.
    void sheetView()
    {
        QCOMPARE(KugouSongActionSheet::iconKindFor(QStringLiteral("assets/images/svg/x.SVG")), KugouSongActionSheet::IconKind::vector);
        QCOMPARE(KugouSongActionSheet::iconKindFor(QStringLiteral("assets/images/x.png")), KugouSongActionSheet::IconKind::raster);
        // Title and subtitle are blank rather than empty, so both are tested after trimming. The
        // three rows cover a vector icon, a raster icon and an asset that does not exist.
        KugouSongActionSheet sheet(QStringLiteral("  "), QStringLiteral(" "), QString(), true,
                                   {{QStringLiteral("收藏"), QStringLiteral("assets/images/svg/icon_add_net_collection.svg"), {}},
                                    {QStringLiteral("专辑"), QStringLiteral("assets/images/icon_net_album.png"), {}},
                                    {QStringLiteral("?"), QStringLiteral("assets/images/nothing_here.png"), {}}});
        QCOMPARE(sheet.shownTitle(), QStringLiteral("-"));
        QVERIFY(!sheet.hasSubtitleLine());
        QVERIFY(sheet.showsDefaultArtwork());
        QVERIFY(sheet.rowHasIcon(0));
        QVERIFY(sheet.rowHasIcon(1));
        QVERIFY(!sheet.rowHasIcon(2));
        QSignalSpy chosen(&sheet, &KugouSongActionSheet::chosen);
        // The second row is clicked because its index is 1. With no signal at all the spy's
        // value() calls would yield 0, which a click on the first row could not be told from.
        sheet.rows().at(1)->click();
        QCOMPARE(chosen.value(0).value(0).toInt(), 1);
    }

    // The name dialog keeps 30 characters, puts the caret at the end and refuses a blank name;
    // the delete dialog asks about "My Playlist" for a blank name; the sort sheet marks no row
    // for a value it does not offer.
    void dialogsAndSort()
    {
        KugouPlaylistNameDialog dialog(QStringLiteral("重命名歌单"), QStringLiteral("A long playlist name"));
        // The text "A long playlist name" has 20 characters, so position 20 is its end. Nothing is
        // selected, so typing appends instead of replacing the old name.
        QCOMPARE(dialog.field()->cursorPosition(), 20);
        QVERIFY(!dialog.field()->hasSelectedText());
        QCOMPARE(dialog.field()->maxLength(), 30);
        QSignalSpy submitted(&dialog, &KugouPlaylistNameDialog::submitted);
        dialog.field()->setText(QStringLiteral("   "));
        dialog._submit();
        QCOMPARE(submitted.size(), 0);
        dialog.field()->setText(QStringLiteral("  Road  "));
        dialog._submit();
        // The blank attempt emitted nothing, so the first recorded signal is this one, and it
        // carries the trimmed name.
        QCOMPARE(submitted.value(0).value(0).toString(), QStringLiteral("Road"));
        KugouPlaylistDeleteDialog blank(QStringLiteral("  "));
        QCOMPARE(blank.message(), S::of(&blank).kugouPlaylistDeleteConfirm(S::of(&blank).myPlaylistTitle()));
        // The value 7 is neither 0 nor 1, so no row is marked and checkedRow gives -1. In the next
        // sheet the value 1 belongs to the row at index 1.
        KugouSortBottomSheet none(QStringLiteral("排序方式"), {{0, QStringLiteral("默认排序")}, {1, QStringLiteral("智能排序")}}, 7);
        QCOMPARE(none.checkedRow(), -1);
        KugouSortBottomSheet smart(QStringLiteral("排序方式"), {{0, QStringLiteral("默认排序")}, {1, QStringLiteral("智能排序")}}, 1);
        QCOMPARE(smart.checkedRow(), 1);
    }

    // The queue row against the player; the favourite row signed out; the picker row adds the
    // song to the chosen own playlist (the containers never offered).
    void defaultActions() { VH_RUN_CORO(defaultActionsBody()); }
    QCoro::Task<> defaultActionsBody()
    {
        QWidget page;
        page.show();
        KugouPageMessages::shownForTesting().clear();
        // The stub leaves the runtime user alone, so the user that each step below sets stays in
        // force during its action.
        KugouSignInReadiness::setRestorerForTesting([]() -> QCoro::Task<ServiceResult<KugouRuntimeAuthRestoreResult>> { co_return KugouRuntimeAuthRestoreResult{}; });
        KugouSongActionContext song{QStringLiteral("s1"), QStringLiteral("晴天"), QString(), QString(), QStringLiteral("叶惠美"), QString()};
        // The simulator is shared by the class, so its recorded additions are cleared for the
        // count of 1 to belong to this action.
        m_sim->bridges().kugou.queueAdds.clear();
        co_await KugouSongActions::_performAddToCurrentPlaylist(&page, song);
        VH_CO_COMPARE(m_sim->bridges().kugou.queueAdds.size(), qsizetype(1));
        VH_CO_COMPARE(KugouPageMessages::shownForTesting().last(), QStringLiteral("已添加到当前播放"));
        co_await KugouSongActions::_performAddToCurrentPlaylist(&page, KugouSongActionContext{});
        VH_CO_COMPARE(KugouPageMessages::shownForTesting().last(), QStringLiteral("歌曲信息缺失，暂时无法添加"));

        // An empty user id and token mean signed out. The action then reports its own prefix
        // followed by the reason, instead of throwing at the caller.
        KugouVipLocalConfig::setRuntimeUserAuth(QString(), QString());
        co_await KugouSongActions::_performSetFavorite(&page, song, true);
        VH_CO_COMPARE(KugouPageMessages::shownForTesting().last(), QStringLiteral("收藏失败：请先登录"));

        KugouVipLocalConfig::setRuntimeUserAuth(QStringLiteral("884213007"), QStringLiteral("tok"));
        QList<KugouMinePlaylist> offered;
        // Keeps a copy of what the picker was offered and chooses the first entry, which fixes the
        // playlist named in the final message.
        KugouSongActions::setPlaylistPickerForTesting([&](QWidget *, QList<KugouMinePlaylist> items) -> QCoro::Task<std::optional<KugouMinePlaylist>> {
            offered = items;
            co_return items.first();
        });
        // Clears the records so that the single write counted below comes from this action.
        m_fake.clearRecords();
        co_await KugouSongActions::_performCollectToMinePlaylist(&page, song);
        QStringList names;
        for (const KugouMinePlaylist &p : offered)
            names << p.playlistName;
        VH_CO_COMPARE(names, (QStringList{QStringLiteral("周末自建"), QStringLiteral("Road Trip"), QStringLiteral("空歌单")}));
        const QList<Json> sent = m_fake.payloadsFor(QStringLiteral("/favorite/oper/song"));
        VH_CO_COMPARE(sent.size(), qsizetype(1));
        // A payload without "cmd" reads as 0 through the default, so a missing field fails the
        // comparison as well as a wrong one.
        VH_CO_COMPARE(sent.first().value("cmd", Json(0)).get<int>(), 1);
        VH_CO_COMPARE(KugouPageMessages::shownForTesting().last(), QStringLiteral("已加入歌单：周末自建"));
        // The picker stub writes to a local of this coroutine and must be gone before the frame
        // is.
        KugouSongActions::setPlaylistPickerForTesting({});
        KugouSignInReadiness::setRestorerForTesting({});
    }

    // Creating from the picker keeps it open with the reloaded list; the button is inert meanwhile.
    void createFromPicker() { VH_RUN_CORO(createFromPickerBody()); }
    QCoro::Task<> createFromPickerBody()
    {
        KugouVipLocalConfig::setRuntimeUserAuth(QStringLiteral("884213007"), QStringLiteral("tok"));
        KugouSignInReadiness::setRestorerForTesting([]() -> QCoro::Task<ServiceResult<KugouRuntimeAuthRestoreResult>> { co_return KugouRuntimeAuthRestoreResult{}; });
        int asked = 0;
        // The name comes back with blanks around it, while the row expected at the end has none,
        // so the name is trimmed on the way.
        KugouPlaylistPickerSheet::setNameAskerForTesting([&](QWidget *, QString) -> QCoro::Task<std::optional<QString>> {
            ++asked;
            co_return QStringLiteral(" 新歌单 ");
        });
        KugouPlaylistPickerSheet picker({playlist("up1", "周末自建", "ue1", 3)});
        picker.show();
        // A QCoro task starts running when it is called, so without an await this one is already
        // waiting inside the creation when the next line looks at it.
        auto first = picker._handleCreatePlaylist();
        VH_CO_VERIFY(picker.creating());
        // This second call arrives while the first is unfinished. It returns without asking for a
        // name, so the asker's count stays at 1.
        co_await picker._handleCreatePlaylist();
        VH_CO_COMPARE(asked, 1);
        co_await std::move(first);
        VH_CO_VERIFY(!picker.creating());
        // The records were last cleared in defaultActionsBody, so this count also requires that
        // nothing after that point created a playlist.
        VH_CO_COMPARE(m_fake.payloadsFor(QStringLiteral("/favorite/add/list")).size(), qsizetype(1));
        VH_CO_VERIFY(picker.rowTitles().contains(QStringLiteral("新歌单")));
        KugouPlaylistPickerSheet::setNameAskerForTesting({});
        KugouSignInReadiness::setRestorerForTesting({});
    }

    // Cover addresses for the palette, and the palette's refresh rules with a scripted extractor.
    void paletteAddresses()
    {
        // The address is trimmed, cut at the bar and given "https:" where it starts with "//". The
        // key is the result of all three steps.
        QCOMPARE(KugouCoverPaletteResolver::buildCacheKey(QStringLiteral(" //img.example/a.jpg|150 ")), std::optional<QString>(QStringLiteral("https://img.example/a.jpg")));
        QCOMPARE(KugouCoverPaletteResolver::buildPaletteImageProvider(QStringLiteral("//img.example/a.jpg|150")),
                 std::optional<KugouPaletteImage>(KugouPaletteImage{KugouPaletteImage::Kind::network, QStringLiteral("https://img.example/a.jpg")}));
        QCOMPARE(KugouCoverPaletteResolver::buildCacheKey(QStringLiteral("assets/images/c.png")), std::optional<QString>(QStringLiteral("assets/images/c.png")));
        QCOMPARE(KugouCoverPaletteResolver::buildPaletteImageProvider(QStringLiteral("assets/images/c.png"))->kind, KugouPaletteImage::Kind::asset);
        // A plain relative path still yields a key but no image, as it is neither a network
        // address nor a bundled asset.
        QCOMPARE(KugouCoverPaletteResolver::buildCacheKey(QStringLiteral("covers/c.png")), std::optional<QString>(QStringLiteral("covers/c.png")));
        QVERIFY(!KugouCoverPaletteResolver::buildPaletteImageProvider(QStringLiteral("covers/c.png")));
        QCOMPARE(KugouCoverPaletteResolver::buildCacheKey(QStringLiteral("https://h/x%7Cy|z")), std::optional<QString>(QStringLiteral("https://h/x")));
        // With the bar in first place nothing would be left before it, so the text is kept whole.
        QCOMPARE(KugouCoverPaletteResolver::buildCacheKey(QStringLiteral("|assets/x")), std::optional<QString>(QStringLiteral("|assets/x")));
        QVERIFY(!KugouCoverPaletteResolver::buildCacheKey(QStringLiteral("  ")));
    }

    void paletteRefresh() { VH_RUN_CORO(paletteRefreshBody()); }
    QCoro::Task<> paletteRefreshBody()
    {
        // One extraction held open by the test. Each has its own signal object, so the test can
        // finish them in the order it chooses.
        struct Pending {
            QString location;
            std::shared_ptr<KugouRequestFinished> done = std::make_shared<KugouRequestFinished>();
        };
        QList<Pending> pending;
        // The first colour of a list becomes the base colour. The entry with a single colour
        // serves the cases that must end without any.
        QHash<QString, QList<QRgb>> answers{{QStringLiteral("https://h/1.jpg"), {0xFF112233, 0xFF445566}},
                                            {QStringLiteral("https://h/2.jpg"), {0xFF778899, 0xFF000011}},
                                            {QStringLiteral("https://h/one.jpg"), {0xFF123456}}};
        int extractions = 0;
        bool hold = false;
        KugouCoverPalette::setExtractorForTesting([&](KugouPaletteImage image, std::optional<QString>) -> QCoro::Task<std::optional<QList<QRgb>>> {
            ++extractions;
            const QString location = image.location;
            if (hold) {
                pending.append(Pending{location});
                // The shared pointer is copied out before the wait, because a second extraction
                // appends to the list meanwhile and may move its elements.
                auto done = pending.last().done;
                co_await qCoro(done.get(), &KugouRequestFinished::finished);
            }
            co_return answers.value(location);
        });
        KugouCoverPalette palette;
        QSignalSpy changed(&palette, &KugouCoverPalette::changed);
        palette._updateCoverGradient(QStringLiteral("https://h/1.jpg"));
        // While hold is false the extractor never suspends, so the colours are there as soon as
        // the update call returns.
        VH_CO_COMPARE(palette.baseColor()->rgba(), QRgb(0xFF112233));
        palette._updateCoverGradient(QStringLiteral("https://h/1.jpg"));
        // The same address again starts no second extraction.
        VH_CO_COMPARE(extractions, 1);
        // The same pair again: no redraw.
        const qsizetype before = changed.size();
        co_await palette._refreshCoverBaseColor(palette.paletteImage(), palette.paletteKey());
        VH_CO_COMPARE(changed.size(), before);
        // Two covers finishing in reverse order leave the second cover's colours.
        hold = true;
        palette._updateCoverGradient(QStringLiteral("https://h/one.jpg"));
        palette._updateCoverGradient(QStringLiteral("https://h/2.jpg"));
        VH_CO_COMPARE(pending.size(), qsizetype(2));
        // The newer cover finishes first and the older one after it. If the late result were
        // applied, its single colour would count as none and wipe out the second cover's colours.
        Q_EMIT pending[1].done->finished();
        Q_EMIT pending[0].done->finished();
        // Gives the event loop time to resume both waiting refreshes before the colours are read.
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        VH_CO_COMPARE(palette.baseColor()->rgba(), QRgb(0xFF778899));
        // One colour counts as none, and a plain path clears the colours.
        hold = false;
        palette._updateCoverGradient(QStringLiteral("https://h/one.jpg"));
        VH_CO_VERIFY(!palette.baseColor() && !palette.gradientColors());
        // Colours are loaded first so that the plain path on the next line has something to clear.
        palette._updateCoverGradient(QStringLiteral("https://h/1.jpg"));
        palette._updateCoverGradient(QStringLiteral("covers/plain.png"));
        VH_CO_VERIFY(!palette.baseColor() && !palette.gradientColors());
        KugouCoverPalette::setExtractorForTesting({});
        KugouCoverPaletteBackground background;
        background.setColors(std::nullopt, QList<QColor>{QColor(0xFF112233)});
        // The list holds one colour and there is no base colour, so the first painted colour is
        // 0xFF4B3A42 and not the 0xFF112233 passed in.
        VH_CO_COMPARE(background.paintedColors().first().rgba(), QRgb(0xFF4B3A42));
    }
};

// The class is declared in a .cpp file, so the .moc include that follows has to stay: it brings in
// the meta-object code that Q_OBJECT requires.
VH_TEST_CLASS(KugouSongActionSheetTest)
#include "kugou_song_action_sheet_test.moc"
