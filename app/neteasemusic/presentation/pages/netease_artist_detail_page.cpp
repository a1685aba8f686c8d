/*
 * Shows an artist with two tabs, songs and albums, which share one header and one first load. That
 * load fills m_detail and starts paging for both lists; afterwards m_load pages the songs and
 * m_albumLoad the albums, each asked for when its own tab nears the end. Coroutines test their
 * request after each wait and append to whatever m_detail is current. redrawAll() then chooses
 * between the song rows, the album grid and the state block, and rebuildAlbums() makes or resizes
 * the grid's cells.
 */
#include "neteasemusic/presentation/pages/netease_artist_detail_page.h"

#include "core/utils/log_utils.h"
#include "core/utils/task_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kit/theme/pixel_font.h"
#include "neteasemusic/data/services/netease_music_device_control_service.h"
#include "neteasemusic/data/services/netease_music_home_service.h"
#include "neteasemusic/presentation/netease_native_image.h"
#include "neteasemusic/presentation/pages/netease_album_detail_page.h"
#include "neteasemusic/presentation/pages/netease_detail_rules.h"
#include "neteasemusic/presentation/pages/netease_page_kit.h"
#include "neteasemusic/presentation/pages/netease_detail_song_list.h"
#include "neteasemusic/presentation/widgets/netease_vinyl_disc.h"
#include "neteasemusic/presentation/widgets/netease_song_action_sheet.h"
#include "kit/navigation/app_navigator.h"
#include "kit/widgets/common/service_failure_route.h"
#include "kit/widgets/common/toast_utils.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>

using namespace NetEaseDetailRules;
using Device = NetEaseMusicDeviceControlService;

namespace {

// One size for both lists: it is the limit passed to searchAlbums(), and the length at which a
// page of songs or albums counts as full.
constexpr int kArtistPage = 30;

// A tab label with the red bar under it that grows to 20 when selected.
class ArtistTabButton : public QWidget {
public:
    ArtistTabButton(const QString &label, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent)
        , m_label(label)
        , m_onTap(std::move(onTap))
        , m_bar(new QVariantAnimation(this))
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        m_bar->setDuration(180);
        // The animation drives the bar's width and asks for a repaint at each step. It is a child
        // of the button, so it cannot outlive the widget it writes to.
        connect(m_bar, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_width = v.toDouble();
            update();
        });
        QFont f = font();
        f.setPixelSize(16);
        setFont(f);
        setFixedHeight(30);
        // Measured once from the label, with 8 to spare; the button does not follow a later change
        // of text.
        setFixedWidth(QFontMetrics(f).horizontalAdvance(label) + 8);
    }
    void setSelected(bool selected)
    {
        // Repeating the same choice is ignored once the bar rests at either end. In mid-animation
        // it goes on and starts the run again from the current width.
        if (selected == m_selected && (m_width == 20 || m_width == 0))
            return;
        m_selected = selected;
        m_bar->stop();
        // Starting from the present width avoids a jump: a tab left when its bar is 12 wide
        // shrinks from 12 to 0, not from 20.
        m_bar->setStartValue(m_width);
        m_bar->setEndValue(selected ? 20.0 : 0.0);
        m_bar->start();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QColor::fromRgba(m_selected ? 0xFFFF3A3A : 0xFF848B91));
        p.drawText(QRect(0, 0, width(), 22), Qt::AlignCenter, m_label);
        // Widths up to half a pixel are skipped, so an unselected tab shows no sliver of red.
        if (m_width > 0.5) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromRgba(0xFFFF3A3A));
            // Centred under the label: in a button 60 wide, a bar of 20 starts at x = 20.
            p.drawRoundedRect(QRectF((width() - m_width) / 2, 26, m_width, 2), 1, 1);
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_onTap();
    }
    // Return, Enter and Space act like a click for keyboard users. Other keys go to the base
    // class, so a parent can still handle them.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
            m_onTap();
        else
            QWidget::keyPressEvent(event);
    }

