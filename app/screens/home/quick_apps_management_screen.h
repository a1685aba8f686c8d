#pragma once

#include "kit/navigation/app_navigator.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class PullToRefresh;
class QuickAppsProvider;
class SettingsItemSwitch;

// The page on which the user switches each app the player has installed on or off for the home
// row, in three blocks: the maker's music apps, other apps and cloud drives.
class QuickAppsManagementScreen : public QWidget {
    Q_OBJECT
public:
    enum class Body { loading, error, empty, list };

    // Null: the app-wide provider found above the page once it is shown.
    explicit QuickAppsManagementScreen(QuickAppsProvider *provider = nullptr, QWidget *parent = nullptr);
    ~QuickAppsManagementScreen() override;

    static RouteFuture open(QWidget *context, QuickAppsProvider *provider = nullptr);

    Body body() const { return m_body; }
    QScrollArea *list() const { return m_scroll; }
    PullToRefresh *pullToRefresh() const { return m_pull; }
    // The switch of an option by its id, or null.
    SettingsItemSwitch *toggleFor(const QString &optionId) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QVBoxLayout *m_pageLayout = nullptr;
    void _firstShown();
    void _rebuild();
    void _rebuildList();
    void _refresh();

    QPointer<QuickAppsProvider> m_provider;
    bool m_shownOnce = false;
    Body m_body = Body::loading;
    QLabel *m_title = nullptr;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_error = nullptr;
    QLabel *m_errorText = nullptr;
    QWidget *m_retry = nullptr;
    QLabel *m_empty = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_listContent = nullptr;
    QVBoxLayout *m_listColumn = nullptr;
    PullToRefresh *m_pull = nullptr;
};
