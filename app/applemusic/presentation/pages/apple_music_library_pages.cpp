/*
 * Builds the Library tab and the two pages it opens, one for songs and one for the other
 * collections. The tab shows a profile header over a column of cards, and a card pushes its page
 * through AppNavigator. Both pages run the same template loads over a paging state they own and
 * redraw through callbacks. A first load signs in, checks the token and replaces the rows; a
 * further load appends rows with new ids. A page can close or start a newer load during a wait, so
 * the loaders test for both before touching the state again.
 */
#include "applemusic/presentation/pages/apple_music_library_collection_page.h"
#include "applemusic/presentation/pages/apple_music_pull_refresh.h"
#include "applemusic/presentation/pages/apple_music_elided_label.h"
#include "applemusic/presentation/pages/apple_music_library_paging.h"
#include "applemusic/presentation/pages/apple_music_library_songs_page.h"
#include "applemusic/presentation/pages/apple_music_library_tab.h"
#include "kit/widgets/common/state_view.h"

#include "applemusic/data/config/apple_music_local_config.h"
#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/data/models/apple_music_track.h"
#include "applemusic/data/services/apple_music_device_control_service.h"
#include "applemusic/data/services/apple_music_service.h"
#include "applemusic/presentation/pages/apple_music_detail_frame.h"
#include "applemusic/presentation/pages/apple_music_item_routes.h"
#include "applemusic/presentation/pages/apple_music_track_list_model.h"
#include "applemusic/presentation/widgets/apple_music_collection_grid.h"
#include "applemusic/presentation/widgets/apple_music_grid_cells.h"
#include "applemusic/presentation/widgets/apple_music_rows.h"
#include "applemusic/presentation/widgets/apple_music_song_action_sheet.h"
#include "applemusic/presentation/widgets/apple_music_state_looks.h"
#include "applemusic/presentation/widgets/apple_music_style.h"
#include "core/utils/task_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/ui_text.h"
#include "kit/theme/text_colour.h"

#include <QtCore/QSet>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <stdexcept>

