#pragma once

#include "data/services/service_result.h"
#include "neteasemusic/presentation/widgets/netease_playback_marks.h"
#include "presentation/widgets/common/service_failure_route.h"
#include "presentation/widgets/common/state_view.h"
#include "presentation/widgets/music/streaming_detail_page.h"

#include <QtCore/QAbstractListModel>
#include <QtGui/QColor>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>


class NetEasePageTitleBar;
class PullToRefresh;
class QVBoxLayout;

// Small views the cloud-music tabs and pages beyond the home tabs share: a grid of cells that
// takes its height from its width, a tappable tile with a hover light, a one-line label that
// elides and tells the cut title in a tooltip, and the title bar of a full page.
namespace NetEasePageKit {

// The chips' bar, the HOT badge, the guess tabs' gold and the light red of error lines.
inline QColor chipBar() { return QColor::fromRgba(0xFFFF3A3A); }
inline QColor chipSelected() { return QColor::fromRgba(0xFFDFEAF0); }
inline QColor chipIdle() { return QColor::fromRgba(0xFF848B91); }
inline QColor errorRed() { return QColor::fromRgba(0xFFFF7A7A); }
inline QColor accent() { return QColor::fromRgba(0xFFE5484D); }

// The name, then "(n)" with no blank: the caller's count when it is 1 or more, else the
// number of items when there are any (or always, with alwaysCount), else the name alone.
QString titleWithCount(const QString &name, int callerCount, int items, bool alwaysCount = false);
// An error's text as the user sees it: without a leading "Exception: ".
QString userErrorText(const std::exception &error);
QString userErrorText(const ServiceFailure &failure);
// The spinner of a page or tab in the accent red.
QWidget *spinner(int size, QWidget *parent);

// The look of a list page's states below the given top gap: a spinner, an error in light red
// with its retry, an empty text in grey. Their parts are named "<prefix>-error", "-retry", "-empty".
StateViewLook stateLook(int topGap, const QString &objectPrefix);

} // namespace NetEasePageKit

// Cells in equal columns; each row is rowHeight(cell width) high. The box sets its own height
// from its width, so it sits in a vertical layout of a scroll area.
class NetEaseGridBox : public QWidget {
    Q_OBJECT
public:
    NetEaseGridBox(int columns, int columnGap, int rowGap, std::function<double(double)> rowHeight, QWidget *parent = nullptr);
    void addCell(QWidget *cell);
    void clear();
    QList<QWidget *> cells() const { return m_cells; }
    double cellWidth() const;
    int heightFor(int width) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
    int m_columns;
    int m_columnGap;
    int m_rowGap;
    std::function<double(double)> m_rowHeight;
    QList<QWidget *> m_cells;
};

// A tile the whole of which takes a tap (click, Enter or Space); lit while hovered or focused.
// A right click asks for its menu.
class NetEaseTapTile : public QWidget {
    Q_OBJECT
public:
    explicit NetEaseTapTile(QWidget *parent = nullptr, double radius = 10);
    void setLit(bool lit) { m_lightOnHover = lit; }

Q_SIGNALS:
    void tapped();
    void menuRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool event(QEvent *event) override;

private:
    double m_radius;
    bool m_lightOnHover = true;
};

// Plain text on one line (or two with wrap), cut with an ellipsis; a cut text shows whole in
// its tooltip.
class NetEaseElidedLabel : public QLabel {
    Q_OBJECT
public:
    NetEaseElidedLabel(const QString &text, int pixels, QFont::Weight weight, const QColor &colour, QWidget *parent = nullptr,
                       int lines = 1);
    void setFullText(const QString &text);
    QString fullText() const { return m_full; }
    bool isCut() const { return m_cut; }
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();
    QString m_full;
    int m_lines;
    bool m_cut = false;
};

// The bar of a full cloud-music page: the back chevron at the start and the title centred.
class NetEasePageTitleBar : public QWidget {
    Q_OBJECT
public:
    explicit NetEasePageTitleBar(QWidget *parent = nullptr);
    void setTitle(const QString &title);
    QString title() const;

Q_SIGNALS:
    void backTapped();

private:
    NetEaseElidedLabel *m_title;
};

// A black full page: a column of at most 720 px, centred, that the page fills; the floating
// mini player over its bottom; Escape as the back button.
class NetEaseFullPage : public QWidget {
    Q_OBJECT
public:
    explicit NetEaseFullPage(QWidget *parent = nullptr);
    QWidget *column() const { return m_column; }
    QWidget *miniPlayer() const { return m_miniPlayer.bar(); }
    // Closes the page when its navigator allows it.
    void closePage();

protected:
    // A list page's column: a scroll area over it holding the title bar (its back chevron steps
    // back) and the given gap; the page adds its body to the layout, then ends the column.
    struct ScrolledList {
        QScrollArea *scroll;
        QWidget *inner;
        QVBoxLayout *layout;
        NetEasePageTitleBar *bar;
    };
    ScrolledList addScrolledList(int gap);
    // The room below the body, and the bottom that keeps the last row clear of the mini player.
    static void endScrolledList(const ScrolledList &list);
    // Pull to refresh over the list: the ring shows while the load runs.
    PullToRefresh *addPullToReload(QScrollArea *scroll, std::function<QCoro::Task<>()> load, const QString &logName);
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Escape and the back chevron; the page closes unless a subclass steps back first.
    virtual void handleBack() { closePage(); }

private:
    QWidget *m_column;
    FloatingMiniPlayerPlace m_miniPlayer{this};
};

