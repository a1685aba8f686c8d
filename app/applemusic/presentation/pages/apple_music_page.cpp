/*
 * Puts together the Apple Music page: a sign-in gate first, then a signed-in view with a top bar,
 * a tab strip and swipeable tabs. Building the page starts a login check; its answer goes to the
 * gate, and a positive one also starts loading data into the Home, Ranking and Genres providers.
 * The page owns those providers and hands them to the signed-in view, so the data is held apart
 * from the widgets that show it. The signed-in view also borrows the player's realtime session and
 * gives it back when it closes. Coroutines here may outlive their widget, so they check a QPointer
 * after waiting before touching it again.
 */
#include "applemusic/presentation/pages/apple_music_page.h"
#include "applemusic/presentation/pages/apple_music_signed_in_view.h"
#include "applemusic/presentation/pages/apple_music_tab_strip.h"
#include "applemusic/presentation/pages/apple_music_top_bar.h"

#include "applemusic/presentation/pages/apple_music_genres_tab.h"
#include "applemusic/presentation/pages/apple_music_home_tab.h"
#include "applemusic/presentation/pages/apple_music_library_tab.h"
#include "applemusic/presentation/pages/apple_music_ranking_tab.h"
#include "applemusic/presentation/pages/apple_music_search_page.h"
#include "applemusic/presentation/state/apple_music_genres_provider.h"
#include "applemusic/presentation/state/apple_music_home_provider.h"
#include "applemusic/presentation/state/apple_music_ranking_provider.h"
#include "applemusic/presentation/widgets/apple_music_playback_scope.h"
#include "applemusic/presentation/widgets/apple_music_spinner.h"
#include "applemusic/presentation/widgets/apple_music_style.h"
#include "core/utils/task_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/theme/pixel_font.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/segmented_tab_bar.h"
#include "kit/widgets/common/ui_text.h"
#include "providers/mdns_device_provider.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

namespace {

const AppleMusicStyle &pageStyle()
{
    // Built on first use and then shared by the bar, the strip and the page. It takes the dark
    // theme whatever theme the app runs in, so colours in these widgets do not follow a theme
    // change.
    static const AppleMusicStyle s = AppleMusicStyle::forTheme(AppTheme::dark);
    return s;
}

QToolButton *iconButton(QWidget *parent, const QString &asset, int iconSize, const QString &objectName)
{
    return StreamingServicePage::barButton(parent, asset, iconSize, objectName, pageStyle().primaryText, pageStyle().cardHover);
}

} // namespace

// Top bar

AppleMusicTopBar::AppleMusicTopBar(Action action, QWidget *parent)
    : StreamingTopBar(QStringLiteral("apple-top-bar"), parent)
{
    // Either direction being right-to-left is enough to mirror the arrow. This is read once, while
    // the bar is built.
    const bool rtl = layoutDirection() == Qt::RightToLeft || QGuiApplication::layoutDirection() == Qt::RightToLeft;
    QToolButton *back = iconButton(this, QStringLiteral("assets/images/applemusic/back.svg"), 22, QStringLiteral("apple-back"));
    // The scale of -1 on x flips the picture left to right. The pixmap size of 22 matches the icon
    // size given to the button above, so the two need to change together.
    if (rtl)
        back->setIcon(QIcon(back->icon().pixmap(QSize(22, 22)).transformed(QTransform().scale(-1, 1))));
    back->setAccessibleName(localizedUiText(this, QStringLiteral("返回")));
    connect(back, &QToolButton::clicked, this, [this] { StreamingServicePage::leave(this); });
    auto *logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("apple-top-logo"));
    logo->setPixmap(AppAssets::pixmap(QStringLiteral("assets/images/icon_apple_music.png"), QSize(24, 24), devicePixelRatioF()));
    logo->setFixedSize(24, 24);
    auto *title = StreamingServicePage::label(QStringLiteral("Apple Music"), 16, QFont::Bold, pageStyle().primaryText, this);
    QToolButton *end = nullptr;
    // With an action other than search or refresh, end stays null and the bar is arranged without
    // a button at that side.
    if (action == Action::search) {
        end = iconButton(this, QStringLiteral("assets/images/icon_apple_search.png"), 20, QStringLiteral("apple-search"));
        end->setAccessibleName(localizedUiText(this, QStringLiteral("搜索")));
        connect(end, &QToolButton::clicked, this, &AppleMusicTopBar::searchRequested);
    } else if (action == Action::refresh) {
        end = iconButton(this, QStringLiteral("assets/images/applemusic/refresh.svg"), 20, QStringLiteral("apple-refresh"));
        end->setAccessibleName(localizedUiText(this, QStringLiteral("刷新")));
        connect(end, &QToolButton::clicked, this, &AppleMusicTopBar::refreshRequested);
    }
    arrange(back, {logo, title}, 8, end);
}