private:
    QString m_label;
    std::function<void()> m_onTap;
    QVariantAnimation *m_bar;
    bool m_selected = false;
    double m_width = 0;
};

// An album of the grid: the cover with a vinyl behind it to its right, the title and subtitle.
class ArtistAlbumCell : public QWidget {
public:
    ArtistAlbumCell(const NetEaseCard &album, const QString &fallbackSubtitle, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent)
        , m_album(album)
        , m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("netease-artist-album"));
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the cell when the pointer enters or leaves, which paintEvent() needs
        // for its hover background.
        setAttribute(Qt::WA_Hover);
        m_vinyl = new NetEaseVinylDisc(100, this);
        m_cover = new NetEaseNativeImage(this);
        NetEaseNativeImage::Style style;
        style.background = QColor::fromRgba(0xFF2A2A2A);
        style.icon = NetEaseNativeImage::Icon::album;
        style.iconSize = 26;
        style.radius = 12;
        m_cover->setStyle(style);
        // The cover lies over most of the cell; without this it would be the target of the clicks
        // meant for mouseReleaseEvent() below.
        m_cover->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_cover->setUrl(album.coverUrl);
        m_title = album.title;
        const QString subtitle = album.subtitle.value_or(QString()).trimmed();
        // Albums without a subtitle show the artist's name, which the page passes in as the
        // fallback.
        m_subtitle = subtitle.isEmpty() ? fallbackSubtitle : subtitle;
        setToolTip(m_title);
    }
    void setCellWidth(int width)
    {
        // The cover takes 15/17 of the width and the disc shows in the rest. A cell 170 wide has a
        // side of 150 and is 201 high; the disc starts at x = 20, so 20 of it stick out past the
        // cover.
        const int side = width * 15 / 17;
        setFixedSize(width, int(side + 51.2));
        // visualRect() mirrors the place in right-to-left layouts, where the cover sits on the
        // right and the disc shows on the left.
        m_cover->setGeometry(QStyle::visualRect(layoutDirection(), QRect(0, 0, width, side), QRect(0, 0, side, side)));
        m_cover->setLogicalSize(side, side);
        m_vinyl->setFixedSize(side, side);
        m_vinyl->setGeometry(QStyle::visualRect(layoutDirection(), QRect(0, 0, width, side), QRect(width - side, 0, side, side)));
        // The cover has to stay above the disc, which it overlaps for most of its width.
        m_cover->raise();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // Must be the same formula as in setCellWidth(), or the texts would run into the cover or
        // drift away from it.
        const int side = width() * 15 / 17;
        if (underMouse()) {
            QPainterPath back;
            back.addRoundedRect(QRectF(rect()).adjusted(-4, -4, 4, 0), 12, 12);
            p.fillPath(back, QColor(255, 255, 255, 14));
        }
        QFont f = font();
        f.setPixelSize(14);
        p.setFont(f);
        p.setPen(QColor::fromRgba(0xFFEDEDED));
        // The title takes 8 to 28 below the cover and the subtitle 30 to 48, which fits the 51
        // that setCellWidth() adds. Long texts are cut with an ellipsis at the cell's width.
        p.drawText(QRect(0, side + 8, width(), 20), Qt::AlignCenter, QFontMetrics(f).elidedText(m_title, Qt::ElideRight, width()));
        f.setPixelSize(12);
        p.setFont(f);
        p.setPen(QColor::fromRgba(0xFF8E8E93));
        p.drawText(QRect(0, side + 30, width(), 18), Qt::AlignCenter, QFontMetrics(f).elidedText(m_subtitle, Qt::ElideRight, width()));
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A press that is dragged off the cell before release opens nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onTap();
    }

private:
    NetEaseCard m_album;
    std::function<void()> m_onTap;
    NetEaseVinylDisc *m_vinyl;
    NetEaseNativeImage *m_cover;
    QString m_title;
    QString m_subtitle;
};

} // namespace

