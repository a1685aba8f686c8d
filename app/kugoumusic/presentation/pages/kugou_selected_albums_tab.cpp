/*
 * Shows featured albums as a row of curated cards, a filter bar and a two-column grid, with a
 * bottom sheet for choosing tag filters. KugouMusicHomeProvider holds the data they share, and its
 * changed signal makes both the tab and an open sheet rebuild themselves from it. A choice starts
 * in the sheet's working copy, leaves through the confirmed signal and reaches the provider in
 * showKugouFeaturedFilterSheet. Scrolling near the end, pulling down and retrying ask the provider
 * to load, and the tab redraws on the same signal. A second filter bar, fixed to the top of the
 * tab, fades in once the scrolling one has left the view.
 */
#include "kugoumusic/presentation/pages/kugou_selected_albums_tab.h"
#include "kugoumusic/presentation/pages/kugou_selected_album_grid_item.h"
#include "kugoumusic/presentation/pages/kugou_album_filter_bar.h"
#include "kugoumusic/presentation/pages/kugou_featured_filter_sheet.h"
#include "kugoumusic/presentation/pages/kugou_header_icon_button.h"
#include "kugoumusic/presentation/state/kugou_collection_item.h"
#include "kugoumusic/presentation/widgets/kugou_card_base.h"
#include "kugoumusic/presentation/widgets/kugou_music_quality_icon.h"
#include "kugoumusic/presentation/widgets/kugou_music_selected_album_card.h"
#include "kugoumusic/presentation/widgets/kugou_music_widgets.h"
#include "kugoumusic/presentation/widgets/kugou_progress_ring.h"
#include "kugoumusic/presentation/widgets/kugou_style.h"
#include "kit/theme/pixel_font.h"
#include "kit/widgets/common/content_column.h"

#include "core/utils/task_utils.h"
#include "kugoumusic/data/services/kugou_music_device_control_service.h"
#include "kugoumusic/presentation/pages/kugou_album_detail_page.h"
#include "kugoumusic/presentation/widgets/kugou_browse_widgets.h"
#include "kugoumusic/presentation/widgets/kugou_card_row.h"
#include "kugoumusic/presentation/widgets/kugou_cover_loader.h"
#include "kugoumusic/presentation/widgets/kugou_page_messages.h"
#include "kugoumusic/presentation/widgets/kugou_widget_kit.h"
#include "kit/navigation/navigator.h"
#include "kit/widgets/common/bottom_sheet.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/state_view.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/common/ui_text.h"

#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr int kColumnMax = ContentColumn::kMaxWidth;

// One slot shared by the setter and showKugouFeaturedFilterSheet. It is returned by reference so
// that the setter can assign to it, and while it is empty the real sheet is shown.
KugouFilterSheetPresenter &filterPresenter()
{
    static KugouFilterSheetPresenter presenter;
    return presenter;
}

// A filter chip: a toggle button (Space or Enter) with its tag name in one line.
class FilterChip : public KugouEnterButton {
public:
    // A click flips the check mark by itself, but the sheet's selection list is what counts: after
    // a choice the sheet replaces its chips and passes the new state in here. That is also how the
    // other chips of a single-choice group lose their mark.
    FilterChip(const QString &label, bool selected, QWidget *parent)
        : KugouEnterButton(parent)
    {
        setCheckable(true);
        setChecked(selected);
        setText(label);
        setFixedHeight(32);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(label);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(FocusFrame::shows(this) ? QPen(QColor(255, 255, 255, 200), 1.5) : Qt::NoPen);
        p.setBrush(isChecked() ? QColor::fromRgba(KugouColors::gold) : QColor(underMouse() ? 0xFF34343A : 0xFF2A2A2F));
        // The box is drawn one pixel inside the widget so that the 1.5 px focus outline is not cut
        // off at the edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
        QFont f = font();
        f.setPixelSize(13);
        p.setFont(f);
        p.setPen(isChecked() ? QColor(Qt::black) : QColor(235, 235, 235));
        // The width for eliding is the widget's less the two 6 px insets, so a long tag name ends
        // in an ellipsis inside the chip.
        p.drawText(rect().adjusted(6, 0, -6, 0), Qt::AlignCenter, p.fontMetrics().elidedText(text(), Qt::ElideRight, width() - 12));
    }
};

