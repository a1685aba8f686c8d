#include "applemusic/presentation/pages/apple_music_page.h"
#include "presentation/widgets/common/content_column.h"

#include "applemusic/presentation/pages/apple_music_genres_tab.h"
#include "applemusic/presentation/pages/apple_music_home_tab.h"
#include "applemusic/presentation/pages/apple_music_ranking_tab.h"
#include "applemusic/presentation/providers/apple_music_catalog_providers.h"
#include "applemusic/presentation/widgets/apple_music_module_section.h"
#include "applemusic/presentation/widgets/apple_music_style.h"
#include "core/utils/task_utils.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/navigation/app_navigator.h"
#include "presentation/navigation/app_scope.h"
#include "presentation/navigation/navigator.h"
#include "presentation/widgets/common/app_assets.h"
#include "applemusic/presentation/pages/apple_music_search_page.h"
#include "applemusic/presentation/pages/apple_music_library_pages.h"
#include "presentation/widgets/common/focus_frame.h"
#include "presentation/widgets/common/segmented_tab_bar.h"
#include "presentation/widgets/common/ui_text.h"
#include "providers/mdns_device_provider.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QShortcut>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr int kColumnWidth = ContentColumn::kMaxWidth;

const AppleMusicStyle &pageStyle()
{
    static const AppleMusicStyle s = AppleMusicStyle::forTheme(AppTheme::dark);
    return s;
}

QToolButton *iconButton(QWidget *parent, const QString &asset, int iconSize, const QString &objectName)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(48, 48);
    button->setIconSize(QSize(iconSize, iconSize));
    button->setIcon(AppAssets::pixmap(asset, QSize(iconSize, iconSize), parent->devicePixelRatioF(), pageStyle().primaryText));
    button->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; border-radius: 24px; }"
                                         "QToolButton:hover { background: %1; }")
                              .arg(pageStyle().cardHover.name(QColor::HexArgb)));
    return button;
}

QLabel *whiteLabel(const QString &text, int pixels, QFont::Weight weight, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, pageStyle().primaryText);
    label->setPalette(palette);
    return label;
}

} // namespace

// Top bar

AppleMusicTopBar::AppleMusicTopBar(Action action, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("apple-top-bar"));
    setFixedHeight(54);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(0);
    const bool rtl = layoutDirection() == Qt::RightToLeft || QGuiApplication::layoutDirection() == Qt::RightToLeft;
    QToolButton *back = iconButton(this, QStringLiteral("assets/images/applemusic/back.svg"), 22, QStringLiteral("apple-back"));
    if (rtl)
        back->setIcon(QIcon(back->icon().pixmap(QSize(22, 22)).transformed(QTransform().scale(-1, 1))));
    back->setAccessibleName(localizedUiText(this, QStringLiteral("返回")));
    connect(back, &QToolButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->maybePop();
    });
    row->addWidget(back);
    row->addStretch(1);
    auto *logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("apple-top-logo"));
    logo->setPixmap(AppAssets::pixmap(QStringLiteral("assets/images/icon_apple_music.png"), QSize(24, 24), devicePixelRatioF()));
    logo->setFixedSize(24, 24);
    row->addWidget(logo);
    row->addSpacing(8);
    auto *title = whiteLabel(QStringLiteral("Apple Music"), 16, QFont::Bold, this);
    row->addWidget(title);
    row->addStretch(1);
    if (action == Action::search) {
        QToolButton *search = iconButton(this, QStringLiteral("assets/images/icon_apple_search.png"), 20, QStringLiteral("apple-search"));
        search->setAccessibleName(localizedUiText(this, QStringLiteral("搜索")));
        connect(search, &QToolButton::clicked, this, &AppleMusicTopBar::searchRequested);
        row->addWidget(search);
    } else if (action == Action::refresh) {
        QToolButton *refresh = iconButton(this, QStringLiteral("assets/images/applemusic/refresh.svg"), 20, QStringLiteral("apple-refresh"));
        refresh->setAccessibleName(localizedUiText(this, QStringLiteral("刷新")));
        connect(refresh, &QToolButton::clicked, this, &AppleMusicTopBar::refreshRequested);
        row->addWidget(refresh);
    } else {
        row->addSpacing(48);
    }
}

