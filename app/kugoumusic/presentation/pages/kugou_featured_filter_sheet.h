#pragma once

#include "kugoumusic/presentation/state/kugou_music_home_provider.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QAbstractButton;

// The tag filter sheet of the curated albums. It works on a copy of the home state's filters and
// hands its choices back only on "确定"; the close button and Esc discard them.
class KugouFeaturedFilterBottomSheet : public QWidget {
    Q_OBJECT
public:
    explicit KugouFeaturedFilterBottomSheet(KugouMusicHomeProvider *home, QWidget *parent = nullptr);

    using Selections = QList<std::pair<QString, QStringList>>;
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