// A footer button: its fill and text colours, at 45 % opacity while disabled.
class ActionButton : public KugouEnterButton {
public:
    ActionButton(const QString &label, quint32 fill, quint32 text, QWidget *parent)
        : KugouEnterButton(parent)
        , m_fill(fill)
        , m_text(text)
    {
        setText(label);
        setFixedHeight(44);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(label);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The opacity covers everything drawn after it, so fill, outline and text fade together.
        p.setOpacity(isEnabled() ? 1.0 : 0.45);
        p.setPen(FocusFrame::shows(this) ? QPen(QColor(255, 255, 255, 200), 1.5) : Qt::NoPen);
        p.setBrush(QColor::fromRgba(m_fill));
        // The rectangle is inset by 1 px on each side, so the radius is too: at 44 px high the box
        // is 42 px and the radius 21, which gives fully round ends.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), height() / 2.0 - 1, height() / 2.0 - 1);
        QFont f = pixelFont(font(), 15, QFont::Bold);
        p.setFont(f);
        p.setPen(QColor::fromRgba(m_text));
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    quint32 m_fill;
    quint32 m_text;
};

// "更多" or "收起" with a chevron that turns over 160 ms.
class ExpandToggle : public QAbstractButton {
public:
    ExpandToggle(bool expanded, QWidget *parent)
        : QAbstractButton(parent)
        , m_turn(new QVariantAnimation(this))
    {
        setCheckable(true);
        // The state is set before toggled is connected, so a toggle created open starts with its
        // chevron already turned instead of animating.
        setChecked(expanded);
        m_angle = expanded ? 180 : 0;
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setFixedHeight(24);
        m_turn->setDuration(160);
        connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_angle = v.toDouble();
            update();
        });
        // The turn starts from the current angle, so a second click halfway reverses smoothly. At
        // 90 degrees, for example, folding runs from 90 back to 0.
        connect(this, &QAbstractButton::toggled, this, [this](bool on) {
            m_turn->stop();
            m_turn->setStartValue(m_angle);
            m_turn->setEndValue(on ? 180.0 : 0.0);
            m_turn->start();
            setText(localizedUiText(this, on ? QStringLiteral("收起") : QStringLiteral("更多")));
            // The sheet's rebuild hands keyboard focus on by accessible name, so this must equal
            // the name that a new toggle in the same state gives itself.
            setAccessibleName(text());
        });
        setText(localizedUiText(this, expanded ? QStringLiteral("收起") : QStringLiteral("更多")));
        setAccessibleName(text());
        // The 40 px beyond the text include the 18 px that paintEvent keeps free for the chevron.
        setFixedWidth(fontMetrics().horizontalAdvance(text()) + 40);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QFont f = font();
        f.setPixelSize(13);
        p.setFont(f);
        p.setPen(QColor::fromRgba(FocusFrame::shows(this) ? KugouColors::gold : KugouColors::grey));
        // The chevron ends the line: at the right, or at the left on a right-to-left page.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // AlignAbsolute stops Qt from mirroring left and right a second time on a right-to-left
        // page, since the side is already chosen here.
        p.drawText(rtl ? rect().adjusted(18, 0, 0, 0) : rect().adjusted(0, 0, -18, 0),
                   Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignLeft : Qt::AlignRight), text());
        // The origin moves to the chevron's centre first, so the rotation turns it on the spot.
        // The points describe a chevron pointing down at 0 degrees, which points up at 180.
        p.translate(rtl ? 8 : width() - 8, height() / 2.0);
        p.rotate(m_angle);
        p.setPen(QPen(QColor::fromRgba(KugouColors::grey), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(-4, -2), QPointF(0, 2), QPointF(4, -2)}));
    }

private:
    QVariantAnimation *m_turn;
    double m_angle = 0;
};

} // namespace

// Grid item

