// The cloud-music page: the sign-in gate (its answer table and end to end against the
// simulator), the Recommend and Ranking rules, the playback marks, the painters and the song
// action sheet.

#include "neteasemusic/data/services/netease_music_device_control_service.h"
#include "neteasemusic/data/services/netease_playback_feedback_controller.h"
#include "neteasemusic/presentation/netease_native_image.h"
#include "neteasemusic/presentation/pages/netease_album_detail_page.h"
#include "neteasemusic/presentation/pages/netease_artist_detail_page.h"
#include "neteasemusic/presentation/pages/netease_elided_label.h"
#include "neteasemusic/presentation/pages/netease_music_page.h"
#include "neteasemusic/presentation/pages/netease_music_view.h"
#include "neteasemusic/presentation/pages/netease_tab_strip.h"
#include "neteasemusic/presentation/pages/netease_ranking_tab.h"
#include "neteasemusic/presentation/pages/netease_recommend_tab.h"
#include "neteasemusic/presentation/pages/netease_song_row_list.h"
#include "neteasemusic/presentation/state/netease_music_home_provider.h"
#include "neteasemusic/presentation/widgets/netease_playback_marks.h"
#include "neteasemusic/presentation/widgets/netease_playback_cover_overlay.h"
#include "neteasemusic/presentation/pages/netease_song_routes.h"
#include "neteasemusic/presentation/widgets/netease_song_action_sheet.h"
#include "neteasemusic/presentation/widgets/netease_song_actions.h"
#include "neteasemusic/presentation/widgets/netease_style.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/navigator.h"
#include "kit/widgets/common/playing_marks.h"
#include "kit/widgets/common/segmented_tab_bar.h"

#include "netease_support.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtGui/QPainter>
#include <QtCore/QScopeGuard>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

using Json = nlohmann::ordered_json;
using Page = NetEaseMusicPage;
using State = NetEasePlaybackVisualState;

// Lets the type be a test data column and be read with QFETCH. It has to stand outside any
// namespace and before the first use as a column.
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(NetEasePlaybackVisualState)

namespace {

const QString kNeteasePagePlayer = QStringLiteral("127.0.176.74");
const QString kNeteasePageFake = QStringLiteral("127.0.176.75");

// A null category means that the card has none, while an empty or blank one is kept as it is. The
// tests use QString() for a chart without a category.
NetEaseCard chart(const QString &id, const QString &title, const QString &category)
{
    NetEaseCard card;
    card.id = id;
    card.title = title;
    card.category = category.isNull() ? std::nullopt : std::optional<QString>(category);
    card.resourceType = QStringLiteral("toplist");
    return card;
}

// Keeps the order of the cards, since several rules below are about order and not only about which
// cards are taken.
QStringList ids(const QList<NetEaseCard> &cards)
{
    QStringList out;
    for (const NetEaseCard &c : cards)
        out.append(c.id);
    return out;
}

// Counts every pixel that is not fully transparent, so 0 means that nothing at all was painted.
int countNonTransparent(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 0;
    return n;
}

} // namespace

// Mixes plain rule tables, which call static functions without a window, with tests that open the
// page against the simulator. All share one rig, and each run gets a new window.
class NetEasePageTest : public QObject {
    Q_OBJECT

    vhtest::NetEaseRig rig;
    // Owns the pages and widgets the tests create with it as parent, so the raw pointers in the
    // tests need no delete.
    std::unique_ptr<QWidget> window;

    // The page starts its sign-in check when it opens, so the simulator's answers have to be set
    // before this is called.
    Page *openPage()
    {
        auto *page = new Page(window.get());
        page->setGeometry(0, 0, 420, 760);
        page->show();
        return page;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(rig.start(kNeteasePagePlayer, kNeteasePageFake, &error), qPrintable(error));
        rig.fake->setCatalogueFixtures();
    }
    // Runs before every test and data row. The feedback controller is a singleton and is emptied
    // here, so a play begun by one test does not mark rows in the next.
    void init()
    {
        rig.reset();
        rig.fake->setCatalogueFixtures();
        rig.fake->setServeCovers(true);
        NetEasePlaybackFeedbackController::instance().clear();
        window = std::make_unique<QWidget>();
        window->resize(420, 760);
        window->show();
    }
    // Destroys the window with its pages right after each test, so no page is left listening to
    // the shared notifiers while the next test sets them.
    void cleanup() { window.reset(); }
    void cleanupTestCase() { rig.stop(); }

    // The device-login answer table of the success and time-out tests.
    void loginAnswers_data()
    {
        // The rows show an order of rules. Code 200 is success, as a number or as text with blanks
        // around it, and code 0 is a refusal whatever else is there. For another code a top-level
        // is_login decides, and only without it does a token inside data count.
        QTest::addColumn<Json>("answer");
        QTest::addColumn<bool>("success");
        QTest::addColumn<bool>("timedOut");
        const auto j = [](const char *text) { return Json::parse(text); };
        QTest::newRow("200 with a token") << j(R"({"code":200,"data":{"access_token":"t"}})") << true << false;
        QTest::newRow("200 without a token") << j(R"({"code":200,"data":{}})") << true << false;
        QTest::newRow("text 200 with blanks") << j(R"({"code":" 200 ","data":{}})") << true << false;
        // Neither is_login nor the token can outweigh the code 0.
        QTest::newRow("0 though signed in") << j(R"({"code":0,"is_login":true,"data":{"access_token":"t"}})") << false << false;
        QTest::newRow("text 0") << j(R"({"code":"0","is_login":true})") << false << false;
        QTest::newRow("500 with TRUE") << j(R"({"code":500,"is_login":"TRUE"})") << true << false;
        // "yes" is not a true value, and since is_login is present the token is no longer looked
        // at.
        QTest::newRow("500 with yes ignores the token") << j(R"({"code":500,"is_login":"yes","data":{"access_token":"t"}})") << false << false;
        // is_login counts only at the top level. Inside data it is ignored, so the token decides
        // and the answer is a success.
        QTest::newRow("yes inside data falls to the token") << j(R"({"code":500,"data":{"is_login":"yes","access_token":"t"}})") << true << false;
        QTest::newRow("0.0") << j(R"({"code":500,"is_login":0.0})") << false << false;
        // A number counts as true unless it is zero, so 2 passes where 0.0 in the row before does
        // not.
        QTest::newRow("2") << j(R"({"code":500,"is_login":2})") << true << false;
        // A blank access_token is not replaced by accessToken beside it: the first name present is
        // the one that counts.
        QTest::newRow("blank token beside accessToken") << j(R"({"code":500,"data":{"access_token":"  ","accessToken":"t"}})") << false << false;
        QTest::newRow("time-out with blanks") << j(R"({"code":500,"message":" 登录超时 "})") << false << true;
        // The time-out message must match as a whole once its outer blanks are removed, so one
        // more character makes it an ordinary refusal.
        QTest::newRow("a message that only begins so") << j(R"({"code":500,"message":"登录超时了"})") << false << false;
        QTest::newRow("no answer") << Json() << false << false;
    }
    void loginAnswers()
    {
        QFETCH(Json, answer);
        QFETCH(bool, success);
        QFETCH(bool, timedOut);
        // A test column cannot leave a value out, so a null Json stands for no answer and is
        // turned into nullopt here.
        const std::optional<Json> given = answer.is_null() ? std::nullopt : std::optional<Json>(answer);
        // Success and time-out are two separate questions to the same answer. Most refusals are
        // neither, which is why both columns are false in those rows.
        QCOMPARE(Page::_isDeviceLoginSuccess(given), success);
        QCOMPARE(Page::_isLoginTimeoutResponse(given), timedOut);
    }

