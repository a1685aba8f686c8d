/*
 * Decides whether the player is signed in to its cloud-music app and shows either the tabbed music
 * view or the page asking the user to authorise. The page fills a look with factories for the
 * gate, then runs _checkAccess(), whose verdict reaches the gate through settle(). The signed-in
 * factory builds NetEaseMusicView, which starts two loads and watches both state objects for
 * expiry errors. Such an error, or the process-wide expiry flag, drops the token and settles the
 * gate as signed out. The shared Keeper lets those state objects outlive the view while loads run.
 */
#include "neteasemusic/presentation/pages/netease_music_page.h"
#include "kit/theme/pixel_font.h"
#include "neteasemusic/presentation/pages/netease_music_view.h"
#include "neteasemusic/presentation/pages/netease_tab_strip.h"
#include "neteasemusic/presentation/pages/netease_top_bar.h"

#include "core/localization/active_locale.h"
#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/task_utils.h"
#include "data/models/json_value_readers.h"
#include "generated/l10n/app_localizations.h"
#include "neteasemusic/data/device/netease_device_commands.h"
#include "neteasemusic/data/services/netease_music_device_control_service.h"
#include "neteasemusic/data/services/netease_music_home_service.h"
#include "neteasemusic/presentation/pages/netease_detail_pages.h"
#include "neteasemusic/presentation/pages/netease_hifi_tab.h"
#include "neteasemusic/presentation/pages/netease_mine_tab.h"
#include "neteasemusic/presentation/pages/netease_playlist_tab.h"
#include "neteasemusic/presentation/pages/netease_ranking_tab.h"
#include "neteasemusic/presentation/pages/netease_recommend_tab.h"
#include "neteasemusic/presentation/pages/netease_search_page.h"
#include "neteasemusic/presentation/state/netease_mine_provider.h"
#include "neteasemusic/presentation/state/netease_music_home_provider.h"
#include "neteasemusic/presentation/widgets/netease_back_button.h"
#include "neteasemusic/presentation/widgets/netease_style.h"
#include "kit/navigation/app_scope.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/gif_loading_widget.h"
#include "kit/widgets/common/segmented_tab_bar.h"
#include "kit/widgets/common/ui_text.h"

#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include <QCoro/QCoroTimer>

#include <cmath>

namespace {

// The style's colours are read once, when the button is built. The selector gives keyboard focus
// the same look as hovering.
QToolButton *barButton(QWidget *parent, const QString &asset, int iconSize, const QString &objectName)
{
    return StreamingServicePage::barButton(parent, asset, iconSize, objectName, NetEaseStyle::current().primaryText, NetEaseStyle::current().cardHover,
                                           QStringLiteral("QToolButton:hover, QToolButton[keyboardFocus=\"true\"]"));
}

const NetEaseMusicPage::Json *field(const NetEaseMusicPage::Json &map, const char *key) { return JsonValueReaders::_member(map, key); }

// A null pointer and a JSON null both become empty text, so a field() result can be passed in
// without a test.
QString textOf(const NetEaseMusicPage::Json *value)
{
    if (!value || value->is_null())
        return QString();
    if (value->is_string())
        return QString::fromStdString(value->get<std::string>());
    if (value->is_boolean())
        return value->get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    // Integers must be tested before is_number(), which accepts them too. As a double, 1234567
    // would be written with six digits, as "1.23457e+06", while 200.0 still reads "200".
    if (value->is_number_integer())
        return QString::number(value->get<long long>());
    if (value->is_number())
        return QString::number(value->get<double>());
    return QString::fromStdString(value->dump());
}

// The sign-in flag of a map, under "is_login" or "isLogin": a boolean, a number (set when not 0)
// or a text that says "1" or "true". Any other text says no when `otherTextSaysNo`, else nothing.
std::optional<bool> deviceLoginFlag(const NetEaseMusicPage::Json &map, bool otherTextSaysNo)
{
    const NetEaseMusicPage::Json *flag = field(map, "is_login");
    // The second spelling is looked up only when the first is not found; the two are not merged.
    if (!flag)
        flag = field(map, "isLogin");
    if (flag && flag->is_boolean())
        return flag->get<bool>();
    if (flag && flag->is_number())
        return flag->get<double>() != 0;
    if (flag && flag->is_string()) {
        const QString text = textOf(flag).trimmed().toLower();
        if (text == QLatin1String("1") || text == QLatin1String("true"))
            return true;
        // At the top level of an answer, "is_login": "no" settles the matter as signed out. Inside
        // "data" the same text leaves it open, so the token can still decide.
        if (otherTextSaysNo)
            return false;
    }
    // No usable flag was found, which is different from false: the caller goes on to its next
    // clue.
    return std::nullopt;
}

} // namespace

