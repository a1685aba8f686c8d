#pragma once

#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/data/services/apple_music_device_control_service.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <memory>

class AppleMusicService;
class MusicBlurGradientBackground;
class MusicProvider;
class PullToRefresh;
class QLabel;
class QListView;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QToolButton;

// The album's tracks as numbered rows; the row the player plays is marked from MusicProvider.
class AppleMusicAlbumTrackModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { playingRole = Qt::UserRole + 1, artistRole, durationRole };

    explicit AppleMusicAlbumTrackModel(QObject *parent = nullptr);
    void setTracks(QList<AppleMusicTrackItem> tracks);
    const QList<AppleMusicTrackItem> &tracks() const { return m_tracks; }
    void setProvider(MusicProvider *provider);

    // The artist a row shows and the playing rule reads: the artist name, else the subtitle.
    static QString rowArtist(const AppleMusicTrackItem &track);
    bool isPlaying(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<AppleMusicTrackItem> m_tracks;
    QPointer<MusicProvider> m_provider;
};

// The 62 px index row: position or the playing mark, title over artist, duration, more.
class AppleMusicIndexRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 62;
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Where the row's more button lies within the row.
    static QRect moreRect(const QRect &row);
};

// One album of the catalogue: its tinted header, its tracks, and plays of them on the player.
class AppleMusicAlbumDetailPage : public QWidget {
    Q_OBJECT
public:
    using Service = AppleMusicDeviceControlService;

    // The page defaults of the tint.
    static constexpr QRgb kDefaultBase = 0xFF2F3135;
    static constexpr QRgb kDefaultBottom = 0xFF050506;

    explicit AppleMusicAlbumDetailPage(AppleMusicItem album, QWidget *parent = nullptr);
    ~AppleMusicAlbumDetailPage() override;

    static void open(QWidget *context, const AppleMusicItem &album);

    const AppleMusicItem &album() const { return m_album; }
    const QList<AppleMusicTrackItem> &tracks() const;
    QString errorText() const { return m_errorText; }
    bool isLoading() const { return m_loading; }
    bool isPlaybackBusy() const { return m_playbackBusy; }
    QRgb baseColor() const { return m_baseColor; }
    QList<QRgb> gradientColors() const { return m_gradientColors; }
    // The page's web-API client, for tests that point it at a fake.
    AppleMusicService *service() const { return m_service.get(); }

    // Runs the load again unless one runs (pull-to-refresh, "重试", F5).
    void refresh();
    QCoro::Task<> _loadTracks();
    // A row tap: plays the whole album from the row, once the player confirms its sign-in.
    QCoro::Task<> _playTrackAtIndex(int index);
    QCoro::Task<> _playAllTracks();
    QCoro::Task<> _shufflePlayTracks();
    QCoro::Task<> _addAlbumToLibrary();
    // The song actions: the album's own sheet (top bar) and a track's sheet (a row's more button).
    QCoro::Task<> _showAlbumActionSheet();
    QCoro::Task<> _showTrackActionSheet(int index);
    QCoro::Task<> _addTrackToLibrary(AppleMusicTrackItem track);
    QCoro::Task<> _addSongIdsToMyPlaylist(QString artworkUrl, QStringList songIds, QString subtitle, QString title);
    QCoro::Task<> _addTrackToCurrentPlaylist(AppleMusicTrackItem track);
    QCoro::Task<> _addAllTracksToCurrentPlaylist();
    // The artist link: the album's artist, found by its name.
    void _openArtistDetailFromAlbum();
    // The artist item the link opens: none when the album names no artist.
    std::optional<AppleMusicItem> _artistItemFromAlbum() const;
    QCoro::Task<> _syncCoverBackground(QString artworkUrl);
    // Whether the header shows the shuffle button (the player's app is 1.0.4 or later).
    bool showsShuffle() const;

Q_SIGNALS:
    // After each load ends and after each change of the tint (for tests and the walk).
    void loadFinished();
    void tintChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    QWidget *_buildTopBar();
    QWidget *_buildHeader();
    QWidget *_buildActionRow();
    QWidget *_buildErrorView();
    void renderState();
    void layoutColumn();
    void _showPlaybackSnackBar(bool success, const QString &text);
    void _showAppleMusicLoginStatus(AppleMusicDeviceLoginStatus status);
    bool eventFilter(QObject *watched, QEvent *event) override;

    AppleMusicItem m_album;
    std::unique_ptr<AppleMusicService> m_service;
    AppleMusicPlaybackLoginGuard m_playbackLoginGuard;
    bool m_loading = false;
    bool m_playbackBusy = false;
    QString m_errorText;
    QString m_coverKey;
    QRgb m_baseColor = kDefaultBase;
    QList<QRgb> m_gradientColors{kDefaultBase, kDefaultBottom};
    quint64 m_paletteGeneration = 0;
    QImage m_cover;

    MusicBlurGradientBackground *m_background = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_column = nullptr;
    QLabel *m_coverLabel = nullptr;
    QLabel *m_titleLabel = nullptr;
    QStackedLayout *m_states = nullptr;
    QLabel *m_errorLabel = nullptr;
    QListView *m_list = nullptr;
    AppleMusicAlbumTrackModel *m_model = nullptr;
    PullToRefresh *m_pull = nullptr;
    QWidget *m_miniPlayer = nullptr;
    QPointer<QWidget> m_snackBar;
};
