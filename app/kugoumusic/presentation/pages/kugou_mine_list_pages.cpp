#include "kugoumusic/presentation/pages/kugou_mine_favorite_albums_page.h"
#include "kugoumusic/presentation/pages/kugou_mine_favorite_singers_page.h"
#include "kugoumusic/presentation/pages/kugou_mine_list_page_base.h"
#include "kugoumusic/presentation/pages/kugou_mine_lists.h"
#include "kugoumusic/presentation/pages/kugou_mine_playlists_page.h"
#include "kugoumusic/presentation/pages/kugou_row_bindings.h"
#include "kugoumusic/presentation/pages/kugou_singer_rows_view.h"
#include "kugoumusic/presentation/widgets/kugou_detail_openers.h"
#include "kugoumusic/presentation/widgets/kugou_fitted_tab.h"
#include "kugoumusic/presentation/widgets/kugou_page_messages.h"

#include "core/utils/task_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kugoumusic/data/services/kugou_music_home_service.h"
#include "kugoumusic/data/services/kugou_value_rules.h"
#include "kugoumusic/presentation/pages/kugou_album_detail_page.h"
#include "kugoumusic/presentation/pages/kugou_playlist_detail_page.h"
#include "kugoumusic/presentation/pages/kugou_singer_pages.h"
#include "kugoumusic/presentation/widgets/kugou_album_song_list.h"
#include "kugoumusic/presentation/widgets/kugou_cover_loader.h"
#include "kugoumusic/presentation/widgets/kugou_list_page_frame.h"
#include "kugoumusic/presentation/widgets/kugou_playlist_dialogs.h"
#include "kugoumusic/presentation/widgets/kugou_progress_ring.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/navigator.h"
#include "kit/theme/pixel_font.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/service_failure_route.h"
#include "kit/widgets/common/ui_text.h"

#include <QtCore/QPropertyAnimation>
#include <QtCore/QTextBoundaryFinder>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace {

KugouMineLists::AlbumOpener &mineAlbumOpener()
{
    static KugouMineLists::AlbumOpener opener;
    return opener;
}

KugouMineLists::SingerOpener &mineSingerOpener()
{
    static KugouMineLists::SingerOpener opener;
    return opener;
}

KugouMinePlaylistsPage::NameDialog &mineNameDialog()
{
    static KugouMinePlaylistsPage::NameDialog dialog;
    return dialog;
}

std::shared_ptr<KugouMusicHomeService> mineServiceOrNew(std::shared_ptr<KugouMusicHomeService> service)
{
    return service ? std::move(service) : std::make_shared<KugouMusicHomeService>();
}

} // namespace

// Shared rules

QString KugouMineLists::normalizeError(const QString &textForm, const QString &fallback)
{
    QString text = textForm;
    const int at = text.indexOf(QLatin1String("HttpException: "));
    if (at >= 0)
        text.remove(at, 15);
    text = text.trimmed();
    return text.isEmpty() ? fallback : text;
}

QString KugouMineLists::normalizeError(const ServiceFailure &failure, const QString &fallback)
{
    return normalizeError(kugouFailureText(failure), fallback);
}

std::optional<PagedLoader::Request> KugouMineLists::beginPage(PagedLoader &load, bool reset)
{
    if (reset) {
        const PagedLoader::Request request = load.startFirst();
        load.showLoading();
        return request;
    }
    if (load.isLoading())
        return std::nullopt;
    std::optional<PagedLoader::Request> request = load.startMore();
    if (request)
        load.setError(std::nullopt);
    return request;
}

QString KugouMineLists::joinNonEmpty(const QStringList &parts)
{
    QStringList kept;
    for (const QString &part : parts) {
        const QString t = part.trimmed();
        if (!t.isEmpty())
            kept << t;
    }
    return kept.join(QStringLiteral(" · "));
}

QString KugouMineLists::qualityBadge(const QString &label)
{
    return KugouValueRules::_normalizeQualityLabel(label, KugouValueRules::QualityLabelMode::account);
}

