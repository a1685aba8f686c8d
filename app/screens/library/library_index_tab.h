#pragma once

#include "screens/library/album_card_widget.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class AlphabetNavigation;
class CoalescingRefreshRunner;
class LetterBubble;
class MdnsDeviceProvider;
class PullToRefresh;
class QStackedLayout;
class QTimer;
class SmoothListView;

// A bare view, without margins, added to stack: the host a library page's loading, error or empty
// view goes into.
QWidget *addStateHost(QStackedLayout *stack, QWidget *parent);

// What the albums and artists tabs share: the whole list in one request, shown as a list with an
// A-Z and "#" index or as a three-column grid, pull-to-refresh, and the loading, error and empty views.
class LibraryIndexTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLetterMs = 2000;
    static constexpr int kGridColumns = 3;
    // The widest a grid tile grows before a wide window adds a column.
    static constexpr int kMaxTileWidth = 200;

    int refreshCounter() const { return m_refreshCounter; }
    bool isGridMode() const { return m_gridMode; }
    LibraryEntryModel *model() const { return m_model; }
    SmoothListView *listView() const { return m_list; }
    bool isLoading() const { return m_loading; }
    std::optional<QString> errorMessage() const { return m_error; }
    // The offset a row goes to: the first row to 0, others to row x height.
    int _scrollTargetFor(int row) const;
    void _scrollToLetter(const QString &letter);

    std::function<void()> onRefresh;

protected:
    LibraryIndexTab(int rowHeight, bool gridMode, int refreshCounter, QWidget *parent);
    // gridName: the grid view's object name.
    void setListDelegate(QStyledItemDelegate *listDelegate, CardDelegate *gridDelegate, const QString &gridName);
    void applyView();
    void setLoading(bool loading);
    void setError(const std::optional<QString> &error);
    void setGridMode(bool grid);
    // A new view mode or refresh counter from the page; a new counter reloads the list.
    void applyParams(bool gridMode, int refreshCounter);
    // The first load, or a forced reload, once the preferences are up.
    QCoro::Task<> initializeAndLoad(bool force);
    virtual QCoro::Task<> load(bool force) = 0;
    virtual QString loadingMessage() const = 0;
    virtual QWidget *buildEmptyState() = 0;
    // A pull or a retry: the list empties and loads again, then the page hears of it.
    QCoro::Task<> refresh();
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    LibraryEntryModel *m_model;
    SmoothListView *m_list = nullptr;
    QPointer<MdnsDeviceProvider> m_mdns;

private:
    void _showLetter(const QString &letter);
    void layoutOverlays();

    int m_rowHeight;
    bool m_gridMode;
    int m_refreshCounter;
    bool m_loading = false;
    std::optional<QString> m_error;
    std::optional<QString> m_letter;
    QStyledItemDelegate *m_listDelegate = nullptr;
    CardDelegate *m_gridDelegate = nullptr;
    QString m_gridName;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_loadingView = nullptr;
    QWidget *m_errorHost = nullptr;
    QWidget *m_emptyView = nullptr;
    QWidget *m_content = nullptr;
    AlphabetNavigation *m_index = nullptr;
    LetterBubble *m_bubble = nullptr;
    PullToRefresh *m_pull = nullptr;
    QTimer *m_letterTimer = nullptr;
    QString m_errorShown;
};
