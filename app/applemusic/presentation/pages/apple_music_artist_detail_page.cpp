#include "applemusic/presentation/pages/apple_music_artist_detail_page.h"

#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/presentation/pages/apple_music_detail_routes.h"
#include "applemusic/presentation/pages/apple_music_item_routes.h"
#include "applemusic/presentation/widgets/apple_music_detail_rules.h"
#include "applemusic/presentation/widgets/apple_music_marked_track_model.h"
#include "applemusic/presentation/widgets/apple_music_module_section.h"
#include "applemusic/presentation/widgets/apple_music_rows.h"
#include "applemusic/presentation/widgets/apple_music_song_action_sheet.h"
#include "applemusic/presentation/widgets/apple_music_style.h"
#include "core/utils/log_utils.h"
#include "core/utils/task_utils.h"
#include "kit/theme/pixel_font.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/cover_image_cache.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/common/ui_text.h"
#include "kit/widgets/music/track_row_painter.h"
#include "providers/music_provider.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

const QString kArtistTag = QStringLiteral("[AppleMusicArtistDetail] ");

const AppleMusicStyle &artistStyle()
{
    static const AppleMusicStyle s = AppleMusicStyle::forTheme(AppTheme::dark);
    return s;
}

AppleMusicDetailFrame::Look artistLook()
{
    return {QStringLiteral("apple-artist"), artistStyle().detailArtistBase.rgba(), artistStyle().detailArtistBottom.rgba(), AppleMusicDetailFrame::CoverShape::artist,
            artistStyle().detailAccent, QString(), false, true, 20};
}

// The latest release: a 36 px cover (or the small tile), title over subtitle, a chevron.
class LatestReleaseRow : public QAbstractButton {
public:
    explicit LatestReleaseRow(QWidget *parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("apple-artist-latest-row"));
        setFixedHeight(54);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }
    void setItem(const AppleMusicItem &item)
    {
        m_item = item;
        m_image = QImage();
        const QString url = item.artworkUrl.trimmed();
        if (!url.isEmpty()) {
            CoverImageCache::instance().request(CoverImageCache::Source::network, url, QSize(72, 72), this, [this, url](const QImage &image) {
                if (m_item.artworkUrl.trimmed() == url) {
                    m_image = image;
                    update();
                }
            });
        }
        setAccessibleName(item.title);
        update();
    }
    const AppleMusicItem &item() const { return m_item; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        auto mirrored = [&](QRect r) { return rtl ? QRect(width() - r.right() - 1, r.top(), r.width(), r.height()) : r; };
        if (underMouse() || FocusFrame::shows(this)) {
            QPainterPath card;
            card.addRoundedRect(QRectF(rect()), 10, 10);
            painter.fillPath(card, artistStyle().cardHover);
        }
        const QRect cover = mirrored(QRect(0, 9, 36, 36));
        QPainterPath clip;
        clip.addRoundedRect(QRectF(cover), 6, 6);
        painter.save();
        painter.setClipPath(clip);
        if (!m_image.isNull()) {
            painter.drawImage(QRectF(cover), m_image);
        } else {
            painter.fillRect(cover, artistStyle().rowTile);
            const QPixmap note = AppAssets::pixmap(QStringLiteral("assets/images/applemusic/music_note.svg"), QSize(18, 18), devicePixelRatioF(),
                                                   QColor(255, 255, 255, 217));
            painter.drawPixmap(cover.center() - QPoint(9, 9), note);
        }
        painter.restore();
        const QRect chevron = mirrored(QRect(width() - 24, 0, 24, height()));
        const QPixmap arrow = AppAssets::pixmap(rtl ? QStringLiteral("assets/images/applemusic/chevron_left.svg")
                                                    : QStringLiteral("assets/images/applemusic/chevron_right.svg"),
                                                QSize(18, 18), devicePixelRatioF(), artistStyle().detailSecondaryText);
        painter.drawPixmap(chevron.center() - QPoint(9, 9), arrow);
        const QFont titleFont = pixelFont(font(), 16, QFont::Medium);
        QFont subFont = font();
        subFont.setPixelSize(14);
        const int left = 36 + 12;
        const int textWidth = qMax(0, width() - left - 32);
        const Qt::Alignment align = Qt::AlignAbsolute | Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft);
        const int th = QFontMetrics(titleFont).height();
        const int sh = QFontMetrics(subFont).height();
        const int top = (height() - th - sh - 2) / 2;
        painter.setFont(titleFont);
        painter.setPen(Qt::white);
        painter.drawText(mirrored(QRect(left, top, textWidth, th)), align, QFontMetrics(titleFont).elidedText(m_item.title, Qt::ElideRight, textWidth));
        const QString subtitle = m_item.subtitle.trimmed().isEmpty() ? localizedUiText(this, QStringLiteral("专辑")) : m_item.subtitle.trimmed();
        painter.setFont(subFont);
        painter.setPen(artistStyle().detailSecondaryText);
        painter.drawText(mirrored(QRect(left, top + th + 2, textWidth, sh)), align, QFontMetrics(subFont).elidedText(subtitle, Qt::ElideRight, textWidth));
    }