// Tab strip

AppleMusicTabStrip::AppleMusicTabStrip(const QStringList &labels, QWidget *parent)
    : StreamingTabStrip(labels, QStringLiteral("apple-tabs"), 36, true, parent)
{
}

// Adds 8 to the width of each label's slot, the last one included. A label whose text is 30 wide
// has a slot of 58 and adds 66; four such labels ask for 264.
QSize AppleMusicTabStrip::sizeHint() const
{
    int width = 0;
    for (int i = 0; i < m_labels.size(); ++i)
        width += labelRect(i).width() + 8;
    return QSize(width, 36);
}

// Gives the slot of one label, used both for the size hint and for painting, so the two agree. The
// top margin of 2 and the height less 4 leave 32 for the pill at the hinted height of 36.
QRect AppleMusicTabStrip::labelRect(int index) const
{
    // Widths are measured in bold for every label, though unselected ones are painted in medium.
    // Slots therefore stay put when the selection moves, and the selected text still fits.
    const QFontMetrics metrics(pixelFont(QFont(), 15, QFont::Bold));
    QList<int> widths;
    for (const QString &label : m_labels)
        widths.append(metrics.horizontalAdvance(label) + 28);
    return centredSlot(widths, 8, index, 2, height() - 4);
}

void AppleMusicTabStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppleMusicStyle &s = pageStyle();
    for (int i = 0; i < m_labels.size(); ++i) {
        const QRect r = labelRect(i);
        const bool selected = i == m_current;
        const QFont font = pixelFont(QFont(), 15, selected ? QFont::Bold : QFont::Medium);
        if (selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(s.accentPill);
            painter.drawRoundedRect(r, r.height() / 2.0, r.height() / 2.0);
        }
        // The ring is drawn over the pill and under the text. Its inset of 0.75 is half the pen
        // width of 1.5, which keeps the whole stroke within the pill's edge instead of spilling
        // outside it.
        if (selected && FocusFrame::shows(this)) {
            painter.setPen(QPen(s.focusRing, 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(r).adjusted(0.75, 0.75, -0.75, -0.75), r.height() / 2.0, r.height() / 2.0);
        }
        painter.setFont(font);
        painter.setPen(selected ? s.accent : s.secondaryText);
        painter.drawText(r, Qt::AlignCenter, m_labels[i]);
    }
}

// Signed-in view

AppleMusicSignedInView::AppleMusicSignedInView(AppleMusicHomeProvider *home, AppleMusicRankingProvider *ranking, AppleMusicGenresProvider *genres,
                                               QWidget *parent)
    : StreamingTabHost(parent)
    , m_scope(new AppleMusicPlaybackScope(this))
{
    setObjectName(QStringLiteral("apple-signed-in"));
    // Published before the tabs are created, so the scope is already in place while they are being
    // built.
    AppScope::publish(this, m_scope);
    auto *bar = new AppleMusicTopBar(AppleMusicTopBar::Action::search, this);
    connect(bar, &AppleMusicTopBar::searchRequested, this, &AppleMusicSignedInView::searchRequested);
    QStringList labels;
    // The order of these labels must match the order of the addPage calls below, because the strip
    // and the pages exchange bare indexes: index 1 is the ranking in both.
    for (const char *label : {"主页", "排行榜", "音乐类型", "资料库"})
        labels.append(localizedUiText(this, QString::fromUtf8(label)));
    m_tabs = new AppleMusicTabStrip(labels, this);
    placeTabs(bar, 10, m_tabs);
    m_home = new AppleMusicHomeTab(home, m_pages);
    m_pages->addPage(m_home);
    m_ranking = new AppleMusicRankingTab(ranking, m_pages);
    m_pages->addPage(m_ranking);
    m_genres = new AppleMusicGenresTab(genres, m_pages);
    m_pages->addPage(m_genres);
    m_library = new AppleMusicLibraryTab(nullptr, m_pages);
    m_pages->addPage(m_library);
    // The two connections keep strip and pages in step both ways: choosing a label turns the page,
    // and swiping to a page moves the selected label.
    connect(m_tabs, &AppleMusicTabStrip::currentChanged, this, [this](int index) { m_pages->setCurrentIndex(index); });
    connect(m_pages, &SwipePageView::currentChanged, m_tabs, &AppleMusicTabStrip::setCurrentIndex);

    miniPlayerPlace().make();

    // The player reports what it prepares and plays over its live connection, which the app
    // opens only on request: the cards' veils need it for as long as this view is shown.
    m_devices = AppScope::find<MdnsDeviceProvider>(this);
    // A session that someone else has already requested is left alone. This view then does not
    // count as its holder and will not release it on closing.
    if (m_devices && !m_devices->realtime().isRealtimeSessionRequested())
        runDetached(_openRealtimeSession(), QStringLiteral("[AppleMusicPage] realtime session"));
}

