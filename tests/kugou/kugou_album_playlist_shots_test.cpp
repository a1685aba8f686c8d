/*
 * Renders the album and playlist pages and their sheets and dialogs offscreen, and saves a picture
 * of each state for every pair of language and theme. Pages sit in a fresh Window, load from the
 * fake open API and are grabbed once the wanted state is reached; overlays are built from fixed
 * data and go through shootOverlay. A test fails when a state is not reached in time or a picture
 * is nearly one colour; how the pictures look is left to the eye. Language, layout direction and
 * endpoint are shared by the process, so the code sets them before building widgets and puts them
 * back afterwards.
 */
#include "kugou/kugou_test_support.h"
#include "generated/l10n/app_localizations.h"
#include "kugou/support/kugou_detail_fixtures.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "kugoumusic/data/models/kugou_mine_playlist_models.h"
#include "kugoumusic/data/models/kugou_search_result_models.h"
#include "kugoumusic/data/services/kugou_auth_service.h"
#include "kugoumusic/presentation/pages/kugou_album_detail_page.h"
#include "kugoumusic/presentation/pages/kugou_playlist_detail_page.h"
#include "kugoumusic/presentation/widgets/kugou_album_song_list.h"
#include "kugoumusic/presentation/widgets/kugou_detail_openers.h"
#include "kugoumusic/presentation/widgets/kugou_playlist_dialogs.h"
#include "kugoumusic/presentation/widgets/kugou_playlist_picker_sheet.h"
#include "kugoumusic/presentation/widgets/kugou_singer_picker_sheet.h"
#include "kugoumusic/presentation/widgets/kugou_song_action_sheet.h"
#include "kugoumusic/presentation/widgets/kugou_song_action_sheet_args.h"
#include "kugoumusic/presentation/widgets/kugou_sort_bottom_sheet.h"
#include "kit/navigation/app_scope.h"
#include "kit/widgets/common/kit_style.h"
#include "providers/music_provider.h"
#include "providers/theme_provider.h"

#include "sim_bridge_routes.h"
#include "support/test_registry.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

using namespace kugoutest;
using kugoufake::KugouOpenApiFake;

namespace {

// These addresses differ from those of the album page test, so the two classes do not compete for
// the same listeners.
const QString kPlayerHost = QStringLiteral("127.0.76.31");
const QHostAddress kApiHost(QStringLiteral("127.0.76.32"));
// Nothing listens here: the album page's failed state.
const QString kDeadEndpoint = QStringLiteral("http://127.0.76.33:9/");

// Screenshots go to the temporary folder, never into a checkout.
QString shotDir()
{
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/velmora-kugou-shots"));
    // mkpath also succeeds when the folder already exists, so every save can ask for it.
    QDir().mkpath(dir);
    return dir;
}

// Grabs the widget and samples every seventh pixel in both directions; a 402 x 874 image gives 58
// x 125 = 7250 samples. With only one or two colours among them the page counts as not drawn: the
// result is false and no picture is written. Small details can fall between the samples, so this
// catches empty pictures, not wrong ones.
bool save(QWidget *widget, const QString &name)
{
    const QImage image = widget->grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    return colours.size() > 2 && vhtest::saveShot(image, QDir(shotDir()).filePath(name + QStringLiteral(".png")));
}

KugouAlbumPageInputs album(const char *id)
{
    return KugouAlbumPageInputs{QString::fromUtf8(id), QStringLiteral("夜色漫游"), QString(), QStringLiteral("Mira Vale"), QString(), QString(), QString(), QString()};
}

// The argument order differs from the struct's: extraId and title come last here, but second and
// third in the inputs.
KugouPlaylistPageInputs playlist(const char *id, KugouPlaylistSongSource source, qint64 count, const char *extraId, const char *title)
{
    return KugouPlaylistPageInputs{QString::fromUtf8(id), QString::fromUtf8(extraId), QString::fromUtf8(title), QString(), QStringLiteral("精心挑选"),
                                   source, count};
}

// Ids run from s700 upwards and names repeat after ten, so singers(10) shows each name once, in
// Latin and Chinese script.
QList<KugouSongSinger> singers(int count)
{
    static const char *names[] = {"Ana Reyes", "Mira Vale", "林间", "The Quiet Hours", "Noor Hadid", "北岛之声", "Lena Park", "Kai Moreno", "夏至", "Otto Brandt"};
    QList<KugouSongSinger> out;
    for (int i = 0; i < count; ++i)
        out << KugouSongSinger{QStringLiteral("s%1").arg(700 + i), QString::fromUtf8(names[i % 10]), QString()};
    return out;
}

} // namespace

