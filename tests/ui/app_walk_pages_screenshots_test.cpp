#include "app_walk_support.h"
#include "settings_tab_support.h"
#include "screens/library/albums_tab.h"
#include "screens/music_screen/transport_row.h"
#include "search/streaming_loopback.h"

#include "core/platform/url_launcher_plugin.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/player_navigator.h"
#include "screens/device/device_card_host.h"
#include "screens/device/device_card_player.h"
#include "screens/device/device_screen.h"
#include "screens/device/device_screen_state.h"
#include "screens/device/multi_room_sheet.h"
#include "screens/device_add/device_add_page.h"
#include "screens/device_settings/about_screen.h"
#include "screens/device_settings/ambient_light_settings_screen.h"
#include "screens/device_settings/corvi_device_settings_screen.h"
#include "screens/device_settings/device_info_screen.h"
#include "screens/device_settings/device_settings_rows.h"
#include "screens/device_settings/settings_value_row.h"
#include "screens/discover/discover_screen.h"
#include "screens/home/home_screen.h"
#include "screens/home/quick_apps_management_screen.h"
#include "screens/library/album_songs_screen.h"
#include "screens/library/artist_detail_screen.h"
#include "screens/library/genre_list_screen.h"
#include "screens/library/library_song_page.h"
#include "screens/library/music_management_page.h"
#include "screens/library/recent_played_list_screen.h"
#include "screens/lyrics/lyrics_page.h"
#include "screens/music_screen/music_screen.h"
#include "screens/music_screen/music_screen_cover.h"
#include "screens/music_screen/music_screen_options.h"
#include "screens/music_screen/music_screen_queue_sheet.h"
#include "screens/playlist/my_playlist_screen.h"
#include "screens/playlist/playlist_songs_screen.h"
#include "screens/privacy/privacy_policy_screen.h"
#include "screens/scan_folders/scan_library_tab.h"
#include "screens/search/search_results_screen.h"
#include "screens/search/search_screen.h"
#include "screens/settings/app_version_screen.h"
#include "screens/settings/language_settings_screen.h"
#include "screens/settings/mobile_feedback_screen.h"
#include "screens/settings/settings_screen.h"
#include "screens/settings/theme_settings_screen.h"
#include "screens/settings/update_dialog.h"
#include "screens/shell/bottom_chrome.h"
#include "screens/sound/room_correction_screen.h"
#include "screens/sound/sound_optimization_screen.h"
#include "screens/sound/tone_equalizer_screen.h"
#include "screens/storage/cd_track_list_screen.h"
#include "screens/storage/file_storage_list_screen.h"
#include "screens/storage/local_storage_browse_screen.h"
#include "screens/storage/server_list_screen.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/themed_label.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/home/home_audio_signal_strip.h"
#include "kit/widgets/home/home_direction_locked_horizontal_list.h"
#include "kit/widgets/home/home_quick_apps_section.h"
#include "kit/widgets/home/home_music_library_card.h"
#include "kit/widgets/music/music_options_bottom_sheet.h"
#include "kit/widgets/music/smooth_list_view.h"
#include "providers/locale_provider.h"
#include "providers/music_provider.h"
#include "providers/quick_apps_provider.h"
#include "providers/theme_provider.h"
#include "sim_demo_state.h"
#include "sim_music_routes.h"
#include "support/coro_test.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtTest/QtTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>

using namespace std::chrono_literals;
using namespace roottest;
using namespace appwalk;

