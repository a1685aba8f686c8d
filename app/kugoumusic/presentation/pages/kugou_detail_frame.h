#pragma once

#include "data/services/service_result.h"
#include "kugoumusic/data/constants/kugou_bi_constants.h"
#include "kugoumusic/data/services/kugou_auth_service.h"
#include "kugoumusic/presentation/pages/kugou_detail_pinned_bar.h"
#include "kugoumusic/presentation/pages/kugou_row_bindings.h"
#include "kugoumusic/presentation/widgets/kugou_album_song_list.h"
#include "kugoumusic/presentation/widgets/kugou_widget_kit.h"
#include "kit/widgets/music/streaming_detail_page.h"

#include <nlohmann/json.hpp>

#include <QtGui/QFont>

#include <functional>
#include <memory>
#include <optional>

class KugouAuthService;
class KugouBrowseSectionHeader;
class StateView;
class KugouSongColumnsStrip;
class KugouCoverPaletteBackground;
class KugouListPageFrame;
class QAbstractButton;
class QGraphicsOpacityEffect;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class QVariantAnimation;
struct KugouFavoriteState;

// The style of the dark scroll areas of the Kugou pages.
QString kugouDarkScrollStyle();
// The area in that style, frameless, without a sideways bar, its widget resized with it.
void kugouDarkScrollArea(QScrollArea *area);
// The start of a list's load: refused with the refusal while the id is blank, else the request
// (none while the same load runs); the view is refreshed whenever the paging changed.
std::optional<TrackListPaging::Request> kugouBeginLoad(TrackListPaging &paging, bool reset, const QString &id, const QString &refusal,
                                                       const std::function<void()> &refreshView);

// The frame every Kugou detail page fills: the dark backdrop, the pinned bar with its back button,
// the page's exposure report on its first showing, the runtime sign-in its favourite calls wait
// for, and the hints of the device's answers.
class KugouDetailFrame : public StreamingDetailPage {
    Q_OBJECT
public:
    // logTag names the page in its log lines ("[KugouAlbumDetail]").
    explicit KugouDetailFrame(const QString &logTag, QWidget *parent = nullptr);
    ~KugouDetailFrame() override;

    KugouDetailPinnedBar *pinnedBar() const { return m_bar; }

    QCoro::Task<ServiceResult<void>> _ensureRuntimeAuthReady();
    // The command that acts on what id names, sent and its answer shown once it comes, if the page
    // is still there: a failure shows its message, else fallback; a success stays silent. While id
    // is blank only the missing hint shows.
    QCoro::Task<> _sendWhenKnown(QString id, QString missing, std::function<QCoro::Task<std::optional<nlohmann::ordered_json>>()> command,
                                 QString fallback = QStringLiteral("操作失败"));
    void _showHint(const QString &text);

protected:
    // The track list of the content column: the status view (the first load's spinner or the
    // message), the rows and the next page's spinner.
    struct TrackList {
        StateView *status;
        KugouSongRowsView *rows;
        QWidget *moreSpinner;
    };

    // Puts the cover-coloured band on top of the content; the layout of its header column.
    QVBoxLayout *addCoverBand(KugouCoverPaletteBackground *band);
    // Fills the content column with the track list; the status view's button asks for retry.
    TrackList addTrackList(KugouSongRowsView::Style style, std::function<void()> retry);
    // The sections under a browse hero: the status view (the first load's spinner or the
    // failure), then the hot songs in columns (their header opens the full list) and the albums'
    // header over their empty text; the page adds its albums and the rest to the layout.
    struct BrowseSections {
        StateView *status;
        QWidget *view;
        QVBoxLayout *layout;
        KugouBrowseSectionHeader *songsHeader;
        StateView *songsEmpty;
        KugouSongColumnsStrip *songStrip;
        KugouBrowseSectionHeader *albumsHeader;
        StateView *albumsEmpty;
    };
    struct BrowseActions {
        std::function<void()> retry;
        std::function<void()> openSongs;
        std::function<void()> openAlbums;
        std::function<qsizetype()> songCount;
        std::function<void(int)> playSong;
        std::function<void(int)> songMore;
    };
    BrowseSections addBrowseSections(QVBoxLayout *column, const QString &albumsTitle, const BrowseActions &actions);
    // The spinner while the first load runs with nothing to show, the failure with its retry
    // when it failed with nothing to show, else the sections with each one's empty text.
    static void showBrowseState(const BrowseSections &sections, bool loading, const std::optional<QString> &failure, bool content,
                                bool hasSongs, bool hasAlbums);
    // Puts the filled content in place and lays the pinned bar over it.
    void finishFrame();
    // The page reported as exposed on its first showing; none reports nothing.
    void setExposurePage(KugouBiPage page) { m_exposurePage = page; }
    // Reads or changes a favourite once the runtime sign-in stands. The state the service gave,
    // or none when the page closed or the call failed (the failure logged after failureLog).
    QCoro::Task<std::optional<KugouFavoriteState>> favoriteAfterAuth(std::function<QCoro::Task<ServiceResult<KugouFavoriteState>>()> call,
                                                                     QString failureLog);
    MusicProvider *music() const;

    void pinnedChanged(bool pinned) override;
    void firstExposed() override;

private:
    QString m_logTag;
    std::unique_ptr<KugouAuthService> m_authService;
    bool m_runtimeAuthReady = false;
    std::optional<KugouBiPage> m_exposurePage;
    KugouDetailPinnedBar *m_bar = nullptr;
};
