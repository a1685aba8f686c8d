#include "core/localization/hardcoded_ui_text.h"
#include "data/models/third_party_music_info.h"
#include "data/services/websocket_service.h"
#include "kugoumusic/data/services/kugou_auth_service.h"
#include "kugoumusic/data/services/kugou_vip_service.h"
#include "kugoumusic/presentation/widgets/kugou_audition_vip.h"
#include "screens/music_screen/music_screen.h"
#include "screens/music_screen/music_screen_cover.h"
#include "screens/music_screen/song_info_view.h"
#include "kit/widgets/common/toast_utils.h"
#include "providers/music_provider.h"
#include "providers/music_provider_test_support.h"
#include "support/test_registry.h"
#include "support/test_support.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QtTest>

#include <QCoro/QCoroTimer>

#include <nlohmann/json.hpp>

#include <memory>
#include <stdexcept>

namespace {

// What the fakes saw and how they answer; shared with the page's copies.
struct Script {
    bool signedIn = false;
    bool signInResult = true;
    // The sign-in page stays open until the test lets it close.
    bool holdSignIn = false;
    bool releaseSignIn = false;
    QString cashierUrl = QStringLiteral("https://vip.example.test/buy?source=3");
    QString cashierError;
    int logins = 0;
    int restores = 0;
    QStringList cashierSources;
    QStringList cashiersOpened;
};

class FakeAuth : public KugouAuthService {
public:
    explicit FakeAuth(Script *script)
        : m_script(script)
    {
    }
    QCoro::Task<bool> isLoggedIn() override { co_return m_script->signedIn; }
    QCoro::Task<> restoreRuntimeAuthIfPossible() override
    {
        ++m_script->restores;
        co_return;
    }

private:
    Script *m_script;
};

class FakeVip : public KugouVipService {
public:
    explicit FakeVip(Script *script)
        : m_script(script)
    {
    }
    QCoro::Task<QString> _getCashierPage(QString source) override
    {
        m_script->cashierSources.append(source);
        if (!m_script->cashierError.isNull())
            throw std::runtime_error(m_script->cashierError.toStdString());
        const QString url = m_script->cashierUrl;
        co_return url;
    }

private:
    Script *m_script;
};

} // namespace

// The membership button of a Kugou HiFi preview clip: one sign-in page for quick taps, sign-in
// then the purchase page, nothing after the page has closed, and the failure toasts.
class NowPlayingKugouVipTest : public QObject {
    Q_OBJECT
    std::unique_ptr<WebSocketService> ws;
    std::unique_ptr<MusicProvider> music;
    std::unique_ptr<QWidget> window;
    QPointer<MusicScreen> screen;
    std::unique_ptr<Script> script;

    void install()
    {
        MusicScreen::KugouMembershipPages pages;
        Script *s = script.get();
        pages.openLogin = [s](QWidget *) -> QCoro::Task<bool> {
            return [](Script *st) -> QCoro::Task<bool> {
                ++st->logins;
                while (st->holdSignIn && !st->releaseSignIn)
                    co_await QCoro::sleepFor(std::chrono::milliseconds(5));
                const bool result = st->signInResult;
                co_return result;
            }(s);
        };
        pages.openCashier = [s](QWidget *, QString url) -> QCoro::Task<> {
            return [](Script *st, QString address) -> QCoro::Task<> {
                st->cashiersOpened.append(address);
                co_return;
            }(s, std::move(url));
        };
        screen->setKugouServices(std::make_unique<FakeAuth>(s), std::make_unique<FakeVip>(s), pages);
    }
    bool tapAndWait(int taps = 1)
    {
        QSignalSpy finished(screen.data(), &MusicScreen::kugouMembershipFinished);
        for (int i = 0; i < taps; ++i)
            screen->kugouVipButton()->click();
        return finished.count() >= 1 || finished.wait(vhtest::waitBudget(8000));
    }
    QStringList toasts() const
    {
        QStringList out;
        for (const _ToastWidget *toast : window->findChildren<_ToastWidget *>())
            out.append(toast->message());
        return out;
    }

private Q_SLOTS:
    void init()
    {
        script = std::make_unique<Script>();
        ws = std::make_unique<WebSocketService>();
        ws->setAutoReconnectEnabled(false);
        music = std::make_unique<MusicProvider>(nullptr, ws.get());
        ThirdPartyMusicInfo info = ThirdPartyMusicInfo::fromJson(nlohmann::ordered_json{
            {"title", "Preview Song"}, {"artist", "Singer"}, {"source", "com.velmora.kugouhifi"},
            {"metadataKeySource", "com.velmora.kugouhifi"}, {"isAudition", true}, {"format", "flac"}});
        MusicProviderTestAccess::setThirdParty(*music, info);
        window = std::make_unique<QWidget>();
        window->resize(402, 874);
        screen = new MusicScreen(MusicScreen::Providers{music.get(), nullptr, nullptr, nullptr}, window.get());
        screen->setGeometry(window->rect());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        install();
    }
    void cleanup()
    {
        script->releaseSignIn = true;
        QTest::qWait(50);
        window.reset();
        music.reset();
        ws.reset();
    }

