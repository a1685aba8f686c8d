#pragma once

#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/data/services/apple_music_device_control_service.h"
#include "applemusic/presentation/widgets/apple_music_marked_track_model.h"
#include "applemusic/presentation/widgets/apple_music_row_artwork.h"
#include "applemusic/presentation/widgets/apple_music_row_covers.h"
#include "applemusic/presentation/widgets/apple_music_rows.h"
#include "kit/widgets/common/service_failure_route.h"
#include "kit/widgets/common/state_view.h"
#include "kit/widgets/music/streaming_detail_page.h"
#include "kit/widgets/music/track_list_model.h"
#include "kit/widgets/music/track_row_delegate.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class AppleMusicService;
class MusicBlurGradientBackground;
class MusicProvider;
class QLabel;
class QListView;
class QToolButton;
class QVBoxLayout;

// What the album, artist and playlist pages share: the black page under the cover's tint, the
// top bar, the header (cover, title, a second line, the action row), one pull-to-refresh column
// with its loading, error and empty states, the floating mini player, snack bars and toasts, the
// guarded play and the song actions every page offers the same way. It fills the shared detail
// page: the top bar stands above the scroll, and the column keeps the side margins within it.
class AppleMusicDetailFrame : public StreamingDetailPage, public FailureStateView {
    Q_OBJECT
public:
    static QListView *makeRowList(QWidget *parent, const QString &objectName, QAbstractItemModel *model, TrackRowDelegate *delegate);
    using Service = AppleMusicDeviceControlService;
    enum class CoverShape { album, playlist, artist };

    struct Look {
        QString prefix;   // the object names' stem ("apple-album")
        QRgb base;        // the default tint
        QRgb bottom;
        CoverShape shape;
        QColor spinner;
        QString emptyText; // Chinese in code, shown translated
        bool addButton;    // the add-to-library button at the row's end
        bool centred;      // title and action row centred (the artist)
        int shuffleIcon;
    };

    explicit AppleMusicDetailFrame(Look look, QWidget *parent = nullptr);
    ~AppleMusicDetailFrame() override;

    QString errorText() const { return m_errorText; }
    // A failed load, in the error state: the page's prefix and the failure's own text.
    void showLoadFailure(const ServiceFailure &failure) override;
    bool isLoading() const { return m_loading; }
    bool isPlaybackBusy() const { return m_playbackBusy; }
    QRgb baseColor() const { return m_baseColor; }
    QList<QRgb> gradientColors() const { return m_gradientColors; }
    // The page's web-API client, for tests that point it at a fake.
    AppleMusicService *service() const { return m_service.get(); }
    // Whether the header shows the shuffle button (the player's app is 1.0.4 or later).
    bool showsShuffle() const;
    QString headerTitle() const { return m_titleText; }

    // Runs the load again unless one runs (pull-to-refresh, "重试", F5).
    virtual void refresh() = 0;
    QCoro::Task<> _syncCoverBackground(QString artworkUrl);
    QCoro::Task<> _addSongIdsToMyPlaylist(QString artworkUrl, QStringList songIds, QString subtitle, QString title);

Q_SIGNALS:
    // After each change of the tint (for tests and the walk).
    void tintChanged();

protected:
    // Called once from the page's constructor: builds the frame around the page's own parts.
    void buildFrame();
    virtual QWidget *_buildSecondLine(QWidget *parent) = 0;
    virtual QWidget *_buildContent(QWidget *parent) = 0;
    virtual bool _hasContent() const = 0;
    virtual void _layoutContent() {}
    virtual void _bindProvider(MusicProvider *provider) = 0;
    virtual QCoro::Task<> _showPageActionSheet() = 0;
    virtual QCoro::Task<> _playAllAction() = 0;
    virtual QCoro::Task<> _shuffleAction() = 0;
    virtual QCoro::Task<> _addAction() { co_return; }
    // Whether play all and shuffle have anything to play; they are disabled while not.
    virtual bool _canPlayAll() const { return true; }

    void setHeaderTitle(const QString &title);
    void renderState();
    // A load's start: false while one runs, and false with the blank text as the error when the
    // page lacks what it loads by; else the page shows it loads.
    bool _beginLoad(bool known, const QString &blankText);
    // A load's end: a failure is logged under the tag and shown, with what the page showed
    // cleared; without one the page keeps what the load gave it.
    void _endLoad(const ServiceFailure *failure, const QString &tag);
    // What a blank page or a failed load clears; nothing unless the page says.
    virtual void _clearContent() {}
    void layoutColumn();
    QString objectNameOf(const char *part) const;
    // A plain-text label of one pixel size, weight and colour, its text at the reading start.
    static QLabel *textLabel(const QString &text, int px, int weight, const QColor &color, QWidget *parent);
    const Look &look() const { return m_look; }

    // Messages: a snack bar replacing the one shown (green or red), the sign-in toasts.
    void _showPlaybackSnackBar(bool success, const QString &text);
    void _showActionSnackBar(const QString &text) { _showPlaybackSnackBar(true, text); }
    // A snack bar over the frame while it is still there.
    std::function<void(bool, const QString &)> _snackBarWhileShown();
    void _showAppleMusicLoginStatus(AppleMusicDeviceLoginStatus status);

    // Steps after the busy and empty tests: the busy flag, the sign-in check, the send, the toast.
    QCoro::Task<> _runGuardedPlay(std::function<QCoro::Task<>()> send, QString what);
    // Fresh tokens, the write, the snack bar from its flag; a refused write is logged and failed.
    QCoro::Task<> _addToLibrary(QString id, QString blankText, std::function<QCoro::Task<ServiceResult<bool>>(QString)> write, QString what);
    QCoro::Task<> _addSongToLibrary(QString songId);
    // Fresh tokens, the queue command, the snack bar from the player's answer.
    QCoro::Task<> _runQueueCommand(std::function<QCoro::Task<Service::Answer>()> send, QString what);
    // The song's artist by its name, and its album by its web address.
    void _openArtistOfSong(const QString &artistName, const QString &songId, const QString &artworkUrl, const QString &url);
    void _openAlbumOfSong(const QString &address, const QString &titleFallback, const QString &subtitle, const QString &artworkUrl);

    // A row list: left click plays (or opens the sheet on the more button), right click opens
    // the sheet, Enter plays the focused row.
    // A transparent list as high as its rows (the page scrolls, not the list).
    void attachRows(QListView *list, std::function<void(int)> play, std::function<void(int)> sheet);

    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void pulled() override { refresh(); }
    void layoutOverlays() override { layoutColumn(); }

    Look m_look;
    // Shared with the page's running requests, which keep it alive past a closed page.
    std::shared_ptr<AppleMusicService> m_service;
    AppleMusicPlaybackLoginGuard m_playbackLoginGuard;
    bool m_loading = false;
    bool m_playbackBusy = false;
    QString m_errorText;
    QString m_loadFailurePrefix;
    QString m_coverKey;
    QRgb m_baseColor;
    QList<QRgb> m_gradientColors;
    quint64 m_paletteGeneration = 0;
    QImage m_cover;

private:
    QWidget *_buildTopBar();
    QWidget *_buildHeader();
    QWidget *_buildActionRow();
    StateViewLook stateLook() const;

    struct RowList {
        QListView *list;
        std::function<void(int)> play;
        std::function<void(int)> sheet;
    };
    QList<RowList> m_rowLists;
    QString m_titleText;
    MusicBlurGradientBackground *m_background = nullptr;
    QLabel *m_coverLabel = nullptr;
    QLabel *m_titleLabel = nullptr;
    StateView *m_states = nullptr;
    QPointer<QWidget> m_snackBar;
};