namespace {

const QString kMissingUserToken = QStringLiteral("缺少 Music-User-Token，请先完成设备登录");
constexpr int kBottomClearance = 92;

// Used for the state view's text as well as for errorMessage(), so both read alike. A missing
// token, for one, comes out as this prefix, then "FormatException: ", then kMissingUserToken.
QString libraryLoadFailureText(const ServiceFailure &failure) { return QStringLiteral("加载失败: ") + failure.message; }

// A page of a library read: the rows, or how the read failed.
template <typename Row>
using PageFetch = std::function<QCoro::Task<ServiceResult<QList<Row>>>(int)>;

// Ids are trimmed and empty ones left out, so rows with the ids "a1", " a1 " and "" give a set
// holding just "a1". loadNextPage passes the set to distinctById as the ids already listed.
template <typename Row>
QSet<QString> idsOf(const QList<Row> &rows)
{
    QSet<QString> ids;
    for (const Row &row : rows) {
        const QString id = row.id.trimmed();
        if (!id.isEmpty())
            ids.insert(id);
    }
    return ids;
}

template <typename Row>
std::optional<QString> failureMessage(const AppleMusicLibraryPaging<Row> &paging)
{
    return paging.failure ? std::optional<QString>(libraryLoadFailureText(*paging.failure)) : std::nullopt;
}

// The list's state from its paging, and the small spinner below it while a further page loads.
template <typename Row>
void showPaging(const AppleMusicLibraryPaging<Row> &paging, StateView *states, QWidget *moreSpinner, const QString &emptyText)
{
    states->showLoad(!paging.rows.isEmpty(), paging.load.isLoading(), paging.failure, emptyText);
    moreSpinner->setVisible(paging.load.isLoadingMore());
}

// The closure holds the service and not the page, so a read under way keeps its client even if the
// page closes.
PageFetch<AppleMusicTrack> songPages(std::shared_ptr<AppleMusicService> service)
{
    return [service](int offset) { return service->getLibrarySongs(AppleMusicLibrarySongsPage::kPageSize, offset); };
}

// The collection's pages, asked for only while its page lives.
PageFetch<AppleMusicItem> collectionPages(AppleMusicLibraryCollectionPage *page)
{
    QPointer<AppleMusicLibraryCollectionPage> self(page);
    return [self](int offset) -> QCoro::Task<ServiceResult<QList<AppleMusicItem>>> {
        // A page that has gone yields an empty success instead of a failure; the loader's own
        // guard then stops it before the result is used.
        if (!self)
            co_return ServiceResult<QList<AppleMusicItem>>(QList<AppleMusicItem>());
        auto fetched = self->_fetchPage(offset);
        co_return co_await std::move(fetched);
    };
}

// The loads both library pages share. The full load: a sign-in first, the page's own token test,
// the first page kept by id. A further page: only with a token held and no load running, the ids
// already listed kept. Every step after a wait runs only while the page is shown.
template <typename Row>
QCoro::Task<> loadFirstPage(QPointer<QObject> guard, AppleMusicLibraryPaging<Row> *paging, PageFetch<Row> fetch, std::function<void()> shown)
{
    // A pull or a retry can ask for a load while one is running; the second request is dropped.
    if (paging->load.isLoading())
        co_return;
    // The request stands for this load. After each wait isStale(request) tells whether a newer one
    // has taken over; the newer one then owns the state, and this one leaves without releasing or
    // redrawing.
    const PagedLoader::Request request = paging->load.startFirst();
    paging->load.showLoading();
    paging->failure.reset();
    // Drawn before the first wait so that the loading state appears at once. The old rows are
    // still in paging here; they are replaced when the new page arrives or cleared when the load
    // fails.
    shown();
    std::optional<ServiceFailure> failure;
    try {
        auto login = AppleMusicDeviceControlService::instance().login();
        co_await std::move(login);
    } catch (const std::exception &) {
        // Recorded and not handled here: the failure tests below skip the remaining steps, and the
        // shared block near the end stores it.
        failure = ServiceFailure::of(std::current_exception());
    }
    // The guard comes first because paging is a member of the page: once the page has gone, even
    // the staleness test would read freed memory.
    if (!guard || paging->load.isStale(request))
        co_return;
    // Looked up after the sign-in, whose own failure takes precedence. Without a token the load
    // fails here and no library request is sent.
    if (!failure && !AppleMusicLocalConfig::hasMusicUserToken())
        failure = ServiceFailure{ServiceFailureKind::config, std::nullopt, QStringLiteral("FormatException: ") + kMissingUserToken};
    if (!failure) {
        // fetch is a by-value parameter, so the closure behind it stays in this frame through the
        // wait. collectionPages returns a coroutine lambda, which reads its capture from that
        // closure.
        auto load = fetch(0);
        const ServiceResult<QList<Row>> page = co_await std::move(load);
        if (!guard || paging->load.isStale(request))
            co_return;
        if (page) {
            // Rows are replaced, not appended, and repeats within the page are dropped first. The
            // count given to arrived is therefore that of the rows kept: 25 rows with one repeated
            // id count as 24.
            paging->rows = distinctById(page.value());
            paging->failure.reset();
            paging->load.arrived(request, paging->rows.size(), AppleMusicLibraryPaging<Row>::kPageSize);
        } else {
            failure = page.failure();
        }
    }
    if (failure) {
        // A failed full load empties the list, even one that was showing rows before a pull to
        // refresh.
        paging->rows.clear();
        paging->failure = failure;
        paging->load.arrived(request, 0, AppleMusicLibraryPaging<Row>::kPageSize, false);
    }
    // Release comes before the last shown(): the collection page refills its grid there only if
    // isLoading() is false.
    paging->load.release(request);
    shown();
}

template <typename Row>
QCoro::Task<> loadNextPage(QPointer<QObject> guard, AppleMusicLibraryPaging<Row> *paging, PageFetch<Row> fetch,
                           std::function<void(const QList<Row> &)> appended, std::function<void()> shown)
{
    if (paging->load.isLoading() || paging->failure || !AppleMusicLocalConfig::hasMusicUserToken())
        co_return;
    // Empty when the loader grants no further page; a call made by scrolling near the end then
    // stops here without a request.
    const std::optional<PagedLoader::Request> request = paging->load.startMore();
    if (!request)
        co_return;
    constexpr int kPageSize = AppleMusicLibraryPaging<Row>::kPageSize;
    shown();
    // Turns a page index into a row offset: with 25 rows a page, index 2 reads from offset 50.
    auto load = fetch(request->page * kPageSize);
    const ServiceResult<QList<Row>> page = co_await std::move(load);
    if (!guard || paging->load.isStale(*request))
        co_return;
    if (page) {
        // A library that changes between reads can shift its rows, so the next page may repeat
        // some already listed. If the rows hold ids a and b and the page brings b and c, only c is
        // kept.
        const QList<Row> kept = distinctById(page.value(), idsOf(paging->rows));
        // The rows grow before appended runs, because the songs page refills its model from the
        // rows and ignores the argument, while the collection page adds just the kept ones to its
        // grid.
        if (!kept.isEmpty()) {
            paging->rows += kept;
            appended(kept);
        }
        paging->load.arrived(*request, kept.size(), kPageSize);
    } else {
        // Rows and paging->failure stay as they are, so a failed further page leaves the list on
        // screen without an error text.
        paging->load.arrived(*request, 0, kPageSize, false);
    }
    paging->load.release(*request);
    shown();
}

// Draws a line icon for an entry whose picture could not be loaded. Fixed offsets such as 5 + i *
// 6 suit the 22-pixel square that the card passes; the circles around the centre scale with r.
void paintFallbackIcon(QPainter &p, AppleMusicLibraryTab::EntryType type, const QRectF &r, const QColor &colour)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QPointF c = r.center();
    switch (type) {
    case AppleMusicLibraryTab::EntryType::recentAdded:
        p.drawEllipse(c, r.width() * 0.42, r.width() * 0.42);
        p.drawLine(c, c + QPointF(0, -r.height() * 0.25));
        p.drawLine(c, c + QPointF(r.width() * 0.18, r.height() * 0.1));
        break;
    case AppleMusicLibraryTab::EntryType::playlists:
        // Three lines at 5, 11 and 17 pixels below the top, then a small ring in the lower right
        // corner.
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(r.left() + 2, r.top() + 5 + i * 6), QPointF(r.right() - 6, r.top() + 5 + i * 6));
        p.drawEllipse(QPointF(r.right() - 4, r.bottom() - 4), 2.5, 2.5);
        break;
    case AppleMusicLibraryTab::EntryType::albums:
        p.drawEllipse(c, r.width() * 0.42, r.width() * 0.42);
        p.drawEllipse(c, r.width() * 0.12, r.width() * 0.12);
        break;
    case AppleMusicLibraryTab::EntryType::songs:
        // The note is painted with the caller's painter state, so restore runs before it, and the
        // return avoids a second restore for the one save.
        p.restore();
        AppAssets::paintMusicNote(p, r, colour);
        return;
    case AppleMusicLibraryTab::EntryType::artists:
        p.drawRoundedRect(QRectF(c.x() - 3.5, r.top() + 2, 7, 11), 3.5, 3.5);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so
        // start 180 and span 180 draw the lower half. Its lowest point lies 16 pixels below the
        // top, where the stem begins.
        p.drawArc(QRectF(c.x() - 7, r.top() + 4, 14, 12), 180 * 16, 180 * 16);
        p.drawLine(QPointF(c.x(), r.top() + 16), QPointF(c.x(), r.bottom() - 1));
        break;
    }
    p.restore();
}