quint32 KugouMineLists::seedHash(const QString &seed)
{
    // 32-bit FNV-1a over the UTF-16 units, both bytes of each: the same on every run and
    // platform, and ids that differ in one character land on far-apart hues.
    quint32 h = 2166136261u;
    for (const QChar c : seed) {
        h = (h ^ (c.unicode() & 0xffu)) * 16777619u;
        h = (h ^ (c.unicode() >> 8)) * 16777619u;
    }
    return h & 0x7fffffffu;
}

QColor KugouMineLists::fallbackColor(const QString &seed)
{
    const double hue = double(seedHash(seed) % 360u);
    const double s = 0.52, v = 0.64;
    // The standard HSV to RGB conversion, on the unit interval, rounded to 8 bits at the end.
    const double hh = hue / 60.0;
    const int i = int(std::floor(hh)) % 6;
    const double f = hh - std::floor(hh);
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    double r = v, g = t, b = p;
    switch (i) {
    case 0: r = v; g = t; b = p; break;
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    default: r = v; g = p; b = q; break;
    }
    auto to8 = [](double x) { return int(std::lround(x * 255.0)); };
    return QColor(to8(r), to8(g), to8(b));
}

QString KugouMineLists::avatarText(const QString &name)
{
    const QString t = name.trimmed();
    if (t.isEmpty() || t == QLatin1String("-"))
        return QStringLiteral("歌手");
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, t);
    QList<qsizetype> bounds{0};
    while (finder.toNextBoundary() > 0)
        bounds << finder.position();
    const qsizetype clusters = bounds.size() - 1;
    if (clusters <= 2)
        return t;
    const qsizetype from = bounds.at(clusters - 2);
    return t.mid(from);
}

void KugouMineLists::setOpenersForTesting(AlbumOpener album, SingerOpener singer)
{
    mineAlbumOpener() = std::move(album);
    mineSingerOpener() = std::move(singer);
}

RouteFuture KugouMineLists::openAlbum(QWidget *context, const KugouAlbumPageInputs &inputs)
{
    if (mineAlbumOpener())
        return mineAlbumOpener()(context, inputs);
    return AppNavigator::push(context, [inputs] { return new KugouAlbumDetailPage(inputs); },
                              AppPushOptions().withSettings(RouteSettings{QStringLiteral("/kugou_album_detail"), {}}));
}

RouteFuture KugouMineLists::openSinger(QWidget *context, const KugouSingerPageInputs &inputs)
{
    if (mineSingerOpener())
        return mineSingerOpener()(context, inputs);
    return AppNavigator::push(context, [inputs] { return new KugouSingerDetailPage(inputs); },
                              AppPushOptions().withSettings(RouteSettings{QStringLiteral("/kugou_singer_detail"), {}}));
}

// The page frame

KugouMineListPageBase::KugouMineListPageBase(const QString &objectName, int nearEndDistance, QWidget *parent, bool nearEndStrict)
    : QWidget(parent)
    , m_nearEnd(nearEndDistance)
    , m_nearEndStrict(nearEndStrict)
{
    setObjectName(objectName);
    setFocusPolicy(Qt::StrongFocus);
    m_frame = new KugouListPageFrame(false, this);
    connect(m_frame, &KugouListPageFrame::backRequested, this, [this] { closePage(); });
    connect(m_frame, &KugouListPageFrame::refreshRequested, this, [this] { runRefreshFromPull(); });
    QScrollBar *bar = m_frame->scrollArea()->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        // The playlists ask within (below) their distance, the other lists at it too.
        const int remaining = qMax(0, bar->maximum() - value);
        if (m_nearEndStrict ? remaining < m_nearEnd : remaining <= m_nearEnd)
            loadMore();
    });
}

void KugouMineListPageBase::runRefreshFromPull()
{
    kugouRefresh(this, refresh(), [this] { m_frame->setRefreshing(false); }, QStringLiteral("[KugouMineList] refresh"));
}

void KugouMineListPageBase::closePage() { AppNavigator::maybePopNestedNavigator(Navigator::of(this)); }

void KugouMineListPageBase::toast(const QString &text)
{
    if (!alive())
        return;
    m_lastToast = text;
    KugouPageMessages::hint(this, text);
}

