/*
 * Declares a screen that shows a device's play history and the item model its list view draws
 * from. Pages come from _loadPage, addressed by an optional cursor; the screen keeps the records,
 * the next cursor and the loader, while the model holds its own record list and the state of its
 * last row. Reads, removal and play are QCoro coroutines that can suspend and resume on the event
 * loop, so the screen's state may change between their steps.
 */
#pragma once

#include "data/models/recent_played_page.h"
#include "data/repositories/paged_loader.h"
#include "kit/widgets/music/list_page_chrome.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class AsyncOnce;
class DeviceFavoriteAvailabilityService;
class DeviceSettingsProvider;
class MdnsDeviceProvider;
class MusicProvider;
class PullToRefresh;
class RecentPlayedVisibilityFilter;
class SmoothListView;

// The rows of the recently played list, and one last row (a spinner or Retry) while more follow.
class RecentPlayedModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    const QList<RecentPlayedRecord> &records() const { return m_records; }
    void setRecords(const QList<RecentPlayedRecord> &records);
    void setFooter(bool shown, bool retry);
    bool footerShown() const { return m_footer; }
    bool footerIsRetry() const { return m_retry; }
    // Emits one range without a role list, which Qt reads as any role may have changed. No row is
    // inserted or removed, so selection and scroll position survive.
    void refreshRows() { Q_EMIT dataChanged(index(0), index(rowCount() - 1)); }

private:
    // A second list beside the screen's _records. QList is implicitly shared, so the copy costs
    // little until one side is modified.
    QList<RecentPlayedRecord> m_records;
    bool m_footer = false;
    bool m_retry = false;
};

// The songs recently played on the player, in the device's cursor pages, with what cannot be
// used here hidden. A row plays through the device's recently-played context; its more button
// opens the sheet of the song's origin; where the device allows it a record can be removed.
class RecentPlayedListScreen : public QWidget {
    Q_OBJECT
public:
    using View = ListStateStack::View;
    static constexpr int kPageLimit = 100;

    explicit RecentPlayedListScreen(QWidget *parent = nullptr);
    ~RecentPlayedListScreen() override;
    static void open(QWidget *context);

    View shownView() const;
    const QList<RecentPlayedRecord> &records() const { return _records; }
    bool hasMore() const { return m_load.hasMore(); }
    bool isLoadingMore() const { return m_load.isLoadingMore(); }
    std::optional<QString> errorText() const { return m_load.error(); }
    // Kept apart from errorText(), which comes from the loader, so a failed follow-up page can be
    // told from a failed first one.
    std::optional<QString> loadMoreError() const { return _loadMoreError; }
    std::optional<QString> nextCursor() const { return _nextCursor; }
    QString pendingPlayIdentity() const { return _pendingPlayIdentity; }
    // Empty is a third state beside true and false; a caller must not read it as false.
    std::optional<bool> inChinaRegion() const { return _inChinaRegion; }
    SmoothListView *listView() const { return m_list; }
    RecentPlayedModel *model() const { return m_model; }

    QCoro::Task<> _loadRecentPlayed(bool showLoading = true);
    QCoro::Task<> _refreshRecentPlayed();
    QCoro::Task<> _loadMoreData();
    QCoro::Task<bool> _checkRecentPlayedRemoveCapability(bool force = false);
    // The record comes by value: the coroutine frame then owns it, where a reference into a record
    // list could dangle once the list is replaced during a wait.
    QCoro::Task<> _removeRecentPlayed(RecentPlayedRecord record);
    QCoro::Task<> _playMusic(RecentPlayedRecord record);
    QCoro::Task<> _showRecentMusicActions(RecentPlayedRecord record);
    void _handleMusicOption(const QString &key, const MusicModel &song);
    void _updateFavoriteStatus(const MusicModel &song, bool favorite);
    bool _isRecentMusicSelected(const RecentPlayedRecord &record) const;
    int _recentPlayedListBottomPadding() const;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _initializeRecentPlayed();
    void _bindProviders();
    void _handleDeviceSettingsChanged();
    std::optional<bool> _regionFlag() const;
    void _reloadAfterRegionChange(bool flag, bool rebuild = false);
    bool _isCurrentRecentPlayedPlayRequest(int request) const;
    void _setRecords(const QList<RecentPlayedRecord> &records);
    void _updateView();
    QCoro::Task<RecentPlayedPage> _loadPage(std::optional<QString> cursor);

    QList<RecentPlayedRecord> _records;
    // The device's answers say whether more follow.
    PagedLoader m_load = PagedLoader::moreFromAnswers();
    std::optional<QString> _loadMoreError;
    std::optional<QString> _nextCursor;
    int _playRequest = 0;
    QString _pendingPlayIdentity;
    // A QPointer turns null when the provider is destroyed, so test it again after each co_await.
    QPointer<MdnsDeviceProvider> _deviceProvider;
    // Held by shared_ptr, which accepts a type that is only forward declared here.
    std::shared_ptr<RecentPlayedVisibilityFilter> _filter;
    std::optional<bool> _inChinaRegion;
    QPointer<DeviceSettingsProvider> _settingsProvider;
    QString _capabilityKey;
    std::shared_ptr<AsyncOnce> _capabilityFlight;
    std::optional<bool> _capabilityAnswer;
    // A set, so adding the same id twice leaves one entry and one removal clears it.
    QSet<qint64> _removing;
    bool _started = false;
    bool _closing = false;

    // These widget pointers have no default value: the constructor must set them before any method
    // or event handler reads them.
    QWidget *m_column;
    ListStateStack *m_states;
    QWidget *m_emptyView;
    SmoothListView *m_list;
    RecentPlayedModel *m_model;
    PullToRefresh *m_pull;
};
