/*
 * Renders the album page against a local fake catalogue and saves a picture of each state it is
 * brought into. initTestCase starts the player simulator and the fake API and points the app's
 * configuration at the latter; shots() then runs one coroutine per language and theme. Each run
 * goes through three windows in turn: loaded, loading, then empty and error. Replies are
 * registered before the page that requests them opens, and the checks cover page state and saving,
 * not the pixels.
 */
#include "applemusic/data/config/apple_music_local_config.h"
#include "applemusic/presentation/pages/apple_music_album_detail_page.h"
#include "applemusic/presentation/widgets/apple_music_song_action_sheet.h"
#include "core/config/app_config.h"
#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"
#include "data/models/music_model.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "providers/music_provider.h"
#include "providers/theme_provider.h"

#include "device_simulator.h"
#include "sim_bridge_routes.h"
#include "support/apple_catalog_fixtures.h"
#include "support/apple_home_fixtures.h"
#include "support/apple_page_rig.h"
#include "support/apple_player.h"
#include "support/coro_test.h"
#include "support/test_registry.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroTimer>

using namespace std::chrono_literals;
using vhtest::FakeAppleMusicApi;
using Reply = FakeAppleMusicApi::Reply;
namespace fx = vhtest::applefix;
using fx::waitUntil;

namespace {

const QString kAppleMusicAlbumPageShotsPlayer = QStringLiteral("127.0.175.42");
const QString kAppleMusicAlbumPageShotsApi = QStringLiteral("127.0.175.43");
// The 512 has to match the default id in album(), since the track replies are registered under
// this path.
const QString kAppleMusicAlbumPageShotsTracks = QStringLiteral("/v1/catalog/cn/albums/512/tracks");

// Screenshots go to the temporary folder, never into a checkout.
bool save(QWidget *widget, const QString &name)
{
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/velmora-apple-shots"));
    QDir().mkpath(dir);
    const QImage image = widget->grab().toImage();
    // A failed grab gives a null image, which returns false before anything is written. The file
    // name joins the prefix, the row's tag and the state, so rows don't overwrite one another.
    return !image.isNull() && vhtest::saveShot(image, QDir(dir).filePath(QStringLiteral("album_") + name + QStringLiteral(".png")));
}

} // namespace

