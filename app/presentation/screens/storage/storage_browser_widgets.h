#pragma once

#include "presentation/screens/storage/storage_file_rules.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QStringList>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class PullToRefresh;
class QStackedLayout;
class QTimer;
class SmoothListView;

// One row of a file browser.
struct StorageFileRow {
    QString name;        // shown as the title; an empty name reads "Unknown folder" / "Unknown file"
    QString path;        // a folder's device path (or the value that opens it); a file's full path, possibly empty
    bool isFolder = false;
    bool isScan = false; // a folder scanned into the library: the "Scanned" chip
    StorageFileIcon icon = StorageFileIcon::other;
    QString subtitle;    // an optional second line
    QString tag;         // a small tag after the second line (a server's type)
    std::optional<StoragePlaceIcon> placeIcon; // a place's icon instead of the file-type icon
};

// The rows of a browser's listing. A highlight check marks the playing file; refreshHighlights()
// repaints only the rows whose mark changed.
class StorageFileListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { HighlightRole = Qt::UserRole + 1, IsFolderRole, PathRole, BusyRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void setRows(QList<StorageFileRow> rows);
    const QList<StorageFileRow> &rows() const { return m_rows; }
    const StorageFileRow *rowAt(int row) const;
    bool isHighlighted(int row) const;

    void setHighlightCheck(std::function<bool(const StorageFileRow &)> check);
    void refreshHighlights();

    // The file whose play request is under way: its row shows a small spinner at its end.
    void setBusyPath(const std::optional<QString> &path);
    bool isBusy(int row) const;

private:
    QList<StorageFileRow> m_rows;
    std::optional<QString> m_busyPath;
    QList<bool> m_highlight;
    std::function<bool(const StorageFileRow &)> m_check;
};

// A browser's list: the model, the painted rows, pull-to-refresh and a tap signal. setRows()
// keeps the scroll position when a listing of the same folder comes again.
class StorageFileListView : public QWidget {
    Q_OBJECT
public:
    explicit StorageFileListView(QWidget *parent = nullptr);

    StorageFileListModel *model() const { return m_model; }
    SmoothListView *view() const { return m_view; }
    PullToRefresh *refresher() const { return m_refresh; }

    // Replaces the rows; keepScroll keeps the scroll offset (a reload of the folder shown).
    void setRows(QList<StorageFileRow> rows, bool keepScroll);
    void setBottomInset(int px);

Q_SIGNALS:
    void rowTapped(int row);
    void refreshRequested();

private:
    StorageFileListModel *m_model;
    SmoothListView *m_view;
    PullToRefresh *m_refresh;
};

// The breadcrumb strip: labels joined by small arrows, the last one (the place shown) in the
// accent colour. Tapping another label reports its index; the row scrolls sideways when long
// and always shows its end after a change.
class StorageBreadcrumbBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 44;

    explicit StorageBreadcrumbBar(QWidget *parent = nullptr);

    void setCrumbs(const QStringList &labels);
    QStringList crumbs() const { return m_labels; }
    // Where label i is drawn, in the bar's coordinates (for tests and hit tests).
    QRect crumbRect(int index) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void crumbTapped(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void relayout();
    QList<QRect> m_rects; // in content coordinates
    QStringList m_labels;
    int m_contentWidth = 0;
    int m_offset = 0;     // scrolled distance from the start
};

// The body of a device-backed page: the loading animation, an error view with Retry, an empty
// view or the content, one at a time.
class StorageBodyStack : public QWidget {
    Q_OBJECT
public:
    enum class View { loading, error, empty, content };

    explicit StorageBodyStack(QWidget *content, QWidget *parent = nullptr);

    void showLoading();
    // The error text is shown as given (Chinese texts in the active language); Retry calls retry.
    void showError(const QString &text, std::function<void()> retry);
    // Replaces the empty view with a new one and shows it.
    void showEmpty(QWidget *emptyView);
    void showContent();

    View view() const { return m_view; }
    QString errorText() const { return m_errorText; }

private:
    void replace(QWidget *&slot, QWidget *widget);
    QStackedLayout *m_stack;
    QWidget *m_loading;
    QWidget *m_error = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_content;
    View m_view = View::loading;
    QString m_errorText;
};

// The play mark of a file browser after a successful play: the file is marked at once, before
// the player reports it, for at most 5 s. Play attempts are numbered so that only the latest
// may mark or report. The clock is injectable; the timer re-checks it when it fires.
class PendingPlayHighlight : public QObject {
    Q_OBJECT
public:
    static constexpr int kHoldMs = 5000;
    using Clock = std::function<qint64()>;

    explicit PendingPlayHighlight(QObject *parent = nullptr);

    void setClock(Clock clock) { m_clock = std::move(clock); }
    // A new play attempt; returns its token.
    int beginAttempt() { return ++m_attempts; }
    bool isLatest(int token) const { return token == m_attempts; }

    void set(const QString &path);
    QString path() const { return m_path; }
    bool isActive() const { return !m_path.isEmpty(); }
    // Clears the mark once its time is up by the clock; the timer calls it.
    void expireIfDue();
    void stop();
    QTimer *timer() const { return m_timer; }

Q_SIGNALS:
    void changed();

private:
    Clock m_clock;
    QTimer *m_timer;
    QString m_path;
    qint64 m_setAt = 0;
    int m_attempts = 0;
};

// A round 40-px action of a page's bar: "+" (add) or a circular arrow (refresh).
class StorageBarAction : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { add, refresh };
    StorageBarAction(Kind kind, const QString &name, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Kind m_kind;
};