NetEaseArtistDetailPage::NetEaseArtistDetailPage(const NetEaseCard &card, QWidget *parent)
    : NetEaseDetailPageBase(QStringLiteral("netEaseArtistDetailPage"), card, parent)
    , m_service(std::make_shared<NetEaseMusicHomeService>())
{
    m_coverMin = 132;
    m_coverMax = 180;
    m_rowSpacing = 15;
    m_emptyText = S::of(parent).noSongsForArtist();
    // This page offers no collecting, and the subtitle line is hidden below, so the header is the
    // cover and the name.
    m_actions->setCollectShown(false);
    setPixelFont(m_titleLabel, 20, QFont::DemiBold);
    m_subtitleLabel->hide();

    const S &s = S::of(parent);
    m_tabs = new QWidget(m_column);
    m_tabs->setObjectName(QStringLiteral("netease-artist-tabs"));
    auto *tabRow = new QHBoxLayout(m_tabs);
    tabRow->setContentsMargins(0, 0, 0, 8);
    tabRow->setSpacing(24);
    // The tabs are children of the page's column, so their callbacks can hold this without a
    // guard.
    auto *songs = new ArtistTabButton(s.singleSongs(), [this] { setTab(Tab::songs); }, m_tabs);
    auto *albums = new ArtistTabButton(s.neteaseAlbumLabel(), [this] { setTab(Tab::albums); }, m_tabs);
    songs->setObjectName(QStringLiteral("netease-artist-tab-songs"));
    albums->setObjectName(QStringLiteral("netease-artist-tab-albums"));
    tabRow->addWidget(songs);
    tabRow->addWidget(albums);
    tabRow->addStretch(1);
    songs->setSelected(true);
    // After the actions row: the tabs, then the state block and the section.
    const int at = m_columnLayout->indexOf(m_stateBlock);
    // Inserted at the state block's index, which moves that block and what follows it down by one.
    m_columnLayout->insertWidget(at, m_tabs);
    m_albumGrid = new QWidget(m_column);
    m_albumGrid->setObjectName(QStringLiteral("netease-artist-albums"));
    m_albumLayout = new QGridLayout(m_albumGrid);
    m_albumLayout->setContentsMargins(0, 0, 0, 0);
    m_albumLayout->setHorizontalSpacing(12);
    m_albumLayout->setVerticalSpacing(20);
    // The grid sits right after the song rows; redrawAll() hides one of the two, so they take the
    // same place in the column.
    m_columnLayout->insertWidget(m_columnLayout->indexOf(m_rowsBox) + 1, m_albumGrid);
    m_albumGrid->hide();

    updateCoverColours(card.coverUrl);
    // Nothing to page through until the artist is in.
    m_load.end();
    m_albumLoad.end();
    // Comes last because _loadArtistDetail() redraws at once and so needs the tabs, the grid and
    // its layout to exist.
    _loadArtistDetail();
}

NetEaseArtistDetailPage::~NetEaseArtistDetailPage()
{
    // Tells coroutines still waiting that the page is closing, before the base destructors clear
    // their guarded pointers.
    markClosed();
}

QString NetEaseArtistDetailPage::shownName() const
{
    const QString name = m_detail ? m_detail->name.trimmed() : QString();
    // Before the detail is in, or when its name is blank, the card's title stands in. The cover
    // below follows the same rule.
    return name.isEmpty() ? m_card.title : name;
}

QString NetEaseArtistDetailPage::shownCover() const
{
    const QString cover = m_detail ? m_detail->coverUrl.trimmed() : QString();
    return cover.isEmpty() ? m_card.coverUrl : cover;
}

QString NetEaseArtistDetailPage::sourceId() const
{
    const QString id = (m_detail && !m_detail->id.trimmed().isEmpty() ? m_detail->id : m_card.id).trimmed();
    // The device commands get a source id in any case: the detail's, else the card's, else the
    // plain word.
    return id.isEmpty() ? QStringLiteral("artist") : id;
}