KugouSelectedAlbumGridItem::KugouSelectedAlbumGridItem(const KugouCollectionItem &item, QWidget *parent)
    : KugouTapTarget(parent)
    , m_item(item)
    , m_loader(this)
{
    setObjectName(QStringLiteral("kugou-curated-grid-item"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(item.title);
}

// Splits on the dot with a space on both sides, so "Singer · 2003" gives "Singer" while "A·B"
// comes back whole. The text is trimmed first, and a blank one is answered before the split.
QString KugouSelectedAlbumGridItem::_resolveGridSecondaryText(const QString &subtitle)
{
    const QString t = subtitle.trimmed();
    if (t.isEmpty())
        return QStringLiteral("-");
    for (const QString &part : t.split(QStringLiteral(" · "))) {
        const QString p = part.trimmed();
        if (!p.isEmpty())
            return p;
    }
    return t;
}

// The cover is a square as wide as the widget and the two text lines stand below it. The offsets
// used here have to fit the height that heightForWidth reserves, which layoutGrid gives to the
// cell.
void KugouSelectedAlbumGridItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = width();
    const QRectF cover(0, 0, s, s);
    QPainterPath clip;
    clip.addRoundedRect(cover, 12, 12);
    // The rounded clip is meant for the fill, the picture and the hover tint. It must be undone
    // before the text is drawn, as the text lies below the cover and would be clipped away.
    p.save();
    p.setClipPath(clip);
    p.fillRect(cover, QColor(0xFF1E1E22));
    // A null picture leaves the dark fill showing. The pixel ratio goes along with the logical
    // size, so the loader knows the density of the screen.
    const QImage picture = m_loader.picture(m_item.imageUrl, cover.size().toSize(), devicePixelRatioF());
    if (!picture.isNull()) {
        // Scales the picture until it covers the square, then centres it and lets the clip cut the
        // rest. A 200 x 100 picture on a 150 px cover becomes 300 x 150 and starts at x = -75.
        const QSizeF scaled = QSizeF(picture.size()).scaled(cover.size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF((s - scaled.width()) / 2, (s - scaled.height()) / 2, scaled.width(), scaled.height()), picture);
    }
    if (hovered())
        p.fillRect(cover, QColor(255, 255, 255, 20));
    p.restore();
    if (FocusFrame::shows(this)) {
        p.setPen(QPen(QColor::fromRgba(KugouColors::gold), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(cover.adjusted(1, 1, -1, -1), 12, 12);
    }
    const QString badge = m_item.qualityBadge.value_or(QString()).trimmed();
    // A missing, blank or unknown badge draws nothing, because the asset lookup has to succeed as
    // well.
    if (!badge.isEmpty() && resolveKugouQualityIconAsset(badge)) {
        const double h = 16;
        const double w = KugouMusicQualityIcon::badgeWidth(badge, h);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The badge sits in the top right corner, or in the top left on a right-to-left page, 8 px
        // from both edges.
        KugouMusicQualityIcon::paintBadge(p, QRectF(rtl ? 8 : s - 8 - w, 8, w, h), badge);
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const Qt::Alignment side = Qt::AlignAbsolute | Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    QFont f = pixelFont(font(), 14, QFont::Bold);
    p.setFont(f);
    p.setPen(QColor(255, 255, 255));
    // Measured while the title font is set, because the secondary line is placed by the title's
    // height after the font has changed.
    const int line = p.fontMetrics().height();
    p.drawText(QRectF(0, s + 8, s, line), side, p.fontMetrics().elidedText(m_item.title, Qt::ElideRight, int(s)));
    f = pixelFont(f, 12);
    p.setFont(f);
    p.setPen(QColor::fromRgba(KugouColors::grey));
    // The part is picked from the original subtitle before translation, so the separator is still
    // the one the split looks for.
    const QString secondary = localizedUiText(this, _resolveGridSecondaryText(m_item.subtitle));
    p.drawText(QRectF(0, s + 10 + line, s, p.fontMetrics().height()), side, p.fontMetrics().elidedText(secondary, Qt::ElideRight, int(s)));
}

// Filter bar

KugouAlbumFilterBar::KugouAlbumFilterBar(QWidget *parent)
    : KugouTapTarget(parent)
{
    setObjectName(QStringLiteral("kugou-filter-bar"));
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

// The tab calls this on both bars at each provider change, so an unchanged label returns early and
// costs no repaint. The label is stored untranslated and translated when painted.
void KugouAlbumFilterBar::setLabel(const QString &label, bool active)
{
    if (label == m_label && active == m_active)
        return;
    m_label = label;
    m_active = active;
    setAccessibleName(localizedUiText(this, label));
    update();
}

void KugouAlbumFilterBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The whole strip is filled, not just the box, so that grid items do not show through around
    // the box when this bar is the pinned one.
    p.fillRect(rect(), QColor::fromRgba(KugouColors::background));
    const QRectF box = QRectF(rect()).adjusted(16, 10, -16, -10);
    p.setPen(FocusFrame::shows(this) ? QPen(QColor::fromRgba(KugouColors::gold), 1.5) : Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 14));
    p.drawRoundedRect(box, 10, 10);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QFont f = font();
    f.setPixelSize(13);
    p.setFont(f);
    const QString action = localizedUiText(this, QStringLiteral("筛选 >"));
    // The action text is measured in its own font before the font changes, because the label's
    // space depends on it: the label ends 12 px before the action and is elided there.
    const int actionWidth = p.fontMetrics().horizontalAdvance(action) + 4;
    p.setPen(QColor::fromRgba(KugouColors::grey));
    const QRectF inner = box.adjusted(14, 0, -14, 0);
    p.drawText(inner, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignLeft : Qt::AlignRight), action);
    f = pixelFont(f, 14, QFont::Bold);
    p.setFont(f);
    p.setPen(m_active ? QColor::fromRgba(KugouColors::gold) : QColor(235, 235, 235));
    const QRectF labelRect = rtl ? inner.adjusted(actionWidth + 12, 0, 0, 0) : inner.adjusted(0, 0, -actionWidth - 12, 0);
    p.drawText(labelRect, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft),
               p.fontMetrics().elidedText(localizedUiText(this, m_label), Qt::ElideRight, int(labelRect.width())));
}

// Filter sheet

KugouFeaturedFilterBottomSheet::KugouFeaturedFilterBottomSheet(KugouMusicHomeProvider *home, QWidget *parent)
    : QWidget(parent)
    , m_home(home)
{
    setObjectName(QStringLiteral("kugou-filter-sheet"));
    setMaximumWidth(560);
    setFocusPolicy(Qt::StrongFocus);
    // The working copy of the current filters.
    for (const auto &entry : home->featuredAlbumFilters())
        if (!entry.second.isEmpty())
            m_selections.append({entry.first, QStringList(entry.second)});
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 18, 16, 16);
    column->setSpacing(14);
    auto *header = new QWidget(this);
    auto *headerLine = new QHBoxLayout(header);
    headerLine->setContentsMargins(0, 0, 0, 0);
    // Balances the 32 px close button on the other side, so the title is centred on the sheet and
    // not on the space that is left.
    headerLine->addSpacing(32);
    auto *title = kugouPlainLabel(localizedUiText(this, QStringLiteral("专辑筛选")), 17, QFont::Bold, Qt::white, header);
    title->setAlignment(Qt::AlignCenter);
    headerLine->addWidget(title, 1);
    auto *close = new KugouHeaderIconButton(QStringLiteral("close"), localizedUiText(this, QStringLiteral("关闭")), 32, header);
    connect(close, &KugouHeaderIconButton::clicked, this, &KugouFeaturedFilterBottomSheet::closeRequested);
    headerLine->addWidget(close);
    column->addWidget(header);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"
                                           "QScrollBar:vertical { background: transparent; width: 6px; }"
                                           "QScrollBar::handle:vertical { background: rgba(255,255,255,60); border-radius: 3px; }"));
    column->addWidget(m_scroll, 1);
    auto *footer = new QWidget(this);
    auto *footerLine = new QHBoxLayout(footer);
    footerLine->setContentsMargins(0, 0, 0, 0);
    footerLine->setSpacing(12);
    m_reset = new ActionButton(localizedUiText(this, QStringLiteral("重置")), 0xFF2A2A2F, 0xFFEDEDED, footer);
    m_confirm = new ActionButton(localizedUiText(this, QStringLiteral("确定")), KugouColors::gold, KugouColors::onGold, footer);
    connect(m_reset, &QAbstractButton::clicked, this, &KugouFeaturedFilterBottomSheet::reset);
    connect(m_confirm, &QAbstractButton::clicked, this, &KugouFeaturedFilterBottomSheet::confirm);
    footerLine->addWidget(m_reset, 1);
    footerLine->addWidget(m_confirm, 1);
    column->addWidget(footer);
    // Tags that load while the sheet is open arrive through this signal. Rebuilding keeps the
    // user's unconfirmed choices, as they live in m_selections and not in the provider.
    connect(home, &KugouMusicHomeProvider::changed, this, [this] { rebuild(); });
    rebuild();
}

