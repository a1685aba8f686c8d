#pragma once

#include "neteasemusic/data/models/netease_card.h"
#include "neteasemusic/presentation/pages/netease_full_page.h"
#include "kit/widgets/common/state_view.h"

#include <nlohmann/json.hpp>

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QScrollArea>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class NetEaseMusicHomeService;
class QLineEdit;
class QStackedLayout;
class QVBoxLayout;
class QScrollArea;
class QToolButton;

// Searches the cloud-music catalogue: the recent keywords and the hot chart at the start, five
// result tabs once a keyword is submitted. Songs play on the player; playlists, albums and
// artists open their pages.
class NetEaseSearchPage : public NetEaseFullPage {
    Q_OBJECT
public:
    enum class Tab { all, song, artist, album, playlist };
    struct SongItem {
        QString id;
        QString title;
        QString artist;
        QString coverUrl;
        bool operator==(const SongItem &) const = default;
    };
    struct TextItem {
        QString title;
        QString subtitle;
        QString coverUrl;
        NetEaseCard card;
        bool operator==(const TextItem &) const = default;
    };
    struct ResultData {
        std::optional<QList<SongItem>> songs;
        std::optional<QList<TextItem>> artists;
        std::optional<QList<TextItem>> albums;
        std::optional<QList<TextItem>> playlists;
    };
    struct HotEntry {
        int rank = 0;
        QString keyword;
        bool isHot = false;
    };

    explicit NetEaseSearchPage(QWidget *parent = nullptr);
    ~NetEaseSearchPage() override;

    // The lower-cased trimmed query, "|" and the tab's index.
    static QString cacheKey(const QString &query, Tab tab);
    QList<SongItem> _mapSongCards(const QList<NetEaseCard> &cards) const;
    static QList<TextItem> _mapTextCards(const QList<NetEaseCard> &cards, const QString &fallbackSubtitle);
    static QList<HotEntry> hotEntriesOf(const QStringList &keywords);
    // The recent keywords after a submit of keyword: no equal entry (case counts), it first, 12 at most.
    static QStringList withRecent(QStringList recent, const QString &keyword);

    void _submitSearch(std::optional<QString> keyword = std::nullopt);
    void _handleBack();
    void _onTabChanged(Tab tab);
    QCoro::Task<> _loadTabData(QString query, Tab tab, bool forceRefresh = false);
    QCoro::Task<> _playSong(SongItem item);
    void _openPlaylistDetail(const TextItem &item);
    void _openAlbumDetail(const TextItem &item);
    void _openArtistDetail(const TextItem &item);
    void openSongSheet(const SongItem &item);
    void clearRecent();

    QLineEdit *field() const { return m_field; }
    bool showingResults() const { return _showingResults; }
    bool isLoading() const { return _loading; }
    bool isLoadingHotKeywords() const { return _loadingHotKeywords; }
    Tab currentTab() const { return _currentTab; }
    const std::optional<QString> &errorMessage() const { return _errorMessage; }
    const QStringList &recentKeywords() const { return _recentKeywords; }
    const QList<HotEntry> &hotEntries() const { return _hotEntries; }
    const QList<SongItem> &songs() const { return _songs; }
    const QList<TextItem> &artists() const { return _artists; }
    const QList<TextItem> &albums() const { return _albums; }
    const QList<TextItem> &playlists() const { return _playlists; }
    int searchRequestId() const { return _searchRequestId; }
    int cacheSize() const { return int(_resultCache.size()); }
    // What the result area shows: "spinner", "error", "empty", "all" or "list"; "start" before.
    QString shownState() const { return m_shown; }
    // The view the result area shows now: a tab's results or the spinner, error or empty text.
    QWidget *resultArea() const { return m_resultShown; }
    // Benchmarks serve a query's tabs from answers stored beforehand.
    void _storeResultsForTesting(const QString &query, Tab tab, const ResultData &data) { _resultCache.insert(cacheKey(query, tab), data); }

protected:
    void handleBack() override { _handleBack(); }
    void keyPressEvent(QKeyEvent *event) override;

private:
    void _applySearchData(const ResultData &data);
    QCoro::Task<> _loadHotKeywords();
    void _loadRecentSearchHistory();
    void _saveRecentSearchHistory();
    void redraw();
    void rebuildStart();
    void rebuildResults();
    void rebuildTabs();
    void updateFieldIcon();
    // The songs' rows, painted in one list with the column's gap between them.
    QWidget *songRows(const QList<SongItem> &items, QWidget *parent);
    QWidget *textRow(const TextItem &item, Tab kind, QWidget *parent);
    QWidget *buildTabView(Tab tab);
    void showResultView(QWidget *view);

    // A tab's built results and what they were built from: shown again while that is unchanged.
    struct TabView {
        QPointer<QWidget> widget;
        QList<SongItem> songs;
        QList<TextItem> texts[3];
        bool rightToLeft = false;
    };

    std::shared_ptr<NetEaseMusicHomeService> _service;
    QHash<QString, ResultData> _resultCache;
    QStringList _recentKeywords;
    QList<HotEntry> _hotEntries;
    QList<SongItem> _songs;
    QList<TextItem> _artists;
    QList<TextItem> _albums;
    QList<TextItem> _playlists;
    bool _showingResults = false;
    bool _loading = false;
    bool _loadingHotKeywords = false;
    std::optional<QString> _errorMessage;
    Tab _currentTab = Tab::all;
    int _searchRequestId = 0;
    int _hotKeywordsRequestId = 0;

    // What the field's icon was last drawn for.
    struct IconLook {
        bool cancel = false;
        qreal ratio = 0;
        QRgb colour = 0;
        bool operator==(const IconLook &) const = default;
    };
    std::optional<IconLook> m_fieldIconLook;

    QString m_shown = QStringLiteral("start");
    QLineEdit *m_field;
    QToolButton *m_fieldIcon;
    QStackedLayout *m_stack;
    QScrollArea *m_start;
    QWidget *m_results;
    QWidget *m_tabRow;
    QWidget *m_resultBody;
    QVBoxLayout *m_resultLayout;
    TabView m_tabViews[5];
    StateView *m_resultState;
    QPointer<QWidget> m_resultShown;
};
