#pragma once

#include "data/models/search_history_model.h"

#include <QtCore/QAbstractListModel>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class KeyboardDismissFocusSynchronizer;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;
class SearchHistoryRepository;

// The earlier searches of this player, newest first.
class SearchHistoryListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : int(m_entries.size()); }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    void setEntries(QList<SearchHistoryModel> entries);
    const QList<SearchHistoryModel> &entries() const { return m_entries; }

private:
    QList<SearchHistoryModel> m_entries;
};

// The Search tab: a search bar and the earlier searches. A submitted query or a tapped entry
// opens the results, which search and record the query; coming back reloads the history.
class SearchScreen : public QWidget {
    Q_OBJECT
public:
    explicit SearchScreen(SearchHistoryRepository *history = nullptr, QWidget *parent = nullptr);
    ~SearchScreen() override;
    // Makes this the page of the shell's Search tab.
    static void registerInShell();

    bool isSearchMode() const { return m_searchMode; }
    bool isLoading() const { return m_loading; }
    QLineEdit *field() const { return m_field; }
    SearchHistoryListModel *historyModel() const { return m_model; }
    // Shows the history, or the empty view when there is none.
    bool showsEmptyView() const;

    void _enterSearchMode();
    void _exitSearchMode();
    void _navigateToSearchResults(const QString &query);
    void _showClearAllConfirmDialog();
    QCoro::Task<> _deleteSearchHistory(QString keyword);
    QCoro::Task<> _clearAllSearchHistory();
    QCoro::Task<> _loadSearchHistory();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> _initializeData();
    void _submit();
    void _refreshBody();
    // Colours follow the theme of the window the page is shown in.
    void _applyTheme();

    SearchHistoryRepository *m_history;
    QWidget *m_column;
    QLabel *m_title;
    QWidget *m_box;
    QLabel *m_hint;
    QToolButton *m_clearAll = nullptr;
    QLineEdit *m_field;
    QWidget *m_cancel;
    QStackedWidget *m_body;
    QListView *m_list;
    SearchHistoryListModel *m_model;
    KeyboardDismissFocusSynchronizer *_keyboardFocusSynchronizer;
    bool m_loading = false;
    bool m_searchMode = false;
    std::optional<QString> m_deviceSn;
};