// Top bar

NetEaseTopBar::NetEaseTopBar(Action action, QWidget *parent)
    : StreamingTopBar(QStringLiteral("netease-top-bar"), parent)
{
    auto *backSlot = new QWidget(this);
    backSlot->setFixedWidth(48);
    auto *backRow = new QHBoxLayout(backSlot);
    backRow->setContentsMargins(0, 0, 0, 0);
    auto *back = new NetEaseBackButton(backSlot);
    back->setObjectName(QStringLiteral("netease-back"));
    back->setAccessibleName(localizedUiText(this, QStringLiteral("返回")));
    backRow->addWidget(back, 0, Qt::AlignCenter);
    connect(back, &NetEaseBackButton::tapped, this, [this] { StreamingServicePage::leave(this); });
    // Our wordmark: the brand keyword in the app font.
    auto *mark = StreamingServicePage::label(S::of(this).neteaseBrandKeyword(), 18, QFont::Bold, NetEaseStyle::current().accent, this);
    mark->setObjectName(QStringLiteral("netease-wordmark"));
    mark->setFixedHeight(24);
    // Stays null for Action::none, and arrange() then gets a null end button.
    QToolButton *end = nullptr;
    if (action == Action::search) {
        end = barButton(this, QStringLiteral("assets/images/svg/icon_neatese_search.svg"), 20, QStringLiteral("netease-search"));
        end->setAccessibleName(localizedUiText(this, QStringLiteral("搜索")));
        connect(end, &QToolButton::clicked, this, &NetEaseTopBar::searchRequested);
    } else if (action == Action::reload) {
        end = barButton(this, QStringLiteral("assets/images/svg/icon_neatese_load.svg"), 24, QStringLiteral("netease-reload"));
        end->setAccessibleName(localizedUiText(this, QStringLiteral("刷新")));
        connect(end, &QToolButton::clicked, this, &NetEaseTopBar::reloadRequested);
    }
    arrange(backSlot, {mark}, 0, end);
}

// Tab strip

NetEaseTabStrip::NetEaseTabStrip(const QStringList &labels, QWidget *parent)
    : StreamingTabStrip(labels, QStringLiteral("netease-tabs"), 34, true, parent)
    , m_motion(new QVariantAnimation(this))
{
    m_motion->setDuration(220);
    m_motion->setEasingCurve(QEasingCurve::OutCubic);
    // m_position is a fractional label index: 1.5 is midway between labels 1 and 2. The pill and
    // the label colours are both painted from it, so a step of the motion needs a repaint.
    connect(m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_position = value.toDouble();
        update();
    });
}

// Blends from grey to the accent by nearness to `value`. At 2.25, label 2 gets t = 0.75, label 3
// gets 0.25 and the others stay grey.
QColor NetEaseTabStrip::labelColor(int index, double value)
{
    const NetEaseStyle &style = NetEaseStyle::current();
    const double t = std::clamp(1.0 - std::abs(value - index), 0.0, 1.0);
    // 3 and 4 are the HiFi and Dolby labels in the order NetEaseMusicView lists them. Reordering
    // the tabs there means changing these numbers as well.
    const QColor accent = index == 3 || index == 4 ? style.gold : style.accent;
    const QColor grey = style.grey;
    return QColor::fromRgbF(float(grey.redF() + (accent.redF() - grey.redF()) * t), float(grey.greenF() + (accent.greenF() - grey.greenF()) * t),
                            float(grey.blueF() + (accent.blueF() - grey.blueF()) * t), 1.0f);
}