// One door of the Library tab: icon, label, chevron on a faint panel.
class LibraryEntryCard : public QWidget {
public:
    LibraryEntryCard(const AppleMusicLibraryTab::Entry &entry, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent)
        , m_entry(entry)
        , m_onTap(std::move(onTap))
    {
        setFixedHeight(62);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // Makes Qt repaint the card when the pointer enters or leaves; paintEvent reads
        // underMouse() and would otherwise keep showing the old state.
        setAttribute(Qt::WA_Hover);
        setAccessibleName(AppleMusicLibraryTab::heading(this, entry.type));
        m_icon = AppAssets::pixmap(entry.iconAsset, QSize(22, 22), devicePixelRatioF());
        // Read back by cardUsesFallbackIcon, which works on a plain QWidget pointer since this
        // class is local to the file.
        setProperty("usesFallbackIcon", m_icon.isNull());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppleMusicStyle &s = AppleMusicStyle::dark();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool lit = underMouse() || FocusFrame::shows(this) || m_pressed;
        p.setPen(Qt::NoPen);
        p.setBrush(lit ? QColor(255, 255, 255, 34) : QColor(255, 255, 255, 18));
        p.drawRoundedRect(QRectF(rect()), 14, 14);
        const bool rtl = AppleMusicStyle::readsRightToLeft(this);
        const QRectF icon(rtl ? width() - 16 - 22 : 16, (height() - 22) / 2.0, 22, 22);
        if (!m_icon.isNull())
            p.drawPixmap(icon.topLeft(), m_icon);
        else
            paintFallbackIcon(p, m_entry.type, icon, s.accent);
        const QRectF chevron(rtl ? 12 : width() - 12 - 22, (height() - 22) / 2.0, 22, 22);
        QPixmap arrow = AppAssets::pixmap(QStringLiteral("assets/images/applemusic/chevron_right.svg"), QSize(22, 22), devicePixelRatioF(),
                                          QColor(255, 255, 255, 89));
        if (rtl)
            arrow = arrow.transformed(QTransform().scale(-1, 1));
        p.drawPixmap(chevron.topLeft(), arrow);
        // The width leaves out both edges, both icons and the gaps, 90 pixels in all. A 300-pixel
        // card gives the label 210: from 48 to 258 with the chevron at 266, or, mirrored, from 42
        // to 252 with the icon at 262.
        const QRectF text(rtl ? chevron.right() + 8 : icon.right() + 10, 0, width() - 16 - 22 - 10 - 12 - 22 - 8, height());
        p.setFont(AppleMusicStyle::font(14, QFont::Medium));
        p.setPen(Qt::white);
        const QString label = AppleMusicLibraryTab::heading(this, m_entry.type);
        // AlignAbsolute stops Qt from swapping left and right for a right-to-left widget; the side
        // has already been chosen here.
        p.drawText(text, Qt::AlignVCenter | (Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft)),
                   fontMetrics().elidedText(label, Qt::ElideRight, int(text.width())));
    }
    void mousePressEvent(QMouseEvent *) override
    {
        m_pressed = true;
        update();
    }
    // Releasing outside the card cancels the tap. The callback runs last, after the pressed state
    // is cleared, as it may push a page over this card.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        m_pressed = false;
        update();
        if (rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Handled keys stop here; others go to the base class, which ignores them so that the
        // parent can use them.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && m_onTap) {
            m_onTap();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    AppleMusicLibraryTab::Entry m_entry;
    std::function<void()> m_onTap;
    QPixmap m_icon;
    bool m_pressed = false;
};

} // namespace