QColor NetEaseArtistDetailPage::pinnedColor() const
{
    return albumPinnedColor(m_coverGradientColors && !m_coverGradientColors->isEmpty() ? std::optional<QRgb>(m_coverGradientColors->first())
                                                                                       : m_coverBaseColor);
}

NetEaseDetailSongList::Options NetEaseArtistDetailPage::tileOptions(int) const
{
    // The row index is not used: each song row gets the same height.
    NetEaseDetailSongList::Options options;
    options.height = 52;
    return options;
}

int NetEaseArtistDetailPage::albumCells() const { return m_albumLayout->count(); }

void NetEaseArtistDetailPage::setTab(Tab tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    // ArtistTabButton declares no Q_OBJECT, so the buttons are found by object name and cast. The
    // cast is valid only while these names belong to the two buttons made in the constructor.
    if (auto *songs = m_tabs->findChild<QWidget *>(QStringLiteral("netease-artist-tab-songs")))
        static_cast<ArtistTabButton *>(songs)->setSelected(tab == Tab::songs);
    if (auto *albums = m_tabs->findChild<QWidget *>(QStringLiteral("netease-artist-tab-albums")))
        static_cast<ArtistTabButton *>(albums)->setSelected(tab == Tab::albums);
    redrawAll();
}

void NetEaseArtistDetailPage::resizeEvent(QResizeEvent *event)
{
    NetEaseDetailPageBase::resizeEvent(event);
    NetEaseNativeImage::Style style = m_cover->style();
    // Half the width as radius makes the cover a circle. The base class has already handled the
    // resize, so the width read here is the new one, and an unchanged radius costs no restyling.
    if (style.radius != m_cover->width() / 2.0) {
        style.radius = m_cover->width() / 2.0;
        m_cover->setStyle(style);
    }
    // The cells have fixed sizes worked out from the page's width, so the layout alone would not
    // adapt them.
    rebuildAlbums();
}

void NetEaseArtistDetailPage::redrawAll()
{
    const S &s = S::of(this);
    setHeader(shownName(), QString(), shownCover());
    // Counts the songs fetched so far, so the number grows with each further page; at zero the
    // label carries no number.
    const int count = m_detail ? int(m_detail->songs.size()) : 0;
    m_actions->setPlayAllText(count >= 1 ? s.playAll() + QStringLiteral("(") + QString::number(count) + QStringLiteral(")") : s.playAll());
    m_emptyText = s.noSongsForArtist();
    // Must run before the album part below, which overrides the visibility of the rows and the
    // state block set for songs.
    redraw();
    const bool albums = m_tab == Tab::albums;
    // Loading and failure take over the album tab only while there is no artist to show; a reload
    // leaves the earlier albums in view.
    const bool loading = m_load.isLoading() && !m_detail;
    const bool error = m_load.error() && !m_detail;
    if (albums && !loading && !error) {
        m_rowsBox->hide();
        // The same block that reports loading and failures tells here that the artist has no
        // albums, and the grid gives way to it.
        const bool none = !m_detail || m_detail->albums.isEmpty();
        m_stateBlock->setVisible(none);
        m_stateText->setText(s.noAlbums());
        m_stateText->setVisible(none);
        m_albumGrid->setVisible(!none);
        rebuildAlbums();
    } else {
        // Outside the album view only the grid is hidden; the rows and the state block stay as
        // redraw() left them.
        m_albumGrid->hide();
    }
}