namespace {

// One walk through the whole app against the demo's player in one look: every stop is shot and
// checked (see shootAndCheck), and a stop that does not open fails the walk with its name.
class Walker {
public:
    Walker(const Look &look, const QString &host, const QString &sn) : m_look(look)
    {
        PreferencesUtils &prefs = PreferencesUtils::instance();
        prefs.init();
        prefs.saveLastConnectedDevice(QStringLiteral("Velmora Player"), host, 5000, QStringLiteral("VX-100"), sn);
        // A walk starts in its own language, whatever the walk before it left behind.
        S::activate(look.language);
        QGuiApplication::setLayoutDirection(look.language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        rig = std::make_unique<RootRig>(fastTimings(), true);
        rig->window->resize(look.size);
        app = rig->app;
        app->themeProvider()->setTheme(look.theme);
        app->localeProvider()->setLocale({look.language, {}, {}});
    }

    std::unique_ptr<RootRig> rig;
    MyApp *app = nullptr;
    MainTabView *shell = nullptr;
    const Look &look() const { return m_look; }
    QWidget *window() const { return rig->window.get(); }

    // Up to the shell's Home with the player connected and Home loaded.
    QCoro::Task<bool> start()
    {
        const bool shown = co_await waitFor([this] { return (shell = shellUnderDialogs(app)) != nullptr; }, 20s);
        const bool connected = shown && co_await waitFor([this] { return app->isHttpMainPathUsable() && !app->isConnectingDialogVisible(); }, 30s);
        HomeScreen *home = nullptr;
        const bool loaded = connected && co_await waitFor([&] {
            home = qobject_cast<HomeScreen *>(shell->tabRootPage(MainTabView::home));
            return home && home->hasLoadedOnce() && !home->isRefreshRunning();
        }, 30s);
        co_await quiet();
        co_return loaded;
    }

    // The page on top when it is (or holds) a T.
    template <class T>
    T *onTop() const
    {
        QWidget *page = topPage(app);
        if (!page || !page->isVisible())
            return nullptr;
        if (auto *t = qobject_cast<T *>(page))
            return t;
        return page->findChild<T *>();
    }

    // Does what opens a page, waits for a T on top and shoots it once still.
    template <class T>
    QCoro::Task<T *> reach(QString name, std::function<void()> open)
    {
        if (open)
            open();
        T *page = nullptr;
        const bool ok = co_await waitFor([&] { return (page = onTop<T>()) != nullptr; }, 30s);
        if (!ok) {
            QTest::qFail(qPrintable(QStringLiteral("did not open: ") + name), __FILE__, __LINE__);
            co_return nullptr;
        }
        co_await quiet();
        shoot(name);
        co_return page;
    }

    // The page checked is the one on top, or the given overlay (a sheet over a dimmed page).
    void shoot(const QString &name, QWidget *overlay = nullptr)
    {
        ++m_shots;
        const QStringList problems = overlay ? shootAndCheck(window(), overlay, m_look, name) : shootAndCheck(window(), app, m_look, name);
        if (!problems.isEmpty())
            QTest::qFail(qPrintable(name + QStringLiteral(": ") + problems.join(QStringLiteral("; "))), __FILE__, __LINE__);
    }
    // A part of a page, or a pop-up in a window of its own (a drop-down's list), shot on its own.
    void shootPart(const QString &name, QWidget *popup)
    {
        ++m_shots;
        QVERIFY2(vhtest::saveShot(popup->grab(), QDir(shotDir()).filePath(name + lookSuffix(m_look) + QStringLiteral(".png"))), qPrintable(name));
    }
    int shots() const { return m_shots; }

    // Until nothing on the window moves (see stillMoving).
    QCoro::Task<> quiet() { return untilStill(app, window()); }

    // Waits for a page other than the given one on top (a page, sheet or dialog just asked to
    // open), then for it to come to rest.
    QCoro::Task<bool> leaves(QWidget *from)
    {
        const bool opened = co_await waitFor([&] {
            QWidget *page = topPage(app);
            return page && page != from && page->isVisible();
        }, 20s);
        co_await quiet();
        co_return opened;
    }

    // No transition runs or holds its lock on the root or the current tab.
    bool settled() const
    {
        Navigator *root = app->rootNavigator();
        if (root->isTransitionRunning() || AppNavigator::isTransitionLocked(root))
            return false;
        Navigator *tab = shell->tabNavigator(shell->currentIndex());
        return !tab || (!tab->isTransitionRunning() && !AppNavigator::isTransitionLocked(tab));
    }

    // The page on top once the navigators have settled, when it is (or holds) a T.
    template <class T>
    QCoro::Task<T *> settledOn()
    {
        T *page = nullptr;
        co_await waitFor([&] { return settled() && (page = onTop<T>()) != nullptr; }, 20s);
        co_return page;
    }

    // One step back: the top sheet or page of the root, else the current tab's top page. A busy
    // machine can still be running the last push, and a pop asked then would be lost.
    QCoro::Task<> back()
    {
        co_await waitFor([this] { return settled(); }, 20s);
        Navigator *root = app->rootNavigator();
        Route *top = root->currentRoute();
        QPointer<QWidget> leaving;
        Navigator *from = nullptr;
        if (top && top->page() && top->page() != shell && !top->page()->isAncestorOf(shell)) {
            leaving = top->page(), from = root;
            root->pop();
        } else if (Navigator *tab = shell->tabNavigator(shell->currentIndex()); tab && tab->canPop()) {
            leaving = tab->currentRoute() ? tab->currentRoute()->page() : nullptr, from = tab;
            tab->pop();
        }
        // Gone once another route is on top of its navigator.
        if (from)
            co_await waitFor([&] { return !leaving || !from->currentRoute() || from->currentRoute()->page() != leaving; }, 20s);
        co_await waitFor([this] { return settled(); }, 20s);
        co_await quiet();
    }
    // Back to the root page of the current tab.
    QCoro::Task<> backToTab()
    {
        for (int i = 0; i < 12; ++i) {
            Navigator *tab = shell->tabNavigator(shell->currentIndex());
            Route *top = app->rootNavigator()->currentRoute();
            const bool rootClear = top && (top->page() == shell || (top->page() && top->page()->isAncestorOf(shell)));
            if (rootClear && (!tab || !tab->canPop()))
                break;
            co_await back();
        }
    }
    QCoro::Task<> tab(int index)
    {
        co_await backToTab();
        shell->handleBottomTabTap(int(shell->visibleTabPageIndices().indexOf(index)));
        co_await waitFor([&] { return shell->currentIndex() == index && settled(); }, 20s);
        co_await quiet();
    }

    // After a change to Chinese, the page still open shows no English text of the catalogue.
    QCoro::Task<> switchToChineseAndCheck(QString name)
    {
        if (m_look.language != QLatin1String("en"))
            co_return;
        const QSet<QString> english = englishOnlyTexts();
        app->localeProvider()->setLocale({QStringLiteral("zh"), {}, {}});
        co_await quiet();
        vhtest::saveShot(window()->grab(), QDir(shotDir()).filePath(name + QStringLiteral("_after_switch_to_zh") + lookSuffix(m_look) + QStringLiteral(".png")));
        const QStringList stale = staleTexts(window(), english);
        if (!stale.isEmpty())
            QTest::qFail(qPrintable(name + QStringLiteral(" after the switch: ") + stale.join(QStringLiteral(", "))), __FILE__, __LINE__);
        app->localeProvider()->setLocale({m_look.language, {}, {}});
        co_await quiet();
    }

private:
    Look m_look;
    int m_shots = 0;
};

QAbstractButton *homeButton(MainTabView *shell, const QString &name)
{
    QWidget *home = shell->tabRootPage(MainTabView::home);
    auto *button = home ? home->findChild<QAbstractButton *>(name) : nullptr;
    return button && button->isVisible() ? button : nullptr;
}

void clickRow(QAbstractItemView *view, int row)
{
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    // On the row's title, clear of the buttons at its ends.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + std::min(120, rect.width() / 2), rect.center().y()));
}

std::unique_ptr<devicesim::DeviceSimulator> startDemoSim(const QString &host, const QString &sn)
{
    devicesim::SimConfig config;
    config.address = QHostAddress(host);
    config.name = QStringLiteral("Velmora Player");
    config.model = QStringLiteral("VX-100");
    config.sn = sn;
    config.songs = 120;
    auto sim = std::make_unique<devicesim::DeviceSimulator>(config);
    devicesim::installMusicRoutes(*sim);
    devicesim::demo::apply(*sim);
    QString error;
    if (!sim->start(&error))
        qFatal("simulator: %s", qPrintable(error));
    return sim;
}

} // namespace

// The pages, sheets and dialogs the demo reaches from the shell, walked in a theme, language
// and window size each and split in four walks that run side by side: what plays, the library,
// the player's settings, and the app's own pages. The pictures are kept for a person to look at
// (VH_APP_SHOTS names a folder for them, VH_APP_WALK=all walks every look).
class AppWalkPagesBase : public QObject {
    Q_OBJECT
protected:
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    QString m_host;
    QString m_sn;