// Tab strip

AppleMusicTabStrip::AppleMusicTabStrip(const QStringList &labels, QWidget *parent)
    : QWidget(parent)
    , m_labels(labels)
{
    setObjectName(QStringLiteral("apple-tabs"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setFixedHeight(36);
}

QSize AppleMusicTabStrip::sizeHint() const
{
    int width = 0;
    for (int i = 0; i < m_labels.size(); ++i)
        width += labelRect(i).width() + 8;
    return QSize(width, 36);
}

QRect AppleMusicTabStrip::labelRect(int index) const
{
    QFont bold;
    bold.setPixelSize(15);
    bold.setWeight(QFont::Bold);
    const QFontMetrics metrics(bold);
    QList<int> widths;
    int total = 0;
    for (const QString &label : m_labels) {
        widths.append(metrics.horizontalAdvance(label) + 28);
        total += widths.last();
    }
    total += 8 * int(qMax<qsizetype>(0, m_labels.size() - 1));
    const bool rtl = isRightToLeft();
    int x = qMax(0, (width() - total) / 2);
    for (int i = 0; i < m_labels.size(); ++i) {
        if (i == index) {
            QRect r(x, 2, widths[i], height() - 4);
            if (rtl)
                r.moveLeft(width() - x - widths[i]);
            return r;
        }
        x += widths[i] + 8;
    }
    return QRect();
}

void AppleMusicTabStrip::setCurrentIndex(int index)
{
    if (index < 0 || index >= m_labels.size() || index == m_current)
        return;
    m_current = index;
    update();
    Q_EMIT currentChanged(index);
}

void AppleMusicTabStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppleMusicStyle &s = pageStyle();
    for (int i = 0; i < m_labels.size(); ++i) {
        const QRect r = labelRect(i);
        const bool selected = i == m_current;
        QFont font;
        font.setPixelSize(15);
        font.setWeight(selected ? QFont::Bold : QFont::Medium);
        if (selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(s.accentPill);
            painter.drawRoundedRect(r, r.height() / 2.0, r.height() / 2.0);
        }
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

void AppleMusicTabStrip::mouseReleaseEvent(QMouseEvent *event)
{
    for (int i = 0; i < m_labels.size(); ++i) {
        if (labelRect(i).contains(event->position().toPoint())) {
            setCurrentIndex(i);
            return;
        }
    }
}

void AppleMusicTabStrip::mouseMoveEvent(QMouseEvent *event)
{
    bool over = false;
    for (int i = 0; i < m_labels.size() && !over; ++i)
        over = labelRect(i).contains(event->position().toPoint());
    setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void AppleMusicTabStrip::keyPressEvent(QKeyEvent *event)
{
    const bool rtl = isRightToLeft();
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        const bool forward = (event->key() == Qt::Key_Right) != rtl;
        setCurrentIndex(qBound(0, m_current + (forward ? 1 : -1), int(m_labels.size()) - 1));
        return;
    }
    QWidget::keyPressEvent(event);
}

// Signed-in view

AppleMusicSignedInView::AppleMusicSignedInView(AppleMusicHomeProvider *home, AppleMusicRankingProvider *ranking, AppleMusicGenresProvider *genres,
                                               QWidget *parent)
    : QWidget(parent)
    , m_scope(new AppleMusicPlaybackScope(this))
{
    setObjectName(QStringLiteral("apple-signed-in"));
    AppScope::publish(this, m_scope);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new AppleMusicTopBar(AppleMusicTopBar::Action::search, this);
    connect(bar, &AppleMusicTopBar::searchRequested, this, &AppleMusicSignedInView::searchRequested);
    column->addWidget(bar);
    column->addSpacing(10);
    QStringList labels;
    for (const char *label : {"主页", "排行榜", "音乐类型", "资料库"})
        labels.append(localizedUiText(this, QString::fromUtf8(label)));
    m_tabs = new AppleMusicTabStrip(labels, this);
    column->addWidget(m_tabs);
    column->addSpacing(12);
    m_pages = new SwipePageView(this);
    m_home = new AppleMusicHomeTab(home, m_pages);
    m_pages->addPage(m_home);
    m_ranking = new AppleMusicRankingTab(ranking, m_pages);
    m_pages->addPage(m_ranking);
    m_genres = new AppleMusicGenresTab(genres, m_pages);
    m_pages->addPage(m_genres);
    m_library = new AppleMusicLibraryTab(nullptr, m_pages);
    m_pages->addPage(m_library);
    column->addWidget(m_pages, 1);
    connect(m_tabs, &AppleMusicTabStrip::currentChanged, this, [this](int index) { m_pages->setCurrentIndex(index); });
    connect(m_pages, &SwipePageView::currentChanged, m_tabs, &AppleMusicTabStrip::setCurrentIndex);

    m_miniPlayer.make();

    // The player reports what it prepares and plays over its live connection, which the app
    // opens only on request: the cards' veils need it for as long as this view is shown.
    m_devices = AppScope::find<MdnsDeviceProvider>(this);
    if (m_devices && !m_devices->isRealtimeSessionRequested())
        runDetached(_openRealtimeSession(), QStringLiteral("[AppleMusicPage] realtime session"));
}

AppleMusicSignedInView::~AppleMusicSignedInView()
{
    if (m_holdsRealtimeSession && m_devices && m_devices->isRealtimeSessionRequested())
        runDetached(m_devices->releaseRealtimeSession(QStringLiteral("apple_music_page_closed")), QStringLiteral("[AppleMusicPage] realtime session release"));
}

QCoro::Task<> AppleMusicSignedInView::_openRealtimeSession()
{
    QPointer<AppleMusicSignedInView> self(this);
    QPointer<MdnsDeviceProvider> devices = m_devices;
    const bool opened = co_await devices->ensureRealtimeSession(QStringLiteral("apple_music_playback_state"));
    if (!opened)
        co_return;
    if (!self) {
        // The view went while the connection was being opened: give it back at once.
        if (devices)
            co_await devices->releaseRealtimeSession(QStringLiteral("apple_music_page_closed"));
        co_return;
    }
    m_holdsRealtimeSession = true;
}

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

void AppleMusicSignedInView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_miniPlayer.place();
}

// Page

void AppleMusicPage::open(QWidget *context)
{
    AppNavigator::push(context, [] { return new AppleMusicPage; }, AppPushOptions().withBottomBarBehavior(BottomBarBehavior::hideOnScroll));
}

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

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addStretch(1);
    m_column = new QWidget(this);
    m_column->setObjectName(QStringLiteral("apple-column"));
    m_column->setMaximumWidth(kColumnWidth);
    m_column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    outer->addWidget(m_column, 100);
    outer->addStretch(1);
    m_stack = new QStackedLayout(m_column);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_loading = buildLoading();
    m_needLogin = buildNeedLogin();
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_needLogin);

    auto *search = new QShortcut(QKeySequence::Find, this);
    search->setContext(Qt::WidgetWithChildrenShortcut);
    connect(search, &QShortcut::activated, this, [this] {
        if (m_signedIn)
            _openSearch();
    });
    auto *refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, [this] {
        if (m_signedIn)
            m_signedIn->refreshCurrentTab();
        else
            _refreshLoginState();
    });

    showView();
    ++m_checksStarted;
    runDetached(_checkAccessAndPreload(), QStringLiteral("[AppleMusicPage] sign-in check"));
}