void KugouMineListPageBase::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        closePage();
        return;
    }
    if (event->key() == Qt::Key_F5 || event->key() == Qt::Key_Refresh) {
        m_frame->setRefreshing(true);
        runRefreshFromPull();
        return;
    }
    QWidget::keyPressEvent(event);
}

void KugouMineListPageBase::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::BackButton) {
        closePage();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void KugouMineListPageBase::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_frame->setGeometry(rect());
}

// Collected albums

KugouMineFavoriteAlbumsPage::KugouMineFavoriteAlbumsPage(qint64 initialTotal, std::shared_ptr<KugouMusicHomeService> service, QWidget *parent)
    : KugouMineListPageBase(QStringLiteral("kugou-mine-albums-page"), 240, parent)
    , m_service(mineServiceOrNew(std::move(service)))
    , m_albums(initialTotal)
{
    m_rows = new KugouSongRowsView(KugouSongRowsView::Style::playlist, this);
    m_rows->setShowsMore(false);
    m_frame->setContent(m_rows);
    bindKugouRowTaps(this, m_rows, m_albums.items,
                     [this](int i) { runDetached(_openAlbumDetail(m_albums.items.at(i)), QStringLiteral("[KugouMineAlbums] open")); });
    connect(m_frame, &KugouListPageFrame::retryRequested, this, [this] { runDetached(_loadAlbums(true), QStringLiteral("[KugouMineAlbums] retry")); });
    refreshView();
    runDetached(_loadAlbums(true), QStringLiteral("[KugouMineAlbums] load"));
}

KugouMineFavoriteAlbumsPage::~KugouMineFavoriteAlbumsPage() = default;

QString KugouMineFavoriteAlbumsPage::title() const { return QStringLiteral("收藏专辑 ") + QString::number(m_albums.total); }

QString KugouMineFavoriteAlbumsPage::subtitleFor(const KugouMineFavoriteAlbum &album)
{
    const QString singer = album.singerName.trimmed().isEmpty() ? QStringLiteral("未知歌手") : album.singerName;
    return KugouMineLists::joinNonEmpty({singer, album.songCount >= 1 ? QString::number(album.songCount) + QStringLiteral("首") : QString()});
}

void KugouMineFavoriteAlbumsPage::loadMore() { runDetached(_loadAlbums(false), QStringLiteral("[KugouMineAlbums] more")); }

void KugouMineFavoriteAlbumsPage::refreshView()
{
    m_frame->setTitle(title());
    m_frame->setState({isLoading(), isLoadingMore(), !m_albums.items.isEmpty(), errorMessage(), S::of(this).noFavoriteAlbums(), false});
}

QCoro::Task<> KugouMineFavoriteAlbumsPage::_loadAlbums(bool reset)
{
    const std::optional<PagedLoader::Request> request = m_albums.begin(reset);
    if (!request)
        co_return;
    refreshView();
    QPointer<KugouMineFavoriteAlbumsPage> self(this);
    std::shared_ptr<KugouMusicHomeService> service = m_service;
    const ServiceResult<KugouMineFavoriteAlbumPayload> result = co_await service->fetchMineFavoriteAlbumList(request->page + 1, kPageSize);
    if (!self || m_albums.load.isStale(*request))
        co_return;
    if (!result) {
        m_albums.fail(*request, KugouMineLists::normalizeError(result.failure(), QStringLiteral("收藏专辑加载失败")));
        refreshView();
        if (!m_albums.items.isEmpty())
            toast(*errorMessage());
        co_return;
    }
    m_albums.land(*request, result.value().albums, result.value().total, kPageSize);
    QList<KugouSongRowsView::Row> rows;
    for (const KugouMineFavoriteAlbum &album : std::as_const(m_albums.items)) {
        const QString name = album.albumName.trimmed().isEmpty() ? QStringLiteral("-") : album.albumName.trimmed();
        // Each part in the active language on its own: the joined text is no catalogue row.
        const QString singer = localizedUiText(this, album.singerName.trimmed().isEmpty() ? QStringLiteral("未知歌手") : album.singerName);
        const QString count = album.songCount >= 1 ? localizedUiText(this, QString::number(album.songCount) + QStringLiteral("首")) : QString();
        rows.append({name, KugouMineLists::joinNonEmpty({singer, count}), KugouMineLists::qualityBadge(album.qualityLabel), album.coverUrl, name, true});
    }
    m_rows->setRows(rows);
    refreshView();
}

