/*
 * Tests how a picked avatar is prepared, how quality options are mapped and how the account page
 * behaves as a whole. The first two groups work without a page; the page tests open a real one in
 * the window that Shell builds, while a fake open API and a simulated player answer its requests.
 * The name editor, sign-in, purchase page and file picker are replaced by scripted ones whose
 * answers and counters are members of the page test class. init() returns all of this to a known
 * state before each test. The page works asynchronously, so most checks poll with the QTRY macros.
 */
#include "kugou/kugou_test_support.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "kugoumusic/data/constants/kugou_open_api_paths.h"
#include "kugoumusic/data/services/kugou_vip_quality_policy.h"
#include "kugoumusic/presentation/pages/kugou_account_vip_card.h"
#include "kugoumusic/presentation/pages/kugou_mine_account_page.h"
#include "kugoumusic/presentation/pages/kugou_mine_tab.h"
#include "kugoumusic/presentation/pages/kugou_quality_sheet.h"
#include "kugoumusic/presentation/pages/kugou_user_name_editor_dialog.h"
#include "kugoumusic/presentation/state/kugou_music_home_provider.h"

#include "core/platform/platform_plugins.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "kit/navigation/page_route.h"
#include "kit/navigation/route.h"
#include "kit/widgets/common/toast_utils.h"
#include "providers/theme_provider.h"

#include "device_simulator.h"
#include "sim_bridge_routes.h"
#include "support/coro_test.h"
#include "support/still_window.h"
#include "support/test_registry.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QCoro/QCoroTimer>
#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

using namespace kugoutest;
using kugoufake::KugouOpenApiFake;
using Page = KugouMineAccountPage;
using Card = KugouAccountVipCard;

namespace {

// The player and the open API fake each have a loopback address of their own, so a request meant
// for one cannot reach the other.
const QString kPlayerHost = QStringLiteral("127.0.184.21");
const QHostAddress kFakeHost(QStringLiteral("127.0.184.22"));
const QString kUpload = QString::fromLatin1(KugouOpenApiPaths::userUploadAvatar);
const QString kUpdatePic = QString::fromLatin1(KugouOpenApiPaths::userUpdatePic);
const QString kNickname = QString::fromLatin1(KugouOpenApiPaths::userUpdateNickname);
const QString kUserInfo = QString::fromLatin1(KugouOpenApiPaths::userInfo);

// A picture the test makes: a smooth two-colour field, or noise that compresses badly.
QImage picture(int w, int h, bool noise = false)
{
    QImage image(w, h, QImage::Format_RGB32);
    if (noise) {
        // The fixed seed gives the same pixels in each run, so the step of the ladder at which
        // noise() fits does not change from run to run.
        QRandomGenerator random(7);
        for (int y = 0; y < h; ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < w; ++x)
                line[x] = 0xFF000000u | (random.generate() & 0xFFFFFFu);
        }
        return image;
    }
    // A new QImage has undefined pixels; the fill covers the whole rectangle, so none of them
    // remain.
    QPainter p(&image);
    QLinearGradient fill(0, 0, w, h);
    fill.setColorAt(0, QColor(0x40, 0x80, 0xC0));
    fill.setColorAt(1, QColor(0xE0, 0xA0, 0x30));
    p.fillRect(image.rect(), fill);
    return image;
}

// Writes the picture into the folder and returns its path. The format argument decides the
// encoding, not the ending of the name, so a caller has to keep the two in step, as firstFit()
// does with "big.jpg" and "JPEG". A name used twice in one folder is overwritten.
QString saved(const QTemporaryDir &dir, const QString &name, const QImage &image, const char *format = "PNG")
{
    const QString path = dir.filePath(name);
    image.save(path, format);
    return path;
}

// A JPEG of a wide picture, red on the left and blue on the right, whose EXIF orientation says
// it is to be turned a quarter clockwise.
QByteArray rotatedJpeg()
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The temporary painter ends with this statement, so the red half is in the pixels before the
    // image is saved.
    QPainter(&image).fillRect(0, 0, 100, 100, Qt::red);
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "JPEG", 95);
    // APP1 "Exif": a big-endian TIFF header and one IFD entry, Orientation (0x0112) = 6.
    const QByteArray exif = QByteArray::fromHex("FFE10022"
                                                "457869660000"
                                                "4D4D002A00000008"
                                                "0001"
                                                "011200030000000100060000"
                                                "00000000");
    // A JPEG begins with the two-byte marker FF D8, and the APP1 segment goes right behind it. Its
    // length field 0x0022 is 34: 2 bytes for the field itself, 6 for "Exif" and two nulls, 8 for
    // the TIFF header, 2 for the entry count, 12 for the entry and 4 for the offset of the next
    // directory. A change to the block has to keep this sum right.
    jpeg.insert(2, exif);
    return jpeg;
}

// The file picker plug-in as the tests install it: answers one path, at once or a moment later.
class ScriptedPicker : public FilePickerPlugin {
public:
    bool isAvailable() const override { return true; }
    void pickFile(const QString &, const QStringList &filters, std::function<void(const QString &)> done) override
    {
        // Counted when the pick begins, before the answer is delivered. A test that has seen the
        // count go up must still give the page time to act on the answer.
        ++picks;
        seenFilters = filters;
        // The path is copied now, so setting another one for a later pick cannot change an answer
        // already under way. The zero timer delivers it from the event loop, after pickFile() has
        // returned. An empty path plays the cancelled pick.
        const QString answer = path;
        QTimer::singleShot(0, [done, answer] { done(answer); });
    }
    QString path;
    int picks = 0;
    QStringList seenFilters;
};

// A top-level window with a theme, a navigator and an empty home page, the surroundings a page
// needs to be opened and closed as in the app. Tests make it on the stack, so the window and the
// pages in it go when the test returns, also after a failed check.
struct Shell {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    ThemeProvider theme;
    Navigator *root = nullptr;
    QWidget *home = nullptr;