    using Body = QCoro::Task<> (AppWalkPagesBase::*)(Walker &);
    void run(Body body)
    {
        QFETCH(int, theme);
        QFETCH(QString, language);
        QFETCH(QSize, size);
        const Look look{AppTheme(theme), language, size};
        vhtest::runCoro([this, look, body]() -> QCoro::Task<> { return walkWith(look, body); }, 200000);
    }

    QCoro::Task<> walkWith(Look look, Body body)
    {
        const auto restore = watchFontWarnings();
        Walker walker(look, m_host, m_sn);
        const bool started = co_await walker.start();
        VH_CO_VERIFY(started);
        co_await (this->*body)(walker);
        co_await walker.backToTab();
        // Delayed reads of the pages end before the window goes.
        co_await QCoro::sleepFor(600ms);
        VH_CO_VERIFY2(fontWarnings().isEmpty(), qPrintable(fontWarnings().join(QLatin1Char('\n'))));
    }

    // The update server of the walks that check for updates (null: none answers).
    settingstab::UpdateServer *m_update = nullptr;
    qsizetype m_updateChecksBefore = 0;

    void startSim(const char *host, const char *sn)
    {
        m_host = QString::fromLatin1(host);
        m_sn = QString::fromLatin1(sn);
        // The walk's search asks the streaming services too: they stay on loopback.
        vhtest::keepStreamingServicesOnLoopback();
        m_sim = startDemoSim(m_host, m_sn);
    }

public:
    // Now playing, its sheets and the lyrics.
    QCoro::Task<> player(Walker &w)
    {
        const bool playing = co_await waitFor([&] { return w.app->musicProvider()->currentMusic().has_value(); }, 30s);
        VH_CO_VERIFY(playing);
        MusicScreen *screen = co_await w.reach<MusicScreen>(QStringLiteral("now_playing"), [&] { PlayerNavigator::openNowPlaying(w.shell); });
        VH_CO_VERIFY(screen);
        PlaylistSheet *queue = co_await w.reach<PlaylistSheet>(QStringLiteral("now_playing_queue"), [&] { screen->transport()->queueButton()->click(); });
        VH_CO_VERIFY(queue);
        co_await w.back();
        MusicOptionsBottomSheet *options = co_await w.reach<MusicOptionsBottomSheet>(QStringLiteral("now_playing_options"), [&] { screen->_handleMorePress(); });
        VH_CO_VERIFY(options);
        QAbstractButton *details = options->findChild<QAbstractButton *>(QStringLiteral("musicOption_show_details"));
        VH_CO_VERIFY(details);
        NowPlayingMusicDetailSheet *detail = co_await w.reach<NowPlayingMusicDetailSheet>(QStringLiteral("now_playing_details"), [&] { details->click(); });
        VH_CO_VERIFY(detail);
        if (w.look().language == QLatin1String("ar")) {
            // The sheet's title starts at the right.
            QLabel *title = nullptr;
            for (QLabel *label : detail->findChildren<QLabel *>())
                if (label->isVisible() && !label->text().isEmpty() && (!title || label->mapTo(detail, QPoint()).y() < title->mapTo(detail, QPoint()).y()))
                    title = label;
            VH_CO_VERIFY(title);
            VH_CO_VERIFY2(QStyle::visualAlignment(Qt::RightToLeft, title->alignment()) & Qt::AlignRight, qPrintable(title->text()));
        }
        // Back to the page: the options may have closed when the details opened.
        for (int step = 0; step < 3; ++step) {
            co_await waitFor([&] { return w.settled(); }, 20s);
            if (w.onTop<MusicScreen>() == screen)
                break;
            co_await w.back();
        }
        VH_CO_VERIFY(co_await w.settledOn<MusicScreen>() == screen);
        QTest::mouseClick(screen->cover(), Qt::LeftButton);
        LyricsPage *lyrics = nullptr;
        const bool lyricsShown = co_await waitFor([&] { return (lyrics = screen->lyricsPage()) && lyrics->isVisible() && lyrics->transitionValue() >= 1.0; }, 20s);
        VH_CO_VERIFY(lyricsShown);
        co_await w.quiet();
        w.shoot(QStringLiteral("lyrics"));
        co_await w.switchToChineseAndCheck(QStringLiteral("lyrics"));
        co_await w.back();
    }