// The album page offscreen in three themes and in English, Chinese and Arabic: loaded with a
// playing row and a cover tint, loading, in error and empty; the song sheet and the picker.
class AppleMusicAlbumPageShotsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    // album() reads the base URL from here, so it may only be called between initTestCase and
    // cleanupTestCase.
    std::unique_ptr<FakeAppleMusicApi> m_api;

    using Window = fx::PageWindow;

    AppleMusicItem album(const QString &id = QStringLiteral("512")) const
    {
        AppleMusicItem item;
        item.id = id;
        item.type = QStringLiteral("albums");
        item.title = QStringLiteral("Tides of the Northern Harbour");
        item.subtitle = QStringLiteral("Blue Harbour");
        // The cover comes from the fake server too, so the page needs no outside network for its
        // picture.
        item.artworkUrl = m_api->baseUrl() + QStringLiteral("/art/album-512.png");
        return item;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_sim = vhtest::startApplePlayer(kAppleMusicAlbumPageShotsPlayer);
        // The server has to be started before its base URL goes into the override below.
        m_api = std::make_unique<FakeAppleMusicApi>();
        QVERIFY(m_api->start(QHostAddress(kAppleMusicAlbumPageShotsApi)));
        QVERIFY(AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, m_api->baseUrl(), PreferencesUtils::instance(), SecretStore::instance()));
        // The fake gets the same two tokens that shotsBody hands to the app's configuration, so
        // both sides agree.
        m_api->developerToken = m_sim->bridges().apple.developerToken;
        m_api->userToken = m_sim->bridges().apple.userToken;
        fx::installCoverPictures(*m_api);
    }
    void cleanupTestCase()
    {
        // The override, the runtime tokens and the language are static state that outlives this
        // object, so they are set again here. The override is changed while the fake API still
        // exists.
        AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, QString(), PreferencesUtils::instance(), SecretStore::instance());
        m_api.reset();
        vhtest::stopApplePlayer(m_sim);
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
        S::activate(QStringLiteral("en"));
    }

    void shots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("theme");
        // Three languages by three themes make nine rows. The theme travels as an int and is cast
        // back when each window is built.
        for (const char *lang : {"en", "zh", "ar"})
            for (AppTheme t : {AppTheme::blue, AppTheme::white, AppTheme::dark})
                QTest::newRow(qPrintable(QString::fromLatin1(lang) + u'_' + ThemeProvider::themeName(t).toLower())) << QString::fromLatin1(lang) << int(t);
    }
    // A test slot has to return when the work is finished, so the coroutine is handed to runCoro
    // instead of being the slot itself.
    void shots() { vhtest::runCoro([this] { return shotsBody(); }, 90000); }
    QCoro::Task<> shotsBody()
    {
        QFETCH(QString, language);
        QFETCH(int, theme);
        // QVERIFY leaves with a plain return, which a coroutine can't contain, hence the VH_CO_
        // variant throughout this body.
        VH_CO_VERIFY(S::activate(language));
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const bool rtl = language == QLatin1String("ar");
        const auto &apple = m_sim->bridges().apple;
        // Needed for each row, not just once: the row before ended by replacing these tokens for
        // its error picture.
        AppleMusicLocalConfig::setRuntimeTokens(apple.developerToken, QStringLiteral("1.0.4"), apple.userToken);

        QList<fx::json> songs;
        const QStringList titles{"Low Tide", "Harbour Lights at Dawn", "Salt", "Northern Wind", "Lanterns", "The Long Way Home", "Drift", "Quay"};
        // Makes s0 to s7, the eight tracks checked for below. Only index 3 has a different, longer
        // artist line.
        for (int i = 0; i < titles.size(); ++i)
            songs.append(fx::song(QStringLiteral("s%1").arg(i), titles[i], i == 3 ? QStringLiteral("Blue Harbour & Mira Sol") : QStringLiteral("Blue Harbour")));
        m_api->answer(kAppleMusicAlbumPageShotsTracks, {Reply{200, fx::dataList(songs)}});
        // Three library playlists for the picker to list; they have to be in place before it is
        // opened.
        m_api->answer(QStringLiteral("/v1/me/library/playlists"),
                      {Reply{200, fx::dataList({fx::resource(QStringLiteral("p.1"), QStringLiteral("library-playlists"), QStringLiteral("Road Trip")),
                                                fx::resource(QStringLiteral("p.2"), QStringLiteral("library-playlists"), QStringLiteral("Late Night")),
                                                fx::resource(QStringLiteral("p.3"), QStringLiteral("library-playlists"), QStringLiteral("Sunday Morning"))})}});
        {
            Window w(AppTheme(theme), rtl);
            // Title and artist are set by way of JSON to equal those of song s2, "Salt", which
            // gives the list its playing row.
            nlohmann::ordered_json current = MusicModel(QStringLiteral("salt.flac"), QStringLiteral("/m/salt.flac")).toJson();
            current["title"] = "Salt";
            current["artist"] = "Blue Harbour";
            w.music.setCurrentPlayingMusic(MusicModel::fromJson(current));
            w.music.setPlayingState(true);
            AppleMusicAlbumDetailPage *page = co_await w.open<AppleMusicAlbumDetailPage>(album());
            VH_CO_VERIFY(page && page->tracks().size() == 8);
            // The tint arrives after the tracks do, so the page is given up to 3 seconds to leave
            // its default colour, then a moment to settle before the picture.
            co_await waitUntil([&] { return page->baseColor() != AppleMusicAlbumDetailPage::kDefaultBase; }, 3000);
            co_await QCoro::sleepFor(600ms);
            VH_CO_VERIFY(save(&w.host, tag + QStringLiteral("_loaded")));

            // The task is kept, not awaited, because the sheet has to be open for the picture.
            // Popping it lets the task finish, and awaiting it afterwards makes sure that it has
            // ended before the picker opens. Index 1 is song s1.
            auto sheet = page->_showTrackActionSheet(1);
            co_await QCoro::sleepFor(500ms);
            VH_CO_VERIFY(save(&w.host, tag + QStringLiteral("_sheet")));
            w.root->maybePop();
            co_await std::move(sheet);
            co_await QCoro::sleepFor(300ms);
            // Same order as for the sheet: start, wait, save, pop, await. The id and title are
            // those of the song at index 1, and the task must end while the window still exists.
            auto pick = page->_addSongIdsToMyPlaylist(QString(), {QStringLiteral("s1")}, QStringLiteral("Blue Harbour"), QStringLiteral("Harbour Lights at Dawn"));
            co_await QCoro::sleepFor(900ms);
            VH_CO_VERIFY(save(&w.host, tag + QStringLiteral("_picker")));
            w.root->maybePop();
            co_await std::move(pick);
        }
        {
            Window w(AppTheme(theme), rtl);
            // Replaces the earlier answer for the same path. It carries 1500 as a third value, and
            // the page must still be loading 400 ms after it opens.
            m_api->answer(kAppleMusicAlbumPageShotsTracks, {Reply{200, fx::dataList(songs), 1500}});
            // The other two opens are followed directly by a check on the tracks; this one passes
            // false and is followed by a check that loading is still under way.
            AppleMusicAlbumDetailPage *page = co_await w.open<AppleMusicAlbumDetailPage>(album(), false);
            co_await QCoro::sleepFor(400ms);
            VH_CO_VERIFY(page && page->isLoading());
            VH_CO_VERIFY(save(&w.host, tag + QStringLiteral("_loading")));
            // Lets the load finish before the window goes out of scope, so no request is left
            // running against a destroyed page.
            co_await waitUntil([&] { return !page->isLoading(); });
        }
        {
            Window w(AppTheme(theme), rtl);
            m_api->answer(kAppleMusicAlbumPageShotsTracks, {Reply{200, fx::dataList({})}});
            // With no artwork there is no cover to take a tint from, and with no subtitle the
            // header is drawn without its artist line.
            AppleMusicItem plain = album();
            plain.artworkUrl.clear();
            plain.subtitle.clear();
            AppleMusicAlbumDetailPage *page = co_await w.open<AppleMusicAlbumDetailPage>(plain);
            VH_CO_VERIFY(page && page->tracks().isEmpty());
            co_await QCoro::sleepFor(500ms);
            VH_CO_VERIFY(save(&w.host, tag + QStringLiteral("_empty_default_tint")));
            // The same page is loaded again with its tokens replaced, so the error picture follows
            // the empty one without a new window. The next row sets the tokens again.
            AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
            co_await page->_loadTracks();
            co_await QCoro::sleepFor(100ms);
            VH_CO_VERIFY(save(&w.host, tag + QStringLiteral("_error")));
        }
    }
};

// The class has Q_OBJECT inside a .cpp file, so its generated moc code has to be included below,
// after the class definition.
VH_TEST_CLASS(AppleMusicAlbumPageShotsTest)

#include "apple_music_album_page_shots_test.moc"