// Library tab

const QList<AppleMusicLibraryTab::Entry> &AppleMusicLibraryTab::entries()
{
    // The order is the order on screen, and the index becomes part of the card's object name:
    // songs, at index 3, is apple-library-entry-3. Cards draw heading(), not the label stored
    // here.
    static const QList<Entry> list{
        {QStringLiteral("最近添加"), QStringLiteral("assets/images/icon_apple_recently.png"), EntryType::recentAdded},
        {QStringLiteral("播放列表"), QStringLiteral("assets/images/icon_apple_play.png"), EntryType::playlists},
        {QStringLiteral("专辑"), QStringLiteral("assets/images/icon_apple_album.png"), EntryType::albums},
        {QStringLiteral("歌曲"), QStringLiteral("assets/images/icon_apple_song.png"), EntryType::songs},
        {QStringLiteral("艺人"), QStringLiteral("assets/images/icon_apple_artist.png"), EntryType::artists},
    };
    return list;
}

QString AppleMusicLibraryTab::heading(const QWidget *context, EntryType type)
{
    const S &s = S::of(context);
    switch (type) {
    case EntryType::recentAdded: return s.unifiedFavoritesSectionAppleRecentlyAdded();
    case EntryType::playlists: return s.appleMusicLibraryPlaylists();
    case EntryType::albums: return s.unifiedFavoritesSectionAppleAlbums();
    case EntryType::songs: return s.unifiedFavoritesSectionAppleSongs();
    case EntryType::artists: return s.unifiedFavoritesSectionAppleArtists();
    }
    return QString();
}