// Not ready means that tags are loading and there is nothing to show yet. A reload with groups
// already present stays ready, and so does a missing provider, which then leads to the message for
// an empty list.
bool KugouFeaturedFilterBottomSheet::isReady() const { return !(m_home && m_home->featuredTagsLoading && shownGroups().isEmpty()); }

// Groups without tags are left out, so an answer made up of nothing but empty groups counts as no
// groups. The result is a copy and does not change with the provider's list.
QList<KugouFeaturedAlbumTagGroup> KugouFeaturedFilterBottomSheet::shownGroups() const
{
    QList<KugouFeaturedAlbumTagGroup> groups;
    if (!m_home)
        return groups;
    for (const KugouFeaturedAlbumTagGroup &group : std::as_const(m_home->featuredTagGroups))
        if (!group.tags.isEmpty())
            groups.append(group);
    return groups;
}

// A group without an entry gives an empty list, which callers read as nothing selected.
QStringList KugouFeaturedFilterBottomSheet::_selectedIdsFor(const QString &groupId) const
{
    for (const auto &entry : m_selections)
        if (entry.first == groupId)
            return entry.second;
    return {};
}

// Opens a group when a selected tag would be hidden among those past the sixth. With 8 tags,
// selecting the seventh opens the group and selecting the second leaves it folded. The six must
// match the number of chips that rebuild shows in a folded group.
bool KugouFeaturedFilterBottomSheet::_shouldDefaultExpand(const KugouFeaturedAlbumTagGroup &group, const QStringList &selected)
{
    if (group.tags.size() <= 6 || selected.isEmpty())
        return false;
    QSet<QString> firstSix;
    for (int i = 0; i < 6; ++i)
        firstSix.insert(group.tags.at(i).tagId);
    for (const QString &id : selected)
        if (!firstSix.contains(id))
            return true;
    return false;
}

// Fills in a state only for groups that have none yet. The user's own folding therefore survives
// each rebuild, and a later selection does not open or fold a group by itself.
void KugouFeaturedFilterBottomSheet::_ensureExpandedStates(const QList<KugouFeaturedAlbumTagGroup> &groups)
{
    for (const KugouFeaturedAlbumTagGroup &group : groups)
        if (!m_expanded.contains(group.groupId))
            m_expanded.insert(group.groupId, _shouldDefaultExpand(group, _selectedIdsFor(group.groupId)));
}

// A second tap on a selected tag removes it, in single-choice groups too. With A selected in a
// single-choice group, tapping B leaves just B, and tapping B again leaves nothing. In a
// multiple-choice group B is added after A.
void KugouFeaturedFilterBottomSheet::_toggleSelection(const KugouFeaturedAlbumTagGroup &group, const QString &tagId)
{
    if (tagId.trimmed().isEmpty())
        return;
    QStringList ids = _selectedIdsFor(group.groupId);
    if (ids.contains(tagId)) {
        ids.removeAll(tagId);
    } else {
        if (!group.multipleChoice)
            ids.clear();
        ids.append(tagId);
    }
    qsizetype at = -1;
    for (qsizetype i = 0; i < m_selections.size(); ++i)
        if (m_selections.at(i).first == group.groupId)
            at = i;
    // A group whose last tag is removed loses its whole entry. The constructor skips empty groups
    // in the same way, so an entry in m_selections has at least one tag id.
    if (ids.isEmpty()) {
        if (at >= 0)
            m_selections.removeAt(at);
    } else if (at >= 0) {
        m_selections[at].second = ids;
    } else {
        m_selections.append({group.groupId, ids});
    }
    rebuild();
}

void KugouFeaturedFilterBottomSheet::toggleExpanded(const QString &groupId)
{
    // A group without a stored state counts as folded, so its first toggle opens it.
    m_expanded.insert(groupId, !m_expanded.value(groupId, false));
    rebuild();
}

// Hands out a copy, so the receiver's filters are independent of what happens in the sheet
// afterwards.
KugouFeaturedAlbumFilters KugouFeaturedFilterBottomSheet::_snapshotSelections() const
{
    KugouFeaturedAlbumFilters out;
    for (const auto &entry : m_selections)
        if (!entry.second.isEmpty())
            out.append({entry.first, QStringList(entry.second)});
    return out;
}

void KugouFeaturedFilterBottomSheet::reset()
{
    if (!isReady())
        return;
    // This clears the working copy alone. The provider's filters stay as they are until the user
    // confirms, so closing the sheet after a reset changes nothing.
    m_selections.clear();
    for (auto it = m_expanded.begin(); it != m_expanded.end(); ++it)
        it.value() = false;
    rebuild();
}

// An empty selection is a valid answer and is sent as an empty list. Reset followed by confirm
// therefore differs from closing the sheet, which sends no filters at all.
void KugouFeaturedFilterBottomSheet::confirm()
{
    if (!isReady())
        return;
    Q_EMIT confirmed(_snapshotSelections());
}

