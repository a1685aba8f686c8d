#pragma once

#include "data/services/service_result.h"
#include "kugoumusic/data/models/kugou_device_track.h"
#include "kugoumusic/data/models/kugou_music_home_models.h"
#include "kugoumusic/presentation/widgets/kugou_song_action_sheet.h"
#include "presentation/widgets/common/service_failure_route.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class KugouAuthService;
class KugouCoverPalette;
class KugouCoverPaletteBackground;
class KugouMusicHomeService;
class KugouSongRowsView;
class MusicProvider;
class PullToRefresh;
class QAbstractButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class QVariantAnimation;
class QGraphicsOpacityEffect;

// The bar that fades in over a Kugou detail page once its title has scrolled away: a back
// button and the title on one line. It takes no clicks while hidden.
class KugouDetailPinnedBar : public QWidget {
    Q_OBJECT
public:
    explicit KugouDetailPinnedBar(QWidget *parent = nullptr);
    void setTitle(const QString &title);
    QString title() const;
    void setShown(bool shown);
    bool isShownBar() const { return m_shown; }
    QAbstractButton *backButton() const { return m_back; }

Q_SIGNALS:
    void backRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QAbstractButton *m_back;
    QLabel *m_title;
    QGraphicsOpacityEffect *m_opacity;
    QVariantAnimation *m_fade;
    bool m_shown = false;
};

// The centred message of a detail page's body, with an optional button.
class KugouDetailStatusView : public QWidget {
    Q_OBJECT
public:
    explicit KugouDetailStatusView(QWidget *parent = nullptr);
    void setMessage(const QString &message, const QString &buttonLabel = QString());
    QString message() const { return m_text; }
    QAbstractButton *button() const { return m_button; }

Q_SIGNALS:
    void buttonClicked();

private:
    QLabel *m_label;
    QAbstractButton *m_button;
    QString m_text;
};

// The round icon button of the detail headers: one of our own icons by name.
class KugouHeaderIconButton : public QWidget {
    Q_OBJECT
public:
    KugouHeaderIconButton(const QString &icon, const QString &accessibleName, int size, QWidget *parent = nullptr);
    void setIcon(const QString &icon);
    QString icon() const { return m_icon; }
    void click() { Q_EMIT clicked(); }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_icon;
    bool m_hover = false;
};

// The Kugou album page: the cover-coloured header (cover with its CD, title, singer row,
// quality badge and publish time, intro, favourite, more and play-all), then the album's songs
// in pages of 20 as the user scrolls; the pinned bar and the mini player lie over it.
class KugouAlbumDetailPage : public QWidget, public FailureStateView {
    Q_OBJECT
public:
    explicit KugouAlbumDetailPage(const KugouAlbumPageInputs &inputs, QWidget *parent = nullptr);
    ~KugouAlbumDetailPage() override;