QCoro::Task<> KugouMineFavoriteAlbumsPage::_openAlbumDetail(KugouMineFavoriteAlbum album)
{
    if (album.albumId.trimmed().isEmpty()) {
        toast(QStringLiteral("专辑信息缺失，暂时无法打开"));
        co_return;
    }
    QPointer<KugouMineFavoriteAlbumsPage> self(this);
    RouteFuture closed = KugouMineLists::openAlbum(this, KugouAlbumPageInputs{album.albumId, album.albumName, album.coverUrl, album.singerName,
                                                                              album.publishTime, album.qualityLabel, album.intro, album.albumExtraId});
    co_await closed;
    // The route under a closing page shows again only after the close has been answered, so the
    // page still being there is what counts.
    if (self) {
        auto load = self->_loadAlbums(true);
        co_await std::move(load);
    }
}

// Followed singers

KugouSingerRowsView::KugouSingerRowsView(QWidget *parent) : QWidget(parent), m_loader(std::make_unique<KugouCoverLoader>(this))
{
    setObjectName(QStringLiteral("kugou-singer-rows"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

KugouSingerRowsView::~KugouSingerRowsView() = default;

void KugouSingerRowsView::setRows(const QList<Row> &rows)
{
    m_rows = rows;
    if (m_focus >= m_rows.size())
        m_focus = m_rows.isEmpty() ? -1 : int(m_rows.size()) - 1;
    setFixedHeight(int(m_rows.size()) * kRowHeight);
    updateGeometry();
    update();
}

QSize KugouSingerRowsView::sizeHint() const { return QSize(360, int(m_rows.size()) * kRowHeight); }

int KugouSingerRowsView::rowAt(const QPoint &pos) const
{
    const int i = pos.y() / kRowHeight;
    return pos.y() >= 0 && i < m_rows.size() ? i : -1;
}

void KugouSingerRowsView::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int first = qMax(0, event->rect().top() / kRowHeight);
    const int last = qMin(int(m_rows.size()) - 1, event->rect().bottom() / kRowHeight);
    for (int i = first; i <= last; ++i) {
        const Row &row = m_rows.at(i);
        const QRect r(0, i * kRowHeight, width(), kRowHeight);
        if (i == m_hover || (i == m_focus && FocusFrame::shows(this))) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, 18));
            p.drawRoundedRect(r.adjusted(-6, 2, 6, -2), 10, 10);
        }
        const int side = 48;
        const QRect circle(rtl ? r.right() - side : r.left(), r.top() + (kRowHeight - side) / 2, side, side);
        QPainterPath clip;
        clip.addEllipse(QRectF(circle));
        p.save();
        p.setClipPath(clip);
        p.fillRect(circle, KugouMineLists::fallbackColor(row.seed));
        const QString url = row.avatarUrl.trimmed();
        QImage image;
        if (url.startsWith(QLatin1String("http://")) || url.startsWith(QLatin1String("https://")))
            image = m_loader->image(url, circle.size());
        if (!image.isNull()) {
            p.drawImage(circle, image);
        } else {
            p.setFont(pixelFont(font(), 15, QFont::Bold));
            p.setPen(Qt::white);
            p.drawText(circle, Qt::AlignCenter | Qt::TextSingleLine, KugouMineLists::avatarText(row.name));
        }
        p.restore();
        const QFont nf = pixelFont(font(), 15, QFont::Medium);
        p.setFont(nf);
        p.setPen(Qt::white);
        const QRect text = rtl ? QRect(r.left(), r.top(), r.width() - side - 14, kRowHeight) : QRect(r.left() + side + 14, r.top(), r.width() - side - 14, kRowHeight);
        const QString name = row.name.trimmed().isEmpty() ? QStringLiteral("-") : row.name.trimmed();
        // The side is chosen here already; a right-to-left painter would mirror it once more.
        p.drawText(text, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                   QFontMetrics(nf).elidedText(name, Qt::ElideRight, text.width()));
    }
}