// Builds a whole new body from the groups, the selections and the fold states, then swaps it into
// the scroll area. Chips and toggles are replaced each time, so nothing that has to last may be
// kept in them.
void KugouFeaturedFilterBottomSheet::rebuild()
{
    const QList<KugouFeaturedAlbumTagGroup> groups = shownGroups();
    _ensureExpandedStates(groups);
    const bool ready = isReady();
    m_reset->setEnabled(ready && _hasSelections());
    m_confirm->setEnabled(ready);
    // These maps hold pointers into the body that is about to be replaced, so they are emptied
    // before the new buttons are entered.
    m_chips.clear();
    m_toggles.clear();
    // The focused button has to be read before the old body is taken out. Its name is remembered
    // because the button itself will not survive.
    QWidget *focused = focusWidget();
    const QString focusName = focused ? focused->accessibleName() : QString();
    auto *body = new QWidget;
    body->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    if (!ready || groups.isEmpty()) {
        m_bodyMessage = ready ? QStringLiteral("暂无筛选项") : QStringLiteral("筛选项加载中...");
        auto *box = new QWidget(body);
        box->setFixedHeight(220);
        auto *boxColumn = new QVBoxLayout(box);
        boxColumn->addStretch(1);
        if (!ready) {
            auto *ring = new KugouProgressRing(box);
            ring->setFixedSize(32, 32);
            boxColumn->addWidget(ring, 0, Qt::AlignHCenter);
        }
        auto *message = kugouPlainLabel(localizedUiText(this, m_bodyMessage), 14, QFont::Normal, QColor::fromRgba(KugouColors::grey), box);
        message->setAlignment(Qt::AlignCenter);
        boxColumn->addWidget(message);
        boxColumn->addStretch(1);
        column->addWidget(box);
    } else {
        m_bodyMessage.clear();
        for (const KugouFeaturedAlbumTagGroup &group : groups) {
            auto *section = new QWidget(body);
            auto *sectionColumn = new QVBoxLayout(section);
            sectionColumn->setContentsMargins(0, 0, 0, 0);
            sectionColumn->setSpacing(10);
            auto *titleLine = new QHBoxLayout;
            // A group with a blank name is shown under its id, so the section still has a heading.
            const QString name = group.groupName.trimmed().isEmpty() ? group.groupId : group.groupName;
            titleLine->addWidget(kugouDetailLabel(name, 15, QFont::Bold, Qt::white, section), 1);
            const bool expanded = m_expanded.value(group.groupId, false);
            if (group.tags.size() > 6) {
                auto *toggle = new ExpandToggle(expanded, section);
                // The id is copied because another rebuild may replace the toggle during the wait.
                // The 160 ms match the toggle's turn, and the timer is bound to the sheet, so it
                // does not fire once the sheet is gone.
                const QString id = group.groupId;
                // The chevron turns first; the grid follows once it has.
                connect(toggle, &QAbstractButton::clicked, this, [this, id] { QTimer::singleShot(160, this, [this, id] { toggleExpanded(id); }); });
                titleLine->addWidget(toggle);
                m_toggles.insert(group.groupId, toggle);
            }
            sectionColumn->addLayout(titleLine);
            auto *grid = new QGridLayout;
            grid->setHorizontalSpacing(10);
            grid->setVerticalSpacing(10);
            const QStringList selected = _selectedIdsFor(group.groupId);
            // Six chips make two full rows of three. A folded group of 9 tags shows 6, an open one
            // all 9, and a group of 6 or fewer is shown whole without a toggle.
            const int count = expanded || group.tags.size() <= 6 ? int(group.tags.size()) : 6;
            QList<QAbstractButton *> chips;
            for (int i = 0; i < count; ++i) {
                const KugouFeaturedAlbumTag tag = group.tags.at(i);
                const QString label = tag.tagName.trimmed().isEmpty() ? QStringLiteral("-") : tag.tagName;
                auto *chip = new FilterChip(localizedUiText(this, label), selected.contains(tag.tagId), section);
                // Group and tag are captured by value, since the list they come from is local to
                // this method and gone by the time of the click.
                connect(chip, &QAbstractButton::clicked, this, [this, group, tag] { _toggleSelection(group, tag.tagId); });
                // Fills the rows in reading order: the seventh chip has i = 6 and goes to row 2,
                // column 0, both counted from zero.
                grid->addWidget(chip, i / 3, i % 3);
                chips.append(chip);
            }
            // All three columns get the same stretch even when empty, so a group with one or two
            // tags keeps chips of a third of the width.
            for (int c = 0; c < 3; ++c)
                grid->setColumnStretch(c, 1);
            sectionColumn->addLayout(grid);
            m_chips.insert(group.groupId, chips);
            column->addWidget(section);
        }
    }
    column->addStretch(1);
    // The old body is taken out first because setWidget would delete it at once. This code may be
    // running inside the clicked signal of one of its chips, so deletion waits for the event loop.
    QWidget *old = m_scroll->takeWidget();
    m_scroll->setWidget(body);
    // The scroll area fills its widget; the page's backdrop shows through instead.
    body->setAutoFillBackground(false);
    m_body = body;
    if (old)
        old->deleteLater();
    // The body may use up to 56 % of the window's height, with 874 standing in while the window
    // has no height. For 874 the limit is 489 px. A shorter body sets a smaller minimum, and a
    // taller one scrolls.
    const int screen = window() && window()->height() > 0 ? window()->height() : 874;
    m_scroll->setMaximumHeight(int(screen * 0.56));
    m_scroll->setMinimumHeight(qMin(int(screen * 0.56), body->sizeHint().height()));
    if (!focusName.isEmpty())
        for (QAbstractButton *button : body->findChildren<QAbstractButton *>())
            if (button->accessibleName() == focusName) {
                // The first button with the remembered name takes the focus, so keyboard users
                // keep their place after a choice. If two groups have tags of the same name, the
                // focus goes to the first one found.
                button->setFocus(Qt::OtherFocusReason);
                break;
            }
    // The size hint depends on the new body, so the layout around the sheet has to ask for it
    // again.
    updateGeometry();
}

QSize KugouFeaturedFilterBottomSheet::sizeHint() const
{
    // The same limit as in rebuild is applied, so the sheet does not ask for more room than its
    // scroll area may fill.
    const int body = m_body ? qMin(m_scroll->maximumHeight(), m_body->sizeHint().height()) : 220;
    // Adds up the constructor's layout: top margin 18, header 32, gap 14, body, gap 14, footer 44,
    // bottom margin 16. A body of 220 gives 358. A change to those margins or heights has to be
    // made here too.
    return QSize(520, 18 + 32 + 14 + body + 14 + 44 + 16);
}

void KugouFeaturedFilterBottomSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The shape reaches 20 px below the widget, more than the 18 px radius, so the lower round
    // corners fall outside and only the top ones show.
    path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 20), 18, 18);
    p.fillPath(path, QColor::fromRgba(0xFF17171A));
}

// Escape takes the same way out as the close button, so the sheet closes without applying
// anything. Other keys go on to the base class.
void KugouFeaturedFilterBottomSheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        Q_EMIT closeRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

void KugouFeaturedFilterBottomSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_askedTags && m_home && m_home->featuredTagGroups.isEmpty()) {
        // Set before the load starts, so the tags are requested at most once per sheet, even if it
        // is shown again while the list is still empty.
        m_askedTags = true;
        QPointer<KugouMusicHomeProvider> home = m_home;
        // The load starts from the event loop, after this show event has been handled. The
        // provider may be destroyed before then, hence the guarded pointer and the check.
        QTimer::singleShot(0, this, [home] {
            if (home)
                runDetached(home->loadFeaturedAlbumTags(), QStringLiteral("[KugouFilterSheet] tags"));
        });
    }
    // Needed again here because the height limit depends on the window. A sheet built without a
    // parent was its own window in the constructor and now stands in the real one.
    rebuild();
}

// Shows the sheet, waits for it to close and applies the choice. No value in chosen means the
// sheet was dismissed and the filters stay. A value that holds an empty list is passed on like any
// other choice.
QCoro::Task<> showKugouFeaturedFilterSheet(QWidget *context, KugouMusicHomeProvider *home)
{
    // The provider can be destroyed while the sheet is open, so it is checked through this guard
    // after the wait and before the filters are applied.
    QPointer<KugouMusicHomeProvider> guard(home);
    std::optional<KugouFeaturedAlbumFilters> chosen;
    if (filterPresenter()) {
        auto answer = filterPresenter()(context, home);
        chosen = co_await std::move(answer);
    } else {
        // Shared between this coroutine and the sheet's handler, so the value remains valid
        // whichever of the two ends first.
        auto result = std::make_shared<std::optional<KugouFeaturedAlbumFilters>>();
        RouteFuture future = showAppBottomSheet(context, [home, result]() -> QWidget * {
            auto *sheet = new KugouFeaturedFilterBottomSheet(home);
            QObject::connect(sheet, &KugouFeaturedFilterBottomSheet::closeRequested, sheet, [sheet] {
                if (Navigator *owner = Navigator::of(sheet))
                    owner->pop();
            });
            // The filters are stored before the route is popped, because the coroutine reads them
            // once the route's future has finished. The close handler pops without storing, which
            // leaves the result empty.
            QObject::connect(sheet, &KugouFeaturedFilterBottomSheet::confirmed, sheet, [sheet, result](const KugouFeaturedAlbumFilters &filters) {
                *result = filters;
                if (Navigator *owner = Navigator::of(sheet))
                    owner->pop(true);
            });
            return sheet;
        }, true, RouteSettings{QStringLiteral("/kugou_featured_filter"), {}});
        co_await future;
        chosen = *result;
    }
    if (!chosen || !guard)
        co_return;
    auto apply = guard->applyFeaturedAlbumFilters(*chosen);
    co_await std::move(apply);
}

// Replaces the sheet with the given presenter for later calls. Passing an empty one brings the
// real sheet back.
void setKugouFilterSheetForTesting(KugouFilterSheetPresenter presenter) { filterPresenter() = std::move(presenter); }

// The tab

KugouSelectedAlbumsTab::KugouSelectedAlbumsTab(KugouMusicHomeProvider *home, QWidget *parent)
    : QScrollArea(parent)
    , m_home(home)
{
    setObjectName(QStringLiteral("kugou-curated-tab"));
    kugouDarkScrollArea(this);
    m_content = new QWidget(this);
    m_content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 4, 0, 104);
    column->setSpacing(0);
    m_status = new StateView(kugouDetailStateLook(), nullptr, StateView::Shown::empty, m_content);
    m_status->setOnRetry([this] {
        runDetached(m_home->loadFeaturedAlbums(true), QStringLiteral("[KugouCuratedTab] retry"));
    });
    column->addWidget(m_status);
    m_sections = new QWidget(m_content);
    auto *sections = new QVBoxLayout(m_sections);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(0);
    auto *rowHolder = new QWidget(m_sections);
    m_rowLine = new QVBoxLayout(rowHolder);
    m_rowLine->setContentsMargins(0, 0, 0, 0);
    sections->addWidget(rowHolder);
    m_bar = new KugouAlbumFilterBar(m_sections);
    connect(m_bar, &KugouAlbumFilterBar::clicked, this, [this] { _showFilterSheet(); });
    sections->addWidget(m_bar);
    m_grid = new QWidget(m_sections);
    sections->addWidget(m_grid);
    m_emptyBlock = new QWidget(m_sections);
    m_emptyBlock->setObjectName(QStringLiteral("kugou-curated-empty"));
    m_emptyBlock->setFixedHeight(320);
    sections->addWidget(m_emptyBlock);
    m_moreSpinner = new KugouProgressRing(m_sections);
    m_moreSpinner->setFixedSize(24, 24);
    sections->addWidget(m_moreSpinner, 0, Qt::AlignHCenter);
    column->addWidget(m_sections);
    column->addStretch(1);
    setWidget(m_content);
    // The scroll area fills its widget; the page's backdrop shows through instead.
    m_content->setAutoFillBackground(false);

    // The pinned bar is a child of the tab and not of the scrolled content, so it stays in place
    // while the content moves beneath it.
    m_pinned = new KugouAlbumFilterBar(this);
    m_pinned->setObjectName(QStringLiteral("kugou-filter-bar-pinned"));
    connect(m_pinned, &KugouAlbumFilterBar::clicked, this, [this] { _showFilterSheet(); });
    m_pinnedOpacity = new QGraphicsOpacityEffect(m_pinned);
    m_pinnedOpacity->setOpacity(0);
    m_pinned->setGraphicsEffect(m_pinnedOpacity);
    // An opacity of 0 hides the bar but does not stop it from taking clicks. Mouse events and
    // focus are therefore switched off until updatePinned shows it.
    m_pinned->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    m_pinned->setFocusPolicy(Qt::NoFocus);
    m_pinnedFade = new QVariantAnimation(this);
    m_pinnedFade->setDuration(160);
    m_pinnedFade->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_pinnedFade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { m_pinnedOpacity->setOpacity(v.toDouble()); });

    m_pull = new PullToRefresh(this);
    connect(m_pull, &PullToRefresh::refreshRequested, this, [this] {
        // The provider is a parameter and not a capture: a coroutine keeps copies of its
        // parameters, while captures belong to the lambda object, which is gone when this slot
        // returns.
        auto both = [](KugouMusicHomeProvider *home) -> QCoro::Task<> {
            // Both loads are started before the first is awaited, so they run side by side and the
            // refresh lasts as long as the slower one.
            auto recommend = home->loadHomeRecommend(true);
            auto featured = home->loadFeaturedAlbums(true);
            co_await std::move(recommend);
            co_await std::move(featured);
        };
        kugouRefresh(this, both(m_home), [this] { m_pull->setRefreshing(false); }, QStringLiteral("[KugouCuratedTab] refresh"));
    });
    // Asks for more within 240 px of the end, so with a maximum of 2000 from 1760 on. Each scroll
    // step in that range asks again. Without a first page there is nothing to continue, so an
    // empty list is skipped.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value >= verticalScrollBar()->maximum() - 240 && !m_home->featuredAlbums.isEmpty())
            runDetached(m_home->loadMoreFeaturedAlbums(), QStringLiteral("[KugouCuratedTab] more"));
    });
    connect(m_home, &KugouMusicHomeProvider::changed, this, [this] { rebuild(); });
    rebuild();
}