// A null service is replaced by one of the tab's own. The profile header has to be built before
// the name is asked for, since a QCoro task starts running at once and its result goes into
// m_name.
AppleMusicLibraryTab::AppleMusicLibraryTab(std::shared_ptr<AppleMusicService> service, QWidget *parent)
    : QWidget(parent)
    , m_service(service ? std::move(service) : std::make_shared<AppleMusicService>())
{
    setObjectName(QStringLiteral("apple-library-tab"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("apple-library-list"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    AppleMusicStyle::setUpScrollBar(scroll);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 0);
    column->setSpacing(0);
    column->addWidget(_buildProfileHeader());
    column->addSpacing(32);
    const QList<Entry> &all = entries();
    for (qsizetype i = 0; i < all.size(); ++i) {
        const Entry entry = all[i];
        QWidget *card = makeEntryCard(entry, [this, entry] { _openEntry(entry); }, content);
        card->setObjectName(QStringLiteral("apple-library-entry-%1").arg(i));
        m_cards.append(card);
        column->addWidget(card);
        if (i + 1 < all.size())
            column->addSpacing(12);
    }
    column->addSpacing(kBottomClearance);
    column->addStretch(1);
    // QScrollArea::setWidget turns on the content's background fill, so the fill is switched off
    // after this call; in the other order it would come back and cover the black.
    scroll->setWidget(content);
    // The list is drawn on the page's black: neither the area nor its content paints a background.
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);
    runDetached(_loadUserDisplayName(), kApplePageTag + QStringLiteral("library name"));
}

AppleMusicLibraryTab::~AppleMusicLibraryTab() = default;

void AppleMusicLibraryTab::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppleMusicStyle::dark().background);
}

bool AppleMusicLibraryTab::cardUsesFallbackIcon(QWidget *card) { return card && card->property("usesFallbackIcon").toBool(); }

QWidget *AppleMusicLibraryTab::makeEntryCard(const Entry &entry, std::function<void()> onTap, QWidget *parent)
{
    return new LibraryEntryCard(entry, std::move(onTap), parent);
}

QWidget *AppleMusicLibraryTab::_buildProfileHeader()
{
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("apple-library-profile"));
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(14);
    auto *circle = new QLabel(header);
    circle->setFixedSize(93, 93);
    // Made at device resolution but drawn in logical units: at a ratio of 2 the pixmap has 186 by
    // 186 pixels, while the painting below still works in a 93 by 93 square.
    QPixmap picture(QSize(93, 93) * devicePixelRatioF());
    picture.setDevicePixelRatio(devicePixelRatioF());
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x4A, 0x4A, 0x4F));
        p.drawEllipse(QRectF(0, 0, 93, 93));
        // The person: a head over shoulders, 42 px in all.
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(46.5 - 9.5, 25.5, 19, 19));
        QPainterPath shoulders;
        shoulders.moveTo(25.5, 67.5);
        shoulders.cubicTo(25.5, 52, 67.5, 52, 67.5, 67.5);
        shoulders.closeSubpath();
        p.drawPath(shoulders);
    }
    circle->setPixmap(picture);
    column->addWidget(circle, 0, Qt::AlignHCenter);
    m_name = new AppleMusicElidedLabel(header);
    m_name->setObjectName(QStringLiteral("apple-library-name"));
    // The name comes from the service, so it is shown as plain text and characters such as < are
    // not read as markup.
    m_name->setTextFormat(Qt::PlainText);
    m_name->setAlignment(Qt::AlignCenter);
    m_name->setFont(AppleMusicStyle::font(20, QFont::Bold));
    setTextColour(m_name, Qt::white);
    // Ignored keeps a long name from widening the column. The label stays hidden until a name
    // arrives, so the header leaves no gap for it.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_name->hide();
    column->addWidget(m_name);
    return header;
}

QCoro::Task<> AppleMusicLibraryTab::_loadUserDisplayName()
{
    // The tab may close during the wait. The local shared pointer keeps the service for the
    // request, and self tells afterwards whether there is still a label to fill.
    QPointer<AppleMusicLibraryTab> self(this);
    std::shared_ptr<AppleMusicService> service = m_service;
    auto ask = service->getUserDisplayName();
    const ServiceResult<QString> name = co_await std::move(ask);
    // No tokens or no profile: the header shows the circle alone.
    if (!name || !self)
        co_return;
    const QString trimmed = name.value().trimmed();
    if (trimmed.isEmpty())
        co_return;
    self->m_userDisplayName = trimmed;
    // Shown as received: the name is the user's own, never translated.
    self->m_name->setText(trimmed);
    self->m_name->setToolTip(trimmed);
    self->m_name->show();
}