void KugouSingerRowsView::mouseMoveEvent(QMouseEvent *event)
{
    const int i = rowAt(event->position().toPoint());
    if (i != m_hover) {
        m_hover = i;
        setCursor(i >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
}

void KugouSingerRowsView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const int i = rowAt(event->position().toPoint());
    if (i >= 0) {
        m_focus = i;
        Q_EMIT tapped(i);
    }
}

void KugouSingerRowsView::leaveEvent(QEvent *)
{
    m_hover = -1;
    update();
}

void KugouSingerRowsView::keyPressEvent(QKeyEvent *event)
{
    const int n = int(m_rows.size());
    if (n == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Down:
        m_focus = qMin(n - 1, m_focus + 1);
        update();
        return;
    case Qt::Key_Up:
        m_focus = qMax(0, m_focus - 1);
        update();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_focus >= 0)
            Q_EMIT tapped(m_focus);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

KugouMineFavoriteSingersPage::KugouMineFavoriteSingersPage(qint64 initialTotal, std::shared_ptr<KugouMusicHomeService> service, QWidget *parent)
    : KugouMineListPageBase(QStringLiteral("kugou-mine-singers-page"), 220, parent)
    , m_service(mineServiceOrNew(std::move(service)))
    , m_singers(initialTotal)
{
    m_rows = new KugouSingerRowsView(this);
    m_frame->setContent(m_rows);
    connect(m_rows, &KugouSingerRowsView::tapped, this, [this](int i) {
        if (i >= 0 && i < m_singers.items.size())
            runDetached(_openSingerDetail(m_singers.items.at(i)), QStringLiteral("[KugouMineSingers] open"));
    });
    connect(m_frame, &KugouListPageFrame::retryRequested, this, [this] { runDetached(_loadSingers(true), QStringLiteral("[KugouMineSingers] retry")); });
    refreshView();
    runDetached(_loadSingers(true), QStringLiteral("[KugouMineSingers] load"));
}

KugouMineFavoriteSingersPage::~KugouMineFavoriteSingersPage() = default;

QString KugouMineFavoriteSingersPage::title() const { return QStringLiteral("收藏歌手(") + QString::number(m_singers.total) + QStringLiteral(")"); }

void KugouMineFavoriteSingersPage::loadMore() { runDetached(_loadSingers(false), QStringLiteral("[KugouMineSingers] more")); }

void KugouMineFavoriteSingersPage::refreshView()
{
    m_frame->setTitle(title());
    m_frame->setState({isLoading(), isLoadingMore(), !m_singers.items.isEmpty(), errorMessage(), QStringLiteral("暂无收藏歌手"), false});
}

QCoro::Task<> KugouMineFavoriteSingersPage::_loadSingers(bool reset)
{
    const std::optional<PagedLoader::Request> request = m_singers.begin(reset);
    if (!request)
        co_return;
    refreshView();
    QPointer<KugouMineFavoriteSingersPage> self(this);
    std::shared_ptr<KugouMusicHomeService> service = m_service;
    const ServiceResult<KugouMineFavoriteSingerPayload> result = co_await service->fetchMineFavoriteSingerList(request->page + 1, kPageSize);
    if (!self || m_singers.load.isStale(*request))
        co_return;
    if (!result) {
        m_singers.fail(*request, KugouMineLists::normalizeError(result.failure(), QStringLiteral("收藏歌手加载失败")));
        refreshView();
        if (!m_singers.items.isEmpty())
            toast(*errorMessage());
        co_return;
    }
    m_singers.land(*request, result.value().singers, result.value().total, kPageSize);
    QList<KugouSingerRowsView::Row> rows;
    for (const KugouMineFavoriteSinger &singer : std::as_const(m_singers.items)) {
        const QString name = singer.singerName.trimmed().isEmpty() ? QStringLiteral("-") : singer.singerName.trimmed();
        const QString id = singer.singerId.trimmed();
        rows.append({name, singer.avatarUrl, id.isEmpty() ? name : id});
    }
    m_rows->setRows(rows);
    refreshView();
}

QCoro::Task<> KugouMineFavoriteSingersPage::_openSingerDetail(KugouMineFavoriteSinger singer)
{
    if (singer.singerId.trimmed().isEmpty()) {
        toast(QStringLiteral("歌手信息缺失，暂时无法打开"));
        co_return;
    }
    QPointer<KugouMineFavoriteSingersPage> self(this);
    RouteFuture closed = KugouMineLists::openSinger(this, KugouSingerPageInputs{singer.singerId, singer.singerName, singer.avatarUrl, QString()});
    co_await closed;
    if (self) {
        auto load = self->_loadSingers(true);
        co_await std::move(load);
    }
}

// My playlists

void KugouMinePlaylistsPage::setNameDialogForTesting(NameDialog dialog) { mineNameDialog() = std::move(dialog); }

KugouMinePlaylistsPage::KugouMinePlaylistsPage(KugouMinePlaylistMode initialMode, qint64 selfCount, qint64 favoriteCount, Changed onPlaylistsChanged,
                                               std::shared_ptr<KugouMusicHomeService> service, QWidget *parent)
    : KugouMineListPageBase(QStringLiteral("kugou-mine-playlists-page"), 320, parent, true)
    , m_service(mineServiceOrNew(std::move(service)))
    , m_changed(std::move(onPlaylistsChanged))
    , m_mode(initialMode)
    , m_self(selfCount)
    , m_favorite(favoriteCount)
{
    // Neither tab reads as loading before its first visit.
    m_self.load.stop(false);
    m_favorite.load.stop(false);
    m_frame->setTitle(S::of(this).kugouMinePlaylistsTitle());

    // The add button takes the place the header keeps free at its right.
    QWidget *header = m_frame->findChild<QLabel *>(QStringLiteral("kugou-list-title"))->parentWidget();
    auto *line = qobject_cast<QHBoxLayout *>(header->layout());
    auto *addHolder = new QWidget(header);
    addHolder->setFixedSize(40, 40);
    m_add = new QPushButton(QStringLiteral("+"), addHolder);
    m_add->setObjectName(QStringLiteral("kugou-mine-playlists-add"));
    m_add->setAccessibleName(S::of(this).newPlaylist());
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setGeometry(0, 0, 40, 40);
    m_add->setStyleSheet(QStringLiteral("QPushButton{color:white;background:rgba(255,255,255,26);border:none;border-radius:20px;font-size:24px;}"
                                        "QPushButton:hover,QPushButton[keyboardFocus=\"true\"]{background:rgba(255,255,255,46);}"));
    m_addSpinner = new KugouProgressRing(addHolder);
    m_addSpinner->setGeometry(10, 10, 20, 20);
    m_addSpinner->hide();
    auto *fade = new QGraphicsOpacityEffect(addHolder);
    fade->setOpacity(m_mode == KugouMinePlaylistMode::self ? 1.0 : 0.0);
    addHolder->setGraphicsEffect(fade);
    if (line && line->count() > 0) {
        QLayoutItem *spacer = line->takeAt(line->count() - 1);
        delete spacer;
        line->addWidget(addHolder);
    }
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (m_mode != KugouMinePlaylistMode::self || m_creating)
            return;
        runDetached(_showCreatePlaylistDialog(), QStringLiteral("[KugouMinePlaylists] create"));
    });

    // The two tabs under the header.
    auto *tabs = new QWidget(m_frame);
    tabs->setObjectName(QStringLiteral("kugou-mine-playlists-tabs"));
    auto *trow = new QHBoxLayout(tabs);
    trow->setContentsMargins(16, 2, 16, 6);
    trow->setSpacing(24);
    trow->addStretch(1);
    m_selfTab = new KugouFittedTab(tabs);
    m_selfTab->setObjectName(QStringLiteral("kugou-mine-playlists-self"));
    m_favoriteTab = new KugouFittedTab(tabs);
    m_favoriteTab->setObjectName(QStringLiteral("kugou-mine-playlists-favorite"));
    for (QPushButton *b : {m_selfTab, m_favoriteTab}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setFlat(true);
        trow->addWidget(b);
    }
    trow->addStretch(1);
    connect(m_selfTab, &QPushButton::clicked, this, [this] { _selectMode(KugouMinePlaylistMode::self); });
    connect(m_favoriteTab, &QPushButton::clicked, this, [this] { _selectMode(KugouMinePlaylistMode::favorite); });
    if (auto *column = qobject_cast<QVBoxLayout *>(m_frame->scrollArea()->parentWidget()->layout()))
        column->insertWidget(1, tabs);

    m_rows = new KugouSongRowsView(KugouSongRowsView::Style::playlist, this);
    m_rows->setShowsMore(false);
    m_frame->setContent(m_rows);
    connect(m_rows, &KugouSongRowsView::tapped, this, [this](int i) {
        const Bucket &b = bucket(m_mode);
        if (i >= 0 && i < b.items.size())
            runDetached(_openPlaylistDetail(b.items.at(i)), QStringLiteral("[KugouMinePlaylists] open"));
    });
    connect(m_frame, &KugouListPageFrame::retryRequested, this, [this] { runDetached(_loadMode(m_mode, true), QStringLiteral("[KugouMinePlaylists] retry")); });
    refreshView();
    QTimer::singleShot(0, this, [this] { runDetached(_loadMode(m_mode, true), QStringLiteral("[KugouMinePlaylists] load")); });
}