    explicit Shell(AppTheme look = AppTheme::dark, Qt::LayoutDirection direction = Qt::LeftToRight, QSize size = QSize(402, 760))
    {
        theme.setTheme(look);
        // Theme and layout direction are set before the navigator exists, so the widgets made
        // later are built under their final look.
        AppScope::publish(window.get(), &theme);
        window->setLayoutDirection(direction);
        window->resize(size);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root = new Navigator(window.get());
        layout->addWidget(root);
        // The route builds its page through this lambda, which also notes the widget in home.
        // open() and several tests use home as the parent or context for what they show, so it has
        // to be set before they run.
        root->push(new PageRoute([this] { return home = new QWidget; }));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void settle() const
    {
        // Waits for the push or pop animation to end, then runs the event loop for another 20 ms
        // so that work queued at the end of the transition is done too.
        QTRY_VERIFY_WITH_TIMEOUT(!root->isTransitionRunning(), ::vhtest::waitBudget(3000));
        QTest::qWait(20);
    }
    Page *open(const KugouMineAccountInputs &inputs)
    {
        // The future of the route is kept in closed for as long as the shell lives. The page
        // itself is then looked up by its object name; findChild gives null when there is none,
        // which is why some callers check the result first.
        closed = Page::open(home, inputs);
        settle();
        return window->findChild<Page *>(QStringLiteral("kugou-mine-account-page"));
    }
    QStringList toasts() const
    {
        // Lists the toasts whose widgets exist at this moment, including those from an earlier
        // step of the same test. Callers therefore look for one particular text, or for no toast
        // at all, and poll when the toast is still to come.
        QStringList texts;
        for (const _ToastWidget *toast : window->findChildren<_ToastWidget *>())
            texts << toast->message();
        return texts;
    }
    RouteFuture closed;
};

// A signed-in member, the base that tests change field by field. The account id is the user id
// that init() signs in with, so the page and the runtime login speak of the same user.
KugouMineAccountInputs member(const QString &type = QStringLiteral("premium"))
{
    KugouMineAccountInputs inputs;
    inputs.userName = QStringLiteral("林夕");
    inputs.isLoggedIn = true;
    inputs.isVip = true;
    inputs.vipType = type;
    inputs.vipExpireText = QStringLiteral("2027.01.31前有效");
    inputs.accountId = QStringLiteral("884213007");
    return inputs;
}

// Built from member(), so the name, the account id and the signed-in state stay the same and only
// the membership differs. vipCard() goes a step further and clears isLoggedIn as well.
KugouMineAccountInputs nonMember()
{
    KugouMineAccountInputs inputs = member(QStringLiteral("free"));
    inputs.isVip = false;
    inputs.vipExpireText.clear();
    return inputs;
}

// Five options of which the page keeps three: Dolby and viper_atmos are hidden by their keys,
// which leaves dsd, flac and hires2 in this order. The label of hires2 differs from the built-in
// title on purpose, to show that the built-in one wins.
QList<std::pair<QString, QString>> edgeOptions()
{
    return {{QStringLiteral("dsd"), QStringLiteral("dsd")},
            {QStringLiteral("Dolby"), QStringLiteral("Dolby Atmos")},
            {QStringLiteral("viper_atmos"), QStringLiteral("ViPER")},
            {QStringLiteral("flac"), QStringLiteral("flac")},
            {QStringLiteral("hires2"), QStringLiteral("高解析 2")}};
}

// Grabs the widget and looks at each seventh pixel in both directions. Fewer than three different
// colours means that hardly anything was painted, and the check fails before a picture is written.
void saveShot(QWidget *widget, const QString &name)
{
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/kugou_mine_account"));
    QDir().mkpath(dir);
    const QImage image = widget->grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    QVERIFY2(colours.size() > 2, qPrintable(name + QStringLiteral(" rendered empty")));
    QVERIFY(vhtest::saveShot(image, QDir(dir).filePath(name + QStringLiteral(".png"))));
}

} // namespace

