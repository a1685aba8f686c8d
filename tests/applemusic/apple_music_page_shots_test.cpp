#include "applemusic/data/config/apple_music_local_config.h"
#include "applemusic/presentation/pages/apple_music_home_tab.h"
#include "applemusic/presentation/pages/apple_music_page.h"
#include "applemusic/presentation/state/apple_music_home_provider.h"
#include "applemusic/presentation/state/apple_music_playback_state_provider.h"
#include "applemusic/presentation/widgets/apple_music_module_section.h"
#include "applemusic/presentation/widgets/apple_music_playback_scope.h"

#include "core/config/app_config.h"
#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_scope.h"
#include "providers/theme_provider.h"

#include "device_simulator.h"
#include "sim_bridge_routes.h"
#include "support/apple_home_fixtures.h"
#include "support/apple_player.h"
#include "support/coro_test.h"
#include "support/test_registry.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroTimer>

using namespace std::chrono_literals;
using Login = devicesim::SimBridges::Apple::Login;
using vhtest::FakeAppleMusicApi;
namespace fx = vhtest::applefix;

namespace {

const QString kAppleMusicPageShotsPlayer = QStringLiteral("127.0.175.8");
const QString kAppleMusicPageShotsApi = QStringLiteral("127.0.175.9");

QCoro::Task<bool> waitUntil(std::function<bool()> done, int ms = 8000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ::vhtest::waitBudget(ms))
            co_return false;
        co_await QCoro::sleepFor(10ms);
    }
    co_return true;
}

// Screenshots go to the temporary folder, never into a checkout.
QString shotDir()
{
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/velmora-apple-shots"));
    QDir().mkpath(dir);
    return dir;
}

bool save(QWidget *widget, const QString &name)
{
    const QImage image = widget->grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    return colours.size() > 2 && vhtest::saveShot(image, QDir(shotDir()).filePath(name + QStringLiteral(".png")));
}

QString report(const QString &state, const QString &songId, const QString &requestId)
{
    return QStringLiteral(R"({"type":"appleMusicPlaybackState","state":"%1","requestId":"%2","songId":"%3"})").arg(state, requestId, songId);
}

} // namespace

