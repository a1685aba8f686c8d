#pragma once

#include "kit/widgets/common/state_view.h"

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class KugouHeaderIconButton;
class PullToRefresh;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWheelEvent;

// The frame of the full list pages: inside the content column a header (back, the title in the
// active language, an optional sort button) over a scroll area in a pull-to-refresh control whose
// body shows a spinner, the status view or the page's rows, and a small spinner while a next page
// loads. Scrolling within 220 px of the end asks for the next page.
class KugouListPageFrame : public QWidget {
    Q_OBJECT
public:
    KugouListPageFrame(bool withSort, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const { return m_titleText; }
    // Puts the page's rows into the body.
    void setContent(QWidget *content);
    // Which of spinner, status view (message, optional button) and rows shows.
    struct State {
        bool loading = false;
        bool loadingMore = false;
        bool hasItems = false;
        std::optional<QString> failure;
        QString emptyText;
        bool emptyHasRetry = false;
    };
    void setState(const State &state);
    void setRefreshing(bool refreshing);
    StateView *statusView() const { return m_status; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *spinner() const { return m_spinner; }

Q_SIGNALS:
    void backRequested();
    void sortRequested();
    void refreshRequested();
    void retryRequested();
    void nearEnd();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_titleText;
    QLabel *m_title;
    KugouHeaderIconButton *m_sort = nullptr;
    QScrollArea *m_scroll;
    PullToRefresh *m_pull;
    QWidget *m_column;
    QVBoxLayout *m_body;
    QWidget *m_spinner;
    StateView *m_status;
    QWidget *m_content = nullptr;
    QWidget *m_moreSpinner;
};
