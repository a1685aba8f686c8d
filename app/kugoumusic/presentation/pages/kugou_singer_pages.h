#pragma once

#include "data/services/service_result.h"
#include "kugoumusic/data/models/kugou_device_track.h"
#include "kugoumusic/data/models/kugou_search_result_models.h"
#include "kugoumusic/data/models/kugou_singer_models.h"
#include "kugoumusic/data/services/kugou_failure_text.h"
#include "kugoumusic/presentation/pages/kugou_detail_frame.h"
#include "kugoumusic/presentation/pages/kugou_song_list_page.h"
#include "kugoumusic/presentation/widgets/kugou_album_song_list.h"
#include "kugoumusic/presentation/widgets/kugou_detail_openers.h"
#include "kugoumusic/presentation/widgets/kugou_song_action_sheet_args.h"
#include "kit/widgets/music/streaming_detail_page.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class KugouAlbumCardStrip;
class KugouBrowseHero;
class KugouBrowseSectionHeader;
class StateView;
class KugouListPageFrame;
class KugouMusicHomeService;
class KugouSongColumnsStrip;
class KugouSongRowsView;
class MusicProvider;
class QLabel;

// The picked singer of a song sheet, resolved by name when it has no id (a failed search is logged
// after failureLog; compactSpaces as kugouPickSearchSinger's); the shared step of the pages that
// open a song's singer. None when it could not be resolved.
QCoro::Task<std::optional<KugouSingerPageInputs>> kugouResolveSheetSinger(KugouMusicHomeService &service, KugouSongSinger singer,
                                                                          QString failureLog, bool compactSpaces = false);
// The resolved singer's page opened over the page, or a hint that the singer is missing; nothing
// once the page is gone.
QCoro::Task<> kugouOpenSheetSinger(QPointer<QWidget> page, KugouMusicHomeService &service, KugouSongSinger singer, QString failureLog,
                                   bool compactSpaces = false);

// The page of one Kugou singer: the hero (picture, name, song count, follow and play), the hot
// songs in columns of three, the albums and the introduction. Its section headers open the full
// song and album lists.
class KugouSingerDetailPage : public KugouDetailFrame {
    Q_OBJECT
public:
    explicit KugouSingerDetailPage(const KugouSingerPageInputs &inputs, QWidget *parent = nullptr);
    ~KugouSingerDetailPage() override;

    QString singerId() const { return _singerId; }
    QString _displaySingerName() const;
    QString _displayIntro() const;
    qint64 songCount() const { return m_songCount; }
    const QList<KugouSingerSong> &hotSongs() const { return m_hotSongs; }
    const QList<KugouAlbum> &albums() const { return m_albums; }
    bool isLoading() const { return m_loading; }
    std::optional<QString> failureText() const { return m_failure; }
    bool isFavorite() const { return m_favorite; }
    bool hasContent() const;
    // The last display-total decision: the total and where it came from.
    QString lastTotalSource() const { return m_lastTotalSource; }

    KugouBrowseHero *hero() const { return m_hero; }
    StateView *statusView() const { return m_browse.status; }
    KugouSongColumnsStrip *songStrip() const { return m_browse.songStrip; }
    StateView *songsEmptyView() const { return m_browse.songsEmpty; }
    StateView *albumsEmptyView() const { return m_browse.albumsEmpty; }
    KugouBrowseSectionHeader *songsHeader() const { return m_browse.songsHeader; }
    QWidget *sectionsView() const { return m_browse.view; }

    QCoro::Task<> _loadDetail();
    QCoro::Task<> _refreshFavoriteState();
    QCoro::Task<> _toggleFavorite();
    QCoro::Task<> _playSinger();
    QCoro::Task<> _playSong(KugouSingerSong song);
    KugouDeviceCard _buildSingerCard(const QString &extSongId = QString()) const;
    KugouDeviceSource _singerSource() const;
    static QList<QList<KugouSingerSong>> groupSongs(const QList<KugouSingerSong> &songs);
    void _openSingerSongsPage();
    void _openSingerAlbumsPage();
    void _openSongAlbumDetail(const KugouSingerSong &song);
    KugouSongActionSheetArgs _songActionArgs(const KugouSingerSong &song);
    void _showSongActionSheet(const KugouSingerSong &song);
    QCoro::Task<> _openSelectedSingerDetail(KugouSongSinger singer);
    static bool _isSameSingerName(const QString &a, const QString &b) { return a.trimmed().toLower() == b.trimmed().toLower(); }

protected:
    QCoro::Task<> refreshContent() override;

private:
    void refreshView();

    QString _singerId;
    QString _singerName;
    QString _singerImagePath;
    QString _intro;
    qint64 m_songCount = 0;
    QList<KugouSingerSong> m_hotSongs;
    QList<KugouAlbum> m_albums;
    bool m_loading = true;
    std::optional<QString> m_failure;
    bool m_favorite = false;
    bool m_favoriteBusy = false;
    QString m_lastTotalSource;

    std::shared_ptr<KugouMusicHomeService> m_homeService;

    KugouBrowseHero *m_hero = nullptr;
    BrowseSections m_browse{};
    KugouAlbumCardStrip *m_albumStrip = nullptr;
    QLabel *m_introLabel = nullptr;
};

// The orders of the singer's full song list: the code sent as "sort" and the label.
enum class KugouSingerSongSort { hot = 1, latest = 2 };

// All songs of one singer, 20 a page as the user scrolls, hottest or newest first.
class KugouSingerSongsPage : public KugouSongListPage {
    Q_OBJECT
public:
    KugouSingerSongsPage(const QString &singerId, const QString &singerName, QWidget *parent = nullptr);
    ~KugouSingerSongsPage() override;

    const QList<KugouSingerSong> &songs() const { return m_songs; }
    KugouSingerSongSort sort() const { return m_sort; }

    QCoro::Task<> _loadSongs(bool refresh);
    static QList<KugouSingerSong> _mergeUniqueSongs(const QList<KugouSingerSong> &existing, const QList<KugouSingerSong> &incoming);
    QCoro::Task<> _showSortSheet();
    QCoro::Task<> _playSong(KugouSingerSong song);
    KugouSongActionSheetArgs _songActionArgs(const KugouSingerSong &song);
    void _showSongActionSheet(const KugouSingerSong &song);
    void _openSongAlbumDetail(const KugouSingerSong &song);
    QCoro::Task<> _openSelectedSingerDetail(KugouSongSinger singer);

protected:
    QCoro::Task<> loadPage(bool refresh) override { return _loadSongs(refresh); }
    bool hasSongs() const override { return !m_songs.isEmpty(); }

private:
    QString m_singerId;
    QString m_singerName;
    QList<KugouSingerSong> m_songs;
    KugouSingerSongSort m_sort = KugouSingerSongSort::hot;
    std::shared_ptr<KugouMusicHomeService> m_homeService;
};