// The preparation of a picked picture: the sizes refused, the ladder of sides and qualities,
// the upright turn from EXIF and the centre square.
class KugouAvatarBuildTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    // The sides begin with the shorter edge, capped at 1024, and go on with the fixed steps below
    // it. For 700x900 that is 700, then 640 and down, with 800 left out as too large. A shorter
    // edge that is itself a step, such as 800, appears once.
    void ladders_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QList<int>>("sides");
        QTest::newRow("4000x3000") << 4000 << 3000 << QList<int>{1024, 800, 640, 512, 384, 256, 160, 100};
        QTest::newRow("700x900") << 700 << 900 << QList<int>{700, 640, 512, 384, 256, 160, 100};
        QTest::newRow("100x100") << 100 << 100 << QList<int>{100};
        QTest::newRow("800 exactly") << 800 << 1200 << QList<int>{800, 640, 512, 384, 256, 160, 100};
    }
    // With a limit nothing meets, every side is tried at the seven qualities in turn.
    void ladders()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QList<int>, sides);
        // The shorter edge alone decides the ladder, since the picture is cut to a centre square
        // before it is scaled.
        QCOMPARE(Page::_candidateSides(qMin(width, height)), sides);
        const QString path = saved(m_dir, QStringLiteral("ladder_%1x%2.png").arg(width).arg(height), picture(width, height));
        // No JPEG fits into one byte, so attempts holds the complete ladder. For 700x900 these are
        // 7 sides times 7 qualities, 49 pairs: quality changes fastest, and the side goes down
        // only after 32 has been tried.
        const KugouAvatarBuild build = Page::_buildAvatarUploadBytes(path, 1);
        QCOMPARE(build.error, QStringLiteral("头像图片不能超过500KB"));
        QList<std::pair<int, int>> expected;
        for (int side : sides)
            for (int quality : {92, 82, 72, 62, 52, 42, 32})
                expected.append({side, quality});
        QCOMPARE(build.attempts, expected);
        QVERIFY(build.bytes.isEmpty());
    }

    // A smooth photo fits at once: the centre square at 1024 and quality 92.
    void firstFit()
    {
        const QString path = saved(m_dir, QStringLiteral("big.jpg"), picture(4000, 3000), "JPEG");
        const KugouAvatarBuild build = Page::_buildAvatarUploadBytes(path);
        QCOMPARE(build.error, QString());
        // A single attempt means that the first pair fitted. The shorter edge of 3000 is over the
        // cap, so the side is 1024.
        QCOMPARE(build.attempts, (QList<std::pair<int, int>>{{1024, 92}}));
        QVERIFY(build.bytes.size() <= Page::kAvatarByteLimit);
        QCOMPARE(QImage::fromData(build.bytes).size(), QSize(1024, 1024));
        QVERIFY(build.bytes.startsWith("\xFF\xD8"));
    }

    // Noise stays too large at the top sides and fits further down the ladder, never above the limit.
    void noise()
    {
        const QString path = saved(m_dir, QStringLiteral("noise.png"), picture(1024, 1024, true));
        const KugouAvatarBuild build = Page::_buildAvatarUploadBytes(path);
        QCOMPARE(build.error, QString());
        QVERIFY(build.attempts.size() > 1);
        QVERIFY(build.bytes.size() <= Page::kAvatarByteLimit);
        // The ladder stops at the first pair that fits, so the bytes belong to the last attempt
        // and decode to that attempt's side.
        QCOMPARE(QImage::fromData(build.bytes).width(), build.attempts.last().first);
    }

    void refusals()
    {
        // The declared size refuses before decoding: the file's pixel data is cut off.
        QByteArray narrow;
        QBuffer out(&narrow);
        out.open(QIODevice::WriteOnly);
        // The width is one pixel short of the minimum and the height is ample, so the shorter edge
        // alone has to cause the refusal.
        picture(99, 400).save(&out, "PNG");
        QFile cut(m_dir.filePath(QStringLiteral("narrow.png")));
        QVERIFY(cut.open(QIODevice::WriteOnly));
        // The PNG signature and the header chunk with the size take 33 bytes, so 64 bytes still
        // tell the size but hold no whole picture. If decoding came first, the message would be
        // the one for a picture that cannot be parsed.
        cut.write(narrow.left(64));
        cut.close();
        QCOMPARE(Page::_buildAvatarUploadBytes(cut.fileName()).error, QStringLiteral("头像尺寸不能小于100x100"));

        QFile text(m_dir.filePath(QStringLiteral("notes.png")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("these are no pixels");
        text.close();
        // Content that is no picture gives the parse error whatever the file's ending says; a file
        // that is not there gives the read error.
        QCOMPARE(Page::_buildAvatarUploadBytes(text.fileName()).error, QStringLiteral("无法解析头像图片"));
        QCOMPARE(Page::_buildAvatarUploadBytes(m_dir.filePath(QStringLiteral("absent.png"))).error, QStringLiteral("无法读取头像图片"));

        QFile empty(m_dir.filePath(QStringLiteral("empty.jpg")));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        // An empty file exists and can be opened, yet it counts as a failed read and not as a
        // picture that cannot be parsed.
        QCOMPARE(Page::_buildAvatarUploadBytes(empty.fileName()).error, QStringLiteral("无法读取头像图片"));
    }

    // Turned upright first, then cut: red (the left of the stored picture) ends at the top.
    void exifUpright()
    {
        QFile file(m_dir.filePath(QStringLiteral("rotated.jpg")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(rotatedJpeg());
        file.close();
        // Checks the test's own picture first: read with its orientation applied, the stored
        // 200x100 must come out as 100x200. A failure here points to the hand-built EXIF block and
        // not to the page's code.
        QImageReader check(file.fileName());
        check.setAutoTransform(true);
        QCOMPARE(check.read().size(), QSize(100, 200));
        const KugouAvatarBuild build = Page::_buildAvatarUploadBytes(file.fileName());
        QCOMPARE(build.error, QString());
        const QImage result = QImage::fromData(build.bytes);
        // Upright the picture is 100x200, and its centre square covers rows 50 to 149. The border
        // between red and blue at row 100 therefore lies at row 50 of the result.
        QCOMPARE(result.size(), QSize(100, 100));
        // These two corners tell a turned picture from an unturned one: without the turn the top
        // right would be blue and the bottom left red. Both points lie well away from the colour
        // border, and the limits of 200 and 60 leave room for JPEG losses.
        const QColor topRight = result.pixelColor(85, 15);
        const QColor bottomLeft = result.pixelColor(15, 85);
        QVERIFY2(topRight.red() > 200 && topRight.blue() < 60, qPrintable(topRight.name()));
        QVERIFY2(bottomLeft.blue() > 200 && bottomLeft.red() < 60, qPrintable(bottomLeft.name()));
    }

    // Known prefixes are removed one after the other and the rest is trimmed, so "HttpException:
    // Exception: x" becomes "x". When nothing is left, the fallback given by the caller is shown.
    void errorText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("http") << QStringLiteral("HttpException: 请先登录") << QStringLiteral("请先登录");
        QTest::newRow("plain") << QStringLiteral("Exception: 头像图片为空 ") << QStringLiteral("头像图片为空");
        QTest::newRow("both") << QStringLiteral("HttpException: Exception: x") << QStringLiteral("x");
        QTest::newRow("nothing left") << QStringLiteral("HttpException:  ") << QStringLiteral("头像更新失败");
    }
    void errorText()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Page::_formatErrorMessage(text, QStringLiteral("头像更新失败")), expected);
    }
};

// The sheet's options: the built-in seven, the mapping of the player's options and what is hidden.
class KugouQualityChoicesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A key is trimmed and then compared with the built-in ones, case included. A match takes the
    // built-in title whatever the player's label says: " hires2 " becomes Hi-Res. Without a match
    // the label is the title, or the key when the label is empty, as with "FLAC".
    void mapping_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("builtIn");
        QTest::newRow("built-in whole") << QStringLiteral(" hires2 ") << QStringLiteral("高解析 2") << false << QStringLiteral("Hi-Res") << true;
        // A label with 杜比 hides an option that is not built in, as a later row shows. Here the
        // mapping has put the built-in title in its place before the hidden check runs, so the
        // option stays visible.
        QTest::newRow("built-in beats a dolby label") << QStringLiteral("flac") << QStringLiteral("杜比") << false
                                                      << QStringLiteral("无损（FLAC）") << true;
        QTest::newRow("built-in is case-sensitive") << QStringLiteral("FLAC") << QString() << false << QStringLiteral("FLAC") << false;
        QTest::newRow("dolby by key") << QStringLiteral("Dolby") << QStringLiteral("Dolby") << true << QStringLiteral("Dolby") << false;
        // The key alone hides this one, in upper case too, since the label "x" says nothing. The
        // next two rows are the reverse: a plain key and a label that gives the option away.
        QTest::newRow("viper") << QStringLiteral("VIPER_ATMOS") << QStringLiteral("x") << true << QStringLiteral("x") << false;
        QTest::newRow("surround label") << QStringLiteral("sur") << QStringLiteral("全景声 7.1") << true << QStringLiteral("全景声 7.1") << false;
        QTest::newRow("dolby label") << QStringLiteral("db") << QStringLiteral("杜比音效") << true << QStringLiteral("杜比音效") << false;
        QTest::newRow("device-only without label") << QStringLiteral("sq_x") << QString() << false << QStringLiteral("sq_x") << false;
    }
    void mapping()
    {
        QFETCH(QString, key);
        QFETCH(QString, label);
        QFETCH(bool, hidden);
        QFETCH(QString, title);
        QFETCH(bool, builtIn);
        const KugouQualityChoice mapped = KugouQualityChoices::_mapRemoteQualityOption({key, label});
        QCOMPARE(mapped.title, title);
        QCOMPARE(mapped.isBuiltIn, builtIn);
        QCOMPARE(KugouQualityChoices::_isHiddenQualityOption(mapped), hidden);
        // An option known only to the player keeps its trimmed key, has no subtitle and counts as
        // premium. That last point is why sq_x carries a trial tag in trialTags().
        if (!builtIn) {
            QCOMPARE(mapped.key, key.trimmed());
            QCOMPARE(mapped.subtitle, QString());
            QVERIFY(mapped.isPremium);
        }
    }

    // Trial tags for non-members on the member qualities only; the ultra mark on DSD and 192 kHz.
    void trialTags()
    {
        // The language is set before the options and sheets are built, because the titles and
        // subtitles compared below are the English ones.
        QVERIFY(S::activate(QStringLiteral("en")));
        QList<KugouQualityChoice> options = KugouQualityChoices::_builtInQualityOptions();
        options.append(KugouQualityChoices::_mapRemoteQualityOption({QStringLiteral("sq_x"), QStringLiteral("Studio")}));
        // Both sheets get the same eight options and the same selection; they differ only in the
        // last argument, which turns the trial tags on.
        KugouQualityPickerSheet guest(options, QStringLiteral("flac"), true);
        KugouQualityPickerSheet vip(options, QStringLiteral("flac"), false);
        QStringList tagged;
        for (const KugouQualityOptionTile *row : guest.rows())
            if (row->showsTrialBadge())
                tagged << row->option().key;
        // Six of the eight rows are tagged: the five upper built-in qualities and sq_x. The rows
        // at index 5 and 6, high and standard quality, stay without a tag.
        QCOMPARE(tagged, QStringList({"dsd", "tape_192khz", "tape_96khz", "hires2", "flac", "sq_x"}));
        for (const KugouQualityOptionTile *row : vip.rows())
            QVERIFY(!row->showsTrialBadge());
        QCOMPARE(guest.rows().at(4)->isSelectedRow(), true);
        QCOMPARE(guest.rows().at(5)->titleText(), QStringLiteral("High Quality"));
        QCOMPARE(guest.rows().at(6)->subtitleText(), QStringLiteral("Smooth playback with lower data usage"));
        QCOMPARE(guest.rows().at(7)->titleText(), QStringLiteral("Studio"));
        QVERIFY(KugouQualityChoices::usesUltraBadge(QStringLiteral("tape_192khz")));
        QVERIFY(!KugouQualityChoices::usesUltraBadge(QStringLiteral("tape_96khz")));
    }
};