// Releases the session only if this view opened it and it is still requested. The release runs
// detached because a destructor cannot wait for a coroutine.
AppleMusicSignedInView::~AppleMusicSignedInView()
{
    if (m_holdsRealtimeSession && m_devices && m_devices->realtime().isRealtimeSessionRequested())
        runDetached(m_devices->realtime().releaseRealtimeSession(QStringLiteral("apple_music_page_closed")), QStringLiteral("[AppleMusicPage] realtime session release"));
}

QCoro::Task<> AppleMusicSignedInView::_openRealtimeSession()
{
    QPointer<AppleMusicSignedInView> self(this);
    // A separate guarded copy, because m_devices belongs to the view and cannot be read once the
    // view is gone. The provider itself may also disappear during the wait, hence the check before
    // the release.
    QPointer<MdnsDeviceProvider> devices = m_devices;
    const bool opened = co_await devices->realtime().ensureRealtimeSession(QStringLiteral("apple_music_playback_state"));
    if (!opened)
        co_return;
    if (!self) {
        // The view went while the connection was being opened: give it back at once.
        if (devices)
            co_await devices->realtime().releaseRealtimeSession(QStringLiteral("apple_music_page_closed"));
        co_return;
    }
    // Set only after a successful opening with the view still alive. If the view closes earlier,
    // its destructor sees false and the branch above does the release, so the session is given
    // back once and not twice.
    m_holdsRealtimeSession = true;
}

// Compares the page on show with the tabs and refreshes the one that matches. The library has no
// branch, so a refresh there does nothing.
void AppleMusicSignedInView::refreshCurrentTab()
{
    QWidget *current = m_pages->page(m_pages->currentIndex());
    if (current == m_ranking)
        m_ranking->refresh();
    else if (current == m_genres)
        m_genres->refresh();
    else if (current == m_home)
        m_home->refresh();
}

// Page

void AppleMusicPage::open(QWidget *context)
{
    AppNavigator::push(context, [] { return new AppleMusicPage; }, AppPushOptions().withBottomBarBehavior(BottomBarBehavior::hideOnScroll));
}