// labelRect() pads by the current width(), so this hint shifts with the strip's width as well as
// with its labels.
QSize NetEaseTabStrip::sizeHint() const
{
    int width = 0;
    for (int i = 0; i < m_labels.size(); ++i)
        width += labelRect(i).width();
    return QSize(width, 34);
}

QRect NetEaseTabStrip::labelRect(int index) const
{
    // Measured in bold although unselected labels are painted in medium weight, so the slots keep
    // their size when the selection moves.
    const QFontMetrics metrics(pixelFont(QFont(), 16, QFont::Bold));
    int text = 0;
    for (const QString &label : m_labels)
        text += metrics.horizontalAdvance(label);
    // 12 on each side of a label; less on a narrow window, so that all six fit.
    const int count = std::max<int>(1, int(m_labels.size()));
    // The padding is for both sides together. With six labels whose text takes 480, a width of 600
    // gives 120 / 6 = 20, or 10 a side; 700 gives 36, capped at 24; 480 gives 0, raised to 12. The
    // count of at least 1 keeps an empty strip from dividing by zero.
    const int pad = std::clamp((width() - text) / count, 12, 24);
    QList<int> widths;
    for (const QString &label : m_labels)
        widths.append(metrics.horizontalAdvance(label) + pad);
    return centredSlot(widths, 0, index, (height() - 30) / 2, 30);
}

void NetEaseTabStrip::selectionMoved(int index)
{
    m_motion->stop();
    // Starting from the pill's present place, not from the old index, keeps it from jumping when a
    // second tab is chosen during a motion.
    m_motion->setStartValue(m_position);
    m_motion->setEndValue(double(index));
    m_motion->start();
}

// The selected index travels both ways between strip and pages, while the fractional position
// comes from the pages alone. Call it once for a pair, or the links double.
void NetEaseTabStrip::bindPages(SwipePageView *pages)
{
    connect(this, &NetEaseTabStrip::currentChanged, pages, [pages](int index) { pages->setCurrentIndex(index); });
    connect(pages, &SwipePageView::currentChanged, this, &NetEaseTabStrip::setCurrentIndex);
    connect(pages, &SwipePageView::positionChanged, this, &NetEaseTabStrip::setPosition);
}

void NetEaseTabStrip::setPosition(double position)
{
    // The pages' own motion leads; the strip's would only lag behind it.
    m_motion->stop();
    // Keeps the pill on the strip when pages are dragged past an end: with six labels -0.2 becomes
    // 0 and 5.3 becomes 5. An empty strip gives 0.
    const double clamped = std::clamp(position, 0.0, double(std::max<qsizetype>(0, m_labels.size() - 1)));
    if (clamped == m_position)
        return;
    m_position = clamped;
    update();
}

void NetEaseTabStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const NetEaseStyle &style = NetEaseStyle::current();
    // The pill follows the selection between two labels.
    const int from = std::clamp(int(std::floor(m_position)), 0, int(m_labels.size()) - 1);
    // At position 2.25 the pill lies a quarter of the way from label 2 to label 3, in both place
    // and width. On the last label `to` equals `from`, so nothing past the end is read. The clamps
    // need at least one label.
    const int to = std::clamp(from + 1, 0, int(m_labels.size()) - 1);
    const double f = m_position - from;
    const QRect a = labelRect(from);
    const QRect b = labelRect(to);
    const QRectF pill(a.x() + (b.x() - a.x()) * f, a.y(), a.width() + (b.width() - a.width()) * f, a.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.tabPill);
    // The radius exceeds half the pill's height of 30, and Qt caps it, which gives fully round
    // ends.
    painter.drawRoundedRect(pill, 46, 46);
    if (FocusFrame::shows(this)) {
        painter.setPen(QPen(style.accent, 1.5));
        painter.setBrush(Qt::NoBrush);
        // The inset is half the pen's width, so the ring stays inside the pill's edge.
        painter.drawRoundedRect(pill.adjusted(0.75, 0.75, -0.75, -0.75), pill.height() / 2, pill.height() / 2);
    }
    for (int i = 0; i < m_labels.size(); ++i) {
        // The weight switches at once with the selection, while the colour follows the moving
        // position.
        painter.setFont(pixelFont(QFont(), 16, i == m_current ? QFont::Bold : QFont::Medium));
        painter.setPen(labelColor(i, m_position));
        painter.drawText(labelRect(i), Qt::AlignCenter, m_labels[i]);
    }
}