// The page against the fake open API and the simulated player: the nickname and avatar flows,
// the membership card, the default quality and the screenshots.
class KugouMineAccountPageTest : public QObject {
    Q_OBJECT
    KugouOpenApiFake m_fake;
    // Started once for the whole class, since init() only replaces the state of its bridges and
    // leaves the simulator running.
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    ScriptedPicker m_picker;
    QTemporaryDir m_dir;
    // Gives the simulator's live state by reference: a test sets options and replies here before
    // the page asks for them, and reads the recorded sets afterwards. init() replaces the
    // contents, so settings last for one test.
    devicesim::SimBridges::Kugou &player() { return m_sim->bridges().kugou; }

    // Answers and counters of the replaced dialogs. The lambdas from initTestCase() read and write
    // them and stay installed for the whole class, so a new member of this kind also needs its
    // reset in init().
    std::optional<QString> m_nameAnswer;
    int m_nameDialogs = 0;
    int m_signIns = 0;
    bool m_signInAnswer = false;
    QStringList m_cashiers;

    // Reads the stored choice under the key that the policy itself builds. An account without a
    // key and a key without a value both give an empty string, so a comparison with a real quality
    // fails in either case.
    QString remembered(const QString &account)
    {
        const std::optional<QString> key = KugouVipQualityPolicy::_manualQualityKey(account);
        return key ? PreferencesUtils::instance().getString(*key).value_or(QString()) : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_fake.start(kFakeHost));
        m_fake.setPkey(QStringLiteral("kgpk_test_5e1f"));
        QString error;
        m_sim = startPlayer(kPlayerHost, &error);
        // A failed check in initTestCase() keeps Qt Test from running the test functions, whose
        // init() uses m_sim without asking whether it is there.
        QVERIFY2(m_sim, qPrintable(error));
        PlatformPlugins::set(PluginKind::FilePicker, &m_picker);
        Page::setNameEditorForTesting([this](QWidget *, QString) -> QCoro::Task<std::optional<QString>> {
            ++m_nameDialogs;
            co_return m_nameAnswer;
        });
        // The three steps behind a click on the card: sign in, get the purchase address for a
        // source, open that address. The sign-in sleeps for 5 ms so that the card goes through a
        // real suspension. The address repeats the source it was asked for, and the last step only
        // notes the address.
        Card::setFlowsForTesting(
            [this](QWidget *) -> QCoro::Task<bool> {
                ++m_signIns;
                co_await QCoro::sleepFor(std::chrono::milliseconds(5));
                co_return m_signInAnswer;
            },
            [](QString source) -> QCoro::Task<ServiceResult<QString>> {
                co_return QString(QStringLiteral("https://pay.example/cashier?source=") + source);
            },
            [this](QWidget *, QString address) -> QCoro::Task<> {
                m_cashiers << address;
                co_return;
            });
    }
    // The replacements reach into this object, through the address of m_picker and the captured
    // this, and they were set through static functions that outlast it. They have to be removed
    // before the object goes. The HTTP client forgets the device before the simulator is shut
    // down.
    void cleanupTestCase()
    {
        PlatformPlugins::set(PluginKind::FilePicker, nullptr);
        Page::setNameEditorForTesting({});
        Card::setFlowsForTesting({}, {}, {});
        setKugouQualitySheetForTesting({});
        DeviceClients::instance().http().clearMdnsDevice();
        m_sim.reset();
    }
    void init()
    {
        QVERIFY(S::activate(QStringLiteral("zh")));
        // Fresh bridges drop what the last test left at the player: options, selected key,
        // scripted reply, refusal and recorded sets.
        m_sim->bridges() = devicesim::SimBridges();
        selectPlayer(kPlayerHost);
        resetRuntime();
        KugouVipLocalConfig::setRuntimeUserAuth(QStringLiteral("884213007"), QStringLiteral("kgUt.9f8e7d6c"));
        setConfig(ConfigKeys::kugouOpenApiEndpoint, m_fake.baseUrl());
        m_fake.clearAnswers();
        m_fake.clearRecords();
        m_nameAnswer.reset();
        m_nameDialogs = m_signIns = 0;
        m_signInAnswer = false;
        m_cashiers.clear();
        m_picker.path.clear();
        m_picker.picks = 0;
        setKugouQualitySheetForTesting({});
        // Remembered choices are stored in the preferences. They are removed for the two accounts
        // used here, or a choice saved in one test could be the first key shown in another. An
        // account may have no key at all, hence the check.
        for (const QString &account : {QStringLiteral("884213007"), QStringLiteral("User 9A")})
            if (const auto key = KugouVipQualityPolicy::_manualQualityKey(account))
                PreferencesUtils::instance().remove(*key);
    }

    // The Mine tab opens the page with its state, passes newer state on, and reloads (forced,
    // with the player's login) when the page closes.
    void openedFromMineTab()
    {
        Shell shell;
        KugouMusicHomeProvider home;
        // Login restore and quality sync finish at once, so these two steps of a load do no work
        // in this test.
        home.setAuthRestore([](bool) -> QCoro::Task<> { co_return; });
        home.setQualitySync([](QString) -> QCoro::Task<ServiceResult<void>> { co_return ServiceResult<void>(); });
        home.mineNickname = QStringLiteral("林夕");
        home.mineLoggedIn = true;
        home.mineIsVip = true;
        home.mineVipType = QStringLiteral("ultra");
        auto *layout = new QVBoxLayout(shell.home);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *tab = new KugouMineTab(&home, shell.home);
        layout->addWidget(tab);
        QTRY_VERIFY(tab->isVisible());
        shell.window->findChild<QPushButton *>(QStringLiteral("kugou-mine-account"))->click();
        shell.settle();
        auto *page = shell.window->findChild<Page *>(QStringLiteral("kugou-mine-account-page"));
        QVERIFY(page);
        // Nothing above gives the provider an account id; the expected value is the user id that
        // init() signed in with.
        QCOMPARE(page->inputs().accountId, QStringLiteral("884213007"));
        QVERIFY(page->_isUltraVip());
        home.mineNickname = QStringLiteral("晚风");
        // The nickname is a plain field, so the test has to announce the change itself. The next
        // line does not wait: the page must hold the new name by the time the signal returns.
        Q_EMIT home.changed();
        QCOMPARE(page->userName(), QStringLiteral("晚风"));
        // Taken before the pop, because the tab may already have loaded when it opened; only a
        // call added after this point can be the reload on closing.
        const qsizetype before = home.mineLoadCalls().size();
        shell.root->pop();
        shell.settle();
        QTRY_VERIFY(home.mineLoadCalls().size() > before);
        QVERIFY(home.mineLoadCalls().last().force);
        QVERIFY(home.mineLoadCalls().last().syncDeviceAuth);
    }

    void nickname()
    {
        Shell shell;
        KugouMineAccountInputs inputs = member();
        inputs.userName = QStringLiteral("  ");
        Page *page = shell.open(inputs);
        QVERIFY(page);
        // A name of blanks only counts as no name, and the page and the card must show the same
        // placeholder for it.
        QCOMPARE(page->_displayUserName(), QStringLiteral("USER NAME"));
        QCOMPARE(page->vipCard()->cardName(), QStringLiteral("USER NAME"));
        page->setInputs(member());
        QCOMPARE(page->userName(), QStringLiteral("林夕"));

        // The same name with blanks around it sends nothing.
        auto *row = shell.window->findChild<QAbstractButton *>(QStringLiteral("kugou-account-name-row"));
        m_nameAnswer = QStringLiteral("  林夕 ");
        row->click();
        QTRY_COMPARE(m_nameDialogs, 1);
        // Nothing announces that a request will not come, so the test lets the event loop run for
        // a moment after the dialog before it looks.
        QTest::qWait(30);
        QVERIFY(m_fake.payloadsFor(kNickname).isEmpty());

        m_fake.answer(kNickname, KugouOpenApiFake::Answer{200, QByteArray("{\"error_code\":0,\"status\":1}"), 150});
        m_nameAnswer = QStringLiteral("  新名字 ");
        row->click();
        QTRY_VERIFY(page->isSavingUserName());
        // A newer name from the tab is not taken while the save runs.
        KugouMineAccountInputs newer = member();
        newer.userName = QStringLiteral("旧的");
        page->setInputs(newer);
        row->click(); // ignored while saving
        QTRY_VERIFY(!page->isSavingUserName());
        // Two dialogs in all: the one with the unchanged name and the one that saves. A click let
        // through during the save would make it three.
        QCOMPARE(m_nameDialogs, 2);
        QCOMPARE(page->userName(), QStringLiteral("新名字"));
        QCOMPARE(QString::fromStdString(m_fake.payloadsFor(kNickname).last()["nickname"].get<std::string>()), QStringLiteral("新名字"));
        QTRY_VERIFY(shell.toasts().contains(QStringLiteral("昵称修改成功")));

        m_fake.answer(kNickname, KugouOpenApiFake::failure(20001, QStringLiteral("昵称含敏感词")));
        m_nameAnswer = QStringLiteral("坏名");
        row->click();
        // The service's own text reaches the user, and the name stays the last one saved: the page
        // does not keep a name that was refused.
        QTRY_VERIFY(shell.toasts().contains(QStringLiteral("昵称含敏感词")));
        QTRY_VERIFY(!page->isSavingUserName());
        QCOMPARE(page->userName(), QStringLiteral("新名字"));
    }

    // The dialog refuses a blank name and stays; Enter submits the trimmed text.
    void nicknameDialog()
    {
        Shell shell;
        auto *dialog = new KugouUserNameEditorDialog(QStringLiteral("林夕"), shell.home);
        dialog->show();
        QSignalSpy submitted(dialog, &KugouUserNameEditorDialog::submitted);
        QCOMPARE(dialog->field()->maxLength(), 30);
        dialog->field()->setText(QStringLiteral("   "));
        dialog->_submit();
        QCOMPARE(submitted.size(), 0);
        QTRY_VERIFY(shell.toasts().contains(QStringLiteral("昵称不能为空")));
        dialog->field()->setText(QStringLiteral(" 新 "));
        // Enter in the field takes the same path as _submit() above, and the signal carries the
        // text without its blanks, so a receiver need not trim it again.
        QTest::keyClick(dialog->field(), Qt::Key_Return);
        QCOMPARE(submitted.size(), 1);
        QCOMPARE(submitted.at(0).at(0).toString(), QStringLiteral("新"));
    }

    // Picked, prepared off the UI thread, uploaded, set and shown at once.
    void avatar()
    {
        // One change of the avatar makes three calls: the upload gives a file name, the second
        // call sets that name as the picture, and the user info gives the address to show. The
        // answers are all in place beforehand, since a single click runs through the whole chain.
        m_fake.answer(kUpload, KugouOpenApiFake::success(Json::parse("{\"filename\":\"u884_7.jpg\"}")));
        m_fake.answer(kUpdatePic, KugouOpenApiFake::success(Json::object()));
        m_fake.answer(kUserInfo, KugouOpenApiFake::success(Json::parse("{\"nickname\":\"林夕\",\"avatar\":\"https://img.example/u884_7.jpg\"}")));
        Shell shell;
        Page *page = shell.open(member());
        auto *row = shell.window->findChild<QAbstractButton *>(QStringLiteral("kugou-account-avatar-row"));

        m_picker.path = saved(m_dir, QStringLiteral("narrow.png"), picture(99, 400));
        row->click();
        QTRY_VERIFY(shell.toasts().contains(QStringLiteral("头像尺寸不能小于100x100")));
        QTRY_VERIFY(!page->isUploadingAvatar());
        // The size check is local: the refused picture never left for the service.
        QVERIFY(m_fake.payloadsFor(kUpload).isEmpty());

        // A cancelled pick does nothing.
        m_picker.path.clear();
        row->click();
        // The second pick, as the refused picture was the first. The picker answers only after it
        // has counted, so the short wait below lets the empty answer reach the page.
        QTRY_COMPARE(m_picker.picks, 2);
        QTest::qWait(30);
        QVERIFY(!page->isUploadingAvatar());

        m_picker.path = saved(m_dir, QStringLiteral("portrait.png"), picture(700, 900));
        row->click();
        QTRY_VERIFY(page->isUploadingAvatar());
        QTRY_VERIFY_WITH_TIMEOUT(!page->isUploadingAvatar(), 15000);
        QVERIFY(shell.toasts().contains(QStringLiteral("头像更新成功")));
        const QList<Json> uploads = m_fake.payloadsFor(kUpload);
        QCOMPARE(uploads.size(), qsizetype(1));
        const QByteArray sent = QByteArray::fromBase64(QByteArray::fromStdString(uploads[0]["avatar_data"].get<std::string>()));
        // The shorter edge of 700x900 is below the cap of 1024, so the centre square keeps its 700
        // pixels and is not scaled.
        QCOMPARE(QImage::fromData(sent).size(), QSize(700, 700));
        // The page shows exactly the bytes it sent, so the new picture does not depend on loading
        // the address first.
        QCOMPARE(page->localAvatarBytes(), sent);
        QCOMPARE(page->avatarUrl(), QStringLiteral("https://img.example/u884_7.jpg"));
        QCOMPARE(m_fake.payloadsFor(kUpdatePic).last()["pic"].get<std::string>(), std::string("u884_7.jpg"));
        // A new address from the tab drops the local picture.
        KugouMineAccountInputs newer = member();
        newer.avatarUrl = QStringLiteral("https://img.example/other.jpg");
        page->setInputs(newer);
        QVERIFY(page->localAvatarBytes().isEmpty());

        // The service refuses: its own text, without prefix.
        m_fake.answer(kUpload, KugouOpenApiFake::failure(30002, QStringLiteral("图片审核未通过")));
        // The picker still holds the path of portrait.png, which passes the preparation; the
        // refusal can therefore only come from the service.
        row->click();
        QTRY_VERIFY_WITH_TIMEOUT(shell.toasts().contains(QStringLiteral("图片审核未通过")), 15000);
        QTRY_VERIFY(!page->isUploadingAvatar());
        QCOMPARE(page->avatarUrl(), QStringLiteral("https://img.example/other.jpg"));
    }

    // Closing the page while the upload waits: no toast, and nothing touches the gone page.
    void closeDuringUpload()
    {
        m_fake.answer(kUpload, KugouOpenApiFake::Answer{200, QByteArray("{\"error_code\":0,\"data\":\"late.jpg\"}"), 400});
        m_fake.answer(kUpdatePic, KugouOpenApiFake::success(Json::object()));
        m_fake.answer(kUserInfo, KugouOpenApiFake::success(Json::object()));
        Shell shell;
        // QPointer becomes null when the page is deleted, which lets the test see below that
        // closing really destroyed it. A plain pointer could not be asked.
        QPointer<Page> page = shell.open(member());
        m_picker.path = saved(m_dir, QStringLiteral("square.png"), picture(300, 300));
        shell.window->findChild<QAbstractButton *>(QStringLiteral("kugou-account-avatar-row"))->click();
        QTRY_VERIFY(page && page->isUploadingAvatar());
        // The page is closed only after the upload has reached the fake, so that it goes in the
        // middle of the chain and not before its start.
        QTRY_COMPARE(m_fake.payloadsFor(kUpload).size(), qsizetype(1));
        shell.root->pop();
        QTRY_VERIFY(!page);
        // The user info is the last of the three calls, so its arrival shows that the chain went
        // on to its end without the page. The further 100 ms give the code behind it time to run
        // before the toasts are checked.
        QTRY_COMPARE_WITH_TIMEOUT(m_fake.payloadsFor(kUserInfo).size(), qsizetype(1), 5000);
        QTest::qWait(100);
        QVERIFY(shell.toasts().isEmpty());
    }

    void vipCard()
    {
        // Both forms come down to the bare date: one with words behind it, the other with a label
        // in front and an arrow at the end.
        QCOMPARE(Card::_formatExpireDate(QStringLiteral("2027.01.31前有效")), QStringLiteral("2027.01.31"));
        QCOMPARE(Card::_formatExpireDate(QStringLiteral(" 有效期至 2027.01.31 > ")), QStringLiteral("2027.01.31"));
        Shell shell;
        KugouMineAccountInputs inputs = member();
        inputs.vipExpireText.clear();
        Page *page = shell.open(inputs);
        QCOMPARE(page->vipCard()->look(), Card::Look::member);
        // A member without an expiry text still gets the line, with a dash in place of the date.
        QCOMPARE(page->vipCard()->expireLine(), QStringLiteral("有效期至 -"));
        // Blanks and capitals around the type must not matter, and the card and the page have to
        // come to the same result.
        inputs.vipType = QStringLiteral(" Ultra ");
        page->setInputs(inputs);
        QCOMPARE(page->vipCard()->look(), Card::Look::ultra);
        QVERIFY(page->_isUltraVip());

        // Signed out: the sign-in first; cancelled, nothing else opens.
        KugouMineAccountInputs guest = nonMember();
        guest.isLoggedIn = false;
        page->setInputs(guest);
        QCOMPARE(page->vipCard()->look(), Card::Look::inactive);
        Card *card = page->vipCard();
        QTest::mouseClick(card, Qt::LeftButton);
        QTRY_COMPARE(m_signIns, 1);
        // The card has to be idle again before the next click, since the counts below assume that
        // each click starts a flow of its own.
        QTRY_VERIFY(!card->isOpening());
        QVERIFY(m_cashiers.isEmpty());
        m_signInAnswer = true;
        QTest::mouseClick(card, Qt::LeftButton);
        QTRY_COMPARE(m_cashiers.size(), 1);
        QCOMPARE(m_signIns, 2);
        // The scripted flow repeats the source in the address, so this also pins the source that
        // the card passes on.
        QCOMPARE(m_cashiers.first(), QStringLiteral("https://pay.example/cashier?source=2"));
        QTRY_VERIFY(!card->isOpening());
        // Signed in from this card: straight to the purchase page.
        QTest::mouseClick(card, Qt::LeftButton);
        QTRY_COMPARE(m_cashiers.size(), 2);
        // The inputs still say signed out, yet no third sign-in comes: the card itself remembers
        // that its sign-in succeeded.
        QCOMPARE(m_signIns, 2);
    }

    // The player's edge options: hidden Dolby, the built-in rows, the selected key shown.
    void deviceQuality()
    {
        // Set before the page opens, because opening is what makes it read the options from the
        // player.
        player().qualityOptions = edgeOptions();
        player().qualityKey = QStringLiteral("hires2");
        Shell shell;
        Page *page = shell.open(member());
        QTRY_COMPARE(page->qualityOptions().size(), qsizetype(3));
        QStringList keys;
        for (const KugouQualityChoice &option : page->qualityOptions())
            keys << option.key;
        QCOMPARE(keys, QStringList({"dsd", "flac", "hires2"}));
        QCOMPARE(page->qualityOptions().at(2).title, QStringLiteral("Hi-Res"));
        QCOMPARE(page->selectedQualityKey(), QStringLiteral("hires2"));
        QCOMPARE(page->qualityRowText(), QStringLiteral("Hi-Res"));
        QVERIFY(!page->isLoadingQuality());

        // Only hidden options: the held list stays, the default key is taken.
        player().qualityOptions = {{QStringLiteral("dolby"), QStringLiteral("Dolby")}, {QStringLiteral("x1"), QStringLiteral("全景声")}};
        player().qualityKey = QStringLiteral("dolby");
        KugouMusicQualityState onlyHidden;
        onlyHidden.defaultQualityKey = QStringLiteral(" zzz ");
        onlyHidden.options = {{QStringLiteral("dolby"), QStringLiteral("Dolby")}};
        // Applied directly, so the case does not hang on another read from the player. All options
        // of this state are hidden, so the three rows from before stay, while the default key is
        // trimmed from " zzz " and taken.
        page->_applyQualityState(onlyHidden);
        QCOMPARE(page->qualityOptions().size(), qsizetype(3));
        QCOMPARE(page->selectedQualityKey(), QStringLiteral("zzz"));
        // A default key matching nothing: an empty row.
        QCOMPARE(page->qualityRowText(), QString());
        // A key without an option gives no option at all; the page does not fall back to the first
        // row.
        QVERIFY(!page->_selectedQualityOption());
        // An empty default key keeps the selection.
        page->_applyQualityState(KugouMusicQualityState{});
        QCOMPARE(page->selectedQualityKey(), QStringLiteral("zzz"));
    }

    // Before the player answers: the remembered choice, else the membership's quality.
    void initialQuality()
    {
        // The player answers with an error, so whatever the page shows is its own first choice and
        // not something it was sent.
        player().qualityReply = Json::parse("{\"code\":500,\"msg\":\"busy\"}");
        {
            // This shell has a block of its own, so its window and page are gone before the second
            // one opens for a member.
            Shell shell;
            Page *page = shell.open(nonMember());
            QTRY_VERIFY(!page->isLoadingQuality());
            QCOMPARE(page->selectedQualityKey(), QStringLiteral("standard"));
            QVERIFY(page->qualityOptions().isEmpty());
            // The failed read on opening stays silent. Only the click on the quality row further
            // down, where the user waits for a list, brings a toast.
            QVERIFY(shell.toasts().isEmpty());
            // Opening the sheet with no options held reads again, and says so when that fails.
            QList<KugouQualityChoice> offered;
            setKugouQualitySheetForTesting([&offered](QWidget *, QList<KugouQualityChoice> options, QString, bool) -> QCoro::Task<std::optional<KugouQualityChoice>> {
                offered = options;
                // No value means that the sheet was closed without a choice, so this step looks
                // only at what was offered.
                co_return std::nullopt;
            });
            shell.window->findChild<QAbstractButton *>(QStringLiteral("kugou-account-quality-row"))->click();
            // With nothing from the player the sheet falls back to the seven built-in qualities.
            QTRY_COMPARE(offered.size(), qsizetype(7));
            QVERIFY(shell.toasts().contains(QStringLiteral("默认音质加载失败")));
        }
        KugouVipQualityPolicy policy;
        // The macro runs the save to its end, so the choice is stored before the page opens. It is
        // filed under the account id of member(), which is where the page will look.
        VH_RUN_CORO(policy.saveManualQuality(QStringLiteral("tape_96khz"), QStringLiteral("884213007")));
        Shell shell;
        Page *page = shell.open(member());
        // The player still fails, so nothing replaces the remembered key, and it goes before the
        // quality that the membership would give.
        QTRY_COMPARE(page->selectedQualityKey(), QStringLiteral("tape_96khz"));
    }

    // FLAC chosen in the sheet: the player records a manual set, the choice is remembered under
    // the account's key, and a refusal puts the previous key back.
    void selectQuality()
    {
        player().qualityOptions = {{QStringLiteral("flac"), QStringLiteral("无损")}, {QStringLiteral("high"), QStringLiteral("高品")}};
        player().qualityKey = QStringLiteral("high");
        Shell shell;
        KugouMineAccountInputs inputs = nonMember();
        inputs.accountId = QStringLiteral("User 9A");
        Page *page = shell.open(inputs);
        QTRY_COMPARE(page->qualityOptions().size(), qsizetype(2));
        bool trials = false;
        QString selectedInSheet;
        // The replacement sheet notes what the page hands over and chooses the first option, flac,
        // since the player's order is kept. It captures locals by reference; the second
        // replacement takes its place before the test ends.
        setKugouQualitySheetForTesting([&](QWidget *, QList<KugouQualityChoice> options, QString selected, bool showTrials)
                                           -> QCoro::Task<std::optional<KugouQualityChoice>> {
            trials = showTrials;
            selectedInSheet = selected;
            co_return options.first();
        });
        shell.window->findChild<QAbstractButton *>(QStringLiteral("kugou-account-quality-row"))->click();
        QTRY_COMPARE(player().qualitySets.size(), qsizetype(1));
        // The inputs are those of a non-member, so the page must ask the sheet for trial tags.
        QVERIFY(trials);
        QCOMPARE(selectedInSheet, QStringLiteral("high"));
        QCOMPARE(player().qualitySets[0].value("selectionMode", std::string()), std::string("manual"));
        QCOMPARE(player().qualitySets[0].value("qualityKey", std::string()), std::string("flac"));
        QTRY_VERIFY(shell.toasts().contains(QStringLiteral("已设置默认音质：无损")));
        QCOMPARE(page->selectedQualityKey(), QStringLiteral("flac"));
        // The page knew the account as "User 9A"; asking with "user 9a" finds the same entry
        // because the key ignores case. The line below pins the stored form, with the blank
        // written as %20. A change there would lose the choices already stored.
        QCOMPARE(remembered(QStringLiteral("user 9a")), QStringLiteral("flac"));
        QVERIFY(PreferencesUtils::instance().getString(QStringLiteral("kugou_manual_quality_v2_user%209a")).has_value());

        player().refuseQualitySet = true;
        // The last option is "high", which differs from the current key, so a set that went
        // through in spite of the refusal would be seen below.
        setKugouQualitySheetForTesting([](QWidget *, QList<KugouQualityChoice> options, QString, bool)
                                           -> QCoro::Task<std::optional<KugouQualityChoice>> { co_return options.last(); });
        shell.window->findChild<QAbstractButton *>(QStringLiteral("kugou-account-quality-row"))->click();
        QTRY_VERIFY(shell.toasts().contains(QStringLiteral("默认音质设置失败")));
        QCOMPARE(page->selectedQualityKey(), QStringLiteral("flac"));
        // The stored choice must be unchanged too. A refused key left here would be shown at the
        // next opening although the player does not use it.
        QCOMPARE(remembered(QStringLiteral("User 9A")), QStringLiteral("flac"));
    }

    // The real sheet: rows in order, arrows move, Enter chooses and closes it.
    void sheetKeys()
    {
        player().qualityOptions = {{QStringLiteral("flac"), QStringLiteral("flac")}, {QStringLiteral("standard"), QStringLiteral("std")}};
        player().qualityKey = QStringLiteral("flac");
        Shell shell;
        Page *page = shell.open(member());
        QTRY_COMPARE(page->qualityOptions().size(), qsizetype(2));
        // init() has removed the sheet replacement, so this click opens the real widget.
        shell.window->findChild<QAbstractButton *>(QStringLiteral("kugou-account-quality-row"))->click();
        shell.settle();
        auto *sheet = shell.window->findChild<KugouQualityPickerSheet *>(QStringLiteral("kugou-quality-sheet"));
        QVERIFY(sheet);
        QVERIFY(sheet->width() <= 560);
        // Focus reaches the first row only once the sheet is up, hence the polling. The keys below
        // are sent to the row expected to have focus, so the order of these steps matters.
        QTRY_VERIFY(sheet->rows().at(0)->hasFocus());
        QTest::keyClick(sheet->rows().at(0), Qt::Key_Down);
        QVERIFY(sheet->rows().at(1)->hasFocus());
        QTest::keyClick(sheet->rows().at(1), Qt::Key_Return);
        QTRY_COMPARE(player().qualitySets.size(), qsizetype(1));
        // One step down from flac is standard, and Enter sends that row's key to the player.
        QCOMPARE(player().qualitySets[0].value("qualityKey", std::string()), std::string("standard"));
        shell.settle();
        // Looks for the widget itself, so the sheet has to be deleted after its closing transition
        // and not merely hidden.
        QVERIFY(!shell.window->findChild<KugouQualityPickerSheet *>(QStringLiteral("kugou-quality-sheet")));
    }

    void screenshots_data()
    {
        // Three languages by three themes give nine rows. The row name is made of the same two
        // parts as the suffix of the files, so a failed row leads straight to its pictures.
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("theme");
        for (const char *lang : {"en", "zh", "ar"})
            for (AppTheme look : {AppTheme::blue, AppTheme::white, AppTheme::dark})
                QTest::newRow(qPrintable(QString::fromLatin1(lang) + u'_' + ThemeProvider::themeName(look).toLower()))
                    << QString::fromLatin1(lang) << int(look);
    }
    void screenshots()
    {
        QFETCH(QString, language);
        QFETCH(int, theme);
        QVERIFY(S::activate(language));
        // Goes behind each file name, so that the nine rows do not overwrite one another's
        // pictures.
        const QString suffix = u'_' + language + u'_' + ThemeProvider::themeName(AppTheme(theme)).toLower();
        const Qt::LayoutDirection direction = language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight;
        player().qualityOptions = edgeOptions();
        player().qualityKey = QStringLiteral("flac");
        m_fake.answer(kUpload, KugouOpenApiFake::Answer{200, QByteArray("{\"error_code\":0,\"data\":\"shot.jpg\"}"), 3000});
        m_fake.answer(kUpdatePic, KugouOpenApiFake::success(Json::object()));
        m_fake.answer(kUserInfo, KugouOpenApiFake::success(Json::object()));
        Shell shell(AppTheme(theme), direction);
        Page *page = shell.open(member());
        // Waits for the player's options, so that the first picture shows a filled quality row and
        // not the loading state.
        QTRY_COMPARE(page->qualityOptions().size(), qsizetype(3));
        saveShot(shell.window.get(), QStringLiteral("account_member") + suffix);
        // The same page goes through the membership states by way of setInputs(), as it would when
        // the tab passes on newer data.
        page->setInputs(member(QStringLiteral("ultra")));
        saveShot(shell.window.get(), QStringLiteral("account_ultra") + suffix);
        page->setInputs(nonMember());
        saveShot(shell.window.get(), QStringLiteral("account_free") + suffix);

        m_picker.path = saved(m_dir, QStringLiteral("shot.png"), picture(300, 300));
        shell.window->findChild<QAbstractButton *>(QStringLiteral("kugou-account-avatar-row"))->click();
        // The upload has arrived at the fake and the page is still busy, which is the state to be
        // pictured. The wait after the shot lets the upload finish before the sheets are opened.
        QTRY_COMPARE(m_fake.payloadsFor(kUpload).size(), qsizetype(1));
        saveShot(shell.window.get(), QStringLiteral("account_uploading") + suffix);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isUploadingAvatar(), 10000);

        // Member first, then non-member: the second sheet is the one with trial tags.
        for (bool vip : {true, false}) {
            page->setInputs(vip ? member() : nonMember());
            shell.window->findChild<QAbstractButton *>(QStringLiteral("kugou-account-quality-row"))->click();
            shell.settle();
            // settle() covers the navigator's transition; the extra time lets whatever else is
            // still moving come to rest before the picture is taken.
            QTest::qWait(300);
            QVERIFY(shell.window->findChild<KugouQualityPickerSheet *>(QStringLiteral("kugou-quality-sheet")));
            saveShot(shell.window.get(), QStringLiteral("quality_sheet_") + (vip ? u"member"_qs : u"free"_qs) + suffix);
            // The sheet is a route of its own on the navigator, so pop() closes it and leaves the
            // page. It must be gone before the next turn, or the search by name could find the old
            // sheet.
            shell.root->pop();
            shell.settle();
            QTest::qWait(250);
        }
        // The built-in list a non-member sees when the player offers nothing.
        QVERIFY(S::activate(QStringLiteral("en")));
    }
};

// Each class needs its own line here. The .moc include at the end brings in the meta-object code
// for the Q_OBJECT classes, which is needed because they are defined in a source file and not in a
// header.
VH_TEST_CLASS(KugouAvatarBuildTest)
VH_TEST_CLASS(KugouQualityChoicesTest)
VH_TEST_CLASS(KugouMineAccountPageTest)
#include "kugou_mine_account_page_test.moc"
