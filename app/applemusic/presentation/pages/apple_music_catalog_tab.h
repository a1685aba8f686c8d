#pragma once

#include "applemusic/presentation/pages/apple_music_pull_refresh.h"
#include "kit/widgets/common/service_failure_route.h"
#include "kit/widgets/common/state_view.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class AppleMusicCatalogProvider;
class AppleMusicPullRefresh;
class AppleMusicWholeCatalogProvider;
class PullToRefresh;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

// The frame of a catalogue tab: the configuration error in place of the whole tab, else a column
// 16 px in from the sides that scrolls, ends at the top of the bottom chrome and is pulled down to
// load the whole tab again. A tab read in one go shows its failure in a row above its content.
class AppleMusicCatalogTab : public QWidget {
    Q_OBJECT
public:
    bool showsConfigError() const;
    StateView *configErrorView() const { return m_configError; }
    // The failure row of a tab read in one go (none on the others).
    StateView *inlineError() const { return m_failureRow; }
    bool showsInlineError() const;
    QScrollArea *scrollArea() const { return m_scroll; }
    PullToRefresh *pullToRefresh() const;

    // The pull-to-refresh action: the whole tab again; the indicator stays until it is done.
    void refresh();

protected:
    // The log's words for a failed reload name the tab ("[AppleMusicPage] home reload").
    AppleMusicCatalogTab(AppleMusicCatalogProvider *provider, const QString &name, const QString &listName, const QString &reloadLog, QWidget *parent);

    // The scrolled content and its column, filled top to bottom by the tab.
    QWidget *content() const { return m_content; }
    QVBoxLayout *column() const { return m_column; }
    // The failure row above the content, with the text the tab makes of a failure.
    StateView *addFailureRow(std::function<QString(const ServiceFailure &)> text);
    // After the tab's content: the column's end, the pull to refresh and the first rebuild.
    void finish();
    // The failure row when the whole read failed and none runs.
    void showFailureRow(const AppleMusicWholeCatalogProvider &provider);
    void reload();
    // The tab's content from its provider, which is there and has no configuration error.
    virtual void rebuild() = 0;

private:
    void showProvider();

    QPointer<AppleMusicCatalogProvider> m_catalog;
    QString m_reloadLog;
    QStackedLayout *m_stack;
    StateView *m_configError;
    QScrollArea *m_scroll;
    QWidget *m_content;
    QVBoxLayout *m_column;
    StateView *m_failureRow = nullptr;
    QWidget *m_failureGap = nullptr;
    AppleMusicPullRefresh *m_pull = nullptr;
};
