#pragma once

#include "kugoumusic/presentation/state/kugou_music_home_provider.h"
#include "kugoumusic/presentation/widgets/kugou_cover_loader.h"
#include "kugoumusic/presentation/widgets/kugou_widget_kit.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class StateView;
class PullToRefresh;
class QAbstractButton;
class QGraphicsOpacityEffect;
class QLabel;
class QVariantAnimation;
class QVBoxLayout;

// One curated album of the grid: a square cover (its picture, a bundled one by name, else a dark
// fill) with the quality badge in its corner, the title and the secondary text.
class KugouSelectedAlbumGridItem : public KugouTapTarget {
    Q_OBJECT
public:
    explicit KugouSelectedAlbumGridItem(const KugouCollectionItem &item, QWidget *parent = nullptr);
    // The subtitle's first " · " part (the singer of "singer · year"), "-" for a blank one.
    static QString _resolveGridSecondaryText(const QString &subtitle);
    static int heightForWidth(int width, const QFontMetrics &metrics) { return width + 10 + metrics.height() * 2 + 8; }
    const KugouCollectionItem &item() const { return m_item; }

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void tap() override { Q_EMIT tapped(); }

private:
    KugouCollectionItem m_item;
    KugouCoverLoader m_loader;
};

// The filter bar of the curated tab (65 high): the filter label, warm while filters are active,
// and "筛选 >". A click, Enter or Space opens the filter sheet.
class KugouAlbumFilterBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 65;
    explicit KugouAlbumFilterBar(QWidget *parent = nullptr);
    void setLabel(const QString &label, bool active);
    QString label() const { return m_label; }
    bool active() const { return m_active; }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_label;
    bool m_active = false;
};

// The tag filter sheet of the curated albums. It works on a copy of the home state's filters and
// hands its choices back only on "确定"; the close button and Esc discard them.
class KugouFeaturedFilterBottomSheet : public QWidget {
    Q_OBJECT
public:
    explicit KugouFeaturedFilterBottomSheet(KugouMusicHomeProvider *home, QWidget *parent = nullptr);

    using Selections = QList<std::pair<QString, QStringList>>;
    const Selections &selections() const { return m_selections; }
    bool isExpanded(const QString &groupId) const { return m_expanded.value(groupId, false); }
    bool isReady() const;
    QList<KugouFeaturedAlbumTagGroup> shownGroups() const;
    QStringList _selectedIdsFor(const QString &groupId) const;
    static bool _shouldDefaultExpand(const KugouFeaturedAlbumTagGroup &group, const QStringList &selected);
    void _ensureExpandedStates(const QList<KugouFeaturedAlbumTagGroup> &groups);
    void _toggleSelection(const KugouFeaturedAlbumTagGroup &group, const QString &tagId);
    void toggleExpanded(const QString &groupId);
    bool _hasSelections() const { return !m_selections.isEmpty(); }
    KugouFeaturedAlbumFilters _snapshotSelections() const;
    void reset();
    void confirm();
    QAbstractButton *resetButton() const { return m_reset; }
    QAbstractButton *confirmButton() const { return m_confirm; }
    // The chips of a group as shown (tests read their labels and checked states).
    QList<QAbstractButton *> chipsOf(const QString &groupId) const { return m_chips.value(groupId); }
    QAbstractButton *toggleOf(const QString &groupId) const { return m_toggles.value(groupId); }
    QString bodyMessage() const { return m_bodyMessage; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void confirmed(const KugouFeaturedAlbumFilters &filters);
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    QPointer<KugouMusicHomeProvider> m_home;
    Selections m_selections;
    QHash<QString, bool> m_expanded;
    QHash<QString, QList<QAbstractButton *>> m_chips;
    QHash<QString, QAbstractButton *> m_toggles;
    QString m_bodyMessage;
    QScrollArea *m_scroll;
    QWidget *m_body = nullptr;
    QAbstractButton *m_reset;
    QAbstractButton *m_confirm;
    bool m_askedTags = false;
};

// Opens the sheet over the context and, after "确定", applies its choices; completes when the
// sheet has closed and the choices are applied. Tests answer the sheet themselves.
QCoro::Task<> showKugouFeaturedFilterSheet(QWidget *context, KugouMusicHomeProvider *home);
using KugouFilterSheetPresenter = std::function<QCoro::Task<std::optional<KugouFeaturedAlbumFilters>>(QWidget *, KugouMusicHomeProvider *)>;
void setKugouFilterSheetForTesting(KugouFilterSheetPresenter presenter);

// The curated-albums tab: the curated row of the recommendation, the filter bar (pinned once the
// grid scrolls under it) and the curated albums in two columns, 20 more each time the end comes
// within 240 px.
class KugouSelectedAlbumsTab : public QScrollArea {
    Q_OBJECT
public:
    explicit KugouSelectedAlbumsTab(KugouMusicHomeProvider *home, QWidget *parent = nullptr);

    enum class State { loading, error, empty, content };
    State state() const;
    KugouAlbumFilterBar *filterBar() const { return m_bar; }
    KugouAlbumFilterBar *pinnedBar() const { return m_pinned; }
    QWidget *curatedRow() const { return m_row; }
    QList<KugouSelectedAlbumGridItem *> gridItems() const { return m_items; }
    QWidget *emptyBlock() const { return m_emptyBlock; }
    StateView *statusView() const { return m_status; }
    QString lastHint() const { return m_lastHint; }

    QCoro::Task<> _showFilterSheet();
    QCoro::Task<> _playAlbum(KugouCollectionItem item);
    void _openAlbumDetail(const KugouCollectionItem &item);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void rebuild();
    void layoutGrid();
    void updatePinned();
    void hint(const QString &text);
    KugouMusicHomeProvider *m_home;
    QWidget *m_content;
    StateView *m_status;
    QWidget *m_sections;
    QWidget *m_row = nullptr;
    QVBoxLayout *m_rowLine = nullptr;
    KugouAlbumFilterBar *m_bar;
    QWidget *m_grid;
    QWidget *m_emptyBlock;
    QWidget *m_moreSpinner;
    QList<KugouSelectedAlbumGridItem *> m_items;
    QList<QString> m_rowIds;
    KugouAlbumFilterBar *m_pinned;
    QGraphicsOpacityEffect *m_pinnedOpacity;
    QVariantAnimation *m_pinnedFade;
    bool m_pinnedShown = false;
    PullToRefresh *m_pull;
    QString m_lastHint;
};
