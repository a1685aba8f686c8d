#include "kugou/kugou_test_support.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "core/services/diagnostic_log_service.h"
#include "kugoumusic/data/constants/kugou_open_api_paths.h"
#include "kugoumusic/data/services/kugou_music_home_service.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace kugoutest;
using kugoufake::KugouOpenApiFake;
using Answer = KugouOpenApiFake::Answer;

namespace {

const QHostAddress kFakeHost(QStringLiteral("127.0.68.2"));

QString path(const char *p) { return QString::fromLatin1(p); }

// The keys a body carries after the common payload, with their values.
Json tail(const Json &payload)
{
    Json out = Json::object();
    int index = 0;
    for (auto it = payload.begin(); it != payload.end(); ++it, ++index) {
        if (index >= 14)
            out[it.key()] = it.value();
    }
    return out;
}

QList<Json> tails(const QList<Json> &payloads)
{
    QList<Json> out;
    for (const Json &p : payloads)
        out.append(tail(p));
    return out;
}

// A success whose data holds a list nested 100,000 levels deep.
QByteArray deepSuccess()
{
    return "{\"error_code\":0,\"status\":1,\"error_msg\":\"\",\"data\":{\"tips\":" + QByteArray(100000, '[') + QByteArray(100000, ']')
        + "}}";
}

Answer refused(const char *message) { return KugouOpenApiFake::failure(20010, QString::fromUtf8(message)); }

QString logText()
{
    QFile file(DiagnosticLogService::instance().logPath(0));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// How a call ended: its value, or the request error's text.
template <class T>
struct Result {
    std::optional<T> value;
    QString error;
    bool authExpired = false;
};

template <class T>
QCoro::Task<Result<T>> resultOf(QCoro::Task<ServiceResult<T>> call)
{
    Result<T> out;
    ServiceResult<T> result = co_await std::move(call);
    if (result) {
        out.value.emplace(std::move(result).value());
    } else {
        out.authExpired = result.failure().kind == ServiceFailureKind::signedOut;
        out.error = kugouFailureText(result.failure());
    }
    co_return out;
}

} // namespace

// The catalogue reads against the fake open API: the bodies each sends, in order, the
// candidate-body rule with its failures, the album's rule for replies without songs, the
// search payloads and the log lines.
class KugouCatalogueServiceTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_logDir;
    KugouOpenApiFake m_fake;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(DiagnosticLogService::instance().initialize(m_logDir.path()));
        QVERIFY(m_fake.start(kFakeHost));
        m_fake.setPkey(QStringLiteral("kgpk_test_5e1f"));
    }

    void init()
    {
        resetRuntime();
        setConfig(ConfigKeys::kugouOpenApiEndpoint, m_fake.baseUrl());
        m_fake.clearAnswers();
        m_fake.clearRecords();
    }

    void categoryCandidates() { VH_RUN_CORO(categoryCandidatesBody()); }
    QCoro::Task<> categoryCandidatesBody()
    {
        KugouMusicHomeService service;
        const QString songsPath = path(KugouOpenApiPaths::categorySongs);
        // Every body fails: four for a number, in the order number/text × category_id/categoryId.
        m_fake.answer(songsPath, refused("分类不存在"));
        Result<QList<KugouSong>> r = co_await resultOf(service.fetchCategorySongs(QStringLiteral(" 12 "), 1, 6));
        VH_CO_COMPARE(r.error, QStringLiteral("分类不存在"));
        VH_CO_COMPARE(tails(m_fake.payloadsFor(songsPath)),
                      QList<Json>({Json::parse(R"({"category_id": 12, "page": 1, "size": 6})"),
                                   Json::parse(R"({"category_id": "12", "page": 1, "size": 6})"),
                                   Json::parse(R"({"categoryId": 12, "page": 1, "size": 6})"),
                                   Json::parse(R"({"categoryId": "12", "page": 1, "size": 6})")}));
        m_fake.clearRecords();
        (void)co_await resultOf(service.fetchCategorySongs(QStringLiteral("pop"), 2, 20));
        VH_CO_COMPARE(tails(m_fake.payloadsFor(songsPath)),
                      QList<Json>({Json::parse(R"({"category_id": "pop", "page": 2, "size": 20})"),
                                   Json::parse(R"({"categoryId": "pop", "page": 2, "size": 20})")}));

        // A first success with an empty list ends the call.
        m_fake.clearRecords();
        m_fake.answer(songsPath, KugouOpenApiFake::success(Json{{"songs", Json::array()}}));
        r = co_await resultOf(service.fetchCategorySongs(QStringLiteral("12"), 1, 6));
        VH_CO_VERIFY(r.value && r.value->isEmpty());
        VH_CO_COMPARE(m_fake.payloadsFor(songsPath).size(), 1);

        // A failed first body and a good second: the second's list, no error; the nameless song is
        // dropped, the one without id stays.
        m_fake.clearRecords();
        Json list = Json::parse(R"([{"song_name": "Named", "song_id": "1"}, {"song_name": " "}, {"name": "No id"}])");
        m_fake.answerSequence(songsPath, {refused("busy"), KugouOpenApiFake::success(Json{{"list", list}})});
        r = co_await resultOf(service.fetchCategorySongs(QStringLiteral("12"), 1, 6));
        VH_CO_VERIFY(r.value);
        VH_CO_COMPARE(r.value->size(), 2);
        VH_CO_COMPARE(r.value->at(1).songName, QStringLiteral("No id"));
        VH_CO_COMPARE(m_fake.payloadsFor(songsPath).size(), 2);

        // A blank id asks nothing.
        m_fake.clearRecords();
        const Result<QList<KugouAlbum>> albums = co_await resultOf(service.fetchCategoryAlbums(QStringLiteral("  "), 1, 12));
        VH_CO_VERIFY(albums.value && albums.value->isEmpty());
        VH_CO_VERIFY(m_fake.records().isEmpty());
    }

    void categoryListLog() { VH_RUN_CORO(categoryListLogBody()); }
    QCoro::Task<> categoryListLogBody()
    {
        KugouMusicHomeService service;
        m_fake.answer(path(KugouOpenApiPaths::categoryList),
                      KugouOpenApiFake::success(Json::parse(R"({"list": [], "data": {"list": [{"id": 3, "name": " DSD "}, {"title": "流行"}]}})")));
        const QList<KugouCategory> categories = co_await service._fetchCategoryList();
        VH_CO_COMPARE(categories.size(), 2);
        VH_CO_COMPARE(categories.at(0).categoryId, QStringLiteral("3"));
        VH_CO_COMPARE(tail(m_fake.records().last().payload), Json::parse(R"({"page": 1, "size": 200})"));
        const QString log = logText();
        VH_CO_VERIFY(log.contains(QStringLiteral("[KugouCategory] page=1 size=200 parsed=2")));
        VH_CO_VERIFY(log.contains(QStringLiteral(" hasDsd=true names=[DSD, 流行]")));

        m_fake.answer(path(KugouOpenApiPaths::categoryList), KugouOpenApiFake::success(Json{{"list", "none"}}));
        VH_CO_VERIFY((co_await service._fetchCategoryList()).isEmpty());
        VH_CO_VERIFY(logText().contains(QStringLiteral("[KugouCategory] empty response payload: {\"list\":\"none\"}")));
    }

    void curatedFilters_data()
    {
        QTest::addColumn<QVariantList>("selection");
        QTest::addColumn<QByteArray>("expected");
        auto group = [](const char *id, QStringList tags) { return QVariant::fromValue(QVariantList{QString::fromUtf8(id), tags}); };
        QTest::newRow("mixed") << QVariantList{group("3", {"11", " 12 "}), group("rock", {"5"}), group("4", {})}
                               << QByteArray(R"({"type_ids": [3], "type_ids_children": ["11,12"]})");
        QTest::newRow("two in order") << QVariantList{group("9", {"1"}), group(" 2 ", {"7", "", "8"})}
                                      << QByteArray(R"({"type_ids": [9, 2], "type_ids_children": ["1", "7,8"]})");
        QTest::newRow("empty") << QVariantList{} << QByteArray("{}");
        QTest::newRow("no tags") << QVariantList{group("4", {" "})} << QByteArray("{}");
    }
    void curatedFilters()
    {
        QFETCH(QVariantList, selection);
        QFETCH(QByteArray, expected);
        KugouFeaturedAlbumFilters filters;
        for (const QVariant &entry : selection) {
            const QVariantList pair = entry.toList();
            filters.append({pair.at(0).toString(), pair.at(1).toStringList()});
        }
        QCOMPARE(KugouMusicHomeService::_buildFeaturedTagFilterPayload(filters), Json::parse(expected.toStdString()));
    }

    void curatedAlbums() { VH_RUN_CORO(curatedAlbumsBody()); }
    QCoro::Task<> curatedAlbumsBody()
    {
        KugouMusicHomeService service;
        m_fake.answer(path(KugouOpenApiPaths::perfectionAlbumSearch),
                      KugouOpenApiFake::success(Json::parse(R"({"count": 57, "list": [{"album_name": "A"}, {"name": ""}]})")));
        KugouFeaturedAlbumFilters filters;
        filters.append({QStringLiteral("3"), QStringList{QStringLiteral("11")}});
        const KugouFeaturedAlbumPayload page = co_await service._fetchFeaturedAlbums(2, filters);
        VH_CO_COMPARE(page.total, qint64(57));
        VH_CO_COMPARE(page.albums.size(), 2);  // nothing dropped here
        VH_CO_COMPARE(tail(m_fake.records().last().payload),
                      Json::parse(R"({"page": 2, "size": 20, "type_ids": [3], "type_ids_children": ["11"]})"));

        // Groups without tags are left out; a tag without a name stays.
        m_fake.answer(path(KugouOpenApiPaths::perfectionAlbumTags),
                      KugouOpenApiFake::success(Json::parse(
                          R"({"list": [{"type_id": 1, "children": [{"id": 5}]}, {"type_id": 2, "children": []}, {"type_id": 3, "tags": "x"}]})")));
        const QList<KugouFeaturedAlbumTagGroup> groups = co_await service._fetchFeaturedAlbumTagGroups();
        VH_CO_COMPARE(groups.size(), 1);
        VH_CO_COMPARE(groups.at(0).tags.at(0).tagName, QString());
    }

    void albumBodies() { VH_RUN_CORO(albumBodiesBody()); }
    QCoro::Task<> albumBodiesBody()
    {
        KugouMusicHomeService service;
        const QString albumPath = path(KugouOpenApiPaths::albumSongs);
        const Answer empty = KugouOpenApiFake::success(Json{{"album_name", "Empty"}});
        // Empty, failed, with songs: the third reply.
        m_fake.answerSequence(albumPath, {empty, refused("x"), KugouOpenApiFake::success(Json::parse(
                                                                   R"({"album": {"album_name": "Inner"}, "album_name": "Top", "list": {"songs": [{"song_name": "S"}]}})"))});
        Result<KugouAlbumDetail> r = co_await resultOf(service.fetchAlbumDetail(QStringLiteral(" 77 "), 1));
        VH_CO_VERIFY(r.value);
        VH_CO_COMPARE(r.value->albumName, QStringLiteral("Top"));
        VH_CO_COMPARE(r.value->songs.size(), 1);
        VH_CO_COMPARE(tails(m_fake.payloadsFor(albumPath)),
                      QList<Json>({Json::parse(R"({"album_id": "77", "page": 1, "size": 20})"),
                                   Json::parse(R"({"albumId": "77", "page": 1, "size": 20})"),
                                   Json::parse(R"({"album_id": "77", "page": 0, "size": 20})")}));

        // All four without songs: the first reply.
        m_fake.clearRecords();
        m_fake.answerSequence(albumPath, {empty, KugouOpenApiFake::success(Json{{"album_name", "Second"}})});
        r = co_await resultOf(service.fetchAlbumDetail(QStringLiteral("77"), 0));
        VH_CO_VERIFY(r.value);
        VH_CO_COMPARE(r.value->albumName, QStringLiteral("Empty"));
        VH_CO_COMPARE(m_fake.payloadsFor(albumPath).size(), 4);

        // An expired login first, request errors after: the last request error.
        m_fake.clearRecords();
        m_fake.answerSequence(albumPath, {KugouOpenApiFake::failure(300003, QStringLiteral("登录已失效")), refused("e2"), refused("e3"),
                                          refused("e4")});
        r = co_await resultOf(service.fetchAlbumDetail(QStringLiteral("77"), -1));
        VH_CO_COMPARE(r.error, QStringLiteral("e4"));
        VH_CO_VERIFY(!r.authExpired);

        // Page 3 sends its two bodies; a blank id sends nothing.
        m_fake.clearRecords();
        m_fake.clearAnswers();
        m_fake.answer(albumPath, empty);
        (void)co_await resultOf(service.fetchAlbumDetail(QStringLiteral("77"), 3));
        VH_CO_COMPARE(tails(m_fake.payloadsFor(albumPath)),
                      QList<Json>({Json::parse(R"({"album_id": "77", "page": 3, "size": 20})"),
                                   Json::parse(R"({"albumId": "77", "page": 3, "size": 20})")}));
        m_fake.clearRecords();
        r = co_await resultOf(service.fetchAlbumDetail(QStringLiteral(" "), 1));
        VH_CO_COMPARE(r.error, QStringLiteral("专辑信息错误"));
        VH_CO_VERIFY(m_fake.records().isEmpty());
        const QString log = logText();
        VH_CO_VERIFY(log.contains(QStringLiteral("[KugouAlbumDetail][Raw] albumId=77 page=3 raw={\"album_name\":\"Empty\"}")));
        VH_CO_VERIFY(log.contains(QStringLiteral("[KugouAlbumDetail][QualityData] {\"album_id\":\"77\",\"page\":3,\"album_name\":\"Empty\"")));
    }

    void playlistBodies() { VH_RUN_CORO(playlistBodiesBody()); }
    QCoro::Task<> playlistBodiesBody()
    {
        KugouMusicHomeService service;
        const QString playlistPath = path(KugouOpenApiPaths::playlistSongs);
        m_fake.answer(playlistPath, refused("no"));
        (void)co_await resultOf(service.fetchPlaylistSongs(80, QStringLiteral(" pl9 "), 2));
        VH_CO_COMPARE(tails(m_fake.payloadsFor(playlistPath)),
                      QList<Json>({Json::parse(R"({"playlist_id": "pl9", "begin_idx": 80, "size": 40, "sort": 2})"),
                                   Json::parse(R"({"playlist_id": "pl9", "begin_idx": 80, "size": 40, "algo_sort": 2})"),
                                   Json::parse(R"({"playlist_id": "pl9", "beginIdx": 80, "size": 40, "sort": 2})")}));
        m_fake.clearRecords();
        m_fake.answer(playlistPath, KugouOpenApiFake::success(Json{{"songs", Json::array()}}));
        Result<QList<KugouPlaylistSong>> r = co_await resultOf(service.fetchPlaylistSongsPreview(QStringLiteral("pl9"), 8));
        VH_CO_VERIFY(r.value && r.value->isEmpty());
        VH_CO_COMPARE(m_fake.payloadsFor(playlistPath).size(), 1);
    }

    void singerReads() { VH_RUN_CORO(singerReadsBody()); }
    QCoro::Task<> singerReadsBody()
    {
        KugouMusicHomeService service;
        const QString infoPath = path(KugouOpenApiPaths::singerInfos);
        m_fake.answerSequence(infoPath, {refused("x"), KugouOpenApiFake::success(Json::parse(R"({"singer_infos": {"7": {"name": "Seven"}}})"))});
        const KugouSingerProfile info = co_await service._fetchSingerInfo(QStringLiteral("7"));
        VH_CO_COMPARE(info.singerName, QStringLiteral("Seven"));
        VH_CO_COMPARE(tails(m_fake.payloadsFor(infoPath)),
                      QList<Json>({Json::parse(R"({"singer_ids": ["7"]})"), Json::parse(R"({"singerIds": ["7"]})")}));

        const QString songsPath = path(KugouOpenApiPaths::singerSongs);
        m_fake.answer(songsPath,
                      KugouOpenApiFake::success(Json::parse(R"({"total": 0, "page_info": {"total": 120}, "songs": [{"song_name": "A"}, {"id": "2"}]})")));
        const KugouSingerSongsPayload hot = co_await service._fetchSingerHotSongsPayload(1, QStringLiteral("7"), 20);
        VH_CO_COMPARE(hot.total, qint64(120));
        VH_CO_COMPARE(hot.songs.size(), 1);
        VH_CO_VERIFY(logText().contains(
            QStringLiteral("[KugouSingerSongs][Total] singerId=7 page=1 size=20 sort=1 rawTotal=0 pageInfoTotal=120 parsedTotal=120 itemCount=1")));

        const QString albumsPath = path(KugouOpenApiPaths::singerAlbums);
        (void)co_await resultOf(service.fetchSingerAlbums(1, QStringLiteral("7"), 12, 3));
        VH_CO_COMPARE(tails(m_fake.payloadsFor(albumsPath)).first(), Json::parse(R"({"singer_id": "7", "page": 1, "size": 12, "sort": 3})"));

        Result<KugouSingerProfile> blank = co_await resultOf(service.fetchSingerInfo(QStringLiteral(" ")));
        VH_CO_COMPARE(blank.error, QStringLiteral("歌手信息错误"));
    }

    void searchPayloads() { VH_RUN_CORO(searchPayloadsBody()); }
    QCoro::Task<> searchPayloadsBody()
    {
        KugouMusicHomeService service;
        const QString songPath = path(KugouOpenApiPaths::searchSong);
        Json twenty = Json::array();
        for (int i = 0; i < 20; ++i)
            twenty.push_back(i < 2 ? Json{{"song_id", i}} : Json{{"song_name", "S" + std::to_string(i)}});
        m_fake.answer(songPath, KugouOpenApiFake::success(Json{{"songs", Json::array()}, {"list", twenty}}));
        const KugouSearchPagePayload<KugouSong> page = co_await service._fetchSearchSongs(QStringLiteral("  晴天 "), 30, 2);
        VH_CO_COMPARE(page.items.size(), 18);
        VH_CO_COMPARE(page.rawCount, qint64(20));
        Json body = tail(m_fake.records().last().payload);
        VH_CO_COMPARE(keysOf(body), QStringList({"page", "size", "keyword", "hl_tag", "requestid"}));
        VH_CO_COMPARE(body.at("keyword"), Json("晴天"));
        static const QRegularExpression form(QStringLiteral("^kugouhifi_android3_\\d{13}_[0-9A-Za-z]{8}$"));
        VH_CO_VERIFY(form.match(QString::fromStdString(body.at("requestid").get<std::string>())).hasMatch());

        // A given id is sent trimmed; songs nested a level down are found.
        m_fake.answer(songPath, KugouOpenApiFake::success(Json::parse(R"({"data": 1, "list": {"songs": [{"name": "Deep"}]}})")));
        const KugouSearchPagePayload<KugouSong> nested =
            co_await service._fetchSearchSongs(QStringLiteral("x"), 30, 1, QStringLiteral(" rid-1 "));
        VH_CO_COMPARE(nested.items.size(), 1);
        VH_CO_COMPARE(tail(m_fake.records().last().payload).at("requestid"), Json("rid-1"));

        // The hint body, exactly.
        m_fake.answer(path(KugouOpenApiPaths::searchTips), KugouOpenApiFake::success(Json{{"tips", Json::array({"a", "a", "b"})}}));
        const QStringList tips = co_await service._fetchSearchTips(QStringLiteral(" 晴 "));
        VH_CO_COMPARE(tips, QStringList({"a", "b"}));
        VH_CO_COMPARE(QByteArray::fromStdString(tail(m_fake.records().last().payload).dump()),
                      QByteArray(R"({"keyword":"晴","requestid":"kugouhifi_android3","shortcuts":null})"));

        // The composite body and lists; an empty keyword sends nothing anywhere.
        m_fake.answer(path(KugouOpenApiPaths::searchComposite),
                      KugouOpenApiFake::success(Json::parse(
                          R"({"songs": [{"name": "S"}], "albums": [{"name": "A"}, {"id": 1}], "playlists": [{"title": "P"}], "singers": [{"name": "X"}]})")));
        const KugouSearchCompositePayload all = co_await service._fetchSearchComposite(QStringLiteral("k"));
        VH_CO_COMPARE(all.songs.size(), 1);
        VH_CO_COMPARE(all.albums.size(), 1);
        VH_CO_COMPARE(all.playlists.size(), 1);
        VH_CO_COMPARE(keysOf(tail(m_fake.records().last().payload)), QStringList({"keyword", "hl_tag", "requestid"}));
        m_fake.clearRecords();
        (void)co_await service._fetchSearchPlaylists(QStringLiteral(" "), 1);
        (void)co_await service._fetchSearchComposite(QString());
        (void)co_await service._fetchSearchTips(QStringLiteral("  "));
        VH_CO_VERIFY(m_fake.records().isEmpty());
    }

    // A reply that is not JSON, a list where the data should be, and a server failure: clear
    // request errors; a success without lists is empty, no error.
    void badReplies() { VH_RUN_CORO(badRepliesBody()); }
    QCoro::Task<> badRepliesBody()
    {
        KugouMusicHomeService service;
        m_fake.answer(path(KugouOpenApiPaths::recommendHome), KugouOpenApiFake::raw(200, "<html>"));
        Result<KugouHomeRecommendPayload> r = co_await resultOf(service.fetchHomeRecommend());
        VH_CO_VERIFY(!r.value);
        VH_CO_VERIFY(!r.error.isEmpty());
        m_fake.answer(path(KugouOpenApiPaths::recommendHome), KugouOpenApiFake::success(Json::array({1, 2})));
        r = co_await resultOf(service.fetchHomeRecommend());
        VH_CO_VERIFY(r.value && r.value->banners.isEmpty() && r.value->playlists.isEmpty());
        m_fake.answer(path(KugouOpenApiPaths::searchSinger), KugouOpenApiFake::raw(500, ""));
        Result<KugouSearchPagePayload<KugouSearchSinger>> s = co_await resultOf(service.fetchSearchSingers(QStringLiteral("x"), 10));
        VH_CO_COMPARE(s.error, QStringLiteral("歌手搜索失败"));
    }

    // A reply nested 100,000 levels deep fails as text that is not JSON does.
    void deepReplies() { VH_RUN_CORO(deepRepliesBody()); }
    QCoro::Task<> deepRepliesBody()
    {
        KugouMusicHomeService service;
        const QByteArray deep = deepSuccess();
        m_fake.answer(path(KugouOpenApiPaths::searchTips), KugouOpenApiFake::raw(200, "<html>"));
        const Result<QStringList> notJson = co_await resultOf(service.fetchSearchTips(QStringLiteral("晴")));
        VH_CO_VERIFY(!notJson.value && !notJson.error.isEmpty());
        m_fake.answer(path(KugouOpenApiPaths::searchTips), KugouOpenApiFake::raw(200, deep));
        const Result<QStringList> tips = co_await resultOf(service.fetchSearchTips(QStringLiteral("晴")));
        VH_CO_VERIFY(!tips.value);
        VH_CO_COMPARE(tips.error, notJson.error);
        m_fake.answer(path(KugouOpenApiPaths::recommendHome), KugouOpenApiFake::raw(200, deep));
        const Result<KugouHomeRecommendPayload> home = co_await resultOf(service.fetchHomeRecommend());
        VH_CO_VERIFY(!home.value && !home.error.isEmpty());
    }
};

VH_TEST_CLASS(KugouCatalogueServiceTest)
#include "kugou_catalogue_service_test.moc"