void NetEaseArtistDetailPage::rebuildAlbums()
{
    if (!m_detail || m_tab != Tab::albums)
        return;
    const int columnWidth = qMin(width(), 720) - 40;
    // Two columns with the layout's spacing of 12 between them: a page 400 wide leaves 360, so
    // each cell is 174. The lower bound of 60 keeps a very narrow page from giving zero or
    // negative sizes.
    const int cell = qMax(60, (columnWidth - 12) / 2);
    // Cells are made anew only when the number of albums differs from the number shown. A fresh
    // detail may have the same count with other albums, so _runLoad() sets m_albumsShown to -1 to
    // force it.
    if (m_albumsShown != m_detail->albums.size()) {
        while (QLayoutItem *item = m_albumLayout->takeAt(0)) {
            // takeAt() hands the item over to the caller, and deleting the item does not delete
            // its widget, so both are freed here.
            delete item->widget();
            delete item;
        }
        QPointer<NetEaseArtistDetailPage> self(this);
        const QString name = shownName();
        for (int i = 0; i < m_detail->albums.size(); ++i) {
            // A copy, because the tap comes later, when m_detail may have been replaced or its
            // list has grown.
            const NetEaseCard album = m_detail->albums.at(i);
            auto *card = new ArtistAlbumCell(album, name, [self, album] {
                if (self)
                    AppNavigator::push(self, [album] { return new NetEaseAlbumDetailPage(album, false); });
            }, m_albumGrid);
            // Fills row by row: index 5 goes to row 2, column 1.
            m_albumLayout->addWidget(card, i / 2, i % 2);
        }
        m_albumsShown = int(m_detail->albums.size());
    }
    // Runs even when no cell was made, which is how a resize reaches the existing ones. The cast
    // relies on the grid holding nothing but ArtistAlbumCell widgets.
    for (int i = 0; i < m_albumLayout->count(); ++i)
        if (QWidget *widget = m_albumLayout->itemAt(i)->widget())
            static_cast<ArtistAlbumCell *>(widget)->setCellWidth(cell);
}

// Loads

void NetEaseArtistDetailPage::_loadArtistDetail()
{
    // A new load outdates the further pages of both lists still running.
    const KeptPaging keptSongs = KeptPaging::of(m_load);
    const KeptPaging keptAlbums = KeptPaging::of(m_albumLoad);
    // Both first pages start together, after their old paging was copied for a failed load to
    // restore.
    const PagedLoader::Request songs = m_load.startFirst();
    const PagedLoader::Request albums = m_albumLoad.startFirst();
    m_load.showLoading();
    redrawAll();
    runDetached(_runLoad(songs, albums, keptSongs, keptAlbums), QStringLiteral("[NetEaseArtistDetailPage] load"));
}

QCoro::Task<> NetEaseArtistDetailPage::_runLoad(PagedLoader::Request songs, PagedLoader::Request albums, KeptPaging keptSongs, KeptPaging keptAlbums)
{
    // The service outlives the page while its requests run.
    const std::shared_ptr<NetEaseMusicHomeService> service = m_service;
    QPointer<NetEaseArtistDetailPage> self(this);
    // Testing the songs' request covers the albums too, since _loadArtistDetail() starts the two
    // as a pair.
    const auto current = [self, songs] { return self && !self->isClosed() && !self->m_load.isStale(songs); };
    const ServiceResult<NetEaseArtistDetail> detail = co_await service->getArtistDetail(m_card.id, m_card.title, m_card.coverUrl);
    if (!current())
        co_return;
    if (detail) {
        m_detail = detail.value();
        const qsizetype songCount = detail.value().songs.size();
        const qsizetype albumCount = detail.value().albums.size();
        // The one answer feeds both lists, but each is judged by its own length: 30 songs and 12
        // albums leave more songs to ask for and no more albums.
        m_load.arrivedAt(songs, songCount, kArtistPage, songCount >= kArtistPage);
        m_albumLoad.arrivedAt(albums, albumCount, kArtistPage, albumCount >= kArtistPage);
        // Has to be reset before redrawAll(), which would otherwise keep the old cells if the
        // count happened to match.
        m_albumsShown = -1;
        setRows(detail.value().songs);
        updateCoverColours(shownCover());
    } else {
        ServiceFailureRoute::showLoadFailure(this, detail.failure());
        // The artist shown before keeps its paging.
        keptSongs.restore(m_load, songs);
        keptAlbums.restore(m_albumLoad, albums);
    }
    // Both requests were started for this load, so both are released, whether it worked or not.
    m_load.release(songs);
    m_albumLoad.release(albums);
    redrawAll();
}