    // The words are looked for inside a longer text and without regard to case, since an error
    // reaches the page with other words around it. No error at all is not an expiry.
    void tokenExpiredTexts()
    {
        QVERIFY(Page::_isNeteaseTokenExpiredError(QStringLiteral("Failed: ACCESS TOKEN EXPIRED (code=401)")));
        QVERIFY(Page::_isNeteaseTokenExpiredError(QStringLiteral("加载失败：请重新授权登录")));
        QVERIFY(!Page::_isNeteaseTokenExpiredError(QStringLiteral("network unreachable")));
        QVERIFY(!Page::_isNeteaseTokenExpiredError(std::nullopt));
    }

    // The gate end to end against the simulator: each answer leads to its screen, and a token
    // that came with a refusal is not kept.
    void gateAgainstThePlayer_data()
    {
        // With a null answer the simulator gives its normal signed-in reply, and silent makes it
        // give none. The text column is used only for the rows that end at need-login.
        QTest::addColumn<Json>("answer");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<int>("view");
        QTest::addColumn<QString>("text");
        QTest::newRow("signed in") << Json() << false << int(Page::View::music) << QString();
        QTest::newRow("refused with a token") << Json::parse(R"({"code":0,"data":{"access_token":"leak"}})") << false
                                              << int(Page::View::needLogin) << QStringLiteral("Please authorize login on the device");
        QTest::newRow("time-out") << Json::parse(R"({"code":500,"message":" 登录超时 "})") << false << int(Page::View::needLogin)
                                  << QStringLiteral("Please check device side");
        QTest::newRow("no answer") << Json() << true << int(Page::View::needLogin) << QStringLiteral("Please authorize login on the device");
    }
    void gateAgainstThePlayer()
    {
        QFETCH(Json, answer);
        QFETCH(bool, silent);
        QFETCH(int, view);
        QFETCH(QString, text);
        // Has to come before openPage(), because the page asks the player as soon as it opens.
        rig.sim->bridges().netease.loginAnswer = answer;
        rig.sim->bridges().netease.loginSilent = silent;
        Page *page = openPage();
        // No event has been handled since the page was opened, so no answer can have come in and
        // the page must still be loading.
        QCOMPARE(page->view(), Page::View::loading);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isChecking(), vhtest::waitBudget(5000));
        QCOMPARE(int(page->view()), view);
        // In the music view the text is compared with itself, so it is checked only in the
        // need-login rows.
        QCOMPARE(page->needLoginText(), view == int(Page::View::music) ? page->needLoginText() : text);
        // The refused row carries the token "leak", so an empty token here shows that the refusal
        // kept it from being stored.
        if (view == int(Page::View::music))
            QVERIFY(!NetEaseMusicHomeService::deviceLoginAccessToken().isEmpty());
        else
            QVERIFY(NetEaseMusicHomeService::deviceLoginAccessToken().isEmpty());
    }

    // An expired flag at opening asks nothing; reload clears it and asks once, however often it
    // is pressed while the check runs.
    void expiredFlagAndReload()
    {
        // Set before the page opens, so the page meets an expiry that is already known. It then
        // goes to need-login without a request to the player.
        NetEaseMusicHomeService::deviceAuthExpiredNotifier().setValue(true);
        Page *page = openPage();
        QTRY_VERIFY(!page->isChecking());
        QCOMPARE(page->view(), Page::View::needLogin);
        QCOMPARE(rig.sim->requests(QStringLiteral("/netease/music/login")).size(), 0);
        page->_refreshLoginState();
        page->_refreshLoginState();
        // Opening counts as the first check and the first reload as the second. The other reload
        // comes while that check is still running and starts nothing.
        QCOMPARE(page->checksStarted(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isChecking(), vhtest::waitBudget(5000));
        QCOMPARE(page->view(), Page::View::music);
        // Two checks but one request: the check at opening ended at the expired flag and did not
        // reach the player.
        QCOMPARE(rig.sim->requests(QStringLiteral("/netease/music/login")).size(), 1);
        // The service's expiry while browsing sends the page back and forgets the token.
        NetEaseMusicHomeService::deviceAuthExpiredNotifier().setValue(true);
        // Checked without waiting, since the notifier calls its listeners at once.
        QCOMPARE(page->view(), Page::View::needLogin);
        QVERIFY(NetEaseMusicHomeService::deviceLoginAccessToken().isEmpty());
    }

    // The page dies with its login call still open. The last wait accepts either of two endings:
    // the answer came and its token was stored, or the page went before any login request left.
    // Both are right, and which one occurs depends on timing.
    void closingDuringTheCheck()
    {
        QPointer<Page> page = openPage();
        delete page.data();
        // Keeps the event loop running, so an answer on its way arrives after the page is gone.
        QTest::qWait(300);
        // A listener left behind would reach the deleted page here.
        NetEaseMusicHomeService::deviceAuthExpiredNotifier().setValue(true);
        // Going up and down again gives a change each time and leaves the flag lowered for the
        // wait below.
        NetEaseMusicHomeService::deviceAuthExpiredNotifier().setValue(false);
        // The answer still hands its token to the service.
        QTRY_VERIFY_WITH_TIMEOUT(!NetEaseMusicHomeService::deviceLoginAccessToken().isEmpty() || rig.sim->requests(QStringLiteral("/netease/music/login")).isEmpty(),
                                 vhtest::waitBudget(3000));
    }

    // Signed in, the music view loads the catalogue through player signing and fills both tabs;
    // a heart song tapped on a 1.0.7 service goes out as a snapshot and marks its row preparing.
    void musicViewFillsRecommendAndRanking()
    {
        rig.sim->bridges().netease.serviceVersion = QStringLiteral("1.0.7");
        // With local signing off, the catalogue can load only if the player signs. Filled tabs
        // therefore prove the player's road.
        rig.configureLocalSigning(false);
        Page *page = openPage();
        QTRY_VERIFY_WITH_TIMEOUT(page->view() == Page::View::music, vhtest::waitBudget(5000));
        NetEaseMusicView *view = page->musicView();
        // The music view is up before its data is there, so its appearance alone is not enough:
        // the rows are looked up only once the tab reports its sections.
        QTRY_VERIFY_WITH_TIMEOUT(view->recommendTab()->shownState() == QLatin1String("sections"), vhtest::waitBudget(8000));
        QVERIFY(rig.signRequests() > 0);
        QCOMPARE(view->tabs()->labels().size(), 6);
        QVERIFY(!view->homeProvider()->heartSongs().isEmpty());
        QCOMPARE(view->rankingTab()->shownState(), QStringLiteral("sections"));
        const QList<QWidget *> hearts = view->recommendTab()->content()->findChildren<QWidget *>(QStringLiteral("netease-heart-song"));
        // One widget for each heart song, so a song dropped or drawn twice would show here.
        QCOMPARE(hearts.size(), view->homeProvider()->heartSongs().size());

        const NetEaseCard song = view->homeProvider()->heartSongs().first();
        auto *overlay = hearts.first()->findChild<NetEasePlaybackCoverOverlay *>();
        QVERIFY(overlay);
        // The states are compared as text, so a failure prints their names instead of numbers.
        QCOMPARE(toString(overlay->state()), toString(State::idle));
        // Aims at the row itself, right of its cover, and not at the more button at the far end.
        QTest::mouseClick(hearts.first(), Qt::LeftButton, {}, QPoint(120, 20));
        // The mark must appear from the tap. The form the player received is looked at only
        // afterwards, when the simulator has recorded it.
        QTRY_COMPARE_WITH_TIMEOUT(toString(overlay->state()), toString(State::preparing), vhtest::waitBudget(4000));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.sim->bridges().netease.plays.isEmpty(), vhtest::waitBudget(4000));
        const auto &form = rig.sim->bridges().netease.plays.last();
        // Returns the first value under a key, or an empty string when the form has no such key,
        // which then fails the check on the song's id.
        const auto value = [&form](const char *key) {
            for (const auto &[k, v] : form)
                if (k == QLatin1String(key))
                    return v;
            return QString();
        };
        QVERIFY2(value("tracks").contains(NetEaseMusicDeviceControlService::resolveSongIdFromCard(song)), qPrintable(value("tracks")));
    }

    // The service's own texts (a found artist's label, a member's expiry) are in the app's
    // language once the music view is up, whatever the system's locale.
    void serviceTextsFollowTheAppLanguage()
    {
        // Has to happen before the page opens, since the music view hands the app's language to
        // the service when it is built.
        QVERIFY(S::activate(QStringLiteral("zh")));
        // Runs on every way out, including a failed check that leaves the function early. Language
        // and service locale are both process-wide, so both are put back.
        const auto restore = qScopeGuard([] {
            S::activate(QStringLiteral("en"));
            NetEaseMusicHomeService::setAppLocale(QLocale(QStringLiteral("en_US")));
        });
        Page *page = openPage();
        QTRY_VERIFY_WITH_TIMEOUT(page->view() == Page::View::music, vhtest::waitBudget(5000));
        QCOMPARE(NetEaseMusicHomeService::_s().neteaseArtistLabel(), S::of(page).neteaseArtistLabel());
        QCOMPARE(NetEaseMusicHomeService::_s().neteaseVipValidUntil(QStringLiteral("2027.01.01")),
                 S::of(page).neteaseVipValidUntil(QStringLiteral("2027.01.01")));
        // Without this, the comparison above would also pass if both sides had stayed English.
        QVERIFY(NetEaseMusicHomeService::_s().neteaseArtistLabel() != QStringLiteral("Artist"));
    }

    // On a right-to-left page a hearted song's Latin title starts at the right, beside its cover,
    // not at the far side against the more button.
    void heartSongTitleRightToLeft()
    {
        QVERIFY(S::activate(QStringLiteral("ar")));
        const auto restore = qScopeGuard([] {
            S::activate(QStringLiteral("en"));
            NetEaseMusicHomeService::setAppLocale(QLocale(QStringLiteral("en_US")));
        });
        rig.sim->bridges().netease.serviceVersion = QStringLiteral("1.0.7");
        rig.configureLocalSigning(false);
        Page *page = openPage();
        QTRY_VERIFY_WITH_TIMEOUT(page->view() == Page::View::music, vhtest::waitBudget(5000));
        NetEaseMusicView *view = page->musicView();
        QTRY_VERIFY_WITH_TIMEOUT(view->recommendTab()->shownState() == QLatin1String("sections"), vhtest::waitBudget(8000));
        auto *title = view->recommendTab()->content()->findChild<QLabel *>(QStringLiteral("netease-heart-title"));
        QVERIFY(title);
        // The test means something only for a left-to-right title on a right-to-left page, so the
        // fixture's title is checked first.
        QVERIFY(!title->text().isRightToLeft());
        // The columns of the title's glyphs, drawn over grey.
        QImage image(title->size(), QImage::Format_ARGB32);
        // Middle grey shows both light and dark glyphs. A difference of more than 60 counts as
        // ink, so greys below 68 or above 188 do, whichever theme is active.
        image.fill(QColor(128, 128, 128));
        // Draws the label without the window's background, which would cover the grey.
        title->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        int first = image.width(), last = -1;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (qAbs(qGray(image.pixel(x, y)) - 128) > 60) {
                    first = qMin(first, x);
                    last = qMax(last, x);
                }
        QVERIFY(last >= 0);
        // The text must end within the last four columns, at the cover's side.
        QVERIFY(last >= image.width() - 4);
        // It must also begin no further left than its own width plus 8 pixels from the right edge.
        // For a label 200 wide and a title 80 wide, the first ink must lie beyond column 112.
        // Without this a text spread over the full width would pass.
        QVERIFY(first > image.width() - title->fontMetrics().horizontalAdvance(title->text()) - 8);
    }

    // A label's text starts at the widget's reading side whatever its script (a trailing one at
    // the other), and a Latin text cut on a right-to-left page ends with its ellipsis at its right.
    void elidedLabelSides_data()
    {
        // atRight tells at which edge the ink must lie. The script of the text makes no difference
        // to it, only the direction and the trailing flag do. flipLater turns the page after the
        // label was made, so the label has to follow the change.
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("trailing");
        QTest::addColumn<bool>("flipLater");
        QTest::addColumn<bool>("atRight");
        const QString arabic = QString::fromUtf8("مغن غير معروف");
        QTest::newRow("latin, right to left") << Qt::RightToLeft << QStringLiteral("Miles Davis") << false << false << true;
        QTest::newRow("arabic, right to left") << Qt::RightToLeft << arabic << false << false << true;
        QTest::newRow("latin, left to right") << Qt::LeftToRight << QStringLiteral("Miles Davis") << false << false << false;
        QTest::newRow("arabic, left to right") << Qt::LeftToRight << arabic << false << false << false;
        QTest::newRow("latin trailing, right to left") << Qt::RightToLeft << QStringLiteral("Miles Davis") << true << false << false;
        QTest::newRow("latin, turned right to left") << Qt::RightToLeft << QStringLiteral("Miles Davis") << false << true << true;
        QTest::newRow("latin cut, right to left") << Qt::RightToLeft << QStringLiteral("Warm records for late nights at home") << false
                                                  << false << true;
    }
    void elidedLabelSides()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QString, text);
        QFETCH(bool, trailing);
        QFETCH(bool, flipLater);
        QFETCH(bool, atRight);
        QWidget parent;
        // In a flipLater row the label is created and placed under the opposite direction first.
        // In the other rows the second call, after the geometry is set, changes nothing.
        parent.setLayoutDirection(flipLater ? Qt::LeftToRight : direction);
        auto *label = new NetEaseElidedLabel(text, 14, QFont::Normal, Qt::black, &parent);
        if (trailing)
            label->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        label->setGeometry(0, 0, 160, label->height());
        parent.setLayoutDirection(direction);
        QImage image(label->size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        label->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // Collects the box around all dark pixels. The starting values are reversed, so last stays
        // -1 when nothing was drawn and the check below catches it.
        int first = image.width(), last = -1, top = image.height(), bottom = -1;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (qGray(image.pixel(x, y)) < 128) {
                    first = qMin(first, x);
                    last = qMax(last, x);
                    top = qMin(top, y);
                    bottom = qMax(bottom, y);
                }
        QVERIFY(last >= 0);
        // The label is 160 wide, so at a pixel ratio of 1 the ink is at the right if it goes
        // beyond column 150.
        QCOMPARE(last > image.width() - 10, atRight);
        // A short text touches one side only, so ink near the left is expected just when it
        // belongs there. A cut text fills the whole width and touches both sides. "Miles Davis" on
        // a right-to-left page is at the right and not cut, so its left columns must be empty.
        QCOMPARE(first < 10, !atRight || label->isCut());
        // Dots lie low on the line, while a letter at the right end would reach into the upper
        // half. The last three columns must therefore have no ink above the middle.
        if (label->isCut()) {
            // The last columns hold the ellipsis' dots alone, on the baseline, below any letter.
            for (int x = last - 2; x <= last; ++x)
                for (int y = top; y < (top + bottom) / 2; ++y)
                    QVERIFY2(qGray(image.pixel(x, y)) >= 128, qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));
        }
    }

    // Covers how the three quick cards are filled and which id each one opens. With no cards given
    // the fixed ones stand in, in the order daily, heart, roam.
    void quickCardRules()
    {
        const QList<NetEaseCard> fallback = NetEaseRecommendTab::quickCardsFor({}, nullptr);
        QCOMPARE(ids(fallback), (QStringList{QStringLiteral("quick_daily_fixed"), QStringLiteral("quick_heart_fixed"), QStringLiteral("quick_roam_fixed")}));
        // A fixed card's own id goes before the id passed in as a second choice.
        QCOMPARE(NetEaseRecommendTab::resolveRecommendSourceId(fallback[1], QStringLiteral("heart_mode")), QStringLiteral("quick_heart_fixed"));
        NetEaseCard fm;
        fm.id = QStringLiteral("fm");
        fm.resourceType = QStringLiteral("fm");
        // The id "fm" only repeats the card's type, so the passed id is used.
        QCOMPARE(NetEaseRecommendTab::resolveRecommendSourceId(fm, QStringLiteral("private_roam")), QStringLiteral("private_roam"));
        NetEaseCard like;
        like.id = QStringLiteral("7788");
        like.resourceType = QStringLiteral(" user_like ");
        like.title = QStringLiteral("Mine");
        // The type is matched with its blanks removed, and the card takes the heart slot, at index
        // 1, in place of the fixed one.
        const QList<NetEaseCard> taken = NetEaseRecommendTab::quickCardsFor({like}, nullptr);
        QCOMPARE(taken[1].id, QStringLiteral("7788"));
        // Without an id of its own the card also falls back to the passed one.
        QCOMPARE(NetEaseRecommendTab::resolveRecommendSourceId(NetEaseCard{.resourceType = QStringLiteral("user_like")}, QStringLiteral("love_song")),
                 QStringLiteral("love_song"));

        QList<NetEaseCard> seven(7);
        QList<int> sizes;
        for (const auto &page : NetEaseRecommendTab::heartPages(seven))
            sizes.append(int(page.size()));
        // Seven songs go three to a page, and the last page keeps the one left over instead of
        // being filled up or dropped.
        QCOMPARE(sizes, (QList<int>{3, 3, 1}));
        // The day is written without a leading zero. The number beside it goes from 10 for a
        // single digit to 9 for two, so that "31" still fits its icon.
        QVERIFY(NetEaseRecommendTab::dailyIconText(QDate(2026, 3, 1)) == std::make_pair(QStringLiteral("1"), 10));
        QVERIFY(NetEaseRecommendTab::dailyIconText(QDate(2026, 3, 31)) == std::make_pair(QStringLiteral("31"), 9));
        NetEaseCard blankExt;
        blankExt.id = QStringLiteral("123");
        blankExt.extSongId = QStringLiteral("  ");
        // An extSongId of blanks alone counts as missing, so the card's plain id is used.
        QCOMPARE(NetEaseMusicDeviceControlService::resolveSongIdFromCard(blankExt), QStringLiteral("123"));
    }

    // Sorts charts into sections by category and keeps their order inside each. The plain list has
    // no official chart, so its first three are taken as official, although their categories are
    // GLOBAL, none and LANGUAGE. Only the fourth and fifth are then sorted by their own.
    void rankingSorting()
    {
        // No official chart: the first three form the official section, whatever they are.
        const QList<NetEaseCard> plain{chart("1", "A", "GLOBAL"), chart("2", "B", QString()), chart("3", "C", "LANGUAGE"),
                                       chart("4", "D", "GLOBAL"), chart("5", "E", QString())};
        NetEaseToplistSections s = NetEaseRankingTab::buildToplistSections(plain);
        QCOMPARE(ids(s.official), (QStringList{"1", "2", "3"}));
        QCOMPARE(ids(s.global), QStringList{"4"});
        QCOMPARE(ids(s.others), QStringList{"5"});

        // One official chart is enough to switch the fallback off, so just that one is official
        // here. Categories match without regard to case or outer blanks, and TOPPING and
        // MUSIC_STYLE share the feature section.
        const QList<NetEaseCard> mixed{chart("o", "Official", " official "), chart("t", "Top", "TOPPING"), chart("m", "Style", "MUSIC_STYLE"),
                                       chart("g", "World", " global "), chart("l", "Lang", "LANGUAGE"), chart("x", "Other", QString())};
        s = NetEaseRankingTab::buildToplistSections(mixed);
        QCOMPARE(ids(s.official), QStringList{"o"});
        QCOMPARE(ids(s.feature), (QStringList{"t", "m"}));
        QCOMPARE(ids(s.global), QStringList{"g"});
        QCOMPARE(ids(s.language), QStringList{"l"});
        QCOMPARE(ids(s.others), QStringList{"x"});
        // The fallback must cope with fewer than three charts, down to none.
        QVERIFY(NetEaseRankingTab::buildToplistSections({}).official.isEmpty());

        // The service's name is taken off the front of a title in either language. A title that is
        // nothing but the name stays as it is, since it would be empty otherwise.
        QCOMPARE(NetEaseRankingTab::stripNeteaseWordInTitle(chart("a", "网易云日语榜", "LANGUAGE")).title, QStringLiteral("日语榜"));
        QCOMPARE(NetEaseRankingTab::stripNeteaseWordInTitle(chart("b", "NetEase Rap", "FEATURE")).title, QStringLiteral("Rap"));
        QCOMPARE(NetEaseRankingTab::stripNeteaseWordInTitle(chart("c", "网易云", "LANGUAGE")).title, QStringLiteral("网易云"));
    }

    // There are three lines in each case, the last being the tap text. Songs fill the first two.
    // With one song the update text takes the second line, and with none the chart's title and the
    // update text take both.
    void officialTrackLines()
    {
        NetEaseCard card = chart("o", "Soaring", "OFFICIAL");
        using Line = NetEaseOfficialTrackLine;
        const QString update = QStringLiteral("Daily");
        const QString tap = QStringLiteral("Tap to view");
        QCOMPARE(NetEaseRankingTab::officialTrackLines(card, update, tap),
                 (QList<Line>{{"Soaring", ""}, {"Daily", ""}, {"Tap to view", ""}}));
        card.previewSongs = {{"One", "Ann", ""}, {"Two", "Bo", ""}};
        QCOMPARE(NetEaseRankingTab::officialTrackLines(card, update, tap), (QList<Line>{{"One", "Ann"}, {"Two", "Bo"}, {"Tap to view", ""}}));
        card.previewSongs = {{"One", "Ann", ""}};
        QCOMPARE(NetEaseRankingTab::officialTrackLines(card, update, tap), (QList<Line>{{"One", "Ann"}, {"Daily", ""}, {"Tap to view", ""}}));
        // A subtitle that is set but blank is treated like a missing one, so the given text is
        // shown.
        card.subtitle = QStringLiteral("  ");
        QCOMPARE(NetEaseRankingTab::updateText(card, QStringLiteral("n/a")), QStringLiteral("n/a"));
    }

    // The marks as one table: pending match, the device's cloud-music id, another pending play
    // suppressing, paused.
    void playbackStates_data()
    {
        // The first two columns describe the play just asked for, the next three the row being
        // drawn, and the rest what the device reports. Preparing comes from a pending play that
        // matches the row, playing from the device.
        QTest::addColumn<QString>("pendingId");
        QTest::addColumn<QString>("pendingTitle");
        QTest::addColumn<QString>("rowId");
        QTest::addColumn<QString>("rowTitle");
        QTest::addColumn<QString>("rowArtist");
        QTest::addColumn<QString>("deviceSong"); // the cloud-music id the device plays, "" none
        QTest::addColumn<bool>("titleMatch");    // the playback state's title match
        QTest::addColumn<bool>("playing");
        QTest::addColumn<State>("state");
        QTest::newRow("idle") << "" << "" << "1" << "A" << "" << "" << false << true << State::idle;
        // The row's id is compared with its blanks removed.
        QTest::newRow("pending by id") << "1" << "A" << " 1 " << "A" << "" << "" << false << true << State::preparing;
        // Both have an id and the ids differ, so the equal titles are not looked at.
        QTest::newRow("other id never matches") << "2" << "A" << "1" << "A" << "" << "" << false << false << State::idle;
        // The row has no id, so the title decides, without regard to case.
        QTest::newRow("title in another case, no artist") << "9" << "Song" << "" << "SONG" << "" << "" << false << false << State::preparing;
        QTest::newRow("device id wins over the title") << "" << "" << "5" << "Other title" << "" << "5" << false << true << State::playing;
        // The device gives an id that is not the row's. That settles it, even though the title
        // match says yes.
        QTest::newRow("another id with the same title") << "" << "" << "6" << "Same" << "" << "5" << true << true << State::idle;
        // The device still plays this row's song, but a pending play of another song hides the
        // mark. Two rows would otherwise look active at once.
        QTest::newRow("another pending play suppresses") << "7" << "New" << "5" << "Old" << "" << "5" << false << true << State::idle;
        QTest::newRow("paused") << "" << "" << "5" << "Old" << "" << "5" << false << false << State::idle;
        // A pause takes away playing but not preparing, because the pending play does not depend
        // on the device playing yet.
        QTest::newRow("paused while pending") << "5" << "Old" << "5" << "Old" << "" << "5" << false << false << State::preparing;
        // Neither side has a cloud-music id, so the player's own title match is used as the last
        // resort.
        QTest::newRow("title match without a cloud id") << "" << "" << "" << "Song" << "Ann" << "" << true << true << State::playing;
    }
    void playbackStates()
    {
        QFETCH(QString, pendingId);
        QFETCH(QString, pendingTitle);
        QFETCH(QString, rowId);
        QFETCH(QString, rowTitle);
        QFETCH(QString, rowArtist);
        QFETCH(QString, deviceSong);
        QFETCH(bool, titleMatch);
        QFETCH(bool, playing);
        QFETCH(State, state);
        NetEasePlaybackFeedbackController &feedback = NetEasePlaybackFeedbackController::instance();
        feedback.clear();
        if (!pendingId.isEmpty())
            feedback.begin(std::nullopt, pendingId, pendingTitle);
        NetEasePlaybackVisualStateBuilder::Device device;
        device.isPlaying = playing;
        // With no song id the device has no app track at all, and the decision can rest only on
        // the title match.
        if (!deviceSong.isEmpty()) {
            auto info = std::make_shared<ThirdPartyMusicInfo>();
            info->source = QStringLiteral("com.velmora.vlmcloudmusic");
            info->songPath = QStringLiteral("external_com.velmora.vlmcloudmusic:") + deviceSong;
            device.appTrack = info;
        }
        // Answers the same for any song, so each row of the table sets the outcome of the title
        // match directly.
        device.currentSongMatch = [titleMatch](const std::optional<QString> &, const QString &) { return titleMatch; };
        const auto decision = NetEasePlaybackVisualStateBuilder::decide({rowId, rowTitle, rowArtist}, device, feedback);
        QCOMPARE(toString(decision.state), toString(state));
        // The controller is shared, so a pending play must not last beyond this row. The clear()
        // at the start covers a row that failed before coming here.
        feedback.clear();
    }

    // Reaching playing clears the pending play after the frame, by its token only.
    void clearAfterTheFrameByToken()
    {
        // Deciding a state does not itself end the pending play. It returns a token, and the
        // caller clears with it later, after painting. If a newer play has begun by then, the old
        // token no longer fits and the new play stays.
        NetEasePlaybackFeedbackController &feedback = NetEasePlaybackFeedbackController::instance();
        feedback.clear();
        feedback.begin(std::nullopt, QStringLiteral("5"), QStringLiteral("S"));
        NetEasePlaybackVisualStateBuilder::Device device;
        device.isPlaying = true;
        device.currentSongMatch = [](const std::optional<QString> &, const QString &) { return true; };
        const auto decision = NetEasePlaybackVisualStateBuilder::decide({QStringLiteral("5"), QStringLiteral("S"), {}}, device, feedback);
        QCOMPARE(toString(decision.state), toString(State::playing));
        // Present because the pending song is now really playing. Without a token the caller would
        // not know which play to clear.
        QVERIFY(decision.clearToken);
        feedback.begin(std::nullopt, QStringLiteral("6"), QStringLiteral("T")); // a newer play
        feedback.clear(decision.clearToken);
        QVERIFY(feedback.pendingPlayback());
        QCOMPARE(feedback.pendingPlayback()->songId, QStringLiteral("6"));
        QCOMPARE(toString(State::preparing), QStringLiteral("NetEasePlaybackVisualState.preparing"));
        feedback.clear();
    }

    // A label's colour follows the pages: midway through a drag both labels are half blended,
    // and the HiFi and Dolby labels blend towards gold.
    void tabColoursFollowADrag()
    {
        // A label's weight is 1 minus its distance from the current position, and 0 from a
        // distance of 1 on. At position 3.5 label 4 is half blended, while label 0 at position 5
        // is plain grey.
        const NetEaseStyle &style = NetEaseStyle::current();
        // Works out the expected colour on its own: t = 0 gives grey, t = 1 the full accent or
        // gold, with each channel moving in a straight line between them.
        const auto mix = [&style](double t, bool gold) {
            const QColor a = gold ? style.gold : style.accent;
            return QColor::fromRgbF(float(style.grey.redF() + (a.redF() - style.grey.redF()) * t), float(style.grey.greenF() + (a.greenF() - style.grey.greenF()) * t),
                                    float(style.grey.blueF() + (a.blueF() - style.grey.blueF()) * t));
        };
        QCOMPARE(NetEaseTabStrip::labelColor(3, 3.0), style.gold);
        QCOMPARE(NetEaseTabStrip::labelColor(2, 3.0), style.grey);
        QCOMPARE(NetEaseTabStrip::labelColor(4, 3.5), mix(0.5, true));
        QCOMPARE(NetEaseTabStrip::labelColor(0, 5.0), style.grey);

        auto *strip = new NetEaseTabStrip({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F")},
                                          window.get());
        auto *pages = new SwipePageView(window.get());
        for (int i = 0; i < 6; ++i)
            pages->addPage(new QWidget);
        strip->bindPages(pages);
        strip->setGeometry(0, 0, 400, 34);
        pages->setGeometry(0, 40, 400, 300);
        strip->show();
        pages->show();
        // Taken before the drag starts, because the mouse events go on being sent to the page that
        // was pressed, also while it moves away.
        QWidget *first = pages->page(0);
        // Positions on the page view, which stays put while the page under the mouse moves.
        const auto send = [first, pages](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, pages->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(first, &event);
        };
        // The drag goes in two steps from 300 to 200. That is 100 of the 400 pixels of the page's
        // width, which gives the position of 0.25 checked next.
        send(QEvent::MouseButtonPress, QPointF(300, 100), Qt::LeftButton);
        send(QEvent::MouseMove, QPointF(250, 100), Qt::LeftButton);
        send(QEvent::MouseMove, QPointF(200, 100), Qt::LeftButton);
        // Half a page to the next tab, and the selection not moved yet.
        QCOMPARE(strip->position(), 0.25);
        // The selection changes on release and not during the drag, although the colours are
        // already moving.
        QCOMPARE(strip->currentIndex(), 0);
        // At 0.25 the label being left keeps three quarters of its colour, and the one being
        // reached has a quarter.
        QCOMPARE(NetEaseTabStrip::labelColor(0, strip->position()), mix(0.75, false));
        QCOMPARE(NetEaseTabStrip::labelColor(1, strip->position()), mix(0.25, false));
        send(QEvent::MouseButtonRelease, QPointF(200, 100), Qt::NoButton);
        // Letting go after a quarter of the page is enough here to move on. The index changes at
        // once, and the position follows with an animation.
        QCOMPARE(strip->currentIndex(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(strip->position(), 1.0, vhtest::waitBudget(2000));
        // A tap on a label moves the pages, and the strip goes with them to rest.
        strip->setCurrentIndex(4);
        // The same holds for a tap: the target index is set immediately, while strip and pages
        // travel and must both come to rest at exactly 4.0.
        QCOMPARE(pages->currentIndex(), 4);
        QTRY_COMPARE_WITH_TIMEOUT(strip->position(), 4.0, vhtest::waitBudget(2000));
        QCOMPARE(pages->position(), 4.0);
    }

    // Checks the choice of frame and then the drawn pixels. Four frames share the range from 0 to
    // 1 in quarters, so 0.75 and 0.99 both give the last one, and 1.0 begins again with frame 0.
    void barPainter()
    {
        QCOMPARE(PlayingMarks::frameForValue(1.0), 0);
        QCOMPARE(PlayingMarks::frameForValue(0.26), 1);
        QList<int> order;
        for (double v : {0.0, 0.25, 0.5, 0.75, 0.99})
            order.append(PlayingMarks::frameForValue(v));
        QCOMPARE(order, (QList<int>{0, 1, 2, 3, 3}));
        // A width or height of 0 must draw nothing, so even a single pixel has to stay
        // transparent.
        QImage none(1, 1, QImage::Format_ARGB32_Premultiplied);
        none.fill(Qt::transparent);
        {
            // The block ends the painter before the image is read. The drawings below are closed
            // in the same way.
            QPainter p(&none);
            PlayingMarks::paintBars(p, QSizeF(0, 10), Qt::red, 0);
            PlayingMarks::paintRing(p, QSizeF(10, 0), Qt::red);
        }
        QCOMPARE(countNonTransparent(none), 0);
        // 40 x 20: units of 20/12, the grid centred horizontally; nothing outside it.
        QImage wide(40, 20, QImage::Format_ARGB32_Premultiplied);
        wide.fill(Qt::transparent);
        {
            QPainter p(&wide);
            PlayingMarks::paintBars(p, QSizeF(40, 20), Qt::red, 2);
        }
        // The grid is as wide as the image is high, 20 pixels. That leaves (40 - 20) / 2 = 10
        // empty columns on either side, so ink may lie only in columns 10 to 29.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x)
                if (x < 10 || x >= 30)
                    QCOMPARE(qAlpha(wide.pixel(x, y)), 0);
        QVERIFY(qAlpha(wide.pixel(10 + 2, 19 - 3)) > 0);      // the first bar, 10 units high
        QCOMPARE(qAlpha(wide.pixel(10 + 2, 0)), 0);             // above its top
        QCOMPARE(qAlpha(wide.pixel(10 + 2, 19)), 0);            // below grid line 11
    }

    // Four repaints per 640 ms, counted on the hand-moved clock; the ring is drawn once.
    void barsRepaintOnlyOnFrameChange()
    {
        // The driver is shared by all marks, and its clock is moved by hand here, so the count
        // does not depend on how fast the machine is.
        PlayingMarkDriver &driver = PlayingMarkDriver::instance();
        driver.setManualClockForTesting(true);
        auto *bars = new PlayingBarsIndicator(Qt::red, window.get());
        bars->setGeometry(0, 0, 20, 20);
        bars->show();
        auto *ring = new PreparingRingIndicator(Qt::red, window.get());
        ring->setGeometry(30, 0, 20, 20);
        ring->show();
        QCoreApplication::processEvents();
        // Taken after the first paint, which belongs to showing the widget and not to the
        // animation.
        const int before = bars->paintCount();
        // 40 steps of 16 ms make 640 ms, one full round of four frames of 160 ms. Ten steps fall
        // on each frame, and only a change of frame may cause a repaint.
        for (int i = 0; i < 40; ++i) {
            driver.advanceForTesting(16);
            QCoreApplication::processEvents();
        }
        QCOMPARE(bars->paintCount() - before, 4);
        // The ring is advanced just as often, but its drawing is made once and used again.
        QCOMPARE(ring->ringDraws(), 1);
        // Gives the shared driver its real clock back for the tests that follow.
        driver.setManualClockForTesting(false);
    }

    // Painted song rows: the keyboard reaches each row as it reached the row widgets (Tab in,
    // the arrows and Tab between the rows, Enter plays, the menu key opens the sheet, Tab past
    // the end leaves), and a row's cover is asked for only once the row was painted.
    void songRowListKeysAndCovers()
    {
        // The list is one widget that paints all its rows, so it has to handle itself what row
        // widgets would get from Qt: moving the focus, activation and the menu. A button before
        // and one after it show where the focus goes when it leaves.
        QList<NetEaseSongRowList::Song> songs;
        for (int i = 0; i < 30; ++i)
            songs.append({QString::number(i), QStringLiteral("Song %1").arg(i), QStringLiteral("Artist"), QStringLiteral("assets/images/icon_more.png")});
        auto *scroll = new QScrollArea(window.get());
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        auto *before = new QPushButton(QStringLiteral("before"), column);
        auto *list = new NetEaseSongRowList(NetEaseSongRowLook(), 16, column);
        list->setSongs(songs);
        auto *after = new QPushButton(QStringLiteral("after"), column);
        layout->addWidget(before);
        layout->addWidget(list);
        layout->addWidget(after);
        scroll->setWidgetResizable(true);
        scroll->setWidget(column);
        // Only 300 pixels high, so most of the 30 rows are out of sight. The check of the covers
        // at the end depends on that.
        scroll->setGeometry(0, 0, 420, 300);
        scroll->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QSignalSpy played(list, &NetEaseSongRowList::activated);
        QSignalSpy sheets(list, &NetEaseSongRowList::menuRequested);

        before->setFocus(Qt::TabFocusReason);
        // Coming in with Tab lands on the first row.
        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(list->hasFocus());
        QCOMPARE(list->focusedRow(), 0);
        // From row 0, Tab goes to 1, Down to 2 and Up back to 1. Tab moves between rows just as
        // the arrows do while there is a row to go to.
        QTest::keyClick(list, Qt::Key_Tab);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(list->focusedRow(), 1);
        QTest::keyClick(list, Qt::Key_Return);
        // A menu event from the keyboard has no useful position, so the list must open the sheet
        // for the focused row and not for the row under the point.
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), list->mapToGlobal(QPoint()));
        QApplication::sendEvent(list, &menu);
        QCOMPARE(played.size(), 1);
        QCOMPARE(played.first().first().toInt(), 1);
        QCOMPARE(sheets.size(), 1);
        QCOMPARE(sheets.first().first().toInt(), 1);
        // Backwards from row 1 to row 0, and the next one leaves the list for the button before
        // it.
        QTest::keyClick(list, Qt::Key_Backtab);
        QCOMPARE(list->focusedRow(), 0);
        QTest::keyClick(list, Qt::Key_Backtab);
        QVERIFY(before->hasFocus());
        // Coming in backwards lands on the last row, which is 29 of 0 to 29. Tab from there leaves
        // at the other end.
        list->setFocus(Qt::BacktabFocusReason);
        QCOMPARE(list->focusedRow(), 29);
        QTest::keyClick(list, Qt::Key_Tab);
        QVERIFY(after->hasFocus());

        // Only the rows in sight have painted.
        scroll->verticalScrollBar()->setValue(0);
        // A row has no loader until it was painted, so its existence is asked first. Row 29 must
        // still have none, which shows that its cover was not requested.
        QTRY_VERIFY(list->coverLoader(0) && list->coverLoader(0)->state() == NetEaseCoverLoader::State::loaded);
        QVERIFY(!list->coverLoader(29));
    }

    // Goes from the default options to replaced ones on the same args object, so each step builds
    // on the settings of the one before.
    void sheetOptions()
    {
        NetEaseSongActionSheetArgs args;
        args.title = QStringLiteral("Song");
        args.songId = QStringLiteral("1");
        QStringList labels;
        for (const auto &o : NetEaseSongActions::optionsFor(window.get(), args))
            labels.append(o.label);
        QCOMPARE(labels, (QStringList{"Add to Play Queue", "Add to Liked Songs", "Add to Playlist", "Artist", "Album"}));
        args.showFavoriteAction = false;
        // Only the favourite row goes, which leaves four of the five.
        QCOMPARE(NetEaseSongActions::optionsFor(window.get(), args).size(), 4);
        args.showFavoriteAction = true;
        args.isLiked = true;
        // Index 1 is the favourite row. For a song already liked it shows the other heart.
        QCOMPARE(NetEaseSongActions::optionsFor(window.get(), args)[1].iconAsset, QStringLiteral("assets/images/svg/icon_neatese_heart_save.svg"));
        // Options given by the caller replace the whole default list, and additional ones are then
        // put after them. The like settings from above no longer play a part.
        args.options = QList<NetEaseSongActionSheetOption>{{QStringLiteral("One"), QStringLiteral("x.svg"), {}}};
        args.additionalOptions = {{QStringLiteral("Two"), QStringLiteral("y.png"), {}}};
        labels.clear();
        for (const auto &o : NetEaseSongActions::optionsFor(window.get(), args))
            labels.append(o.label);
        QCOMPARE(labels, (QStringList{"One", "Two"}));

        // Takes the first character after any blanks, and "S" when the title has nothing to show.
        QCOMPARE(sheetCoverLetter(QStringLiteral("  晴天")), QStringLiteral("晴"));
        QCOMPARE(sheetCoverLetter(QStringLiteral("  ")), QStringLiteral("S"));
        // A character outside the basic plane is kept whole, never cut to half of its pair.
        QCOMPARE(sheetCoverLetter(QStringLiteral("\U0001F3B5 Song")), QStringLiteral("\U0001F3B5"));
        QCOMPARE(NetEaseSongActions::formatActionError(QStringLiteral("Exception: boom")), QStringLiteral("boom"));
        // A subtitle of blanks gets no line of its own. A row whose icon file does not exist stays
        // without an icon while the other row has its own.
        NetEaseSongActionSheet sheet(QStringLiteral("T"), QStringLiteral("   "), QString(),
                                     {{QStringLiteral("A"), QStringLiteral("assets/images/svg/icon_neatese_heart.svg"), {}},
                                      {QStringLiteral("B"), QStringLiteral("assets/images/missing_icon.png"), {}}});
        QVERIFY(!sheet.hasSubtitleLine());
        QVERIFY(sheet.rowHasIcon(0));
        QVERIFY(!sheet.rowHasIcon(1));
    }

    // The artist and album rows of a page without routes of its own: the album page under the
    // song's title, the artist's page by name, and no artist row from a blank name unless asked.
    void artistAndAlbumRoutes()
    {
        auto *root = new Navigator(window.get());
        root->setGeometry(window->rect());
        root->show();
        QPointer<QWidget> host;
        // The navigator builds the page, so its pointer is caught while the route creates it. The
        // QPointer turns null if the navigator deletes the page.
        root->push(new AppPageRoute([&host]() -> QWidget * { return host = new QWidget; }));
        QTRY_VERIFY(host && !root->isTransitionRunning());
        NetEaseSongActionSheetArgs args;
        // Without an artist only the album handler is set. The last argument, true in the next
        // call, asks for the artist handler even so.
        NetEaseSongRoutes::routeArtistAndAlbum(host, args, QString(), QStringLiteral("Song"), QString());
        QVERIFY(args.onViewAlbumTap && !args.onViewArtistTap);
        NetEaseSongRoutes::routeArtistAndAlbum(host, args, QString(), QStringLiteral("Song"), QString(), true);
        QVERIFY(args.onViewArtistTap);
        // Fills the same args once more, now with a name, so the handlers called below are those
        // for "Mira".
        NetEaseSongRoutes::routeArtistAndAlbum(host, args, QStringLiteral("Mira"), QStringLiteral("Song"), QStringLiteral("http://c/1.jpg"));
        // The top page once it stands, as the page itself or inside the route's frame.
        const auto top = [root]<typename Page>(Page *) -> Page * {
            // Null while a transition runs, so a page that is still sliding in does not count and
            // the waits below go on trying.
            QWidget *page = root->isTransitionRunning() || !root->currentRoute() ? nullptr : root->currentRoute()->page();
            Page *own = qobject_cast<Page *>(page);
            return own || !page ? own : page->findChild<Page *>();
        };
        args.onViewAlbumTap();
        NetEaseAlbumDetailPage *album = nullptr;
        // The inner brackets mark the assignment as intended. Each try stores what it found, so
        // the pointer is set when the wait ends.
        QTRY_VERIFY((album = top(album)));
        QCOMPARE(album->card().title, QStringLiteral("Song"));
        QCOMPARE(album->card().subtitle, std::optional<QString>(QStringLiteral("Mira")));
        QCOMPARE(album->card().coverUrl, QStringLiteral("http://c/1.jpg"));
        QCOMPARE(album->card().resourceType, QStringLiteral("album"));
        root->pop();
        // The artist handler opens its page from the host, so the host has to be on top again
        // before it is called.
        QTRY_VERIFY(!root->isTransitionRunning() && host->isVisible());
        args.onViewArtistTap();
        NetEaseArtistDetailPage *artist = nullptr;
        QTRY_VERIFY((artist = top(artist)));
        // Only the name is known here, so it also serves as the card's id, and the subtitle is the
        // general word for an artist.
        QCOMPARE(artist->card().id, QStringLiteral("Mira"));
        QCOMPARE(artist->card().subtitle, std::optional<QString>(S::of(host).neteaseArtistLabel()));
        QCOMPARE(artist->card().resourceType, QStringLiteral("artist"));
    }

    // A blank id fails each action at once and sends nothing.
    void blankSongIdSendsNothing()
    {
        // Compared as a difference, so the check does not depend on whether the player had queue
        // entries before.
        const qsizetype before = rig.sim->bridges().netease.queueAdds.size();
        QPointer<QWidget> context(window.get());
        vhtest::runCoro([&]() -> QCoro::Task<> {
            // The three actions get three kinds of blank: two spaces, one space and an empty
            // string. Each must end by itself, or the coroutine would not finish.
            co_await NetEaseSongActions::handleAddToCurrentPlaylist(context, QStringLiteral("T"), QString(), QString(), QStringLiteral("  "));
            co_await NetEaseSongActions::handleAddToFavorite(context, QStringLiteral(" "));
            co_await NetEaseSongActions::handleCollectToCloudPlaylist(context, QString());
        });
        QCOMPARE(rig.sim->bridges().netease.queueAdds.size(), before);
        int service = 0;
        // Only paths of the API are counted, since the fake also serves covers and such a request
        // would be no failure here.
        for (const auto &call : rig.fake->calls())
            service += call.path.startsWith(QLatin1String("/openapi/"));
        QCOMPARE(service, 0);
    }
};

VH_TEST_CLASS(NetEasePageTest)
#include "netease_page_test.moc"