void AppleMusicLibraryTab::_openEntry(const Entry &entry)
{
    if (entry.type == EntryType::songs) {
        AppNavigator::push(this, [] { return new AppleMusicLibrarySongsPage(); });
        return;
    }
    // recentAdded is the starting value and so needs no branch; songs has already returned above.
    AppleMusicLibraryCollectionType type = AppleMusicLibraryCollectionType::recentAdded;
    if (entry.type == EntryType::playlists)
        type = AppleMusicLibraryCollectionType::playlists;
    else if (entry.type == EntryType::albums)
        type = AppleMusicLibraryCollectionType::albums;
    else if (entry.type == EntryType::artists)
        type = AppleMusicLibraryCollectionType::artists;
    const QString title = heading(this, entry.type);
    AppNavigator::push(this, [title, type] { return new AppleMusicLibraryCollectionPage(title, type); });
}

// Songs page

AppleMusicLibrarySongsPage::AppleMusicLibrarySongsPage(QWidget *parent)
    : AppleMusicCollectionFrame(QStringLiteral("歌曲"), kBottomClearance, parent)
    , m_service(std::make_shared<AppleMusicService>())
{
    setObjectName(QStringLiteral("appleMusicLibrarySongsPage"));
    m_model = new AppleMusicTrackListModel(this);
    m_list = AppleMusicDetailFrame::makeRowList(this, QStringLiteral("apple-library-songs"), m_model, AppleMusicRows::delegate(AppleMusicRows::Style::playlist, this));
    // Mouse events arrive at the viewport and key events at the list itself, so both are watched
    // and eventFilter tells them apart.
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    m_states = new StateView(AppleMusicStates::list(320, 260), m_list, StateView::Shown::content, this);
    m_states->setFailureText(libraryLoadFailureText);
    m_states->setOnRetry([this] { runDetached(_loadSongs(), kApplePageTag + QStringLiteral("library songs retry")); });
    body()->addWidget(m_states);
    m_moreSpinner = addMoreSpinner(QStringLiteral("apple-library-songs-more"));
    // The pull is handed the load's task, so it can follow the load to its end; retry and
    // scrolling detach theirs.
    new AppleMusicPullRefresh(scrollArea(), [this] { return _loadSongs(); });
    loadMoreNearEnd(kLoadMoreExtent, [this] { runDetached(_loadMoreSongs(), kApplePageTag + QStringLiteral("library songs more")); });
    render();
    // Comes last in the constructor: the load runs up to its first wait right away and calls
    // shown, which uses the model, the list, the state view and the spinner.
    runDetached(_loadSongs(), kApplePageTag + QStringLiteral("library songs"));
}

AppleMusicLibrarySongsPage::~AppleMusicLibrarySongsPage() = default;

QList<AppleMusicTrack> AppleMusicLibrarySongsPage::_distinctTracksById(const QList<AppleMusicTrack> &tracks)
{
    return distinctById(tracks);
}

QCoro::Task<> AppleMusicLibrarySongsPage::_loadSongs()
{
    PageFetch<AppleMusicTrack> fetch = songPages(m_service);
    std::function<void()> shown = [this] {
        showTracks();
        render();
    };
    // this serves as the guard and also owns m_paging, so the bare pointer is valid for as long as
    // the guard is not null.
    auto load = loadFirstPage<AppleMusicTrack>(this, &m_paging, fetch, shown);
    co_await std::move(load);
}

QCoro::Task<> AppleMusicLibrarySongsPage::_loadMoreSongs()
{
    PageFetch<AppleMusicTrack> fetch = songPages(m_service);
    std::function<void(const QList<AppleMusicTrack> &)> appended = [this](const QList<AppleMusicTrack> &) { showTracks(); };
    std::function<void()> shown = [this] { render(); };
    auto load = loadNextPage<AppleMusicTrack>(this, &m_paging, fetch, appended, shown);
    co_await std::move(load);
}

// Has to follow each change of the rows, since both the model's contents and the list's height are
// derived from them. With no rows the height is 0.
void AppleMusicLibrarySongsPage::showTracks()
{
    m_model->setTracks(m_paging.rows);
    // The list is as high as its rows: the page scrolls, not the list.
    m_list->setFixedHeight(int(m_paging.rows.size()) * AppleMusicPlaylistRow::kRowHeight);
}

std::optional<QString> AppleMusicLibrarySongsPage::errorMessage() const { return failureMessage(m_paging); }

void AppleMusicLibrarySongsPage::render() { showPaging(m_paging, m_states, m_moreSpinner, QStringLiteral("暂无歌曲")); }