QString NetEaseArtistDetailPage::loadFailureText(const ServiceFailure &failure) const
{
    return S::of(this).getArtistListException(NetEasePageKit::userErrorText(failure));
}

void NetEaseArtistDetailPage::nearEnd()
{
    // Only the list in view is extended; the other keeps its offset until its tab is opened and
    // nears the end.
    if (m_tab == Tab::songs)
        _loadMoreSongs();
    else
        _loadMoreAlbums();
}

void NetEaseArtistDetailPage::_loadMoreSongs()
{
    // Without a detail there is no list to extend, and a running first load will replace the one
    // there is.
    if (!m_detail || m_load.isLoading() || m_load.isLoadingMore() || !m_load.hasMore())
        return;
    const QString name = (m_detail->name.trimmed().isEmpty() ? m_card.title : m_detail->name).trimmed();
    if (name.isEmpty())
        return;
    const std::optional<PagedLoader::Request> request = m_load.startMore();
    if (!request)
        return;
    redrawAll();
    runDetached(_runMoreSongs(*request, m_load.nextOffset(), m_detail->id, name), QStringLiteral("[NetEaseArtistDetailPage] more songs"));
}

QCoro::Task<> NetEaseArtistDetailPage::_runMoreSongs(PagedLoader::Request request, int offset, QString id, QString name)
{
    const std::shared_ptr<NetEaseMusicHomeService> service = m_service;
    QPointer<NetEaseArtistDetailPage> self(this);
    // Besides the usual tests this needs m_detail, since the new songs are appended to it.
    const auto current = [self, request] { return self && !self->isClosed() && !self->m_load.isStale(request) && self->m_detail; };
    const ServiceResult<QList<NetEasePlaylistSong>> fetched = co_await service->getArtistSongs(id, name, offset);
    if (!fetched && current())
        ServiceFailureRoute::showActionFailure(this, fetched.failure(), S::of(this).loadFailed());
    if (!current())
        co_return;
    if (fetched) {
        const QList<NetEasePlaylistSong> &page = fetched.value();
        // Applied to the detail current when the page lands.
        const QList<NetEasePlaylistSong> added = newRows(m_detail->songs, page);
        // The detail's list and the page's rows grow together: play all reads the first, a tap on
        // a row indexes the second.
        if (!added.isEmpty()) {
            m_detail->songs.append(added);
            appendRows(added);
        }
        // A full page without a single new song also ends the paging, so a repeated answer cannot
        // keep the list asking.
        m_load.arrivedAt(request, added.size(), kArtistPage, page.size() >= kArtistPage && !added.isEmpty());
    } else {
        m_load.showLoaded();
    }
    m_load.release(request);
    redrawAll();
}

void NetEaseArtistDetailPage::_loadMoreAlbums()
{
    // The first load is tracked by m_load even for albums, so it is tested here next to the
    // albums' own paging.
    if (!m_detail || m_load.isLoading() || m_albumLoad.isLoadingMore() || !m_albumLoad.hasMore())
        return;
    const QString name = (m_detail->name.trimmed().isEmpty() ? m_card.title : m_detail->name).trimmed();
    if (name.isEmpty())
        return;
    const std::optional<PagedLoader::Request> request = m_albumLoad.startMore();
    if (!request)
        return;
    redrawAll();
    runDetached(_runMoreAlbums(*request, m_albumLoad.nextOffset(), name), QStringLiteral("[NetEaseArtistDetailPage] more albums"));
}