private:
    AppleMusicItem m_item;
    QImage m_image;
};

} // namespace

// Ranked songs

AppleMusicArtistSongModel::AppleMusicArtistSongModel(QObject *parent)
    : AppleMusicMarkedTrackModel(parent)
{
}

void AppleMusicArtistSongModel::setSongs(QList<AppleMusicItem> songs, QString pageArtistName)
{
    beginResetModel();
    m_songs = std::move(songs);
    m_pageArtist = std::move(pageArtistName);
    endResetModel();
}

QString AppleMusicArtistSongModel::rowArtist(int row) const
{
    const QString subtitle = m_songs.value(row).subtitle.trimmed();
    return subtitle.isEmpty() ? m_pageArtist.trimmed() : subtitle;
}

bool AppleMusicArtistSongModel::isPlaying(int row) const
{
    if (!m_provider || row < 0 || row >= rowCount())
        return false;
    return AppleMusicDetailRules::_isTrackPlaying(AppleMusicDetailRules::CurrentTrack::of(*m_provider), rowArtist(row), m_songs[row].title);
}

int AppleMusicArtistSongModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(qMin<qsizetype>(m_songs.size(), kShownRows));
}

QVariant AppleMusicArtistSongModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const AppleMusicItem &song = m_songs[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case TitleRole:
        return song.title;
    case SubtitleRole:
        return rowArtist(index.row());
    case MarkRole:
        return int(isPlaying(index.row()) ? TrackMark::playing : TrackMark::none);
    case AvailabilityRole:
        return true;
    case Qt::DecorationRole: {
        auto *self = const_cast<AppleMusicArtistSongModel *>(this);
        QPointer<AppleMusicArtistSongModel> guard(self);
        return m_covers.cover(self, index.row(), song.artworkUrl, QSize(108, 108),
                              [guard](int r) { return guard ? guard->m_songs.value(r).artworkUrl : QString(); }, rowCount());
    }
    default:
        return {};
    }
}

// Page

AppleMusicArtistDetailPage::AppleMusicArtistDetailPage(AppleMusicItem artist, QWidget *parent)
    : AppleMusicDetailFrame(artistLook(), parent)
    , m_opening(std::move(artist))
{
    setObjectName(QStringLiteral("appleMusicArtistDetailPage"));
    m_loadFailurePrefix = QStringLiteral("艺人详情加载失败: ");
    buildFrame();
    updateHeader();
    runDetached(_loadDetail(), kArtistTag + QStringLiteral("load"));
    runDetached(_syncCoverBackground(m_opening.artworkUrl), kArtistTag + QStringLiteral("tint"));
}

AppleMusicArtistDetailPage::~AppleMusicArtistDetailPage() = default;