    // The library's detail pages, the sources tab, playlists and the recently played list.
    QCoro::Task<> library(Walker &w)
    {
        // The page a sheet or dialog was opened from.
        QWidget *opener = nullptr;
        // Home may rebuild its sections when the player's region arrives: the card is looked up
        // afresh each time it is used.
        const auto libraryCard = [&] { return w.shell->tabRootPage(MainTabView::home)->findChild<HomeMusicLibraryCard *>(); };
        VH_CO_VERIFY(libraryCard());
        // Home keeps its scroll offset while a page opened from it is on top.
        auto *home = qobject_cast<HomeScreen *>(w.shell->tabRootPage(MainTabView::home));
        VH_CO_VERIFY(home);
        QScrollBar *homeBar = home->scrollArea()->verticalScrollBar();
        homeBar->setValue(std::min(homeBar->maximum(), libraryCard()->mapTo(home->scrollArea()->widget(), QPoint()).y() - 8));
        co_await w.quiet();
        const int homeOffset = homeBar->value();
        MusicManagementPage *page = co_await w.reach<MusicManagementPage>(QStringLiteral("library"), [&] {
            if (HomeMusicLibraryCard *card = libraryCard())
                card->click();
        });
        VH_CO_VERIFY(page);
        page->selectTab(MusicManagementPage::albums);
        const bool albums = co_await waitFor([&] { return page->albumsTab()->listView()->model()->rowCount() > 0; }, 30s);
        VH_CO_VERIFY(albums);
        co_await w.quiet();
        // Scrolled down, a row opens its album; after Back the list is where it was, so a click
        // on the same spot lands on the same row.
        QAbstractItemView *albumList = page->albumsTab()->listView();
        QScrollBar *albumBar = albumList->verticalScrollBar();
        albumBar->setValue(std::min(albumBar->maximum(), 3 * albumList->visualRect(albumList->model()->index(0, 0)).height()));
        co_await w.quiet();
        const int albumOffset = albumBar->value();
        const QPoint spot(std::min(120, albumList->viewport()->width() / 2), albumList->viewport()->height() / 3);
        const QPersistentModelIndex underSpot = albumList->indexAt(spot);
        VH_CO_VERIFY(underSpot.isValid());
        AlbumSongsScreen *album = co_await w.reach<AlbumSongsScreen>(QStringLiteral("album_songs"), [&] {
            QTest::mouseClick(albumList->viewport(), Qt::LeftButton, {}, spot);
        });
        VH_CO_VERIFY(album);
        co_await w.back();
        co_await w.quiet();
        VH_CO_COMPARE(albumBar->value(), albumOffset);
        VH_CO_COMPARE(QPersistentModelIndex(albumList->indexAt(spot)), underSpot);
        page->selectTab(MusicManagementPage::artists);
        co_await w.quiet();
        // The artists' list, shown once its rows have come.
        SmoothListView *artists = nullptr;
        co_await waitFor([&] {
            for (SmoothListView *list : page->findChildren<SmoothListView *>())
                if (list->isVisible() && list->model() && list->model()->rowCount() > 0)
                    artists = list;
            return artists != nullptr;
        }, 30s);
        VH_CO_VERIFY(artists);
        ArtistDetailScreen *artist = co_await w.reach<ArtistDetailScreen>(QStringLiteral("artist_detail"), [&] { clickRow(artists, 0); });
        VH_CO_VERIFY(artist);
        co_await w.back();
        page->selectTab(MusicManagementPage::genres);
        co_await w.quiet();
        GenreListScreen *genres = page->genresTab();
        GenreSongsScreen *genre = co_await w.reach<GenreSongsScreen>(QStringLiteral("genre_songs"), [&] {
            QTest::mouseClick(genres->grid()->viewport(), Qt::LeftButton, {}, genres->cardRect(0).center());
        });
        VH_CO_VERIFY(genre);
        co_await w.back();
        page->selectTab(MusicManagementPage::sources);
        co_await w.quiet();
        w.shoot(QStringLiteral("library_sources"));
        co_await w.backToTab();
        co_await w.quiet();
        VH_CO_COMPARE(homeBar->value(), homeOffset);
        homeBar->setValue(0);
        co_await w.quiet();

        // Home may be rebuilding its sections just then (a theme or provider change): its new
        // buttons show an event later.
        VH_CO_VERIFY(co_await waitFor([&] { return homeButton(w.shell, QStringLiteral("home-feature-playlist")) != nullptr; }, 20s));
        MyPlaylistScreen *playlists = co_await w.reach<MyPlaylistScreen>(QStringLiteral("playlists"), [&] { homeButton(w.shell, QStringLiteral("home-feature-playlist"))->click(); });
        VH_CO_VERIFY(playlists);
        const bool listed = co_await waitFor([&] { return playlists->view() == MyPlaylistScreen::View::list && playlists->rows().size() > 1; }, 30s);
        VH_CO_VERIFY(listed);
        // The new playlist dialog.
        opener = topPage(w.app);
        playlists->addButton()->click();
        VH_CO_VERIFY(co_await w.leaves(opener));
        w.shoot(QStringLiteral("playlist_new"));
        QLineEdit *field = nullptr;
        for (QLineEdit *edit : w.window()->findChildren<QLineEdit *>())
            if (edit->isVisible())
                field = edit;
        VH_CO_VERIFY2(field, "the new playlist dialog has a text field");
        co_await w.back();
        QTest::mouseClick(playlists->rows().at(1), Qt::LeftButton, {}, QPoint(120, 30));
        PlaylistSongsScreen *songs = co_await w.reach<PlaylistSongsScreen>(QStringLiteral("playlist_songs"), {});
        VH_CO_VERIFY(songs);
        co_await w.backToTab();
        RecentPlayedListScreen *recent = co_await w.reach<RecentPlayedListScreen>(QStringLiteral("recent_played"), [&] { RecentPlayedListScreen::open(w.shell->tabRootPage(MainTabView::home)); });
        VH_CO_VERIFY(recent);
        co_await w.switchToChineseAndCheck(QStringLiteral("recent_played"));
    }