// The Apple Music page offscreen in three themes and in English, Chinese and Arabic: loading,
// the need-login page (normal and after a time-out), the Home tab full, with the genres still
// loading and with a failed row, the configuration view, and cards preparing, playing and
// unplayable. The pictures are written under the temporary folder to be looked at.
class AppleMusicPageShotsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    std::unique_ptr<FakeAppleMusicApi> m_api;

    struct Window {
        QWidget host;
        ThemeProvider theme;
        explicit Window(AppTheme t, bool rtl)
        {
            theme.setTheme(t);
            AppScope::publish(&host, &theme);
            host.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
            host.resize(900, 820);
            auto *layout = new QVBoxLayout(&host);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        ~Window() { AppScope::unpublish(&host, &theme); }
        AppleMusicPage *open()
        {
            auto *page = new AppleMusicPage(&host);
            host.layout()->addWidget(page);
            host.show();
            return page;
        }
    };

    void arrange(int previewDelayMs, const QString &failing)
    {
        m_api->clearRoutes();
        fx::HomeFixtureOptions options;
        options.genreCount = 12;
        options.imageBase = m_api->baseUrl();
        options.previewDelayMs = previewDelayMs;
        options.failingChartType = failing;
        fx::installHomeFixtures(*m_api, options);
        fx::installCoverPictures(*m_api);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_sim = vhtest::startApplePlayer(kAppleMusicPageShotsPlayer);
        m_api = std::make_unique<FakeAppleMusicApi>();
        QVERIFY(m_api->start(QHostAddress(kAppleMusicPageShotsApi)));
        QVERIFY(AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, m_api->baseUrl(), PreferencesUtils::instance(), SecretStore::instance()));
    }
    void cleanupTestCase()
    {
        AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, QString(), PreferencesUtils::instance(), SecretStore::instance());
        m_api.reset();
        vhtest::stopApplePlayer(m_sim);
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
        S::activate(QStringLiteral("en"));
    }
    void init()
    {
        vhtest::resetApplePlayer(*m_sim);
        m_api->developerToken = m_sim->bridges().apple.developerToken;
        m_api->userToken = m_sim->bridges().apple.userToken;
    }

    void shots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("theme");
        for (const char *lang : {"en", "zh", "ar"})
            for (AppTheme t : {AppTheme::blue, AppTheme::white, AppTheme::dark})
                QTest::newRow(qPrintable(QString::fromLatin1(lang) + u'_' + ThemeProvider::themeName(t).toLower())) << QString::fromLatin1(lang) << int(t);
    }
    void shots() { vhtest::runCoro([this] { return shotsBody(); }, 60000); }
    QCoro::Task<> shotsBody()
    {
        QFETCH(QString, language);
        QFETCH(int, theme);
        VH_CO_VERIFY(S::activate(language));
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const bool rtl = language == QLatin1String("ar");

        // Loading, then the need-login page, normal and after a time-out.
        m_sim->bridges().apple.login = Login::signedOutFlag;
        m_sim->http().setFault(QStringLiteral("/apple/music/login"), devicesim::Fault::delayedHandling(400));
        {
            Window w(AppTheme(theme), rtl);
            AppleMusicPage *page = w.open();
            co_await QCoro::sleepFor(100ms);
            VH_CO_VERIFY(save(&w.host, tag + QStringLiteral("_loading")));
            const bool answered = co_await waitUntil([&] { return !page->isChecking(); });
            VH_CO_VERIFY(answered);
            VH_CO_VERIFY(save(&w.host, tag + QStringLiteral("_need_login")));
            m_sim->http().clearFaults();
            m_sim->bridges().apple.login = Login::loginTimedOut;
            page->_refreshLoginState();
            const bool again = co_await waitUntil([&] { return !page->isChecking(); });
            VH_CO_VERIFY(again);
            VH_CO_VERIFY(save(&w.host, tag + QStringLiteral("_need_login_timeout")));
        }

        // The Home tab full, with cards preparing, playing and unplayable; then the configuration view.
        m_sim->bridges().apple.login = Login::tokensInData;
        arrange(0, QString());
        {
            Window w(AppTheme(theme), rtl);
            AppleMusicPage *page = w.open();
            const bool full = co_await waitUntil([&] {
                return page->view() == AppleMusicPage::View::signedIn && !page->homeProvider()->isGenresLoading()
                    && page->homeProvider()->hotSongs().items.size() == 15 && page->homeProvider()->styleSections().size() == 12;
            });
            VH_CO_VERIFY(full);
            co_await QCoro::sleepFor(600ms); // the covers
            VH_CO_VERIFY(save(&w.host, tag + QStringLiteral("_home")));
            AppleMusicHomeTab *tab = page->signedInView()->homeTab();
            AppleMusicPlaybackStateProvider *playback = page->signedInView()->playbackScope()->provider();
            playback->_handleMessage(report(QStringLiteral("playing"), QStringLiteral("s1"), QStringLiteral("am-1")));
            playback->_handleMessage(report(QStringLiteral("preparing"), QStringLiteral("s2"), QStringLiteral("am-2")));
            QWidget *songs = tab->sectionByKey(QStringLiteral("home_hot_song"));
            tab->scrollArea()->verticalScrollBar()->setValue(songs->y() - 20);
            co_await QCoro::sleepFor(100ms);
            VH_CO_VERIFY(save(&w.host, tag + QStringLiteral("_cards")));
            tab->scrollArea()->verticalScrollBar()->setValue(tab->scrollArea()->verticalScrollBar()->maximum());
            co_await QCoro::sleepFor(300ms);
            VH_CO_VERIFY(save(&w.host, tag + QStringLiteral("_home_genres")));
            AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
            tab->refresh();
            const bool config = co_await waitUntil([&] { return tab->showsConfigError(); });
            VH_CO_VERIFY(config);
            VH_CO_VERIFY(save(&w.host, tag + QStringLiteral("_config")));
        }

        // The genres still loading, and a failed row.
        arrange(2500, QStringLiteral("songs"));
        {
            Window w(AppTheme(theme), rtl);
            AppleMusicPage *page = w.open();
            const bool rows = co_await waitUntil([&] {
                return page->view() == AppleMusicPage::View::signedIn && page->homeProvider()->hotSongs().load.error().has_value()
                    && page->homeProvider()->topic().items.size() == 15;
            });
            VH_CO_VERIFY(rows);
            co_await QCoro::sleepFor(500ms);
            page->signedInView()->homeTab()->scrollArea()->verticalScrollBar()->setValue(300);
            co_await QCoro::sleepFor(100ms);
            VH_CO_VERIFY(save(&w.host, tag + QStringLiteral("_failed_row")));
            QScrollBar *bar = page->signedInView()->homeTab()->scrollArea()->verticalScrollBar();
            bar->setValue(bar->maximum());
            co_await QCoro::sleepFor(100ms);
            VH_CO_VERIFY(save(&w.host, tag + QStringLiteral("_genres_loading")));
        }
    }
};
VH_TEST_CLASS(AppleMusicPageShotsTest)

#include "apple_music_page_shots_test.moc"
