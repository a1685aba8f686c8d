#pragma once

#include "data/models/scan_folder_model.h"
#include "data/repositories/paged_loader.h"
#include "screens/scan_folders/scan_folder_rules.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

enum class AppLifecycleState;
class LifecycleSource;
class MdnsDeviceProvider;
class PullToRefresh;
class QStackedLayout;
class QTimer;
class ScanLibraryTab;
class SmoothListView;

// Lets the library page's app bar start the sources tab's add-folder flow.
class ScanLibraryTabController {
public:
    void addFolder();
    void bind(ScanLibraryTab *tab) { m_tab = tab; }
    bool isBound() const { return !m_tab.isNull(); }

private:
    QPointer<ScanLibraryTab> m_tab;
};

// The folders of the sources tab with each folder's live scan state. A change of one folder's
// live state changes only its row; the progress shown eases towards the reported value.
class ScanFolderListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ScanFolderListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void setContext(const QWidget *context) { m_context = context; }
    // Replaces the folders: the same folders in the same order update the rows that changed,
    // anything else resets the list.
    void setFolders(const QList<ScanFolderModel> &folders, const MdnsDeviceProvider *provider);
    // The same folders in the same order: updates the rows that changed and answers true;
    // otherwise changes nothing and answers false.
    bool updateInPlace(const QList<ScanFolderModel> &folders, const MdnsDeviceProvider *provider);
    const QList<ScanFolderModel> &folders() const { return m_folders; }
    const ScanFolderDisplay *displayAt(int row) const;
    // The progress the bar of row shows now (it eases towards the display's value).
    double shownProgress(int row) const;
    // Reads the live state of every folder again; rows whose state changed are updated.
    void refreshLive(const MdnsDeviceProvider *provider);

    // For the checks: list rebuilds and single-row updates so far.
    int resets() const { return m_resets; }
    int rowUpdates() const { return m_rowUpdates; }

Q_SIGNALS:
    // The card of row shows something else (its live state, or a step of its progress bar).
    void rowChanged(int row);

private:
    void recompute(int row);
    void stepAnimation();

    const QWidget *m_context = nullptr;
    QList<ScanFolderModel> m_folders;
    QList<ScanFolderLiveState> m_live;
    QList<ScanFolderDisplay> m_display;
    QList<double> m_shown;
    QTimer *m_animation;
    int m_resets = 0;
    int m_rowUpdates = 0;
};

// The library's music-sources tab: the player's scan folders as cards with their live scan
// state, shown at once from the per-device cache and reconciled with the player every 5 s;
// rescan, play, delete and open a folder, and add one through the add-folder pickers.
class ScanLibraryTab : public QWidget {
    Q_OBJECT
public:
    struct Params {
        std::optional<QString> deviceSn;
        int refreshCounter = 0;
        std::optional<int> sourceCount;
    };
    static constexpr int kReconcileMs = 5000;
    static constexpr int kPollMs = 2000;
    static constexpr int kOwnPendingMs = 15000;
    static constexpr int kLoadLimitMs = 12000;

    ScanLibraryTab(const Params &params, ScanLibraryTabController *controller, std::function<void(int)> onSourceCountChanged,
                   QWidget *parent = nullptr);
    ~ScanLibraryTab() override;

    void update(const Params &params);
    void addFolder();
    // The app came back to the foreground (the quiet reconciliation restarts and runs at once) or
    // left it (the reconciliation pauses; the progress poll goes on).
    void didChangeAppLifecycleState(AppLifecycleState state);
    // Asks the library page to reload its other tabs.
    std::function<void()> onRefresh;

    // State, for the page and the checks.
    const QList<ScanFolderModel> &scanFolders() const { return m_folders; }
    bool isLoading() const { return m_isLoading; }
    bool isRefreshing() const { return m_isRefreshing; }
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    std::optional<QString> pendingScanPath() const { return m_pendingScanPath; }
    bool isPollingTimerActive() const;
    bool isReconcileTimerActive() const;
    // Times the list was built anew (folders added, removed or moved), for the checks.
    int listRebuilds() const { return m_listRebuilds; }
    int cacheWrites() const { return m_cacheWrites; }
    int staleRepliesDropped() const { return m_staleDropped; }
    ScanFolderListModel *model() const { return m_model; }
    SmoothListView *listView() const { return m_list; }
    enum class View { loading, error, empty, list };
    View shownView() const { return m_view; }
    // The milliseconds clock of the own-pending window; tests set their own.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

    // The operations.
    QCoro::Task<> _loadScanFolders(bool silent = false);
    QCoro::Task<> _reconcileScanFolders();
    QCoro::Task<> _refreshScanFolders();
    QCoro::Task<> _scanFolder(ScanFolderModel folder);
    QCoro::Task<> _deleteFolder(ScanFolderModel folder);
    QCoro::Task<> _playAllSongs(ScanFolderModel folder);
    QCoro::Task<> _pollScanProgressOnce();
    QCoro::Task<> _handleScanProgressUpdate(QString path, int progress, QString name, std::optional<int> count);
    void _upsertFolderStatus(QString path, QString status, QString name, std::optional<int> count);
    QList<ScanFolderModel> _mergeScanningFolders(const QList<ScanFolderModel> &list) const;
    bool _isCurrentScanPending(const QString &path);
    bool _shouldPollScanProgress(const ScanFolderModel &folder);
    QStringList _scanProgressPollingPaths();
    void _handleFolderOption(const QString &key, const ScanFolderModel &folder);
    void tapCard(int row);
    void openCardOptions(int row);
    QString _getCacheKey() const { return ScanFolderRules::cacheKey(m_params.deviceSn); }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    MdnsDeviceProvider *provider();
    // The player when commands may go to it; otherwise says so and answers null.
    MdnsDeviceProvider *usableDevice();
    void setFolders(const QList<ScanFolderModel> &folders);
    void rebuild();
    View chosenView() const;
    void notifySourceCountChanged();
    void saveCache(const QList<ScanFolderModel> &folders);
    void startPollingIfNeeded();
    void startPolling();
    void stopPollingIfIdle();
    void showSuccess(const QString &text);
    void showError(const QString &text);
    void clearPending();
    void installListener();
    void observeLifecycle();
    void replaceByPath(const QString &path, const ScanFolderModel &folder);
    void placeStrip();

    Params m_params;
    ScanLibraryTabController *m_controller;
    std::function<void(int)> m_onSourceCountChanged;
    QPointer<MdnsDeviceProvider> m_provider;
    std::function<qint64()> m_clock;

    QList<ScanFolderModel> m_folders;
    bool m_isLoading = false;
    bool m_isRefreshing = false;
    std::optional<QString> m_errorMessage;
    bool m_isReconciling = false;
    std::optional<QString> m_pendingScanPath;
    std::optional<qint64> m_pendingScanStartedAt;
    std::optional<int> m_selfRefreshCounter;
    bool m_isPollingProgress = false;
    // Which read of the folder list is current: an answer overtaken by a newer read is dropped.
    PagedLoader m_load;
    QPointer<LifecycleSource> m_lifecycle;
    bool m_listenerInstalled = false;

    int m_listRebuilds = 0;
    int m_cacheWrites = 0;
    int m_staleDropped = 0;

    QTimer *m_pollTimer;
    QTimer *m_reconcileTimer;
    QStackedLayout *m_stack;
    QWidget *m_loadingView;
    QWidget *m_errorView;
    QWidget *m_emptyView;
    QWidget *m_listPage;
    SmoothListView *m_list;
    ScanFolderListModel *m_model;
    PullToRefresh *m_pull;
    View m_view = View::empty;
};