QString AppleMusicArtistDetailPage::_formatReleaseDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QString();
    const QStringList parts = trimmed.split(u'-');
    if (parts.size() != 3)
        return trimmed;
    auto plain = [](const QString &part) {
        bool ok = false;
        const qlonglong value = part.toLongLong(&ok);
        return ok ? QString::number(value) : part;
    };
    return parts[0] + u'-' + plain(parts[1]) + u'-' + plain(parts[2]);
}

QString AppleMusicArtistDetailPage::songArtist(const AppleMusicItem &song) const
{
    const QString subtitle = song.subtitle.trimmed();
    return subtitle.isEmpty() ? _artist().title.trimmed() : subtitle;
}

void AppleMusicArtistDetailPage::updateHeader()
{
    const QString name = _artist().title.trimmed();
    setHeaderTitle(name.isEmpty() ? localizedUiText(this, QStringLiteral("未知艺人")) : name);
}

QWidget *AppleMusicArtistDetailPage::_buildContent(QWidget *parent)
{
    auto *content = new QWidget(parent);
    content->setObjectName(QStringLiteral("apple-artist-sections"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_latest = new QWidget(content);
    m_latest->setObjectName(QStringLiteral("apple-artist-latest"));
    auto *latest = new QVBoxLayout(m_latest);
    latest->setContentsMargins(0, 0, 0, 20);
    latest->setSpacing(8);
    auto *latestTitle = new QHBoxLayout;
    latestTitle->setSpacing(8);
    latestTitle->addWidget(textLabel(localizedUiText(this, QStringLiteral("最新发布")), 16, QFont::Bold, Qt::white, m_latest));
    m_latestDate = textLabel(QString(), 16, QFont::Normal, QColor::fromRgba(0xFF5E6064), m_latest);
    m_latestDate->setObjectName(QStringLiteral("apple-artist-latest-date"));
    latestTitle->addWidget(m_latestDate);
    latestTitle->addStretch(1);
    latest->addLayout(latestTitle);
    auto *row = new LatestReleaseRow(m_latest);
    connect(row, &QAbstractButton::clicked, this, [this, row] { _openItem(row->item()); });
    latest->addWidget(row);
    column->addWidget(m_latest);

    auto *songsTitle = new QHBoxLayout;
    songsTitle->setContentsMargins(0, 0, 0, 8);
    songsTitle->addWidget(textLabel(localizedUiText(this, QStringLiteral("歌曲排行")), 16, QFont::Bold, Qt::white, content));
    auto *chevron = new QLabel(content);
    chevron->setPixmap(AppAssets::pixmap(layoutDirection() == Qt::RightToLeft ? QStringLiteral("assets/images/applemusic/chevron_left.svg")
                                                                               : QStringLiteral("assets/images/applemusic/chevron_right.svg"),
                                         QSize(16, 16), devicePixelRatioF(), artistStyle().detailSecondaryText));
    songsTitle->addWidget(chevron);
    songsTitle->addStretch(1);
    column->addLayout(songsTitle);
    m_noSongs = textLabel(localizedUiText(this, QStringLiteral("暂无内容")), 14, QFont::Normal, artistStyle().stateText, content);
    m_noSongs->setObjectName(QStringLiteral("apple-artist-no-songs"));
    column->addWidget(m_noSongs);

    m_songModel = new AppleMusicArtistSongModel(this);
    m_songList = makeRowList(content, QStringLiteral("apple-artist-songs"), m_songModel, AppleMusicRows::delegate(AppleMusicRows::Style::cover));
    attachRows(
        m_songList, [this](int row) { runDetached(_playSongAtIndex(row), kArtistTag + QStringLiteral("play row")); },
        [this](int row) { runDetached(_showSongActionSheet(row), kArtistTag + QStringLiteral("song sheet")); });
    column->addWidget(m_songList);
    column->addSpacing(16);

    AppleMusicModuleSection::Options options;
    options.cardWidth = 140;
    options.cardHeight = 140;
    options.titlePixelSize = 16;
    // A row of cards under a plain heading: these rows lead to no collection page.
    auto addRow = [this, content, column, options](const QString &title, const QString &name) {
        auto *section = new QWidget(content);
        section->setObjectName(name);
        auto *rows = new QVBoxLayout(section);
        rows->setContentsMargins(0, 0, 0, 12);
        rows->setSpacing(8);
        rows->addWidget(textLabel(localizedUiText(this, title), 16, QFont::Bold, Qt::white, section));
        auto *cards = new AppleMusicModuleSection(title, options, section);
        cards->titleRow()->hide();
        cards->setOnItemTap([this](const AppleMusicItem &item) { _openItem(item); });
        rows->addWidget(cards);
        column->addWidget(section);
        return cards;
    };
    m_albums = addRow(QStringLiteral("代表专辑"), QStringLiteral("apple-artist-albums"));
    m_works = addRow(QStringLiteral("代表作品"), QStringLiteral("apple-artist-works"));
    return content;
}

void AppleMusicArtistDetailPage::_layoutContent()
{
    if (!m_detail)
        return;
    const AppleMusicArtistDetail &detail = *m_detail;
    m_latest->setVisible(detail.latestRelease.has_value());
    if (detail.latestRelease) {
        const QString date = _formatReleaseDate(detail.latestRelease->releaseDate);
        // Kept in its own order inside right-to-left text.
        m_latestDate->setText(date.isEmpty() ? date : QChar(0x200E) + date);
        m_latestDate->setVisible(!date.isEmpty());
        if (auto *row = m_latest->findChild<QAbstractButton *>(QStringLiteral("apple-artist-latest-row")))
            static_cast<LatestReleaseRow *>(row)->setItem(*detail.latestRelease);
    }
    m_noSongs->setVisible(detail.topSongs.isEmpty());
    m_songList->setVisible(!detail.topSongs.isEmpty());
    m_songList->setFixedHeight(m_songModel->rowCount() * (AppleMusicCoverRow::kRowHeight + AppleMusicCoverRow::kRowGap));
    m_albums->parentWidget()->setVisible(!detail.albums.isEmpty());
    m_albums->setState(detail.albums, false, std::nullopt);
    m_works->parentWidget()->setVisible(!detail.representativeWorks.isEmpty());
    m_works->setState(detail.representativeWorks, false, std::nullopt);
}

void AppleMusicArtistDetailPage::_applyDetail(const AppleMusicArtistDetail &detail)
{
    m_detail = detail;
    m_songModel->setSongs(m_detail->topSongs, _artist().title);
    updateHeader();
    runDetached(_syncCoverBackground(_artist().artworkUrl), kArtistTag + QStringLiteral("tint"));
    renderState();
}

void AppleMusicArtistDetailPage::_bindProvider(MusicProvider *provider) { m_songModel->setProvider(provider); }

void AppleMusicArtistDetailPage::refresh() { runDetached(_loadDetail(), kArtistTag + QStringLiteral("load")); }

QCoro::Task<> AppleMusicArtistDetailPage::_loadDetail()
{
    const QString id = m_opening.id.trimmed();
    const QString name = m_opening.title.trimmed();
    if (!_beginLoad(!id.isEmpty() || !name.isEmpty(), QStringLiteral("艺人信息为空，无法加载详情")))
        co_return;
    QPointer<AppleMusicArtistDetailPage> self(this);
    const std::shared_ptr<AppleMusicService> service = m_service;
    // Each part shows as soon as it arrives: the header and the latest release first.
    auto partial = [self](const AppleMusicArtistDetail &part) {
        if (self && self->m_loading)
            self->_applyDetail(part);
    };
    auto read = service->getArtistDetail(id, name, m_opening.artworkUrl, partial);
    const ServiceResult<AppleMusicArtistDetail> answer = co_await std::move(read);
    if (!self)
        co_return;
    // A detail loaded before stays on screen; the error shows only without one.
    if (answer)
        _applyDetail(answer.value());
    _endLoad(answer ? nullptr : &answer.failure(), kArtistTag);
}

QCoro::Task<> AppleMusicArtistDetailPage::_playSongAtIndex(int index)
{
    const QList<AppleMusicItem> songs = topSongs();
    if (songs.isEmpty()) {
        _showPlaybackSnackBar(false, QStringLiteral("当前艺人暂无可播放曲目"));
        co_return;
    }
    auto play = _playItemsIfLoggedIn(songs, index);
    co_await std::move(play);
}

QCoro::Task<> AppleMusicArtistDetailPage::_playItemsIfLoggedIn(QList<AppleMusicItem> items, int index)
{
    // The artist page tests for an empty list before the busy flag.
    if (items.isEmpty()) {
        _showPlaybackSnackBar(false, QStringLiteral("当前艺人暂无可播放曲目"));
        co_return;
    }
    if (m_playbackBusy) {
        ToastUtils::show(this, QStringLiteral("Apple Music 正在处理播放，请稍候"));
        co_return;
    }
    const QString containerId = _artist().id;
    auto send = [items, containerId, index]() -> QCoro::Task<> {
        auto play = Service::instance().playPlaylistFromItems(items, containerId, qint64(index));
        co_await std::move(play);
    };
    auto guarded = _runGuardedPlay(send, QStringLiteral("play row"));
    co_await std::move(guarded);
}

QCoro::Task<> AppleMusicArtistDetailPage::_playAllSongs()
{
    const QList<AppleMusicItem> songs = topSongs();
    if (songs.isEmpty()) {
        _showPlaybackSnackBar(false, QStringLiteral("当前艺人暂无可播放曲目"));
        co_return;
    }
    auto send = Service::instance().playPlaylistFromItems(songs, _artist().id, qint64(0));
    co_await std::move(send);
}

QCoro::Task<> AppleMusicArtistDetailPage::_shufflePlaySongs()
{
    const QList<AppleMusicItem> songs = topSongs();
    if (songs.isEmpty())
        co_return;
    auto send = Service::instance().playPlaylistFromItems(songs, _artist().id, std::nullopt, 1);
    co_await std::move(send);
}

QCoro::Task<> AppleMusicArtistDetailPage::_addArtistToLibrary()
{
    const std::shared_ptr<AppleMusicService> service = m_service;
    auto add = _addToLibrary(_artist().id, QStringLiteral("艺人ID为空，无法添加到资料库"), [service](QString id) { return service->addArtistToLibrary(id); },
                             QStringLiteral("add artist to library"));
    co_await std::move(add);
}

QCoro::Task<> AppleMusicArtistDetailPage::_addAllSongsToCurrentPlaylist()
{
    const QList<AppleMusicItem> songs = topSongs();
    if (songs.isEmpty()) {
        _showPlaybackSnackBar(false, QStringLiteral("当前艺人暂无可添加曲目"));
        co_return;
    }
    const QString containerId = _artist().id;
    auto send = [songs, containerId]() { return Service::instance().addToCurrentPlaylistFromItems(songs, containerId); };
    auto run = _runQueueCommand(send, QStringLiteral("add artist to current playlist"));
    co_await std::move(run);
}

QCoro::Task<> AppleMusicArtistDetailPage::_addSongToCurrentPlaylist(AppleMusicItem song)
{
    auto send = [song]() { return Service::instance().addToCurrentPlaylistFromItem(song); };
    auto run = _runQueueCommand(send, QStringLiteral("add to current playlist"));
    co_await std::move(run);
}

void AppleMusicArtistDetailPage::_openItem(const AppleMusicItem &item)
{
    const AppleMusicItemRoutes::Route route = AppleMusicItemRoutes::routeFor(item.type);
    if (route != AppleMusicItemRoutes::Route::play) {
        AppleMusicItemRoutes::openDetail(this, route, item);
        return;
    }
    const QList<AppleMusicItem> songs = topSongs();
    for (int i = 0; i < songs.size(); ++i) {
        if (songs[i].id == item.id) {
            runDetached(_playSongAtIndex(i), kArtistTag + QStringLiteral("play card"));
            return;
        }
    }
    runDetached(_playItemsIfLoggedIn({item}, 0), kArtistTag + QStringLiteral("play card"));
}

void AppleMusicArtistDetailPage::_openArtistDetailFromSong(const AppleMusicItem &song)
{
    _openArtistOfSong(songArtist(song), song.id, song.artworkUrl, song.url);
}

void AppleMusicArtistDetailPage::_openAlbumDetailFromSong(const AppleMusicItem &song)
{
    _openAlbumOfSong(song.url, song.title, song.subtitle, song.artworkUrl);
}

QCoro::Task<> AppleMusicArtistDetailPage::_showSongActionSheet(int index)
{
    const QList<AppleMusicItem> songs = topSongs();
    if (index < 0 || index >= songs.size())
        co_return;
    QPointer<AppleMusicArtistDetailPage> self(this);
    const AppleMusicItem song = songs[index];
    const QString subtitle = songArtist(song);
    auto later = [self](auto make) { return sheetTask(self, kArtistTag + QStringLiteral("song action"), make); };
    auto now = [self](auto run) { return sheetAction(self, run); };
    AppleMusicSongSheetActions options{
        .addToLibrary = later([song](AppleMusicArtistDetailPage *page) { return page->_addSongToLibrary(song.resolvedSongId()); }),
        .addToMyPlaylist = later([song, subtitle](AppleMusicArtistDetailPage *page) {
            return page->_addSongIdsToMyPlaylist(song.artworkUrl, {song.resolvedSongId()}, subtitle, song.title);
        }),
        .addToCurrentPlaylist = later([song](AppleMusicArtistDetailPage *page) { return page->_addSongToCurrentPlaylist(song); }),
        .openArtist = now([song](AppleMusicArtistDetailPage *page) { page->_openArtistDetailFromSong(song); }),
        .openAlbum = now([song](AppleMusicArtistDetailPage *page) { page->_openAlbumDetailFromSong(song); }),
    };
    auto sheet = showAppleMusicSongActionSheet(this, song.title, subtitle, song.artworkUrl, options);
    co_await std::move(sheet);
}

QCoro::Task<> AppleMusicArtistDetailPage::_showArtistActionSheet()
{
    QPointer<AppleMusicArtistDetailPage> self(this);
    const AppleMusicItem artist = _artist();
    const QString subtitle = artist.subtitle.trimmed().isEmpty() ? QStringLiteral("艺人") : artist.subtitle.trimmed();
    auto later = [self](auto make) { return sheetTask(self, kArtistTag + QStringLiteral("artist action"), make); };
    AppleMusicSongSheetActions options{
        .addToLibrary = later([](AppleMusicArtistDetailPage *page) { return page->_addArtistToLibrary(); }),
        .addToMyPlaylist = later([artist, subtitle](AppleMusicArtistDetailPage *page) {
            QStringList ids;
            for (const AppleMusicItem &song : page->topSongs())
                ids.append(song.resolvedSongId());
            return page->_addSongIdsToMyPlaylist(artist.artworkUrl, ids, subtitle, artist.title);
        }),
        .addToCurrentPlaylist = later([](AppleMusicArtistDetailPage *page) { return page->_addAllSongsToCurrentPlaylist(); }),
    };
    if (m_detail && m_detail->latestRelease) {
        const AppleMusicItem release = *m_detail->latestRelease;
        options.openAlbum = [self, release] {
            if (self)
                AppleMusicDetailRoutes::openAlbum(self.data(), release);
        };
    }
    auto sheet = showAppleMusicSongActionSheet(this, artist.title, subtitle, artist.artworkUrl, options);
    co_await std::move(sheet);
}