// Music view

// The view's two state objects and their running loads: a load still holds its state object,
// so the objects go only once the view has gone and the last load has ended.
struct NetEaseMusicView::Keeper {
    // Neither object gets a parent, so release() is what deletes them.
    NetEaseMusicHomeProvider *home = new NetEaseMusicHomeProvider;
    NetEaseMineProvider *mine = new NetEaseMineProvider;
    // Counts calls of run() that have not ended, for home and mine data together.
    int running = 0;
    // Set by the view's destructor; until then release() deletes nothing, even with no load
    // running.
    bool orphaned = false;
    // Called when the view goes and when a load ends; whichever comes last deletes. If the view
    // closes with two loads running, its own call returns at 2, the first load's at 1, and the
    // second load's finds 0 and frees both objects.
    void release()
    {
        if (!orphaned || running > 0)
            return;
        delete home;
        delete mine;
        home = nullptr;
        mine = nullptr;
    }
    // Static, with the shared pointer taken by value, so the coroutine's frame keeps the Keeper
    // alive after the view has dropped its own reference.
    static QCoro::Task<> run(std::shared_ptr<Keeper> keeper, bool mineData)
    {
        // A QCoro task runs at once up to its first wait, so the load is already counted when
        // run() returns to its caller.
        ++keeper->running;
        try {
            if (mineData) {
                auto load = keeper->mine->loadMineData();
                co_await std::move(load);
            } else {
                auto load = keeper->home->loadHomeData();
                co_await std::move(load);
            }
        } catch (...) {
            // A failed load must be counted out too, or the state objects would stay for good once
            // the view has gone. The error is then passed on to whoever awaits the task.
            --keeper->running;
            keeper->release();
            throw;
        }
        --keeper->running;
        keeper->release();
    }
};

// The state objects may live on after this, so their links to the view are cut first; a load that
// ends later must not call scanErrors() on a view being destroyed. release() comes last because it
// may delete both at once.
NetEaseMusicView::~NetEaseMusicView()
{
    AppScope::unpublish(this, m_home);
    AppScope::unpublish(this, m_mine);
    disconnect(m_home, nullptr, this, nullptr);
    disconnect(m_mine, nullptr, this, nullptr);
    m_keeper->orphaned = true;
    m_keeper->release();
}

// Goes through run() so that a reload is counted like the first load and holds the state objects
// as long as it lasts.
QCoro::Task<> NetEaseMusicView::reloadHome() { return Keeper::run(m_keeper, false); }

NetEaseMusicView::NetEaseMusicView(QWidget *parent)
    : StreamingTabHost(parent)
    , m_keeper(std::make_shared<Keeper>())
    , m_home(m_keeper->home)
    , m_mine(m_keeper->mine)
{
    setObjectName(QStringLiteral("netease-music-view"));
    AppScope::publish(this, m_home);
    AppScope::publish(this, m_mine);
    // The service's own texts (a member's expiry, a found artist's label) in the app's language, not
    // the system's the widget reports.
    NetEaseMusicHomeService::setAppLocale(QLocale(ActiveLocale::instance().tag()));
    const S &s = S::of(this);
    auto *bar = new NetEaseTopBar(NetEaseTopBar::Action::search, this);
    connect(bar, &NetEaseTopBar::searchRequested, this, &NetEaseMusicView::searchRequested);
    const QStringList labels{s.neteaseTabRecommend(), s.neteaseTabPlaylist(), s.neteaseTabRanking(),
                             s.neteaseTabHiFi(),      s.neteaseTabDolby(),    s.neteaseTabMine()};
    m_tabs = new NetEaseTabStrip(labels, this);
    placeTabs(bar, 10, m_tabs);
    m_recommend = new NetEaseRecommendTab(m_home, m_pages);
    m_ranking = new NetEaseRankingTab(m_home, m_pages);
    // The pages must be added in the order of the labels above. labelColor() and the page's F5
    // handling also rely on these positions.
    m_pages->addPage(m_recommend);
    m_pages->addPage(new NetEasePlaylistTab(m_pages));
    m_pages->addPage(m_ranking);
    // One tab class serves two places: with false under the HiFi label, with true under the Dolby
    // label.
    m_pages->addPage(new NetEaseHiFiTab(false, m_pages));
    m_pages->addPage(new NetEaseHiFiTab(true, m_pages));
    m_pages->addPage(new NetEaseMineTab(m_mine, m_pages));
    m_tabs->bindPages(m_pages);

    // Connected before the loads start below, because a task runs at once to its first wait and
    // could report a change before run() returns.
    connect(m_home, &NetEaseMusicHomeProvider::changed, this, &NetEaseMusicView::scanErrors);
    connect(m_mine, &NetEaseMineProvider::changed, this, &NetEaseMusicView::scanErrors);

    miniPlayerPlace().show();

    // Both tabs are built on the same home state, so a reload asked for by one brings new data for
    // the other.
    m_recommend->setReloader([this] { return reloadHome(); });
    m_ranking->setReloader([this] { return reloadHome(); });
    runDetached(Keeper::run(m_keeper, false), QStringLiteral("[NetEaseMusicPage] home data"));
    runDetached(Keeper::run(m_keeper, true), QStringLiteral("[NetEaseMusicPage] mine data"));
}