AppleMusicPage::~AppleMusicPage()
{
    AppScope::unpublish(this, m_homeProvider);
    AppScope::unpublish(this, m_rankingProvider);
    AppScope::unpublish(this, m_genresProvider);
}

QWidget *AppleMusicPage::buildLoading()
{
    auto *page = new QWidget(m_column);
    page->setObjectName(QStringLiteral("apple-loading"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new AppleMusicTopBar(AppleMusicTopBar::Action::none, page));
    auto *spinner = new AppleMusicSpinner(32, page);
    column->addWidget(spinner, 1);
    return page;
}

QWidget *AppleMusicPage::buildNeedLogin()
{
    auto *page = new QWidget(m_column);
    page->setObjectName(QStringLiteral("apple-need-login"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new AppleMusicTopBar(AppleMusicTopBar::Action::refresh, page);
    connect(bar, &AppleMusicTopBar::refreshRequested, this, &AppleMusicPage::_refreshLoginState);
    column->addWidget(bar);
    column->addSpacing(190);
    auto *logo = new QLabel(page);
    QPixmap picture = AppAssets::pixmap(QStringLiteral("assets/images/icon_apple_logo.png"), QSize(202, 48), devicePixelRatioF());
    if (picture.isNull())
        picture = AppAssets::pixmap(QStringLiteral("assets/images/applemusic/music_note.svg"), QSize(48, 48), devicePixelRatioF(), pageStyle().primaryText);
    logo->setPixmap(picture);
    logo->setAlignment(Qt::AlignCenter);
    column->addWidget(logo, 0, Qt::AlignHCenter);
    column->addSpacing(14);
    m_needLoginText = whiteLabel(QString(), 20, QFont::Medium, page);
    m_needLoginText->setObjectName(QStringLiteral("apple-need-login-text"));
    m_needLoginText->setAlignment(Qt::AlignCenter);
    m_needLoginText->setWordWrap(true);
    m_needLoginText->setContentsMargins(24, 0, 24, 0);
    m_needLoginText->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    column->addWidget(m_needLoginText);
    column->addStretch(1);
    return page;
}

AppleMusicPage::View AppleMusicPage::view() const
{
    if (m_isChecking)
        return View::loading;
    return m_hasAccess ? View::signedIn : View::needLogin;
}

QString AppleMusicPage::needLoginText() const { return m_needLoginText ? m_needLoginText->text() : QString(); }

void AppleMusicPage::showView()
{
    switch (view()) {
    case View::loading:
        m_stack->setCurrentWidget(m_loading);
        break;
    case View::needLogin:
        m_needLoginText->setText(m_loginTimedOut ? S::of(this).pleaseCheckDeviceSide() : S::of(this).neteaseAuthorizeOnDevice());
        m_stack->setCurrentWidget(m_needLogin);
        break;
    case View::signedIn:
        if (!m_signedIn) {
            m_signedIn = new AppleMusicSignedInView(m_homeProvider, m_rankingProvider, m_genresProvider, m_column);
            connect(m_signedIn, &AppleMusicSignedInView::searchRequested, this, &AppleMusicPage::_openSearch);
            m_stack->addWidget(m_signedIn);
        }
        m_stack->setCurrentWidget(m_signedIn);
        break;
    }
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
    self->m_hasAccess = signedIn;
    self->m_isChecking = false;
    self->m_loginTimedOut = signedIn ? false : timedOut;
    self->showView();
    if (signedIn)
        runDetached(self->_preloadTabDataInBackground(), QStringLiteral("[AppleMusicPage] preload"));
}

QCoro::Task<> AppleMusicPage::_preloadTabDataInBackground()
{
    // Each tab's state keeps its own load failures: nothing here is left to catch.
    auto preload = _preloadTabData();
    co_await std::move(preload);
}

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

void AppleMusicPage::_refreshLoginState()
{
    if (m_isChecking)
        return;
    m_isChecking = true;
    m_loginTimedOut = false;
    showView();
    ++m_checksStarted;
    runDetached(_checkAccessAndPreload(), QStringLiteral("[AppleMusicPage] sign-in check"));
}

void AppleMusicPage::_openSearch()
{
    AppleMusicSearchPage::open(this);
}

void AppleMusicPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), pageStyle().background);
}

void AppleMusicPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && view() == View::needLogin)
        showView();
    QWidget::changeEvent(event);
}