KugouMinePlaylistsPage::~KugouMinePlaylistsPage() = default;

void KugouMinePlaylistsPage::loadMore() { runDetached(_loadMode(m_mode, false), QStringLiteral("[KugouMinePlaylists] more")); }

void KugouMinePlaylistsPage::refreshView()
{
    const S &s = S::of(this);
    const bool self = m_mode == KugouMinePlaylistMode::self;
    const QString on = QStringLiteral("QPushButton{color:#FFD2A6;font-size:15px;font-weight:700;border:none;background:transparent;}");
    const QString off = QStringLiteral("QPushButton{color:#8C8D92;font-size:15px;font-weight:500;border:none;background:transparent;}"
                                       "QPushButton:hover{color:#C9CACE;}");
    m_selfTab->setStyleSheet(self ? on : off);
    m_favoriteTab->setStyleSheet(self ? off : on);
    static_cast<KugouFittedTab *>(m_selfTab)->setLabel(localizedUiText(this, s.kugouCreatedPlaylistsWithCount(m_self.total)), self);
    static_cast<KugouFittedTab *>(m_favoriteTab)->setLabel(localizedUiText(this, s.kugouSavedPlaylistsWithCount(m_favorite.total)), !self);
    m_add->setVisible(!m_creating);
    m_addSpinner->setVisible(m_creating);
    m_add->setEnabled(self && !m_creating);

    const Bucket &b = bucket(m_mode);
    QList<KugouSongRowsView::Row> rows;
    for (const KugouMinePlaylist &p : b.items) {
        const QString name = localizedUiText(this, p.playlistName.trimmed().isEmpty() ? QStringLiteral("我的歌单") : p.playlistName);
        rows.append({name, s.kugouSongsCount(p.songCount), QString(), p.songCount > 0 ? p.coverUrl : QString(), name, false});
    }
    m_rows->setRows(rows);
    m_frame->setState({b.load.isLoading(), b.load.isLoadingMore(), !b.items.isEmpty(), b.load.error(), s.noPlaylists(), false});
}