void AppleMusicLibrarySongsPage::_playTrack(int row)
{
    if (row < 0 || row >= m_paging.rows.size())
        return;
    const AppleMusicTrack track = m_paging.rows[row];
    // Only this song goes to the player; nothing is reported either way.
    auto play = [](AppleMusicTrack t) -> QCoro::Task<> {
        auto send = AppleMusicDeviceControlService::instance().playSingleFromTrack(t);
        co_await std::move(send);
    };
    // The track is a parameter of play and not a capture: the closure dies when this method
    // returns, while parameters live in the coroutine's frame until the send ends.
    runDetached(play(track), kApplePageTag + QStringLiteral("library song play"));
}

QCoro::Task<> AppleMusicLibrarySongsPage::_showTrackActionSheet(int row)
{
    if (row < 0 || row >= m_paging.rows.size())
        co_return;
    const AppleMusicTrack track = m_paging.rows[row];
    const QString artist = AppleMusicTrackListModel::rowArtist(track);
    // The item routes work on catalogue items, so the track is rewritten as one. The artist goes
    // into subtitle, which the artist and album routes read when they look for their page.
    AppleMusicItem song;
    song.id = track.id;
    song.type = QStringLiteral("songs");
    song.title = track.title;
    song.subtitle = artist;
    song.artworkUrl = track.artworkUrl;
    song.url = track.targetUrl;
    song.playableSongId = track.resolvedSongId();
    std::shared_ptr<AppleMusicService> service = m_service;
    QPointer<QWidget> guard(this);
    auto later = [guard](std::function<void(QWidget *)> run) { return sheetAction(guard, run); };
    // The queue row sends the track itself, while the others use the converted item. Everything is
    // captured by copy because the rows act after the sheet has closed, when the list may have
    // been reloaded.
    AppleMusicSongSheetActions options{
        .addToLibrary = later([song, service](QWidget *w) {
            runDetached(AppleMusicItemRoutes::addSongToLibrary(w, song, service), kApplePageTag + QStringLiteral("add to library"));
        }),
        .addToMyPlaylist = later([song, service](QWidget *w) {
            runDetached(AppleMusicItemRoutes::addSongToMyPlaylist(w, song, service), kApplePageTag + QStringLiteral("add to my playlist"));
        }),
        .addToCurrentPlaylist = later([track](QWidget *w) {
            runDetached(AppleMusicItemRoutes::addTrackToCurrentPlaylist(w, track), kApplePageTag + QStringLiteral("add to current playlist"));
        }),
        .openArtist = later([song](QWidget *w) { AppleMusicItemRoutes::openArtistDetailFromSong(w, song); }),
        .openAlbum = later([song](QWidget *w) { AppleMusicItemRoutes::openAlbumDetailFromSong(w, song); }),
    };
    auto sheet = showAppleMusicSongActionSheet(this, track.title, artist, track.artworkUrl, options);
    co_await std::move(sheet);
}

bool AppleMusicLibrarySongsPage::eventFilter(QObject *watched, QEvent *event)
{
    // A right click anywhere on a row, or a left click on its more area, opens the sheet; a left
    // click elsewhere on the row plays it. Other buttons on a row are consumed without effect, and
    // a release below the rows goes on to the frame.
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex index = m_list->indexAt(mouse->position().toPoint());
        if (index.isValid()) {
            const bool more = AppleMusicRows::moreRect(m_list, index).contains(mouse->position().toPoint());
            if (mouse->button() == Qt::RightButton || (mouse->button() == Qt::LeftButton && more))
                runDetached(_showTrackActionSheet(index.row()), kApplePageTag + QStringLiteral("library song sheet"));
            else if (mouse->button() == Qt::LeftButton)
                _playTrack(index.row());
            return true;
        }
    }
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QModelIndex index = m_list->currentIndex();
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && index.isValid()) {
            _playTrack(index.row());
            return true;
        }
        if (key->key() == Qt::Key_Menu && index.isValid()) {
            runDetached(_showTrackActionSheet(index.row()), kApplePageTag + QStringLiteral("library song sheet"));
            return true;
        }
    }
    return AppleMusicCollectionFrame::eventFilter(watched, event);
}

// Collection page

