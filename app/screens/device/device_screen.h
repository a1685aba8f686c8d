#pragma once

#include "screens/shell/shell_tab_page.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class DeviceCardDelegate;
class DeviceCardHost;
class DeviceListModel;
class DeviceScreenState;
class LifecycleSource;
class PullToRefresh;
class QAbstractButton;
class QListView;
class QStackedLayout;

// The Device tab: the players connected before and the saved DACs with their live status,
// an Add button, pull-to-refresh, and each card's options. The shell creates it once and keeps
// it while other tabs are shown.
class DeviceScreen : public QWidget, public ShellTabPage {
    Q_OBJECT
public:
    explicit DeviceScreen(QWidget *parent = nullptr);
    ~DeviceScreen() override;

    // Registers the page as the shell's Device tab.
    static void registerInShell();

    DeviceScreenState *state() const { return m_state; }
    DeviceListModel *model() const { return m_model; }
    // The live card widgets of the list and the room-link side of the tab.
    DeviceCardHost *cards() const { return m_cards; }
    QListView *list() const { return m_list; }
    PullToRefresh *pullToRefresh() const { return m_pull; }
    QAbstractButton *addButton() const { return m_add; }
    bool isShowingEmptyState() const;

    void handleTabBecameVisible() override;
    // The Add button: the introduction, or the model choice once the introduction was seen.
    void openAddDevice();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _firstShown();
    void _rebuild();
    void _layoutColumn();
    void _applyBottomInset();

    DeviceScreenState *m_state;
    DeviceListModel *m_model;
    DeviceCardDelegate *m_delegate;
    DeviceCardHost *m_cards = nullptr;
    QWidget *m_column;
    QWidget *m_header;
    QAbstractButton *m_add;
    QStackedLayout *m_body;
    QWidget *m_empty;
    QListView *m_list;
    PullToRefresh *m_pull;
    QPointer<LifecycleSource> m_lifecycle;
    bool m_shownOnce = false;
};