QCoro::Task<> KugouMinePlaylistsPage::_loadMode(KugouMinePlaylistMode mode, bool refresh)
{
    // One read at a time, a refresh included; a next page only after a first one came.
    Bucket &state = stateFor(mode);
    if (state.load.hasActiveRequest() || (!refresh && !state.load.hasLoaded()))
        co_return;
    const std::optional<PagedLoader::Request> request = state.begin(refresh);
    if (!request)
        co_return;
    refreshView();
    const int page = request->page + 1;
    QPointer<KugouMinePlaylistsPage> self(this);
    std::shared_ptr<KugouMusicHomeService> service = m_service;
    const ServiceResult<KugouMinePlaylistPayload> result = mode == KugouMinePlaylistMode::favorite
                                                                ? co_await service->fetchMineFavoritePlaylists(page, kPageSize)
                                                                : co_await service->fetchMineSelfPlaylists(page, kPageSize);
    if (!self)
        co_return;
    Bucket &b = stateFor(mode);
    if (!result) {
        const QString message = KugouMineLists::normalizeError(result.failure(), QStringLiteral("歌单加载失败"));
        b.fail(*request, message);
        refreshView();
        if (!b.items.isEmpty())
            toast(message);
        co_return;
    }
    const KugouMinePlaylistPayload &answer = result.value();
    b.land(*request, answer.playlists, answer.total, kPageSize, answer.rawCount >= 1 ? answer.rawCount : answer.playlists.size());
    refreshView();
}