    // The player's settings: its pages, a chooser, room correction, and adding a device.
    QCoro::Task<> device(Walker &w)
    {
        // The page a sheet or dialog was opened from.
        QWidget *opener = nullptr;
        co_await w.tab(MainTabView::device);
        DeviceScreen *screen = qobject_cast<DeviceScreen *>(w.shell->tabRootPage(MainTabView::device));
        VH_CO_VERIFY(screen);
        DevicePlayerCard *card = nullptr;
        const bool carded = co_await waitFor([&] { return (card = screen->cards()->playerCard()) != nullptr; }, 30s);
        VH_CO_VERIFY(carded);
        CorviDeviceSettingsScreen *settings = co_await w.reach<CorviDeviceSettingsScreen>(QStringLiteral("device_settings"), [&] { card->settingsButton()->click(); });
        VH_CO_VERIFY(settings);
        const bool sections = co_await waitFor([&] { return settings->findChild<_SettingsSection *>(QStringLiteral("card_about")) != nullptr; }, 20s);
        VH_CO_VERIFY(sections);
        co_await w.quiet();
        AboutScreen *about = co_await w.reach<AboutScreen>(QStringLiteral("device_about"), [&] { settings->findChild<_SettingsSection *>(QStringLiteral("card_about"))->header()->click(); });
        VH_CO_VERIFY(about);
        DeviceInfoScreen *info = co_await w.reach<DeviceInfoScreen>(QStringLiteral("device_info"), [&] { about->menuLine(0)->click(); });
        VH_CO_VERIFY(info);
        co_await w.back();
        for (int line = 1; line < 4 && about->menuLine(line); ++line) {
            QAbstractButton *entry = about->menuLine(line);
            if (!entry->isVisible())
                continue;
            entry->click();
            VH_CO_VERIFY(co_await w.leaves(about));
            w.shoot(QStringLiteral("device_about_%1").arg(line));
            co_await w.back();
        }
        co_await w.back();
        VH_CO_VERIFY(co_await w.settledOn<CorviDeviceSettingsScreen>() == settings);
        _SettingsValueRow *ambient = settings->valueRow(QStringLiteral("ambientLight"));
        if (ambient && !ambient->isHidden()) {
            AmbientLightSettingsScreen *light = co_await w.reach<AmbientLightSettingsScreen>(QStringLiteral("device_ambient_light"), [&] { ambient->click(); });
            VH_CO_VERIFY(light);
            co_await w.back();
        }
        opener = topPage(w.app);
        settings->_showStandbyTimeSelector();
        VH_CO_VERIFY(co_await w.leaves(opener));
        w.shoot(QStringLiteral("device_standby_chooser"));
        co_await w.back();
        opener = topPage(w.app);
        settings->_showMaxVolumeSheet();
        VH_CO_VERIFY(co_await w.leaves(opener));
        w.shoot(QStringLiteral("device_max_volume"));
        co_await w.back();
        VH_CO_VERIFY(co_await w.settledOn<CorviDeviceSettingsScreen>() == settings);
        SoundOptimizationScreen *sound = co_await w.reach<SoundOptimizationScreen>(QStringLiteral("device_sound"), [&] {
            settings->findChild<_SettingsSection *>(QStringLiteral("card_roomCalibration"))->header()->click();
        });
        VH_CO_VERIFY(sound);
        RoomCorrectionScreen *room = co_await w.reach<RoomCorrectionScreen>(QStringLiteral("device_room_correction"), [&] {
            sound->findChild<QAbstractButton *>(QStringLiteral("sound-room-card"))->click();
        });
        VH_CO_VERIFY(room);
        co_await w.switchToChineseAndCheck(QStringLiteral("device_room_correction"));
        // The acoustic report: its channel choice is the kit's segmented switch.
        if (auto *expansion = room->findChild<QAbstractButton *>(QStringLiteral("room-report-expansion"))) {
            expansion->click();
            co_await w.quiet();
            w.shoot(QStringLiteral("device_room_report"));
        }
        co_await w.back();
        VH_CO_VERIFY(co_await w.settledOn<SoundOptimizationScreen>() == sound);
        ToneEqualizerScreen *tone = co_await w.reach<ToneEqualizerScreen>(QStringLiteral("device_tone_eq"), [&] {
            sound->findChild<QAbstractButton *>(QStringLiteral("sound-tone-eq-card"))->click();
        });
        VH_CO_VERIFY(tone);
        co_await w.backToTab();
        // The room-link sheet from the player's card.
        if (card->linkButton() && card->linkButton()->isVisible()) {
            card->linkButton()->click();
            QPointer<MultiRoomPrototypeSheetDialog> sheet = screen->cards()->sheet();
            VH_CO_VERIFY(sheet);
            const bool discovered = co_await waitFor([&] { return !sheet || !sheet->isDiscovering(); }, 20s);
            VH_CO_VERIFY(discovered && sheet);
            co_await w.quiet();
            w.shoot(QStringLiteral("device_multi_room"), sheet->panel());
            sheet->requestClose();
            co_await w.quiet();
        }
        // The player's card's options, then adding a device.
        opener = topPage(w.app);
        card->moreButton()->click();
        VH_CO_VERIFY(co_await w.leaves(opener));
        w.shoot(QStringLiteral("device_card_options"));
        co_await w.back();
        DeviceAddPage *add = co_await w.reach<DeviceAddPage>(QStringLiteral("device_add"), [&] { screen->addButton()->click(); });
        VH_CO_VERIFY(add);
        // Opened from the Device tab, the introduction has its back button, and it leads back.
        QAbstractButton *addBack = add->findChild<QAbstractButton *>(QStringLiteral("deviceAddBack"));
        VH_CO_VERIFY(addBack && addBack->isVisible());
        addBack->click();
        const bool left = co_await waitFor([&] { return w.onTop<DeviceScreen>() == screen; }, 20s);
        VH_CO_VERIFY(left);
        co_await w.backToTab();
        // A probe still on its way when the window goes would outlive the event loop.
        const bool settled = co_await waitFor([&] { return !screen->state()->isProbeInProgress(); }, 30s);
        VH_CO_VERIFY(settled);
    }