void NetEaseMusicView::scanErrors()
{
    // The expiry is reported once per view, however many changes follow.
    if (m_expirySent)
        return;
    if (!NetEaseMusicPage::_isNeteaseTokenExpiredError(m_home->errorMessage())
        && !NetEaseMusicPage::_isNeteaseTokenExpiredError(m_mine->errorMessage()))
        return;
    // Set before the signal goes out, so that further changes arriving ahead of the timer do not
    // queue a second one.
    m_expirySent = true;
    // After the current frame: the page never changes screen while this view is built.
    QTimer::singleShot(0, this, [this] { Q_EMIT tokenExpired(); });
}

// Page

void NetEaseMusicPage::open(QWidget *context, BottomBarBehavior behavior)
{
    AppNavigator::push(context, [] { return new NetEaseMusicPage; }, AppPushOptions().withBottomBarBehavior(behavior));
}

NetEaseMusicPage::NetEaseMusicPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("netEaseMusicPage"));
    StreamingAccessGate::Look look;
    look.name = QStringLiteral("netease");
    look.bar = [this](QWidget *parent, bool withReload) {
        // The link to _refreshLoginState() is made for both kinds of bar, but a bar with
        // Action::none has no button that could send the request.
        auto *bar = new NetEaseTopBar(withReload ? NetEaseTopBar::Action::reload : NetEaseTopBar::Action::none, parent);
        connect(bar, &NetEaseTopBar::reloadRequested, this, &NetEaseMusicPage::_refreshLoginState);
        return bar;
    };
    look.spinner = [](QWidget *parent) { return new GifLoadingWidget(36, NetEaseStyle::current().accent, 800, parent); };
    look.spinnerAlignment = Qt::AlignCenter;
    look.picture = [this](QWidget *parent) {
        auto *picture = new QLabel(parent);
        picture->setObjectName(QStringLiteral("netease-authorization-picture"));
        picture->setPixmap(AppAssets::pixmap(QStringLiteral("assets/images/icon_authorization_logo.png"), QSize(210, 150), devicePixelRatioF(),
                                             NetEaseStyle::current().accent));
        picture->setAlignment(Qt::AlignCenter);
        return picture;
    };
    look.textColor = NetEaseStyle::current().primaryText;
    // musicView() casts the gate's signed-in widget to NetEaseMusicView without a check, so this
    // factory must go on returning that type.
    look.signedIn = [this](QWidget *parent) {
        auto *view = new NetEaseMusicView(parent);
        connect(view, &NetEaseMusicView::searchRequested, this, &NetEaseMusicPage::openSearch);
        connect(view, &NetEaseMusicView::tokenExpired, this, &NetEaseMusicPage::_showNeedLoginWhenTokenExpired);
        return view;
    };
    // A new entry into the music view makes fresh state objects.
    look.dropsSignedIn = true;
    // The look is moved away here, so whatever it needs has to be set above this line.
    m_gate = new StreamingAccessGate(std::move(look), this);
    StreamingServicePage::centreColumn(this, m_gate, QStringLiteral("netease-column"));

    // Search opens only once a music view exists; before sign-in the keys do nothing.
    StreamingServicePage::addShortcut(this, QKeySequence::Find, [this] {
        if (musicView())
            openSearch();
    });
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)}) {
        StreamingServicePage::addShortcut(this, keys, [this] {
            // Inside the music view the keys refresh tab 0 (recommended) or tab 2 (ranking) and do
            // nothing on the others. In the other views they repeat the sign-in check.
            if (NetEaseMusicView *music = musicView(); view() == View::music && music) {
                if (music->pages()->currentIndex() == 0)
                    music->recommendTab()->refresh();
                else if (music->pages()->currentIndex() == 2)
                    music->rankingTab()->refresh();
            } else {
                _refreshLoginState();
            }
        });
    }

    // The listener on the process-wide expiry flag, removed with the page.
    NetEaseDeviceAuthExpiredNotifier &notifier = NetEaseMusicHomeService::deviceAuthExpiredNotifier();
    // A change back to false is ignored, so clearing the flag for a new check does not bring up
    // the sign-in page.
    m_authExpiredListener = connect(&notifier, &NetEaseDeviceAuthExpiredNotifier::changed, this, [this] {
        if (NetEaseMusicHomeService::deviceAuthExpiredNotifier().value())
            _showNeedLoginWhenTokenExpired();
    });
    // The gate must be marked as checking before the task starts; _refreshLoginState() relies on
    // that mark to refuse a second check.
    m_gate->beginCheck();
    runDetached(_checkAccess(), QStringLiteral("[NetEaseMusicPage] sign-in check"));
}

