#pragma once

#include "data/repositories/paged_loader.h"
#include "data/services/service_result.h"
#include "kugoumusic/data/constants/kugou_bi_constants.h"
#include "kugoumusic/data/models/kugou_favorite_state.h"
#include "kugoumusic/data/services/kugou_auth_service.h"
#include "kugoumusic/presentation/pages/kugou_search_results.h"
#include "kugoumusic/presentation/widgets/kugou_song_action_sheet_args.h"
#include "kit/widgets/music/streaming_detail_page.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class KugouAuthService;
class KugouMusicHomeService;
class KugouSearchTabStrip;
class MusicProvider;
class PlaybackMarks;
class PullToRefresh;
class StateView;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;

// The Kugou catalogue search: the field with its delayed hints, the stored history on the
// landing, and after a search the five result tabs paged 20 at a time. Hints and searches share
// one loader's generation, so only the newest request ever writes: a hint asked for makes a
// search still out stale, as a search makes a hint still out stale.
class KugouSearchPage : public QWidget {
    Q_OBJECT
public:
    explicit KugouSearchPage(QWidget *parent = nullptr);
    ~KugouSearchPage() override;

    // State, for the views and tests.
    QString keyword() const { return m_keyword; }
    QString requestId() const { return m_requestId; }
    KugouSearchTab activeTab() const { return m_activeTab; }
    const QList<KugouSearchListItem> &items() const { return m_items; }
    const QStringList &history() const { return m_history; }
    const QStringList &hints() const { return m_hints; }
    int nextPage() const { return m_load.nextPage() + 1; }
    bool submitted() const { return m_submitted; }
    bool showHints() const { return m_showHints; }
    bool isLoading() const { return m_load.isLoading(); }
    bool isLoadingMore() const { return m_load.isLoadingMore(); }
    bool hasMore() const { return m_load.hasMore(); }
    bool favoriteBusy() const { return m_favoriteBusy; }
    // The song last sent to play from this page, while the marks still hold it.
    std::optional<QString> pendingSongId() const;
    std::optional<QString> errorMessage() const { return m_load.error(); }
    QLineEdit *field() const { return m_field; }
    KugouSearchTabStrip *tabStrip() const { return m_tabs; }
    QLabel *errorBar() const { return m_errorBar; }
    QWidget *body() const;
    // Which body shows: "hints", "landing", "loading", "message" or "results".
    QString bodyState() const;

    // Input, hints and history.
    void _onInputChanged(const QString &text);
    void _clearInput();
    void _cancelHints();
    QCoro::Task<> _requestHints(QString text);
    QCoro::Task<> _submitSearch(std::optional<QString> text = std::nullopt, KugouBiElement element = KugouBiElements::search);
    QCoro::Task<> _saveHistory(QString text);
    void _clearHistory();

    // Results.
    QCoro::Task<> _selectTab(KugouSearchTab tab);
    QCoro::Task<> _openMoreTab(KugouSearchResultType type);
    QCoro::Task<> _requestSearch(bool reset, bool fromRefresh = false);
    QCoro::Task<ServiceResult<KugouSearchPageResult>> _fetchSearchResult(KugouSearchTab tab, int page);
    QCoro::Task<ServiceResult<KugouSearchPageResult>> _fetchCompositeResult();

    // Row actions.
    QCoro::Task<> _openSearchItem(KugouSearchResultItem result);
    QCoro::Task<> _openSearchItemMore(KugouSearchResultItem result);
    QCoro::Task<> _playSearchSong(KugouSearchResultItem result);
    void _showSearchSongMoreSheet(const KugouSearchResultItem &result);
    QCoro::Task<> _openSongSingerFromSearch(KugouSong song, std::optional<KugouSongSinger> selectedSinger = std::nullopt);
    void _openSongAlbumFromSearch(const KugouSong &song);
    QCoro::Task<> _showCollectionMoreSheet(KugouSearchResultItem result);
    QCoro::Task<KugouFavoriteState> _fetchFavoriteState(KugouSearchResultItem result);
    QCoro::Task<> _toggleFavorite(KugouSearchResultItem result, KugouFavoriteState state);
    QCoro::Task<> _addCollectionToCurrentPlaylist(KugouSearchResultItem result);
    QCoro::Task<ServiceResult<void>> _ensureRuntimeAuthReady();
    QList<KugouSongActionSheetOption> _buildSearchMoreOptions(const KugouFavoriteState &state, std::function<void()> onAdd,
                                                              std::function<void()> onFavorite) const;
    void _showHint(const QString &text);
    // The row marks from the playback state.
    KugouSearchRules::RowMarks _rowMarks(const KugouSearchResultItem &item) const;

    // How the page leaves; tests watch it.
    void setCloserForTesting(std::function<void()> closer) { m_closer = std::move(closer); }
    void _closePage();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildHeader(QVBoxLayout *column);
    void refresh();
    void refreshHints();
    void refreshLanding();
    void refreshResults();
    void refreshPlaying();
    void layoutOverlay();
    void setFieldText(const QString &text);
    void report(KugouBiPage page, KugouBiElement element);
    MusicProvider *music() const;

    std::shared_ptr<KugouMusicHomeService> m_homeService;
    std::unique_ptr<KugouAuthService> m_authService;
    QTimer *m_hintTimer = nullptr;
    QStringList m_history;
    QStringList m_hints;
    QList<KugouSearchListItem> m_items;
    KugouSearchTab m_activeTab = KugouSearchTab::composite;
    QString m_keyword;
    QString m_requestId;
    // The result pages (the service counts them from 1) and the error bar's text.
    PagedLoader m_load;
    bool m_submitted = false;
    bool m_showHints = false;
    bool m_runtimeAuthReady = false;
    bool m_favoriteBusy = false;
    bool m_exposed = false;
    bool m_settingText = false;
    // The marks the page's rows read: the app's, else the page's own; and the play it started.
    PlaybackMarks &marks() const;
    mutable QPointer<PlaybackMarks> m_marks;
    std::optional<QString> m_startedSongId;
    std::function<void()> m_closer;
    int m_lastScroll = 0;

    QLineEdit *m_field = nullptr;
    QToolButton *m_clear = nullptr;
    KugouSearchTabStrip *m_tabs = nullptr;
    QLabel *m_errorBar = nullptr;
    QStackedWidget *m_stack = nullptr;
    QScrollArea *m_hintArea = nullptr;
    QScrollArea *m_landing = nullptr;
    QWidget *m_centered = nullptr;
    StateView *m_state = nullptr;
    QScrollArea *m_results = nullptr;
    PullToRefresh *m_pull = nullptr;
    FloatingMiniPlayerPlace m_miniPlayer{this};
};

// The strip of the five result tabs: the selected label gold and bold, its short gold bar
// growing in 160 ms while the previous one shrinks.
class KugouSearchTabStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 160;
    explicit KugouSearchTabStrip(QWidget *parent = nullptr);
    void setSelected(KugouSearchTab tab);
    KugouSearchTab selected() const { return m_selected; }
    QString labelOf(KugouSearchTab tab) const;
    QRect tabRect(KugouSearchTab tab) const;
    QSize sizeHint() const override;

Q_SIGNALS:
    void tabChosen(KugouSearchTab tab);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    KugouSearchTab m_selected = KugouSearchTab::composite;
    KugouSearchTab m_previous = KugouSearchTab::composite;
    double m_progress = 1;
    class QVariantAnimation *m_animation;
};

void openKugouSearchPage(QWidget *context);
