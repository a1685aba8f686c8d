#pragma once

#include "applemusic/data/services/apple_music_service.h"
#include "applemusic/presentation/pages/apple_music_detail_frame.h"

#include <optional>

class AppleMusicModuleSection;
class QLabel;
class QListView;
class QPushButton;

// The artist's ranked songs as cover rows: the first rows of the full list, each knowing its
// place in it; the rows the player plays are marked from MusicProvider.
class AppleMusicArtistSongModel : public AppleMusicMarkedTrackModel {
    Q_OBJECT
public:
    static constexpr int kShownRows = 12;

    explicit AppleMusicArtistSongModel(QObject *parent = nullptr);
    void setSongs(QList<AppleMusicItem> songs, QString pageArtistName);
    // The artist a row shows and the playing rule reads: its subtitle, else the page artist's name.
    QString rowArtist(int row) const;
    bool isPlaying(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<AppleMusicItem> m_songs;
    QString m_pageArtist;
    AppleMusicRowCovers m_covers;
};

// One artist of the catalogue: the portrait, the latest release, the ranked songs and rows of
// albums and other works; songs play on the player once it confirms its sign-in.
class AppleMusicArtistDetailPage : public AppleMusicDetailFrame {
    Q_OBJECT
public:
    static constexpr QRgb kDefaultBase = 0xFF0A4752;
    static constexpr QRgb kDefaultBottom = 0xFF050506;

    explicit AppleMusicArtistDetailPage(AppleMusicItem artist, QWidget *parent = nullptr);
    ~AppleMusicArtistDetailPage() override;

    const AppleMusicItem &openingArtist() const { return m_opening; }
    const std::optional<AppleMusicArtistDetail> &detail() const { return m_detail; }
    // The loaded artist, else the record the page was opened with.
    const AppleMusicItem &_artist() const { return m_detail ? m_detail->artist : m_opening; }
    QList<AppleMusicItem> topSongs() const { return m_detail ? m_detail->topSongs : QList<AppleMusicItem>{}; }

    // "2024-03-05" → "2024-3-5"; anything but three parts unchanged.
    static QString _formatReleaseDate(const QString &text);

    void refresh() override;
    QCoro::Task<> _loadDetail();
    QCoro::Task<> _playSongAtIndex(int index);
    QCoro::Task<> _playItemsIfLoggedIn(QList<AppleMusicItem> items, int index);
    QCoro::Task<> _playAllSongs();
    QCoro::Task<> _shufflePlaySongs();
    QCoro::Task<> _addArtistToLibrary();
    QCoro::Task<> _addAllSongsToCurrentPlaylist();
    QCoro::Task<> _addSongToCurrentPlaylist(AppleMusicItem song);
    QCoro::Task<> _showArtistActionSheet();
    QCoro::Task<> _showSongActionSheet(int index);
    // A card or the latest release: a song plays, an album, playlist or artist opens.
    void _openItem(const AppleMusicItem &item);
    void _openArtistDetailFromSong(const AppleMusicItem &song);
    void _openAlbumDetailFromSong(const AppleMusicItem &song);
    // The song's artist line: its subtitle, else the page artist's name.
    QString songArtist(const AppleMusicItem &song) const;

    AppleMusicModuleSection *albumsSection() const { return m_albums; }
    AppleMusicModuleSection *worksSection() const { return m_works; }
    QListView *songList() const { return m_songList; }

protected:
    QWidget *_buildSecondLine(QWidget *) override { return nullptr; }
    QWidget *_buildContent(QWidget *parent) override;
    bool _hasContent() const override { return m_detail.has_value(); }
    void _layoutContent() override;
    void _bindProvider(MusicProvider *provider) override;
    QCoro::Task<> _showPageActionSheet() override { return _showArtistActionSheet(); }
    QCoro::Task<> _playAllAction() override { return _playAllSongs(); }
    QCoro::Task<> _shuffleAction() override { return _shufflePlaySongs(); }

private:
    void updateHeader();
    void _applyDetail(const AppleMusicArtistDetail &detail);

    AppleMusicItem m_opening;
    std::optional<AppleMusicArtistDetail> m_detail;
    QWidget *m_latest = nullptr;
    QLabel *m_latestDate = nullptr;
    QLabel *m_noSongs = nullptr;
    QListView *m_songList = nullptr;
    AppleMusicArtistSongModel *m_songModel = nullptr;
    AppleMusicModuleSection *m_albums = nullptr;
    AppleMusicModuleSection *m_works = nullptr;
};