// The providers are children of the page, so they last as long as it does. The gate's callbacks
// capture the page and run later, when the gate needs a bar, a picture or the signed-in view.
AppleMusicPage::AppleMusicPage(QWidget *parent)
    : QWidget(parent)
    , m_homeProvider(new AppleMusicHomeProvider(this))
    , m_rankingProvider(new AppleMusicRankingProvider(this))
    , m_genresProvider(new AppleMusicGenresProvider(this))
    , m_deviceControlService(AppleMusicDeviceControlService::instance())
{
    setObjectName(QStringLiteral("appleMusicPage"));
    setAutoFillBackground(false);
    AppScope::publish(this, m_homeProvider);
    AppScope::publish(this, m_rankingProvider);
    AppScope::publish(this, m_genresProvider);

    StreamingAccessGate::Look look;
    look.name = QStringLiteral("apple");
    look.bar = [this](QWidget *parent, bool withRefresh) {
        auto *bar = new AppleMusicTopBar(withRefresh ? AppleMusicTopBar::Action::refresh : AppleMusicTopBar::Action::none, parent);
        connect(bar, &AppleMusicTopBar::refreshRequested, this, &AppleMusicPage::_refreshLoginState);
        return bar;
    };
    look.spinner = [](QWidget *parent) { return new AppleMusicSpinner(32, parent); };
    look.picture = [this](QWidget *parent) {
        auto *logo = new QLabel(parent);
        QPixmap picture = AppAssets::pixmap(QStringLiteral("assets/images/icon_apple_logo.png"), QSize(202, 48), devicePixelRatioF());
        // When the logo cannot be loaded, a square music note in the text colour stands in for it.
        if (picture.isNull())
            picture = AppAssets::pixmap(QStringLiteral("assets/images/applemusic/music_note.svg"), QSize(48, 48), devicePixelRatioF(), pageStyle().primaryText);
        logo->setPixmap(picture);
        logo->setAlignment(Qt::AlignCenter);
        return logo;
    };
    look.textColor = pageStyle().primaryText;
    look.textHeight = QSizePolicy::Minimum;
    look.signedIn = [this](QWidget *parent) {
        auto *view = new AppleMusicSignedInView(m_homeProvider, m_rankingProvider, m_genresProvider, parent);
        connect(view, &AppleMusicSignedInView::searchRequested, this, &AppleMusicPage::_openSearch);
        return view;
    };
    m_gate = new StreamingAccessGate(std::move(look), this);
    StreamingServicePage::centreColumn(this, m_gate, QStringLiteral("apple-column"));

    // Search opens only while the signed-in view exists; before that the shortcut does nothing.
    StreamingServicePage::addShortcut(this, QKeySequence::Find, [this] {
        if (signedInView())
            _openSearch();
    });
    // One key with two meanings: it reloads the current tab when signed in, and repeats the login
    // check otherwise.
    StreamingServicePage::addShortcut(this, QKeySequence(Qt::Key_F5), [this] {
        if (AppleMusicSignedInView *view = signedInView())
            view->refreshCurrentTab();
        else
            _refreshLoginState();
    });

    // Has to come after the gate is created, since the check starts by asking it.
    _refreshLoginState();
}

// The providers are withdrawn here while they are still alive; as child objects they are deleted
// only after this body has run.
AppleMusicPage::~AppleMusicPage()
{
    AppScope::unpublish(this, m_homeProvider);
    AppScope::unpublish(this, m_rankingProvider);
    AppScope::unpublish(this, m_genresProvider);
}

QCoro::Task<> AppleMusicPage::_checkAccessAndPreload()
{
    QPointer<AppleMusicPage> self(this);
    auto login = m_deviceControlService.login();
    const AppleMusicDeviceControlService::Answer answer = co_await std::move(login);
    const bool signedIn = AppleMusicDeviceControlService::resolveDeviceLoginState(answer);
    const bool timedOut = AppleMusicDeviceControlService::isLoginTimeoutResponse(answer);
    // A page closed during the check drops the answer.
    if (!self)
        co_return;
    // The gate receives the timeout as its own flag, so it can tell an unanswered check from a
    // plain refusal.
    self->m_gate->settle(signedIn, timedOut);
    if (signedIn)
        runDetached(self->_preloadTabDataInBackground(), QStringLiteral("[AppleMusicPage] preload"));
}

QCoro::Task<> AppleMusicPage::_preloadTabDataInBackground()
{
    // Each tab's state keeps its own load failures: nothing here is left to catch.
    auto preload = _preloadTabData();
    co_await std::move(preload);
}

// Both loads are started before either is awaited, as a QCoro task runs from the moment it is
// called. They overlap: if Home takes 2 seconds and Ranking 5, the genres begin after about 5, not
// 7.
QCoro::Task<> AppleMusicPage::_preloadTabData()
{
    QPointer<AppleMusicPage> self(this);
    auto home = m_homeProvider->initialize();
    auto ranking = m_rankingProvider->initialize();
    co_await std::move(home);
    co_await std::move(ranking);
    if (!self)
        co_return;
    // The genres begin only after Home and Ranking, and nobody waits for them.
    runDetached(self->m_genresProvider->initialize(), QStringLiteral("[AppleMusicPage] genres preload"));
}

// The gate decides whether a check may begin. When it declines, no login request is sent, so
// repeated calls need no guard of their own.
void AppleMusicPage::_refreshLoginState()
{
    if (m_gate->beginCheck())
        runDetached(_checkAccessAndPreload(), QStringLiteral("[AppleMusicPage] sign-in check"));
}

void AppleMusicPage::_openSearch()
{
    AppleMusicSearchPage::open(this);
}

// Automatic background filling is switched off in the constructor, so the page's colour comes from
// this fill alone.
void AppleMusicPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), pageStyle().background);
}