    // The Settings tab's pages, search, the player's files and servers, and the quick apps.
    QCoro::Task<> appPages(Walker &w)
    {
        // The first screen: the start-up check found nothing newer, so no update dialog greets
        // the user; from here on the server has a newer version for the version page.
        VH_CO_VERIFY(m_update);
        const QString updatePath = QString::fromLatin1(VersionService::kDocumentPath);
        const bool checked = co_await waitFor([&] { return m_update->fake.records(updatePath).size() > m_updateChecksBefore; }, 30s);
        VH_CO_VERIFY(checked);
        co_await QCoro::sleepFor(800ms);
        VH_CO_VERIFY(!w.window()->findChild<UpdateDialog *>());
        w.shoot(QStringLiteral("first_screen"));
        // The volume toggle on Home carries the volume mark; opened, its panel shows the volume.
        if (auto *volume = w.window()->findChild<HomeVolumeControl *>(); volume && volume->isVisible()) {
            QTest::mouseClick(volume->toggleButton(), Qt::LeftButton);
            co_await w.quiet();
            w.shoot(QStringLiteral("home_volume_open"));
            QTest::mouseClick(volume->toggleButton(), Qt::LeftButton);
            co_await w.quiet();
        }
        m_update->serve(settingstab::updateDoc(QStringLiteral("9.9.0"), 990));
        // Home's format strip stays in the content column, centred however wide the window.
        QWidget *home = w.shell->tabRootPage(MainTabView::home);
        HomeAudioSignalStrip *strip = home->findChild<HomeAudioSignalStrip *>();
        VH_CO_VERIFY(strip && strip->isVisible());
        const int stripCentre = strip->mapTo(home, strip->rect().center()).x();
        VH_CO_VERIFY2(std::abs(stripCentre - home->width() / 2) <= 12, qPrintable(QString::number(stripCentre)));
        co_await w.tab(MainTabView::settings);
        SettingsScreen *settings = qobject_cast<SettingsScreen *>(w.shell->tabRootPage(MainTabView::settings));
        VH_CO_VERIFY(settings);
        LanguageSettingsScreen *languages = co_await w.reach<LanguageSettingsScreen>(QStringLiteral("settings_language"), [&] { settings->languageRow()->click(); });
        VH_CO_VERIFY(languages);
        co_await w.back();
        ThemeSettingsScreen *themes = co_await w.reach<ThemeSettingsScreen>(QStringLiteral("settings_theme"), [&] { settings->themeRow()->click(); });
        VH_CO_VERIFY(themes);
        // Every theme is offered.
        VH_CO_VERIFY(themes->blueRow()->isVisible() && themes->whiteRow()->isVisible() && themes->darkRow()->isVisible());
        co_await w.back();
        AppVersionScreen *version = co_await w.reach<AppVersionScreen>(QStringLiteral("settings_version"), [&] { settings->versionRow()->click(); });
        VH_CO_VERIFY(version);
        // On demand the version row still offers the update; with no browser to open the page,
        // Update says so.
        const bool idle = co_await waitFor([&] { return !version->isChecking(); }, 30s);
        VH_CO_VERIFY(idle);
        version->updateRow()->click();
        UpdateDialog *update = nullptr;
        const bool offered = co_await waitFor([&] { return (update = w.window()->findChild<UpdateDialog *>()) && update->isVisible(); }, 30s);
        VH_CO_VERIFY(offered);
        co_await w.quiet();
        w.shoot(QStringLiteral("update_dialog"));
        update->updateButton()->click();
        const bool told = co_await waitFor([&] {
            QWidget *error = w.window()->findChild<QWidget *>(QStringLiteral("updateDialogError"));
            return error && error->isVisible();
        }, 20s);
        VH_CO_VERIFY(told);
        co_await w.quiet();
        w.shoot(QStringLiteral("update_no_browser"));
        update->laterButton()->click();
        co_await w.quiet();
        VH_CO_VERIFY(co_await w.settledOn<AppVersionScreen>() == version);
        co_await w.back();
        MobileFeedbackScreen *feedback = co_await w.reach<MobileFeedbackScreen>(QStringLiteral("settings_feedback"), [&] { settings->feedbackRow()->click(); });
        VH_CO_VERIFY(feedback);
        // The category drop-down opens the app's own list under the field.
        feedback->categoryBox()->showPopup();
        co_await QCoro::sleepFor(400ms);
        QWidget *categories = feedback->categoryBox()->view()->window();
        VH_CO_VERIFY(categories && categories->isVisible());
        w.shootPart(QStringLiteral("settings_feedback_categories"), categories);
        feedback->categoryBox()->hidePopup();
        co_await QCoro::sleepFor(300ms);
        co_await w.back();
        PrivacyPolicyScreen *privacy = co_await w.reach<PrivacyPolicyScreen>(QStringLiteral("settings_privacy"), [&] { settings->privacyRow()->click(); });
        VH_CO_VERIFY(privacy);
        co_await w.back();

        // A tab bar hidden by scrolling down comes back at the top of the page.
        auto *chrome = qobject_cast<BottomChrome *>(w.shell->bottomChrome());
        VH_CO_VERIFY(chrome);
        QScrollArea *settingsScroll = nullptr;
        for (QScrollArea *area : settings->findChildren<QScrollArea *>())
            if (area->isVisible() && (!settingsScroll || area->verticalScrollBar()->maximum() > settingsScroll->verticalScrollBar()->maximum()))
                settingsScroll = area;
        VH_CO_VERIFY(settingsScroll);
        if (settingsScroll->verticalScrollBar()->maximum() > int(BottomChrome::kScrollCollapseDistance)) {
            for (int step = 1; step <= 6; ++step) {
                settingsScroll->verticalScrollBar()->setValue(step * settingsScroll->verticalScrollBar()->maximum() / 6);
                co_await QCoro::sleepFor(40ms);
            }
            const bool hidden = co_await waitFor([&] { return chrome->visibleTabBarFraction() < 0.05 && chrome->isTabBarSettled(); }, 20s);
            VH_CO_VERIFY(hidden);
            for (int step = 5; step >= 0; --step) {
                settingsScroll->verticalScrollBar()->setValue(step * settingsScroll->verticalScrollBar()->maximum() / 6);
                co_await QCoro::sleepFor(40ms);
            }
            const bool back = co_await waitFor([&] { return chrome->visibleTabBarFraction() > 0.99 && chrome->isTabBarSettled(); }, 20s);
            VH_CO_VERIFY2(back, qPrintable(QString::number(chrome->visibleTabBarFraction())));
        }

        // A toast is opaque: the text beneath does not show through it.
        ToastUtils::show(settings, S::of(settings).remoteControlDeviceNotConnected());
        QWidget *toast = nullptr;
        const bool toasted = co_await waitFor([&] { return (toast = w.window()->findChild<QWidget *>(QStringLiteral("toast"))) && toast->isVisible(); }, 20s);
        VH_CO_VERIFY(toasted);
        co_await w.quiet();
        {
            const QImage shot = w.window()->grab().toImage();
            const QPoint inside = toast->mapTo(w.window(), QPoint(8, toast->height() / 2)) * shot.devicePixelRatio();
            const QColor seen = shot.pixelColor(inside);
            const QColor ground = ThemePalette::of(toast).toastBackground;
            const int off = std::abs(seen.red() - ground.red()) + std::abs(seen.green() - ground.green()) + std::abs(seen.blue() - ground.blue());
            VH_CO_VERIFY2(off <= 6, qPrintable(seen.name() + QStringLiteral(" against ") + ground.name()));
        }
        w.shoot(QStringLiteral("toast"));

        // Discover's apps, each with its drawn mark and name.
        co_await w.tab(MainTabView::discover);
        DiscoverScreen *discover = qobject_cast<DiscoverScreen *>(w.shell->tabRootPage(MainTabView::discover));
        VH_CO_VERIFY(discover);
        const bool discovered = co_await waitFor([&] { return !discover->isLoading(); }, 30s);
        VH_CO_VERIFY(discovered);
        discover->_selectDiscoverTab(1);
        co_await w.quiet();
        w.shoot(QStringLiteral("discover_apps"));
        discover->_selectDiscoverTab(2);
        co_await w.quiet();
        w.shoot(QStringLiteral("discover_cloud"));
        discover->_selectDiscoverTab(0);

        co_await w.tab(MainTabView::search);
        SearchScreen *search = nullptr;
        const bool searchShown = co_await waitFor([&] {
            search = qobject_cast<SearchScreen *>(w.shell->tabRootPage(MainTabView::search));
            return search && search->isVisible() && !search->isLoading();
        }, 30s);
        VH_CO_VERIFY(searchShown);
        w.shoot(QStringLiteral("search"));
        search->_enterSearchMode();
        search->field()->setText(QStringLiteral("Album 2"));
        QTest::keyClick(search->field(), Qt::Key_Return);
        SearchHistoryScreen *results = nullptr;
        const bool found = co_await waitFor([&] {
            results = w.window()->findChild<SearchHistoryScreen *>();
            return results && results->isVisible() && results->tabBody(0) == SearchHistoryScreen::TabBody::results && results->tabModel(0)->rowCount() > 2;
        }, 30s);
        VH_CO_VERIFY(found);
        co_await w.quiet();
        w.shoot(QStringLiteral("search_results"));
        co_await w.switchToChineseAndCheck(QStringLiteral("search_results"));

        co_await w.tab(MainTabView::home);
        VH_CO_VERIFY(co_await waitFor([&] { return homeButton(w.shell, QStringLiteral("home-feature-files")) != nullptr; }, 20s));
        FileStorageListScreen *hub = co_await w.reach<FileStorageListScreen>(QStringLiteral("files"), [&] { homeButton(w.shell, QStringLiteral("home-feature-files"))->click(); });
        VH_CO_VERIFY(hub);
        const bool storages = co_await waitFor([&] { return !hub->isLoading() && hub->storages().size() >= 2; }, 20s);
        VH_CO_VERIFY(storages);
        LocalStorageBrowseScreen *volume = co_await w.reach<LocalStorageBrowseScreen>(QStringLiteral("files_usb"), [&] {
            static_cast<QAbstractButton *>(hub->entries().at(2))->click();
        });
        VH_CO_VERIFY(volume);
        co_await w.back();
        ServerListScreen *servers = co_await w.reach<ServerListScreen>(QStringLiteral("files_servers"), [&] {
            static_cast<QAbstractButton *>(hub->entries().at(hub->entries().size() - 2))->click();
        });
        VH_CO_VERIFY(servers);
        co_await w.back();
        // The CD's track list, as the hub's CD entry opens it.
        CdTrackListScreen *cd = co_await w.reach<CdTrackListScreen>(QStringLiteral("files_cd"), [&] { CdTrackListScreen::open(hub); });
        VH_CO_VERIFY(cd);
        co_await w.backToTab();
        QuickAppsManagementScreen *apps = co_await w.reach<QuickAppsManagementScreen>(QStringLiteral("quick_apps"), [&] {
            QuickAppsManagementScreen::open(w.shell->tabRootPage(MainTabView::home), w.app->quickAppsProvider());
        });
        VH_CO_VERIFY(apps);
        const bool appsListed = co_await waitFor([&] { return !w.app->quickAppsProvider()->isLoading(); }, 20s);
        VH_CO_VERIFY(appsListed);
        // A list page keeps to the content column in a wide window.
        QWidget *appsList = apps->findChild<QWidget *>(QStringLiteral("quick-apps-list"));
        VH_CO_VERIFY(appsList);
        VH_CO_VERIFY2(appsList->width() <= 720, qPrintable(QString::number(appsList->width())));
        // An app the player reports in two categories is listed once.
        QStringList appNames;
        for (QWidget *row : apps->findChildren<QWidget *>())
            if (row->objectName().startsWith(QLatin1String("quick-app-row-")))
                if (auto *name = row->findChild<ThemedLabel *>())
                    appNames << name->toolTip().trimmed().toCaseFolded();
        VH_CO_VERIFY(appNames.size() > 2);
        VH_CO_VERIFY2(QSet<QString>(appNames.begin(), appNames.end()).size() == appNames.size(), qPrintable(appNames.join(u',')));

        // Picked apps show on Home, their names under their tiles (put back afterwards).
        QuickAppsProvider *quick = w.app->quickAppsProvider();
        QList<QuickAppOption> picked;
        for (const QuickAppOption &option : quick->streamingApps() + quick->apps())
            if (!quick->isSelected(option) && picked.size() < 5)
                picked.append(option);
        for (const QuickAppOption &option : picked)
            co_await quick->setSelected(option, true);
        co_await w.backToTab();
        // Home rebuilds its sections when it refreshes, so the section is looked up once Home is
        // at rest, right before it is shot.
        HomeQuickAppsSection *section = nullptr;
        const auto sectionShown = [&] {
            auto *home = qobject_cast<HomeScreen *>(w.shell->tabRootPage(MainTabView::home));
            section = home && !home->isRefreshRunning() ? home->findChild<HomeQuickAppsSection *>() : nullptr;
            return section && section->list()->count() == picked.size() + 1;
        };
        VH_CO_VERIFY(co_await waitFor(sectionShown, 20s));
        co_await w.quiet();
        VH_CO_VERIFY(co_await waitFor(sectionShown, 20s));
        w.shootPart(QStringLiteral("home_quick_apps"), section);
        for (const QuickAppOption &option : picked)
            co_await quick->setSelected(option, false);
    }
};

class AppWalkPlayerShotsTest : public AppWalkPagesBase {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { startSim("127.0.88.1", "VLM0000093"); }
    void cleanupTestCase() { m_sim.reset(); }
    void walk_data() { addLookRows(); }
    void walk() { run(&AppWalkPagesBase::player); }
};

class AppWalkLibraryShotsTest : public AppWalkPagesBase {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { startSim("127.0.88.2", "VLM0000094"); }
    void cleanupTestCase() { m_sim.reset(); }
    void walk_data() { addLookRows(); }
    void walk() { run(&AppWalkPagesBase::library); }
};

class AppWalkDeviceShotsTest : public AppWalkPagesBase {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { startSim("127.0.88.3", "VLM0000095"); }
    void cleanupTestCase() { m_sim.reset(); }
    void walk_data() { addLookRows(); }
    void walk() { run(&AppWalkPagesBase::device); }
};

// A desktop without a browser: nothing opens.
class NoBrowser : public UrlLauncherPlugin {
public:
    bool isAvailable() const override { return true; }
    bool canLaunch(const QUrl &) const override { return false; }
    bool launch(const QUrl &) override { return false; }
};

class AppWalkAppPagesShotsTest : public AppWalkPagesBase {
    Q_OBJECT
    settingstab::UpdateServer m_server;
    NoBrowser m_noBrowser;
private Q_SLOTS:
    void initTestCase()
    {
        startSim("127.0.88.4", "VLM0000096");
        QVERIFY(m_server.start(QStringLiteral("127.0.88.5")));
        m_update = &m_server;
        PlatformPlugins::set(PluginKind::UrlLauncher, &m_noBrowser);
    }
    void cleanupTestCase()
    {
        PlatformPlugins::set(PluginKind::UrlLauncher, nullptr);
        m_sim.reset();
    }
    // Every walk starts with nothing newer on the server, as the demo's does.
    void init()
    {
        m_server.serve(settingstab::updateDoc(QStringLiteral("1.1.1"), 1));
        m_updateChecksBefore = m_server.fake.records(QString::fromLatin1(VersionService::kDocumentPath)).size();
    }
    void walk_data() { addLookRows(); }
    void walk() { run(&AppWalkPagesBase::appPages); }
};

VH_TEST_CLASS(AppWalkPlayerShotsTest)
VH_TEST_CLASS(AppWalkLibraryShotsTest)
VH_TEST_CLASS(AppWalkDeviceShotsTest)
VH_TEST_CLASS(AppWalkAppPagesShotsTest)

#include "app_walk_pages_screenshots_test.moc"