QCoro::Task<> NetEaseArtistDetailPage::_runMoreAlbums(PagedLoader::Request request, int offset, QString name)
{
    const std::shared_ptr<NetEaseMusicHomeService> service = m_service;
    QPointer<NetEaseArtistDetailPage> self(this);
    const auto current = [self, request] { return self && !self->isClosed() && !self->m_albumLoad.isStale(request) && self->m_detail; };
    // Further albums come from a search by the artist's name and not by id, which is why a blank
    // name stops _loadMoreAlbums().
    const ServiceResult<QList<NetEaseCard>> fetched = co_await service->searchAlbums(name, kArtistPage, offset);
    if (!fetched && current())
        ServiceFailureRoute::showActionFailure(this, fetched.failure(), S::of(this).loadFailed());
    if (!current())
        co_return;
    if (fetched) {
        const QList<NetEaseCard> &page = fetched.value();
        const QList<NetEaseCard> added = newRows(m_detail->albums, page);
        // The longer list no longer matches m_albumsShown, so the closing redrawAll() rebuilds the
        // grid when the album tab is open. If nothing was new, the cells stay.
        m_detail->albums.append(added);
        m_albumLoad.arrivedAt(request, added.size(), kArtistPage, page.size() >= kArtistPage && !added.isEmpty());
    } else {
        m_albumLoad.showLoaded();
    }
    m_albumLoad.release(request);
    redrawAll();
}

// Device commands

void NetEaseArtistDetailPage::_playSong(int index)
{
    // A tap plays just this song with the artist as its source, unlike the album page, which sends
    // the whole list.
    if (index < 0 || index >= m_songs.size())
        return;
    const NetEasePlaylistSong song = m_songs.at(index);
    // The row is visible and looks playable, so a missing id is answered with a message.
    if (song.serviceId().trimmed().isEmpty()) {
        ToastUtils::show(this, S::of(this).neteaseSongIdMissingCannotPlay());
        return;
    }
    Device::SingleOptions options;
    options.sourceCategory = QStringLiteral("artist");
    options.sourceId = sourceId();
    options.sourceTitle = shownName();
    options.sourceCoverUrl = shownCover();
    runDetached(sendSinglePlay(songCard(song), options, QStringLiteral("[NetEaseArtistDetailPage]")), QStringLiteral("[NetEaseArtistDetailPage] play"));
}

void NetEaseArtistDetailPage::_playAllSongs()
{
    // Before the artist is in, or with no songs, the button does nothing.
    if (!m_detail || m_detail->songs.isEmpty())
        return;
    runDetached(sendCollectionPlay(playableCards(m_detail->songs), QStringLiteral("artist"), shownCover(), sourceId(),
                                   shownName().trimmed().isEmpty() ? m_detail->name : shownName(), std::nullopt,
                                   QStringLiteral("[NetEaseArtistDetailPage]"), QStringLiteral("play all")),
                QStringLiteral("[NetEaseArtistDetailPage] play all"));
}

void NetEaseArtistDetailPage::_addAllSongsToCurrentPlaylist()
{
    // Two different messages: nothing loaded yet counts as a load failure, while a loaded artist
    // with an empty list is told as such.
    if (!m_detail) {
        ToastUtils::show(this, S::of(this).loadFailed());
        return;
    }
    if (m_detail->songs.isEmpty()) {
        ToastUtils::show(this, S::of(this).noSongsForArtist());
        return;
    }
    addAllToCurrentList(m_detail->songs, shownName().trimmed().isEmpty() ? m_detail->name : shownName(), sourceId(), QStringLiteral("artist"),
                        QStringLiteral("[NetEaseArtistDetailPage]"));
}

void NetEaseArtistDetailPage::moreTapped()
{
    const S &s = S::of(this);
    // The sheet may still be open when the page goes away, so its action holds a guarded pointer.
    QPointer<NetEaseArtistDetailPage> self(this);
    showTopSheet({{s.addToCurrentPlayQueue(), QStringLiteral("assets/images/icon_add_play.png"),
                   sheetAction(self, [](auto *page) { page->_addAllSongsToCurrentPlaylist(); })}},
                 shownName(), s.neteaseArtistLabel());
}