AppleMusicLibraryCollectionPage::AppleMusicLibraryCollectionPage(const QString &title, AppleMusicLibraryCollectionType type, QWidget *parent)
    : AppleMusicCollectionFrame(title, kBottomClearance, parent)
    , m_title(title)
    , m_type(type)
    , m_service(std::make_shared<AppleMusicService>())
{
    setObjectName(QStringLiteral("appleMusicLibraryCollectionPage"));
    m_grid = new AppleMusicGridView(AppleMusicGridLook{}, this);
    m_grid->setObjectName(QStringLiteral("apple-library-grid"));
    connect(m_grid, &AppleMusicGridView::itemActivated, this, &AppleMusicLibraryCollectionPage::_handleItemTap);
    m_states = new StateView(AppleMusicStates::list(320, 260), m_grid, StateView::Shown::content, this);
    m_states->setFailureText(libraryLoadFailureText);
    m_states->setOnRetry([this] { runDetached(_loadData(), kApplePageTag + QStringLiteral("library collection retry")); });
    body()->addWidget(m_states);
    m_moreSpinner = addMoreSpinner(QStringLiteral("apple-library-grid-more"));
    new AppleMusicPullRefresh(scrollArea(), [this] { return _loadData(); });
    loadMoreNearEnd(kLoadMoreExtent, [this] { runDetached(_loadMoreData(), kApplePageTag + QStringLiteral("library collection more")); });
    render();
    // As on the songs page, the load starts at once and draws through the state view and the
    // spinner, so they must exist by now.
    runDetached(_loadData(), kApplePageTag + QStringLiteral("library collection"));
}

AppleMusicLibraryCollectionPage::~AppleMusicLibraryCollectionPage() = default;

QCoro::Task<ServiceResult<QList<AppleMusicItem>>> AppleMusicLibraryCollectionPage::_fetchPage(int offset)
{
    // Members are read before the wait and the service is held locally, so the read can finish
    // after the page has closed.
    std::shared_ptr<AppleMusicService> service = m_service;
    switch (m_type) {
    case AppleMusicLibraryCollectionType::recentAdded: {
        auto load = service->getLibraryRecentlyAdded(offset);
        co_return co_await std::move(load);
    }
    case AppleMusicLibraryCollectionType::playlists: {
        auto load = service->getLibraryPlaylists(kPageSize, offset);
        co_return co_await std::move(load);
    }
    case AppleMusicLibraryCollectionType::albums: {
        auto load = service->getLibraryAlbums(kPageSize, offset);
        co_return co_await std::move(load);
    }
    case AppleMusicLibraryCollectionType::artists: {
        auto load = service->getLibraryArtists(kPageSize, offset);
        co_return co_await std::move(load);
    }
    }
    co_return ServiceResult<QList<AppleMusicItem>>(QList<AppleMusicItem>());
}

QCoro::Task<> AppleMusicLibraryCollectionPage::_loadData()
{
    PageFetch<AppleMusicItem> fetch = collectionPages(this);
    std::function<void()> shown = [this] {
        // The first call comes while the load is running and leaves the grid's items in place. The
        // second, after release, fills the grid with the new rows, or empties it after a failure.
        if (!m_paging.load.isLoading())
            m_grid->setItems(m_paging.rows);
        render();
    };
    auto load = loadFirstPage<AppleMusicItem>(this, &m_paging, fetch, shown);
    co_await std::move(load);
}

QCoro::Task<> AppleMusicLibraryCollectionPage::_loadMoreData()
{
    PageFetch<AppleMusicItem> fetch = collectionPages(this);
    std::function<void(const QList<AppleMusicItem> &)> appended = [this](const QList<AppleMusicItem> &kept) { m_grid->appendItems(kept); };
    std::function<void()> shown = [this] { render(); };
    auto load = loadNextPage<AppleMusicItem>(this, &m_paging, fetch, appended, shown);
    co_await std::move(load);
}

std::optional<QString> AppleMusicLibraryCollectionPage::errorMessage() const { return failureMessage(m_paging); }

void AppleMusicLibraryCollectionPage::render() { showPaging(m_paging, m_states, m_moreSpinner, QStringLiteral("暂无内容")); }

void AppleMusicLibraryCollectionPage::_handleItemTap(const AppleMusicItem &item)
{
    // A tap delivered while the page is hidden is ignored, so it neither plays a song nor opens
    // another page.
    if (!isVisible())
        return;
    const AppleMusicItemRoutes::Route route = AppleMusicItemRoutes::routeFor(item.type);
    if (route == AppleMusicItemRoutes::Route::play)
        runDetached(AppleMusicItemRoutes::playSingleSong(item), kApplePageTag + QStringLiteral("library play"));
    else
        AppleMusicItemRoutes::openDetail(this, route, item);
}
