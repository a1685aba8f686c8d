#pragma once

#include "kugoumusic/presentation/widgets/kugou_album_song_list.h"
#include "kugoumusic/presentation/widgets/kugou_card_row.h"
#include "kugoumusic/presentation/widgets/kugou_music_widgets.h"
#include "kugoumusic/presentation/widgets/kugou_widget_kit.h"
#include "presentation/widgets/common/state_view.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class StateView;
class KugouHeaderIconButton;
class PullToRefresh;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWheelEvent;

// The tall picture header of the singer and category pages (428 high): the picture (a web
// address through the cover cache, a bundled one by name) or, without one, a dark gradient under
// our own texture; darkened towards the bottom so that it runs into the page; the back button at
// the top and, at the bottom, the title, an optional line under it, the follow button (when the
// hero has one) and the play button.
class KugouBrowseHero : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 428;
    KugouBrowseHero(bool withFollow, QWidget *parent = nullptr);

    void setContent(const QString &title, const QString &subtitle, const QString &imagePath);
    void setFallbackColors(quint32 top, quint32 bottom);
    void setFollowed(bool followed);
    bool followed() const { return m_followed; }
    // True when the picture comes from the picture address (not the fallback).
    bool showsPicture() const;
    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    KugouHeaderIconButton *followButton() const { return m_follow; }
    KugouHeaderIconButton *playButton() const { return m_play; }
    KugouHeaderIconButton *backButton() const { return m_back; }

Q_SIGNALS:
    void backRequested();
    void followRequested();
    void playRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
    QString m_imagePath;
    quint32 m_top;
    quint32 m_bottom;
    bool m_followed = false;
    KugouCoverLoader m_loader;
    KugouHeaderIconButton *m_back;
    KugouHeaderIconButton *m_follow = nullptr;
    KugouHeaderIconButton *m_play;
    QLabel *m_title;
    QLabel *m_subtitle;
};

// A section title of the browse pages (shown in the active language) with an optional chevron;
// with an action the whole header takes clicks, Enter and Space.
class KugouBrowseSectionHeader : public KugouTapTarget {
    Q_OBJECT
public:
    KugouBrowseSectionHeader(const QString &title, bool chevron, QWidget *parent = nullptr);
    QString title() const { return m_title; }
    bool hasChevron() const { return m_chevron; }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void tap() override { Q_EMIT clicked(); }
    bool takesTaps() const override { return m_chevron; }

private:
    QString m_title;
    bool m_chevron;
};

// The look of an empty section: the full-width dark box with its message (in the active
// language) in grey.
StateViewLook kugouStateLook();
// The look of a page body's message: centred grey text, with the gold-ringed retry under an
// error's.
StateViewLook kugouDetailStateLook();

// The hot songs of a singer or a category: columns of three rows side by side, each column a
// little narrower than the strip so that the next one shows at the edge. Rows carry no playing
// mark. A row's index is its position in the whole list.
class KugouSongColumnsStrip : public KugouCardRow {
    Q_OBJECT
public:
    static constexpr int kHeight = 226;
    explicit KugouSongColumnsStrip(QWidget *parent = nullptr);
    // The sizes of the columns for n songs: threes, the last one holding the rest.
    static QList<int> groupSizes(int songCount);
    void setSongs(const QList<KugouSongRowsView::Row> &rows);
    int columnCount() const { return int(m_columns.size()); }
    KugouSongRowsView *column(int index) const { return m_columns.value(index); }

Q_SIGNALS:
    void tapped(int index);
    void moreRequested(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutColumns();
    QWidget *m_inner;
    QList<KugouSongRowsView *> m_columns;
};

// One album of the strips and grids: a square generated cover with its disc, the name and a
// subtitle (in the active language when it is a fallback).
struct KugouAlbumCardData {
    QString title;
    QString subtitle;
    QString coverUrl;
    QString qualityLabel;
};

class KugouBrowseAlbumCard : public KugouTapTarget {
    Q_OBJECT
public:
    KugouBrowseAlbumCard(const KugouAlbumCardData &album, QWidget *parent = nullptr);
    // A card of width w: the square cover and 56 for the two lines.
    static int heightForCardWidth(int width) { return width + 56; }
    const KugouAlbumCardData &album() const { return m_album; }

Q_SIGNALS:
    void tapped();
    void contextRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void tap() override { Q_EMIT tapped(); }
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    KugouAlbumCardData m_album;
    KugouCoverLoader m_loader;
};

// A sideways row of album cards, (width − 24) / 2.2 wide, 12 apart.
class KugouAlbumCardStrip : public KugouCardRow {
    Q_OBJECT
public:
    explicit KugouAlbumCardStrip(QWidget *parent = nullptr);
    static int cardWidthFor(int stripWidth) { return qMax(60, int((stripWidth - 24) / 2.2)); }
    void setAlbums(const QList<KugouAlbumCardData> &albums);
    QList<KugouBrowseAlbumCard *> cards() const { return m_cards; }

Q_SIGNALS:
    void tapped(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutCards();
    QWidget *m_inner;
    QList<KugouBrowseAlbumCard *> m_cards;
};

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
    KugouHeaderIconButton *sortButton() const { return m_sort; }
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

// A plain holder that says when its width changes, for the grids laid out by hand.
class KugouResizeHost : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

Q_SIGNALS:
    void resized();

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        Q_EMIT resized();
    }
};

// The subtitle of an album card and row: singer and year, blanks left out, joined by the
// separator, or "专辑" when both are blank.
QString kugouAlbumSubtitle(const QString &singerName, const QString &publishYear, const QString &separator);