// The measures and colours of a song row.
struct NetEaseSongRowLook {
    int height = 48;
    int cover = 48;
    double coverRadius = 8;
    int titlePixels = 16;
    QColor idleTitle = QColor::fromRgba(0xFFF4F6F8);
    QColor activeTitle = QColor::fromRgba(0xFFE5484D);
    int moreSize = 22;
};

class NetEaseCoverLoader;
struct TrackRowLook;

// What a widget that paints song rows shares: the hovered row and the keyboard's, a tap on a row
// or its "more" box, the context menu of the row under the mouse (or of the keyboard's), the
// whole title as the tooltip of a row that shows it cut, and the
// marks: the playback state of the window the rows are in (looked up again when shown), and the
// clock of the bars and the ring while a row shows one.
class NetEasePaintedRows : public QWidget {
    Q_OBJECT
public:
    explicit NetEasePaintedRows(QWidget *parent = nullptr);
    ~NetEasePaintedRows() override;

    virtual QRect rowRect(int row) const = 0;
    virtual QRect moreRect(int row) const = 0;
    virtual int rowAt(const QPoint &pos) const = 0;
    // Decides every row's mark again; repaints the rows that changed.
    virtual void refreshMarks() = 0;
    int focusedRow() const { return m_focused; }
    int hoveredRow() const { return m_hovered; }

Q_SIGNALS:
    void activated(int row);
    void menuRequested(int row);

protected:
    // Whether a row shows a mark that moves.
    virtual bool hasMovingMarks() const = 0;
    // Repaints the marks at a tick of the clock (the bars only when their frame changed).
    virtual void repaintMarks(bool barsMoved) = 0;
    // The whole title of a row that shows it cut; empty while it shows whole.
    virtual QString cutTitle(int row) const = 0;
    bool event(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void setHovered(int row);
    // Moves the keyboard's row to `row` and repaints the two rows; false when it stood there.
    bool moveFocus(int row);
    void bindMusic();
    void updateDriver();

    QPointer<MusicProvider> m_music;
    int m_focused = -1;
    int m_hovered = -1;
    // The clock of the marks' last tick: the phase of the bars and the ring.
    qint64 m_tickMs = 0;

private:
    void onTick(qint64 nowMs);
    QMetaObject::Connection m_musicChanged;
    int m_barsFrame = 0;
    bool m_attached = false;
};

// The songs of a painted song list, answering the track list's roles (title, artist line as the
// subtitle, cover address, mark, availability). A row's mark is read through the track list's
// markOf.
class NetEaseSongRowModel : public QAbstractListModel {
    Q_OBJECT
public:
    struct Song {
        QString id;
        QString title;
        QString artist;
        QString coverUrl;
        // Shows the small "VIP" badge before the artist line.
        bool vip = false;
    };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    void setSongs(const QList<Song> &songs, const MusicProvider *music, QObject *context);
    const Song &song(int row) const { return m_rows.at(row).song; }
    NetEasePlaybackVisualState state(int row) const { return m_rows.at(row).state; }
    // Decides every row's mark again; answers the rows that changed.
    QList<int> refreshMarks(const MusicProvider *music, QObject *context);

private:
    struct Row {
        Song song;
        NetEasePlaybackVisualState state = NetEasePlaybackVisualState::idle;
    };
    static NetEasePlaybackVisualState markOf(const Song &song, const MusicProvider *music, QObject *context);
    QList<Row> m_rows;
};

// Song rows painted in one widget, none a widget of its own: the list takes the focus (Tab, the
// arrows and Tab again move between its rows, Enter or Space plays the keyboard's row, the menu
// key opens its sheet). A row's cover starts loading when the row is first painted, as the row
// widgets' covers did. The list is as tall as its rows with their gaps.
class NetEaseSongRowList : public NetEasePaintedRows {
    Q_OBJECT
public:
    using Song = NetEaseSongRowModel::Song;
    NetEaseSongRowList(const NetEaseSongRowLook &look, int spacing, QWidget *parent = nullptr);

    NetEaseSongRowModel *model() const { return m_model; }
    void setSongs(const QList<Song> &songs);
    int count() const { return m_model->rowCount(); }
    QRect rowRect(int row) const override;
    QRect moreRect(int row) const override;
    int rowAt(const QPoint &pos) const override;
    void setFocusedRow(int row);
    // The row's cover loader, made when the row's cover was first painted (none before).
    const NetEaseCoverLoader *coverLoader(int row) const;
    QRect coverRect(int row) const;
    // The title's colour of a row now.
    QColor titleColour(int row) const;
    // The rows' look for the kit's row painter.
    TrackRowLook rowLook() const;
    void refreshMarks() override;
    QSize sizeHint() const override;

protected:
    bool hasMovingMarks() const override;
    void repaintMarks(bool barsMoved) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;
    QString cutTitle(int row) const override;

private:
    void startCover(int row);

    NetEaseSongRowLook m_look;
    int m_spacing;
    NetEaseSongRowModel *m_model;
    QList<NetEaseCoverLoader *> m_covers;
    // The "VIP" badge as its label draws it, made when a row first shows one.
    QLabel *m_vip = nullptr;
};

// A label over a red bar that grows to 18 px in 180 ms when chosen: the playlist square's
// category chips and the search result tabs.
class NetEaseUnderlineTab : public QWidget {
    Q_OBJECT
public:
    NetEaseUnderlineTab(const QString &name, const QString &label, bool selected, QWidget *parent = nullptr);
    QString name() const { return m_name; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    QString m_name;
    QString m_label;
    bool m_selected;
    double m_bar;
};

// A sideways row: the wheel scrolls the page, Shift+wheel or a sideways wheel moves the row.
class NetEaseSidewaysScroll : public QScrollArea {
    Q_OBJECT
public:
    explicit NetEaseSidewaysScroll(QWidget *parent = nullptr);
};