// The album and playlist pages offscreen in three themes and in English, Chinese and Arabic:
// loaded, first loading, failed, pinned after a scroll, a self-built playlist without songs;
// and the song sheet (default and custom rows), the singer picker, the playlist picker, the
// name and delete dialogs and the sort sheet. The pictures are written under the temporary
// folder to be looked at.
class KugouAlbumPlaylistShotsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    KugouOpenApiFake m_fake;

    // A host widget with its own theme and music providers, so each picture starts from fresh
    // state. The providers are published in the constructor, before a page can be created under
    // the host, and withdrawn in the destructor while all members are still alive. Widgets added
    // to the layout become children of the host and are deleted with it.
    struct Window {
        QWidget host;
        ThemeProvider theme;
        MusicProvider music;
        Window(AppTheme t, bool rtl, QSize size = QSize(402, 874))
        {
            theme.setTheme(t);
            AppScope::publish(&host, &theme);
            AppScope::publish(&host, &music);
            host.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
            host.resize(size);
            // Giving the host as parent installs this layout on it. shootOverlay relies on it
            // being a QVBoxLayout.
            auto *layout = new QVBoxLayout(&host);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        ~Window()
        {
            AppScope::unpublish(&host, &music);
            AppScope::unpublish(&host, &theme);
        }
    };

    // A sheet or a dialog on a dimmed backdrop, as it sits over a page.
    static bool shootOverlay(QWidget *overlay, const QString &name, AppTheme theme, bool rtl, bool bottom)
    {
        // The caller builds the overlay before this window exists, so the overlay meets the
        // published theme and music only once it is added below. Adding it also hands it to the
        // host, which deletes it on return; callers must not use the pointer afterwards.
        Window window(theme, rtl, QSize(402, 874));
        QPalette dim = window.host.palette();
        dim.setColor(QPalette::Window, QColor(0x3a, 0x3a, 0x3a));
        window.host.setPalette(dim);
        window.host.setAutoFillBackground(true);
        auto *layout = static_cast<QVBoxLayout *>(window.host.layout());
        // With bottom set, a single stretch above pushes the overlay to the lower edge like a
        // sheet. Otherwise equal stretches centre it like a dialog, and the side margins of 28
        // leave 402 - 56 = 346 pixels of width.
        if (bottom) {
            layout->addStretch(1);
            layout->addWidget(overlay);
        } else {
            layout->setContentsMargins(28, 0, 28, 0);
            layout->addStretch(1);
            layout->addWidget(overlay);
            layout->addStretch(1);
        }
        window.host.show();
        // Lets the event loop lay out and paint the overlay before it is grabbed.
        QTest::qWait(60);
        return save(&window.host, name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        KitStyle::install();
        QString error;
        m_sim = startPlayer(kPlayerHost, &error);
        QVERIFY2(m_sim, qPrintable(error));
        QVERIFY(m_fake.start(kApiHost));
        m_fake.setPkey(QStringLiteral("kgpk_test_5e1f"));
        kugoufake::installDetailPageRoutes(m_fake, QString());
        selectPlayer(kPlayerHost);
        resetRuntime();
        setConfig(ConfigKeys::kugouOpenApiEndpoint, m_fake.baseUrl());
        // Stored once for all rows, as nothing in this class signs out.
        storeLogin(QStringLiteral("884213007"), QStringLiteral("tok"));
    }

    void cleanupTestCase()
    {
        DeviceClients::instance().http().clearMdnsDevice();
        m_sim.reset();
        // Both settings would otherwise carry over from the last row, Arabic and right to left,
        // into test classes that run later in the same process.
        S::activate(QStringLiteral("en"));
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }

    void shots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("theme");
        // Three languages by three themes make nine rows. The theme travels as an int and is cast
        // back in shots().
        for (const char *lang : {"en", "zh", "ar"})
            for (AppTheme t : {AppTheme::blue, AppTheme::white, AppTheme::dark})
                QTest::newRow(qPrintable(QString::fromLatin1(lang) + u'_' + ThemeProvider::themeName(t).toLower())) << QString::fromLatin1(lang) << int(t);
    }
    void shots()
    {
        QFETCH(QString, language);
        QFETCH(int, theme);
        // Language and direction are set before any widget is built, so texts and layouts start
        // out right. Only Arabic runs right to left.
        S::activate(language);
        const bool rtl = language == QLatin1String("ar");
        QApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        const AppTheme t = AppTheme(theme);
        // The tag ends every picture's name, which keeps the nine rows from overwriting each
        // other's files.
        const QString tag = language + u'_' + ThemeProvider::themeName(t).toLower();

        {
            // Each block closes its window before the next one opens, so only one page is alive at
            // a time.
            Window window(t, rtl);
            auto *page = new KugouAlbumDetailPage(album("a101"), &window.host);
            window.host.layout()->addWidget(page);
            window.host.show();
            // Taken before the event loop has run again, so no answer can have been handled and
            // the page is still in its first loading state.
            QVERIFY(save(&window.host, QStringLiteral("kugou_album_loading_") + tag));
            // 20 songs are one full page of the answer, which shows that the first load has
            // succeeded and not just ended.
            QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading() && page->songs().size() == 20, 10000);
            QTest::qWait(120);
            QVERIFY(save(&window.host, QStringLiteral("kugou_album_") + tag));
            // Scrolls far enough for the title to leave the top, then waits for the pinned bar.
            // The extra 300 ms give anything still moving time to come to rest before the picture.
            page->scrollArea()->verticalScrollBar()->setValue(420);
            QTRY_VERIFY_WITH_TIMEOUT(page->pinnedHeaderVisible(), 3000);
            QTest::qWait(300);
            QVERIFY(save(&window.host, QStringLiteral("kugou_album_pinned_") + tag));
        }
        {
            Window window(t, rtl);
            // The endpoint is switched before the page is created, so its first request already
            // goes to the dead address.
            setConfig(ConfigKeys::kugouOpenApiEndpoint, kDeadEndpoint);
            auto *page = new KugouAlbumDetailPage(album("a103"), &window.host);
            window.host.layout()->addWidget(page);
            window.host.show();
            QTRY_VERIFY_WITH_TIMEOUT(page->failureText().has_value(), 15000);
            // Put back as soon as the failure shows, because the playlist blocks below and the
            // following rows need the fake again.
            setConfig(ConfigKeys::kugouOpenApiEndpoint, m_fake.baseUrl());
            QTest::qWait(80);
            QVERIFY(save(&window.host, QStringLiteral("kugou_album_failed_") + tag));
        }
        {
            Window window(t, rtl);
            auto *page = new KugouPlaylistDetailPage(playlist("pl401", KugouPlaylistSongSource::regular, 0, "", "Hi-Res 发烧试音"), &window.host);
            window.host.layout()->addWidget(page);
            window.host.show();
            // Songs are required here, so an empty or failed answer times out instead of giving a
            // misleading picture.
            QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading() && !page->songs().isEmpty(), 10000);
            QTest::qWait(120);
            QVERIFY(save(&window.host, QStringLiteral("kugou_playlist_") + tag));
        }
        {
            Window window(t, rtl);
            auto *page = new KugouPlaylistDetailPage(playlist("up3", KugouPlaylistSongSource::selfBuilt, 0, "", "空歌单"), &window.host);
            window.host.layout()->addWidget(page);
            window.host.show();
            // Only the end of loading is awaited, as this playlist is meant to stay empty and a
            // wait for songs would time out.
            QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 10000);
            QTest::qWait(120);
            QVERIFY(save(&window.host, QStringLiteral("kugou_playlist_own_empty_") + tag));
        }

        // The actions are left empty because the rows are only drawn here and never tapped.
        const QList<KugouSongActionSheetOption> defaults = {
            {QStringLiteral("添加到当前播放"), QStringLiteral("assets/images/icon_add_play.png"), {}},
            {QStringLiteral("收藏"), QStringLiteral("assets/images/icon_collection_yes.png"), {}},
            {QStringLiteral("添加到自建歌单"), QStringLiteral("assets/images/svg/icon_add_net_collection.svg"), {}},
            {QStringLiteral("歌手"), QStringLiteral("assets/images/icon_net_singer.png"), {}},
            {QStringLiteral("专辑"), QStringLiteral("assets/images/icon_net_album.png"), {}},
        };
        QVERIFY(shootOverlay(new KugouSongActionSheet(QStringLiteral("Midnight Avenue"), QStringLiteral("Mira Vale · Night Drive"), QString(), false, defaults),
                             QStringLiteral("kugou_song_sheet_") + tag, t, rtl, true));
        // Of these rows only the delete text comes from the translations, so it follows the active
        // language while the others stay Chinese.
        const QList<KugouSongActionSheetOption> custom = {
            {QStringLiteral("添加到当前播放列表"), QStringLiteral("assets/images/icon_add_play.png"), {}},
            {QStringLiteral("取消收藏"), QStringLiteral("assets/images/icon_collection_yes.png"), {}},
            {S::of().deletePlaylist(), QStringLiteral("assets/images/icon_delete.png"), {}},
            {QStringLiteral("收藏"), QStringLiteral("assets/images/no_such_icon.png"), {}},
        };
        QVERIFY(shootOverlay(new KugouSongActionSheet(QStringLiteral("周末自建"), QString(), QString(), true, custom),
                             QStringLiteral("kugou_song_sheet_custom_") + tag, t, rtl, true));
        // Two and ten singers show the sheet both short and long.
        QVERIFY(shootOverlay(new KugouSingerPickerSheet(singers(2)), QStringLiteral("kugou_singer_picker_2_") + tag, t, rtl, true));
        QVERIFY(shootOverlay(new KugouSingerPickerSheet(singers(10)), QStringLiteral("kugou_singer_picker_10_") + tag, t, rtl, true));
        QVERIFY(shootOverlay(new KugouPlaylistPickerSheet({KugouMinePlaylist{QStringLiteral("up1"), QStringLiteral("周末自建"), QString(), 3, QString(), QStringLiteral("ue1")},
                                                           KugouMinePlaylist{QStringLiteral("up2"), QStringLiteral("Road Trip"), QString(), 45, QString(), QStringLiteral("ue2")}}),
                             QStringLiteral("kugou_playlist_picker_") + tag, t, rtl, true));
        // With no playlists at all, the sheet has to draw its empty state.
        QVERIFY(shootOverlay(new KugouPlaylistPickerSheet({}), QStringLiteral("kugou_playlist_picker_none_") + tag, t, rtl, true));
        // The last argument is false for the two dialogs, which centres them; the sheets pass true
        // and sit at the bottom.
        QVERIFY(shootOverlay(new KugouPlaylistNameDialog(S::of().kugouRenamePlaylist(), QStringLiteral("周末自建")), QStringLiteral("kugou_name_dialog_") + tag, t,
                             rtl, false));
        QVERIFY(shootOverlay(new KugouPlaylistDeleteDialog(QStringLiteral("Road Trip")), QStringLiteral("kugou_delete_dialog_") + tag, t, rtl, false));
        // The final 1 matches the value of the second option, not the first, so the picture shows
        // a choice other than the default order.
        QVERIFY(shootOverlay(new KugouSortBottomSheet(QStringLiteral("排序方式"), {{0, QStringLiteral("默认排序")}, {1, QStringLiteral("智能排序")}}, 1),
                             QStringLiteral("kugou_sort_sheet_") + tag, t, rtl, true));
    }
};

VH_TEST_CLASS(KugouAlbumPlaylistShotsTest)
#include "kugou_album_playlist_shots_test.moc"