// Albums that are already there win over loading and error, so a refresh, even a failed one, does
// not replace them with a spinner or a message. Either list is enough to count as content.
KugouSelectedAlbumsTab::State KugouSelectedAlbumsTab::state() const
{
    const bool content = !m_home->perfectionAlbums.isEmpty() || !m_home->featuredAlbums.isEmpty();
    if (m_home->featuredLoading() && !content)
        return State::loading;
    if (m_home->featuredError() && !content)
        return State::error;
    if (!content)
        return State::empty;
    return State::content;
}

// Runs on each provider change, so it keeps the widgets that still fit: the card row while its
// albums are the same, and the grid items while the new list begins with them.
void KugouSelectedAlbumsTab::rebuild()
{
    const State s = state();
    m_status->setVisible(s != State::content);
    if (s == State::loading)
        m_status->showSpinner();
    else if (s == State::error)
        m_status->showError(*m_home->featuredError());
    else if (s == State::empty)
        m_status->showEmpty(QStringLiteral("暂无专辑"));
    m_sections->setVisible(s == State::content);
    // Both bars get the same label and state, so the change from one to the other while scrolling
    // is not noticeable.
    const QString label = m_home->_buildFeaturedAlbumFilterLabel();
    const bool active = m_home->hasFeaturedAlbumFilters();
    m_bar->setLabel(label, active);
    m_pinned->setLabel(label, active);
    m_moreSpinner->setVisible(m_home->featuredLoadingMore());

    // The curated row, rebuilt only when its albums change.
    QList<QString> rowIds;
    // An album is recognised by its id and title together, as in the grid below. The title still
    // tells albums apart when the id is missing.
    for (const KugouCollectionItem &item : std::as_const(m_home->perfectionAlbums))
        rowIds.append(item.albumId.value_or(QString()) + QLatin1Char('|') + item.title);
    if (rowIds != m_rowIds) {
        m_rowIds = rowIds;
        delete m_row;
        m_row = nullptr;
        if (!m_home->perfectionAlbums.isEmpty()) {
            QList<QWidget *> cards;
            for (const KugouCollectionItem &item : std::as_const(m_home->perfectionAlbums)) {
                auto *card = new KugouMusicSelectedAlbumCard(item);
                // The handlers keep their own copy of the album, because the provider may replace
                // its list while the card still exists.
                connect(card, &KugouCardBase::tapped, this, [this, item] { _openAlbumDetail(item); });
                connect(card, &KugouCardBase::playTapped, this, [this, item] { _playAlbum(item); });
                cards.append(card);
            }
            KugouCardRow *row = KugouCardRow::holding(cards, 268, m_sections);
            row->setObjectName(QStringLiteral("kugou-curated-row"));
            m_rowLine->addWidget(row);
            m_row = row;
        }
    }

    // The grid keeps the items it has and adds the new page's.
    const QList<KugouCollectionItem> &albums = m_home->featuredAlbums;
    // With 20 items shown and 40 albums now listed, the first 20 are compared and items 20 to 39
    // are added. A shorter list or a different album among the first 20, for instance after a new
    // filter, clears the grid and fills it again.
    bool prefix = m_items.size() <= albums.size();
    for (int i = 0; prefix && i < m_items.size(); ++i)
        prefix = m_items[i]->item().albumId == albums[i].albumId && m_items[i]->item().title == albums[i].title;
    if (!prefix) {
        qDeleteAll(m_items);
        m_items.clear();
    }
    for (qsizetype i = m_items.size(); i < albums.size(); ++i) {
        const KugouCollectionItem item = albums.at(i);
        auto *cell = new KugouSelectedAlbumGridItem(item, m_grid);
        connect(cell, &KugouSelectedAlbumGridItem::tapped, this, [this, item] { _openAlbumDetail(item); });
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        cell->show();
        m_items.append(cell);
    }
    m_grid->setVisible(!m_items.isEmpty());
    // Appears when curated cards exist but the grid has no albums, so the filter bar stays in
    // reach for changing the filters. Without any content the whole section is hidden and m_status
    // takes over.
    m_emptyBlock->setVisible(m_items.isEmpty());
    // The grid has no layout manager, so new items have no place until this runs. The pinned bar
    // is checked last, as the row or grid may have moved the scrolling bar.
    layoutGrid();
    updatePinned();
}

