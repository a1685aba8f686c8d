#include "data/models/music_model.h"
#include "data/models/third_party_music_info.h"
#include "data/services/websocket_service.h"
#include "generated/l10n/app_localizations.h"
#include "kugoumusic/presentation/widgets/kugou_audition_vip.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "screens/music_screen/music_screen.h"
#include "screens/music_screen/music_screen_options.h"
#include "kit/widgets/music/edit_song_information_dialog.h"
#include "kit/widgets/music/music_options_bottom_sheet.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "providers/music_provider_test_support.h"
#include "providers/theme_provider.h"
#include "support/test_registry.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QVBoxLayout>

#include <nlohmann/json.hpp>

#include <memory>

namespace {

QString shotDir()
{
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/now_playing"));
    QDir().mkpath(dir);
    return dir;
}

MusicModel librarySong()
{
    MusicModel::Overrides o;
    o.artist = QStringLiteral("Blue Meridian");
    o.album = QStringLiteral("Tidal Lines");
    o.format = QStringLiteral("FLAC");
    o.genre = QStringLiteral("Jazz");
    o.sampleRate = 96000;
    o.bitDepth = 24;
    o.channels = 2;
    o.duration = 254000;
    return MusicModel(QStringLiteral("Echo River"),
                      QStringLiteral("/storage/usb/Music/Blue Meridian/Tidal Lines/03 Echo River (Harbour Session).flac"))
        .copyWith(o);
}

// The page with its root navigator in one theme and language.
struct World {
    std::unique_ptr<WebSocketService> ws = std::make_unique<WebSocketService>();
    std::unique_ptr<MusicProvider> music = std::make_unique<MusicProvider>(nullptr, ws.get());
    MdnsDeviceProvider connection;
    ThemeProvider theme;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    Navigator *root = nullptr;
    QPointer<MusicScreen> screen;

    World(AppTheme t, Qt::LayoutDirection direction)
    {
        theme.setTheme(t);
        window->setLayoutDirection(direction);
        window->resize(402, 874);
        AppScope::publish(window.get(), &theme);
        AppScope::publish(window.get(), music.get());
        AppScope::publish(window.get(), &connection);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root = new Navigator(window.get());
        layout->addWidget(root);
    }
    bool open()
    {
        MusicProvider *m = music.get();
        MdnsDeviceProvider *c = &connection;
        root->push(new AppPageRoute([this, m, c]() -> QWidget * {
            screen = new MusicScreen(MusicScreen::Providers{m, c, nullptr, nullptr});
            return screen;
        }));
        window->show();
        return QTest::qWaitForWindowExposed(window.get())
               && QTest::qWaitFor([this] { return screen && !root->isTransitionRunning(); }, vhtest::waitBudget(3000));
    }
    bool settled()
    {
        return QTest::qWaitFor([this] { return root->routes().size() == 2 && !root->isTransitionRunning(); }, vhtest::waitBudget(3000));
    }
    void save(const QString &name)
    {
        QTest::qWait(150);
        const QImage image = window->grab().toImage();
        QVERIFY(vhtest::saveShot(image, QDir(shotDir()).filePath(name + QStringLiteral(".png"))));
    }
};

void addRows()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<QString>("language");
    for (AppTheme t : {AppTheme::dark, AppTheme::blue, AppTheme::white})
        for (const char *lang : {"en", "zh", "ar"})
            QTest::newRow(qPrintable(ThemeProvider::themeName(t).toLower() + u'_' + QString::fromLatin1(lang)))
                << int(t) << QString::fromLatin1(lang);
}

QString suffixOf(int theme, const QString &language)
{
    return language + u'_' + ThemeProvider::themeName(AppTheme(theme)).toLower();
}

} // namespace

// The option sheet and the details sheet of the now-playing page, in three themes and three languages.
class NowPlayingOptionsScreenshotsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanupTestCase() { S::activate(QStringLiteral("en")); }
    void sheets_data() { addRows(); }
    void sheets()
    {
        QFETCH(int, theme);
        QFETCH(QString, language);
        QVERIFY(S::activate(language));
        World w(AppTheme(theme), language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        w.music->setCurrentPlayingMusic(librarySong());
        QVERIFY(w.open());
        MusicOptionsBottomSheet::Flags flags;
        flags.showAddToPlaylist = false;
        flags.showEditSongAction = true;
        MusicOptionsBottomSheet::show(w.screen, librarySong(), [](const QString &, const MusicModel &) {}, flags);
        QVERIFY(w.settled());
        w.save(QStringLiteral("options_sheet_") + suffixOf(theme, language));
        w.root->pop();
        QTRY_VERIFY_WITH_TIMEOUT(w.root->routes().size() == 1 && !w.root->isTransitionRunning(), vhtest::waitBudget(3000));
        w.screen->_showMusicDetailBottomSheet(librarySong(), std::nullopt);
        QVERIFY(w.settled());
        w.save(QStringLiteral("details_sheet_") + suffixOf(theme, language));
    }
};

// The song editor and a Kugou HiFi preview clip with its badge and membership button, in three
// themes and three languages.
class NowPlayingEditorScreenshotsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanupTestCase() { S::activate(QStringLiteral("en")); }
    void editorAndPreview_data() { addRows(); }
    void editorAndPreview()
    {
        QFETCH(int, theme);
        QFETCH(QString, language);
        QVERIFY(S::activate(language));
        const Qt::LayoutDirection direction = language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight;
        {
            World w(AppTheme(theme), direction);
            w.music->setCurrentPlayingMusic(librarySong());
            QVERIFY(w.open());
            [](QWidget *context) -> QCoro::Task<> {
                const std::optional<SongInformationEdit> edit = co_await EditSongInformationDialog::show(context, librarySong());
                Q_UNUSED(edit);
            }(w.screen);
            QVERIFY(w.settled());
            w.save(QStringLiteral("song_editor_") + suffixOf(theme, language));
            w.root->pop();
            QTRY_VERIFY_WITH_TIMEOUT(w.root->routes().size() == 1 && !w.root->isTransitionRunning(), vhtest::waitBudget(3000));
        }
        World w(AppTheme(theme), direction);
        MusicProviderTestAccess::setThirdParty(*w.music, ThirdPartyMusicInfo::fromJson(nlohmann::ordered_json{
                                                             {"title", "青花瓷"}, {"artist", "周杰伦"},
                                                             {"source", "com.velmora.kugouhifi"},
                                                             {"metadataKeySource", "com.velmora.kugouhifi"},
                                                             {"isAudition", true}, {"format", "flac"},
                                                             {"qualityLabel", "无损"}, {"sampleRate", 44100},
                                                             {"bitDepth", 16}, {"channels", 2}}));
        QVERIFY(w.open());
        QTRY_VERIFY_WITH_TIMEOUT(w.screen->kugouVipButton()->isVisible(), vhtest::waitBudget(3000));
        w.save(QStringLiteral("kugou_preview_") + suffixOf(theme, language));
    }
};

VH_TEST_CLASS(NowPlayingOptionsScreenshotsTest)
VH_TEST_CLASS(NowPlayingEditorScreenshotsTest)
#include "now_playing_options_screenshots_test.moc"