    // A preview clip shows the badge in the audio row and the button over the cover.
    void previewShowsBadgeAndButton()
    {
        QVERIFY(music->thirdPartyMusicInfo()->isKugouAudition());
        QVERIFY(screen->songInfo()->content().audition);
        QVERIFY(screen->kugouVipButton()->isVisible());
        const QRect cover = screen->cover()->geometry();
        const QRect button = screen->kugouVipButton()->geometry();
        QVERIFY(cover.contains(button));
        QVERIFY(qAbs(button.center().x() - cover.center().x()) <= 1);
        MusicProviderTestAccess::setThirdParty(*music, ThirdPartyMusicInfo::fromJson(nlohmann::ordered_json{
                                                           {"title", "Full"}, {"source", "com.velmora.kugouhifi"}}));
        Q_EMIT music->changed();
        QTRY_VERIFY(!screen->kugouVipButton()->isVisible());
    }

    // Signed out: the sign-in page first, then the purchase page for entry "3" without a further tap.
    void signInThenMembership()
    {
        QVERIFY(tapAndWait());
        QCOMPARE(script->logins, 1);
        QCOMPARE(script->restores, 1);
        QCOMPARE(script->cashierSources, QStringList{QStringLiteral("3")});
        QCOMPARE(script->cashiersOpened, QStringList{script->cashierUrl});
        QVERIFY(!screen->isOpeningKugouVipCashier());
        // Signed in already: straight to the purchase page.
        script->signedIn = true;
        QVERIFY(tapAndWait());
        QCOMPARE(script->logins, 1);
        QCOMPARE(script->cashiersOpened.size(), 2);
    }

    // Quick taps while the sign-in page is open open it once; the button is dimmed meanwhile.
    void twoQuickTapsOpenOneSignIn()
    {
        script->holdSignIn = true;
        screen->kugouVipButton()->click();
        QTRY_COMPARE(script->logins, 1);
        QVERIFY(screen->isOpeningKugouVipCashier());
        QVERIFY(screen->kugouVipButton()->isBusy());
        screen->kugouVipButton()->click();
        screen->kugouVipButton()->click();
        QSignalSpy finished(screen.data(), &MusicScreen::kugouMembershipFinished);
        script->releaseSignIn = true;
        QVERIFY(finished.wait(vhtest::waitBudget(8000)));
        QCOMPARE(script->logins, 1);
        QCOMPARE(script->cashiersOpened.size(), 1);
        QVERIFY(!screen->kugouVipButton()->isBusy());
    }

    // A cancelled sign-in ends quietly and the button works again.
    void signInCancelled()
    {
        script->signInResult = false;
        QVERIFY(tapAndWait());
        QVERIFY(script->cashierSources.isEmpty());
        QVERIFY(toasts().isEmpty());
        QVERIFY(!screen->isOpeningKugouVipCashier());
        QVERIFY(tapAndWait());
        QCOMPARE(script->logins, 2);
    }

    // The page closed while the sign-in page was open: nothing further happens.
    void pageClosedDuringSignIn()
    {
        script->holdSignIn = true;
        screen->kugouVipButton()->click();
        QTRY_COMPARE(script->logins, 1);
        delete screen.data();
        script->releaseSignIn = true;
        QTest::qWait(100);
        QVERIFY(script->cashierSources.isEmpty());
        QCOMPARE(script->restores, 0);
        QVERIFY(script->cashiersOpened.isEmpty());
    }

    // The address that does not read and the service's errors end in a toast, in the active language.
    void failures_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("toast");
        QTest::newRow("bad address") << "http://[::1" << QString() << "收银台地址无效";
        QTest::newRow("empty address") << "" << QString() << "收银台地址无效";
        QTest::newRow("service message") << "" << "HttpException: 酷狗会员配置不完整，请先配置 pid/pkey"
                                         << "酷狗会员配置不完整，请先配置 pid/pkey";
        QTest::newRow("no message") << "" << "HttpException: " << "打开收银台失败";
    }
    void failures()
    {
        QFETCH(QString, url);
        QFETCH(QString, error);
        QFETCH(QString, toast);
        script->signedIn = true;
        script->cashierUrl = url;
        script->cashierError = error;
        QVERIFY(tapAndWait());
        QVERIFY(script->cashiersOpened.isEmpty());
        QTRY_COMPARE(toasts(), QStringList{localizeHardcodedUiText(toast)});
        QVERIFY(!screen->isOpeningKugouVipCashier());
    }

    // Until Kugou sign-in is offered the button ends quietly: not signed in, the sign-in answers no.
    void leastServicesEndQuietly()
    {
        screen->setKugouServices(std::make_unique<KugouAuthService>(), std::make_unique<KugouVipService>(),
                                 MusicScreen::KugouMembershipPages::standard());
        QVERIFY(tapAndWait());
        QVERIFY(toasts().isEmpty());
        QVERIFY(!screen->isOpeningKugouVipCashier());
    }
};

VH_TEST_CLASS(NowPlayingKugouVipTest)
#include "now_playing_kugou_vip_test.moc"