    // Texts of the header as shown.
    QString _displayTitle() const;
    QString _displayArtistName() const;
    QString qualityLabel() const { return _qualityLabel; }
    QString publishTime() const { return _publishTime; }
    QString intro() const { return _intro; }
    QString coverUrl() const { return _albumImagePath; }
    QString singerId() const { return m_singerId; }
    QString albumExtraId() const { return m_albumExtraId; }
    bool isFavorite() const { return m_favorite; }
    bool isFavoriteBusy() const { return m_favoriteBusy; }
    bool isLoading() const { return m_loading; }
    bool isLoadingMore() const { return m_loadingMore; }
    bool hasMore() const { return m_hasMore; }
    int nextPage() const { return m_nextPage; }
    std::optional<QString> failureText() const { return m_failure; }
    const QList<KugouAlbumSongDto> &songs() const { return m_songs; }
    bool pinnedHeaderVisible() const { return m_pinned; }
    KugouCoverPalette *palette() const { return m_palette; }
    KugouSongRowsView *rows() const { return m_rows; }
    KugouDetailPinnedBar *pinnedBar() const { return m_bar; }
    KugouDetailStatusView *statusView() const { return m_status; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QLabel *titleLabel() const { return m_titleLabel; }
    KugouHeaderIconButton *favoriteButton() const { return m_favoriteButton; }

    QCoro::Task<> _loadDetail(bool refresh);
    QCoro::Task<> _refreshFavoriteState();
    QCoro::Task<ServiceResult<void>> _ensureRuntimeAuthReady();
    QCoro::Task<> _toggleFavorite();
    QCoro::Task<> _playSong(KugouAlbumSongDto song);
    QCoro::Task<> _playAlbum();
    QCoro::Task<> _addAlbumToCurrentPlaylist();
    KugouDeviceCard _buildAlbumCard(const QString &extSongId = QString()) const;
    KugouDeviceSource _albumSource() const;
    void _showDeviceResponse(const std::optional<nlohmann::ordered_json> &reply);
    QList<KugouSongActionSheetOption> _albumMoreOptions();
    void _showAlbumMoreSheet();
    KugouSongActionSheetArgs _songActionArgs(const KugouAlbumSongDto &song);
    void _showSongActionSheet(const KugouAlbumSongDto &song);
    void _openSingerDetail();
    QCoro::Task<> _openSelectedSingerDetail(KugouSongSingerDto singer);
    static bool _isSameSingerName(const QString &a, const QString &b);
    void _updatePinnedHeaderVisibility();
    static QString _normalizeQualityLabel(const QString &label);
    static QString _pickPreferredText(const QString &current, const QString &candidate);
    void _showHint(const QString &text);

    // The on-screen top of the title against which the pinned bar is measured (the page's top
    // inset is 0 on the desktop).
    static bool pinnedForTitleTop(double titleTop, double topInset) { return titleTop <= topInset + 8; }

    // A failed load: its text in the status view, with the retry.
    void showLoadFailure(const ServiceFailure &failure) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildHeader(QVBoxLayout *column);
    void refreshHeader();
    void refreshBody();
    void refreshPalette();
    void layoutColumns();
    MusicProvider *music() const;
    void closePage();

    KugouAlbumPageInputs m_inputs;
    QString _albumTitle;
    QString _albumImagePath;
    QString _artistName;
    QString _intro;
    QString _qualityLabel;
    QString _publishTime;
    QString m_singerId;
    QString m_singerAvatar;
    QString m_albumExtraId;
    bool m_favorite = false;
    bool m_favoriteBusy = false;
    QList<KugouAlbumSongDto> m_songs;
    bool m_loading = true;
    bool m_loadingMore = false;
    bool m_hasMore = true;
    int m_nextPage = 1;
    int m_loadGeneration = 0;
    std::optional<QString> m_failure;
    bool m_pinned = false;
    bool m_runtimeAuthReady = false;
    bool m_exposed = false;

    std::shared_ptr<KugouMusicHomeService> m_homeService;
    std::unique_ptr<KugouAuthService> m_authService;
    KugouCoverPalette *m_palette;

    QScrollArea *m_scroll = nullptr;
    PullToRefresh *m_pull = nullptr;
    QWidget *m_content = nullptr;
    KugouCoverPaletteBackground *m_hero = nullptr;
    QWidget *m_headerColumn = nullptr;
    QWidget *m_bodyColumn = nullptr;
    QWidget *m_coverStack = nullptr;
    QLabel *m_titleLabel = nullptr;
    QWidget *m_singerRow = nullptr;
    QLabel *m_singerName = nullptr;
    QWidget *m_singerAvatarView = nullptr;
    QWidget *m_qualityRow = nullptr;
    QWidget *m_qualityBadge = nullptr;
    QLabel *m_publishLabel = nullptr;
    QLabel *m_introLabel = nullptr;
    KugouHeaderIconButton *m_favoriteButton = nullptr;
    QWidget *m_spinner = nullptr;
    KugouDetailStatusView *m_status = nullptr;
    KugouSongRowsView *m_rows = nullptr;
    QWidget *m_moreSpinner = nullptr;
    KugouDetailPinnedBar *m_bar = nullptr;
    QWidget *m_miniPlayer = nullptr;
};

struct KugouCollectionItem;
// The album page's inputs for a recommend card: the card's title, cover, artist (its singer
// name, else with the fallback its subtitle), publish time, quality label (else the badge's)
// and introduction (the album's, else the card's).
KugouAlbumPageInputs kugouAlbumInputsForCard(const KugouCollectionItem &item, bool artistFallsBackToSubtitle);

// Opens the album page (or the test's opener).
void openKugouAlbumDetailPage(QWidget *context, const KugouAlbumPageInputs &inputs);