// Cut before the base classes are torn down, so that a change of the flag cannot reach a page that
// is half destroyed.
NetEaseMusicPage::~NetEaseMusicPage() { disconnect(m_authExpiredListener); }

// Clues are tried in order and the first clear one wins: the code, a flag beside it, a flag inside
// "data", then a token there. {"code": 500, "is_login": true} counts as signed in, because 500 is
// neither a yes nor a no and the flag decides. {"code": 0} is a no, whatever token comes with it.
bool NetEaseMusicPage::_isDeviceLoginSuccess(const std::optional<Json> &answer)
{
    if (!answer || !answer->is_object())
        return false;
    const Json *code = field(*answer, "code");
    if (code && code->is_number_integer()) {
        const long long value = code->get<long long>();
        if (value == 0)
            return false;
        if (value == 1 || value == 200)
            return true;
    }
    // Second look at the code as text, for answers that send "200" in quotes or as 200.0.
    if (code && !code->is_null()) {
        const QString text = textOf(code).trimmed();
        if (text == QLatin1String("1") || text == QLatin1String("200"))
            return true;
        if (text == QLatin1String("0"))
            return false;
    }
    if (const std::optional<bool> flag = deviceLoginFlag(*answer, true))
        return *flag;
    const Json *data = field(*answer, "data");
    if (!data || !data->is_object())
        return false;
    if (const std::optional<bool> flag = deviceLoginFlag(*data, false))
        return *flag;
    const Json *token = field(*data, "access_token");
    // The other spelling is also tried when the first holds a JSON null. If neither is there,
    // textOf() gives empty text and the answer is no.
    if (!token || token->is_null())
        token = field(*data, "accessToken");
    return !textOf(token).trimmed().isEmpty();
}

bool NetEaseMusicPage::_isLoginTimeoutResponse(const std::optional<Json> &answer)
{
    if (!answer || !answer->is_object())
        return false;
    // Compares the whole trimmed message, so a longer text that merely contains these words is not
    // taken for a timeout.
    return textOf(field(*answer, "message")).trimmed() == QStringLiteral("登录超时");
}