void KugouMinePlaylistsPage::_selectMode(KugouMinePlaylistMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    if (auto *fade = qobject_cast<QGraphicsOpacityEffect *>(m_add->parentWidget()->graphicsEffect())) {
        auto *anim = new QPropertyAnimation(fade, "opacity", this);
        anim->setDuration(140);
        anim->setEndValue(mode == KugouMinePlaylistMode::self ? 1.0 : 0.0);
        anim->start(QAbstractAnimation::DeleteWhenStopped);
    }
    refreshView();
    QScrollBar *bar = m_frame->scrollArea()->verticalScrollBar();
    if (bar->value() > 0) {
        auto *anim = new QPropertyAnimation(bar, "value", this);
        anim->setDuration(180);
        anim->setEasingCurve(QEasingCurve::OutCubic);
        anim->setEndValue(0);
        anim->start(QAbstractAnimation::DeleteWhenStopped);
    }
    if (!bucket(mode).load.hasLoaded())
        runDetached(_loadMode(mode, true), QStringLiteral("[KugouMinePlaylists] tab"));
}

QCoro::Task<> KugouMinePlaylistsPage::_openPlaylistDetail(KugouMinePlaylist playlist)
{
    const QString id = playlist.playlistId.trimmed();
    if (id.isEmpty()) {
        toast(S::of(this).kugouPlaylistIdInvalid());
        co_return;
    }
    const bool favorite = m_mode == KugouMinePlaylistMode::favorite;
    QPointer<KugouMinePlaylistsPage> self(this);
    RouteFuture closed = openKugouPlaylistDetailPage(
        this, KugouPlaylistPageInputs{id, playlist.playlistExtraId,
                                      playlist.playlistName.trimmed().isEmpty() ? S::of(this).myPlaylistTitle() : playlist.playlistName,
                                      playlist.coverUrl, playlist.intro, favorite ? KugouPlaylistSongSource::favorite : KugouPlaylistSongSource::selfBuilt,
                                      playlist.songCount});
    co_await closed;
    if (!self || self->m_mode != KugouMinePlaylistMode::self)
        co_return;
    auto load = self->_loadMode(KugouMinePlaylistMode::self, true);
    co_await std::move(load);
    if (self && self->m_changed) {
        auto changed = self->m_changed();
        co_await std::move(changed);
    }
}

QCoro::Task<> KugouMinePlaylistsPage::_showCreatePlaylistDialog()
{
    if (m_creating)
        co_return;
    QPointer<KugouMinePlaylistsPage> self(this);
    auto ask = mineNameDialog() ? mineNameDialog()(this) : showKugouPlaylistNameDialog(this, S::of(this).newPlaylist(), QString());
    const std::optional<QString> name = co_await std::move(ask);
    if (!self || !name || name->trimmed().isEmpty())
        co_return;
    m_creating = true;
    refreshView();
    std::shared_ptr<KugouMusicHomeService> service = m_service;
    const ServiceResult<void> created = co_await service->createMinePlaylist(*name);
    if (!self)
        co_return;
    if (created) {
        toast(QStringLiteral("歌单创建成功"));
        if (m_mode != KugouMinePlaylistMode::self)
            _selectMode(KugouMinePlaylistMode::self);
        auto load = _loadMode(KugouMinePlaylistMode::self, true);
        co_await std::move(load);
        if (self && self->m_changed) {
            auto changed = self->m_changed();
            co_await std::move(changed);
        }
    } else {
        ServiceFailureRoute::showActionFailure(created.failure(), KugouMineLists::normalizeError(created.failure(), QStringLiteral("歌单加载失败")),
                                               [this](const QString &text) { toast(text); });
    }
    if (self) {
        self->m_creating = false;
        self->refreshView();
    }
}