// Places the items by hand in two columns inside a centred strip of at most kColumnMax. If the
// viewport is 390 px wide and that fits, the strip starts at 16, has 358 px and gives items of 173
// px at x = 16 and x = 201.
void KugouSelectedAlbumsTab::layoutGrid()
{
    const int column = qMin(viewport()->width(), kColumnMax);
    const int left = (viewport()->width() - column) / 2 + 16;
    const int available = qMax(120, column - 32);
    const int w = (available - 12) / 2;
    QFont f = font();
    f.setPixelSize(14);
    const int h = KugouSelectedAlbumGridItem::heightForWidth(w, QFontMetrics(f));
    // Rounds up, so 5 items take 3 rows.
    const int rows = int((m_items.size() + 1) / 2);
    // Each row has 16 px after it except the last, and 8 px stand above the first. No rows would
    // give -8, which is raised to 0.
    m_grid->setFixedHeight(qMax(0, rows * (h + 16) - 16 + 8));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < m_items.size(); ++i) {
        const int x = (i % 2) * (w + 12);
        // On a right-to-left page the columns are mirrored within the same strip: in the 390 px
        // example the first item of a row is at 201 and the second at 16.
        m_items[i]->setGeometry(rtl ? left + available - x - w : left + x, 8 + (i / 2) * (h + 16), w, h);
    }
    const int barWidth = qMin(width(), kColumnMax);
    m_pinned->setGeometry((width() - barWidth) / 2, 0, barWidth, KugouAlbumFilterBar::kHeight);
    // Keeps the bar above the viewport, which would otherwise be able to cover it.
    m_pinned->raise();
}

// The pinned bar belongs on screen once the top of the scrolling bar is above the tab's upper
// edge, which is a negative y in the tab's coordinates.
void KugouSelectedAlbumsTab::updatePinned()
{
    const bool shown = m_sections->isVisible() && m_bar->isVisible() && m_bar->mapTo(this, QPoint(0, 0)).y() < 0;
    // This is called at every scroll step, and without the early return each one would restart the
    // fade.
    if (shown == m_pinnedShown)
        return;
    m_pinnedShown = shown;
    m_pinned->setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
    m_pinned->setFocusPolicy(shown ? Qt::StrongFocus : Qt::NoFocus);
    m_pinnedFade->stop();
    // Starts from the present opacity, so turning back in the middle of a fade does not make the
    // bar jump.
    m_pinnedFade->setStartValue(m_pinnedOpacity->opacity());
    m_pinnedFade->setEndValue(shown ? 1.0 : 0.0);
    m_pinnedFade->start();
}

void KugouSelectedAlbumsTab::scrollContentsBy(int dx, int dy)
{
    // The base class moves the content first, so that updatePinned measures the bar at its new
    // position.
    QScrollArea::scrollContentsBy(dx, dy);
    updatePinned();
}

void KugouSelectedAlbumsTab::resizeEvent(QResizeEvent *event)
{
    // The base class goes first so that the viewport has its new width when the columns are worked
    // out.
    QScrollArea::resizeEvent(event);
    layoutGrid();
}

QCoro::Task<> KugouSelectedAlbumsTab::_showFilterSheet()
{
    auto sheet = showKugouFeaturedFilterSheet(this, m_home);
    co_await std::move(sheet);
}

void KugouSelectedAlbumsTab::hint(const QString &text)
{
    // Keeps the text as given, before translation.
    m_lastHint = text;
    ToastUtils::show(this, localizedUiText(this, text));
}

void KugouSelectedAlbumsTab::_openAlbumDetail(const KugouCollectionItem &item)
{
    // Without an album id there is nothing to open, so the user gets a message instead of a page.
    // A missing id and one of blanks are treated alike.
    if (item.albumId.value_or(QString()).trimmed().isEmpty()) {
        hint(QStringLiteral("专辑信息缺失，暂时无法打开"));
        return;
    }
    openKugouAlbumDetailPage(this, kugouAlbumInputsForCard(item, true));
}

// The album is taken by value because the card that was tapped may be replaced while the coroutine
// is waiting, and its handler's copy would go with it.
QCoro::Task<> KugouSelectedAlbumsTab::_playAlbum(KugouCollectionItem item)
{
    const QString id = item.albumId.value_or(QString()).trimmed();
    if (id.isEmpty()) {
        hint(QStringLiteral("专辑信息缺失，暂时无法播放"));
        co_return;
    }
    // The subtitle stands in when the album has no artist name. The trimmed id is used both here
    // and in the source.
    const KugouDeviceCard card = KugouDeviceCard::forAlbum(id, item.artistName.value_or(item.subtitle), item.imageUrl, item.title);
    const KugouDeviceSource source{QStringLiteral("album"), id, item.title, QString()};
    // The player's own words pass through the translation as plain text.
    co_await KugouPageMessages::tellDeviceFailure(this, KugouMusicDeviceControlService::instance().playCollection(card, item.title, item.imageUrl, source),
                                                  QStringLiteral("专辑播放失败"), [this](const QString &text) {
                                                      // The failure can arrive well after the tap, so it
                                                      // is reported only if the tab is still on screen.
                                                      if (isVisible())
                                                          hint(text);
                                                  });
}