bool NetEaseMusicPage::_isNeteaseTokenExpiredError(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return false;
    const QString lower = text->toLower();
    // Both languages are searched whatever the app's own is, so the match does not depend on the
    // language the error was written in.
    for (const char *language : {"zh", "en"}) {
        const std::unique_ptr<S> s = lookupS(QString::fromLatin1(language));
        for (const QString &keyword : {s->neteaseAccessTokenExpiredKeyword(), s->neteaseTokenExpiredKeyword(), s->neteaseReauthorizeLoginKeyword()})
            if (!keyword.isEmpty() && lower.contains(keyword.toLower()))
                return true;
    }
    return false;
}

// Expects the gate to be in its checking state already. While the page lives, each way out ends in
// settle(), so the loading screen cannot stay up after the check.
QCoro::Task<> NetEaseMusicPage::_checkAccess()
{
    // The page may be deleted during either wait, so `self` is tested after both before the page
    // is used.
    QPointer<NetEaseMusicPage> self(this);
    // The loading screen is drawn before anything else.
    {
        QTimer yield;
        yield.setSingleShot(true);
        yield.start(0);
        co_await yield;
    }
    if (!self)
        co_return;
    // With the expiry flag raised the player is not asked at all. _refreshLoginState() lowers the
    // flag first, which is how a reload gets past this point.
    if (NetEaseMusicHomeService::deviceAuthExpiredNotifier().value()) {
        self->m_gate->settle(false, false);
        co_return;
    }
    try {
        auto login = NetEaseDeviceCommands::instance().login();
        const std::optional<Json> answer = co_await std::move(login);
        const bool tokenStored = NetEaseMusicHomeService::updateDeviceLoginAccessTokenFromResponse(answer);
        const bool loginOk = _isDeviceLoginSuccess(answer);
        const bool timedOut = _isLoginTimeoutResponse(answer);
        // The calls above are static and need no page; from here on the gate is used.
        if (!self)
            co_return;
        // Both are needed: an answer of "code": 200 from which no token could be stored still
        // leads to the sign-in page.
        const bool granted = loginOk && tokenStored;
        // A token beside an answer that says nobody is signed in is not kept: the library
        // stays closed.
        if (!granted && tokenStored)
            NetEaseMusicHomeService::clearDeviceLoginAccessToken();
        self->m_gate->settle(granted, timedOut);
        // What was cached about the device may date from before this sign-in, so it is dropped to
        // be asked afresh.
        NetEaseMusicDeviceControlService::instance().clearDeviceCapabilityCache();
        co_return;
    } catch (const std::exception &error) {
        LogUtils::e(QStringLiteral("[NetEaseMusicPage] 检查设备端网易云登录失败: ") + errorText(error));
    } catch (...) {
        LogUtils::e(QStringLiteral("[NetEaseMusicPage] 检查设备端网易云登录失败: unknown error"));
    }
    // A failed login arrives here after a wait as well, so the page may have gone by now.
    if (!self)
        co_return;
    self->m_gate->settle(false, false);
}

void NetEaseMusicPage::_refreshLoginState()
{
    if (m_gate->isChecking())
        return;
    // Has to happen before the check, which would otherwise stop at the raised flag and return to
    // the sign-in page without asking the player.
    NetEaseMusicHomeService::clearDeviceAuthExpiredFlag();
    m_gate->beginCheck();
    runDetached(_checkAccess(), QStringLiteral("[NetEaseMusicPage] sign-in check"));
}

// Reached both from the view's tokenExpired and from the process-wide flag. One expiry may trigger
// both; the second call just repeats the same clearing.
void NetEaseMusicPage::_showNeedLoginWhenTokenExpired()
{
    NetEaseMusicHomeService::clearDeviceLoginAccessToken();
    NetEaseMusicDeviceControlService::instance().clearDeviceCapabilityCache();
    m_gate->settle(false, false);
}

void NetEaseMusicPage::openSearch()
{
    AppNavigator::push(this, [] { return new NetEaseSearchPage; });
}

void NetEaseMusicPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), NetEaseStyle::current().background);
}

void NetEaseMusicPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        StreamingServicePage::leave(this);
        return;
    }
    // Other keys go to the base class, which leaves them unaccepted so that a parent can handle
    // them.
    QWidget::keyPressEvent(event);
}
