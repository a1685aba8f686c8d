/*
 * Builds a page with a top bar, a hint and a card of fixed-height rows that can be switched on or
 * off and reordered. The constructor leaves the card empty; rebuild() fills it from currentRows(),
 * and edits leave through toggleRow() and reorderRows(). Mouse events on a handle pass through
 * eventFilter() to beginDrag(), dragTo() and endDrag(), while Alt+Up and Alt+Down on a focused row
 * go to moveRow(). During a drag the rows only shift on screen, and the new order is requested
 * after the drop. Edits are queued on the event loop, because rebuild() deletes the row widgets at
 * once and must not run inside one of their event handlers.
 */
#include "screens/home/home_layout_editor.h"

#include "generated/l10n/app_localizations.h"
#include "kit/navigation/navigator.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/home/home_card_style.h"
#include "kit/theme/text_colour.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace {

// Row painting, placement and the drop arithmetic all divide or multiply by this height, so each
// row has to be exactly this tall.
constexpr int kRowHeight = 62;
constexpr int kBarHeight = 56;
const QColor kRowColor = QColor::fromRgba(0xFF171719);

class BackButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || FocusFrame::shows(this)) {
            FocusFrame::paintDisc(p, this, QColor(255, 255, 255, 24));
        }
        QRectF icon((width() - 24) / 2.0, (height() - 24) / 2.0, 24, 24);
        // The chevron points left, so in right-to-left layouts it is mirrored about its own
        // centre; without the two translations it would flip around the widget's origin and land
        // outside the button.
        if (layoutDirection() == Qt::RightToLeft) {
            p.translate(icon.center());
            p.scale(-1, 1);
            p.translate(-icon.center());
        }
        HomeCardStyle::paintIcon(p, this, QStringLiteral("assets/images/svg/radix_chevron_left.svg"), icon, Qt::white);
    }
};

class DragHandle : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        HomeCardStyle::paintIcon(p, this, QStringLiteral("assets/images/svg/icon_drag_handle.svg"),
                                 QRectF((width() - 20) / 2.0, (height() - 20) / 2.0, 20, 20),
                                 underMouse() || FocusFrame::shows(this) ? QColor(Qt::white) : QColor::fromRgba(0xFF8D8E91));
    }
};

// One editor row: label, switch (or the locked note), drag handle; painted divider below.
class EditorRow : public QWidget {
public:
    EditorRow(const HomeEditorRow &row, bool last, QWidget *parent)
        : QWidget(parent)
        , m_last(last)
    {
        setObjectName(row.keyName);
        setFixedHeight(kRowHeight);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(row.label);
        auto *line = new QHBoxLayout(this);
        // The right margin is small because the handle carries its own padding: a 20 px icon
        // centred in 44 px leaves 12, which with these 4 puts the icon 16 px from the edge.
        line->setContentsMargins(20, 0, 4, 0);
        line->setSpacing(0);
        auto *label = new QLabel(row.label, this);
        // Plain text keeps a label that contains markup characters from being rendered as rich
        // text.
        label->setTextFormat(Qt::PlainText);
        label->setFont(HomeCardStyle::font(this, 16, QFont::Medium));
        setTextColour(label, Qt::white);
        label->setMinimumWidth(20);
        // Ignored drops the text width from the size hint, so a long label is cut off instead of
        // widening the row and pushing the switch and handle out.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->addWidget(label, 1);
        // A locked row gets a note in place of the switch, so toggle() returns null for it and
        // callers have to check.
        if (row.locked) {
            auto *note = new QLabel(S::of(parent).homeSectionAlwaysVisible(), this);
            note->setObjectName(QStringLiteral("home-section-always-visible"));
            note->setTextFormat(Qt::PlainText);
            note->setFont(HomeCardStyle::font(this, 13));
            setTextColour(note, QColor::fromRgba(0xFF8D8E91));
            line->addWidget(note);
        } else {
            m_switch = new HomeEditorSwitch(this);
            m_switch->setObjectName(row.toggleKey);
            m_switch->setAccessibleName(row.label);
            // Set without animation, so a rebuilt list shows its final state at once instead of
            // sliding each knob into place.
            m_switch->setValue(row.visible, false);
            line->addWidget(m_switch);
        }
        line->addSpacing(8);
        m_handle = new DragHandle(this);
        m_handle->setObjectName(row.dragKey);
        m_handle->setFixedSize(44, 48);
        m_handle->setCursor(Qt::OpenHandCursor);
        // The handle takes no keyboard focus; keyboard reordering works on the row itself, which
        // is the widget that eventFilter() looks up for key presses.
        m_handle->setFocusPolicy(Qt::NoFocus);
        // Hover tracking makes the button repaint when the pointer enters or leaves, which the
        // underMouse() test in its paintEvent() relies on.
        m_handle->setAttribute(Qt::WA_Hover);
        m_handle->setAccessibleName(S::of(parent).reorderItemSemantics(row.label));
        line->addWidget(m_handle);
    }
    HomeEditorSwitch *toggle() const { return m_switch; }
    QAbstractButton *handle() const { return m_handle; }
    bool last() const { return m_last; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), kRowColor);
        if (FocusFrame::shows(this))
            p.fillRect(rect(), QColor(255, 255, 255, 10));
        // The divider lies inside the row's own height, on its bottom pixel line, so it adds
        // nothing to the row spacing.
        if (!m_last)
            p.fillRect(QRect(0, height() - 1, width(), 1), QColor(255, 255, 255, 20));
    }

private:
    bool m_last;
    HomeEditorSwitch *m_switch = nullptr;
    QAbstractButton *m_handle = nullptr;
};

// The floating picture of a row shown during a drag. It holds a pixmap, not the row, so later
// changes to the row don't show in it. Blur, scale, corner radius and highlight all follow one
// eased value, m_t, from 0 (flat like a row) to 1 (fully lifted).
class ReorderProxy : public QWidget {
public:
    ReorderProxy(const QPixmap &picture, double lift, QWidget *parent)
        : QWidget(parent)
        , m_picture(picture)
    {
        setObjectName(QStringLiteral("home-editor-reorder-proxy"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setColor(QColor(0, 0, 0, 166));
        shadow->setOffset(0, 4);
        setGraphicsEffect(shadow);
        // Comes after setGraphicsEffect(), since setLift() finds the shadow through
        // graphicsEffect() and would otherwise leave its blur unset.
        setLift(lift);
    }
    void setLift(double value)
    {
        // Input outside 0 to 1 is clamped, then eased. A lift of 0.5 gives 1 - 0.5³ = 0.875, so
        // the blur radius becomes 24.5, the scale 1.007 and the corner radius 10.5.
        m_t = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(std::clamp(value, 0.0, 1.0));
        if (auto *shadow = static_cast<QGraphicsDropShadowEffect *>(graphicsEffect()))
            shadow->setBlurRadius(14 * m_t * 2);
        update();
    }
    double eased() const { return m_t; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const double scale = 1 + 0.008 * m_t;
        // The picture may hold more pixels than the row has logical units, for example twice as
        // many at a device pixel ratio of 2. The target is therefore measured in logical size,
        // while the source rectangle in drawPixmap() uses the pixmap's full pixel size.
        const QSizeF size = QSizeF(m_picture.deviceIndependentSize()) * scale;
        const QRectF r((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
        const double radius = 12 * m_t;
        QPainterPath path;
        path.addRoundedRect(r, radius, radius);
        p.fillPath(path, kRowColor);
        p.save();
        p.setClipPath(path);
        p.drawPixmap(r, m_picture, QRectF(m_picture.rect()));
        p.fillPath(path, QColor(255, 255, 255, int(0x0F * m_t)));
        p.restore();
        p.setPen(QPen(QColor(255, 255, 255, int(0x24 * m_t)), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }

private:
    QPixmap m_picture;
    double m_t = 0;
};

} // namespace

// Grabs the row as it looks now and returns a proxy owned by the parent, neither shown nor
// positioned; beginDrag() does both. The index is only stored as a property and doesn't affect the
// placement.
QWidget *buildHomeEditorReorderProxy(QWidget *row, int index, double lift, QWidget *parent)
{
    auto *proxy = new ReorderProxy(row->grab(), lift, parent);
    proxy->setProperty("reorderIndex", index);
    // The extra 4 px on each side leave room for the growth: a 680 px row at full lift is about
    // 685.4 px wide, under 3 px more per side.
    proxy->resize(row->size() + QSize(8, 8));
    return proxy;
}

// ---- Switch.

HomeEditorSwitch::HomeEditorSwitch(QWidget *parent)
    : QAbstractButton(parent)
    , m_animation(new QVariantAnimation(this))
{
    setCheckable(true);
    setFixedSize(44, 26);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    m_animation->setDuration(160);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        // m_position is the knob's place from 0 (off) to 1 (on) and is separate from the checked
        // state. A click flips the checked state by itself, but the knob moves only through
        // setValue().
        m_position = v.toDouble();
        update();
    });
}

void HomeEditorSwitch::setValue(bool on, bool animated)
{
    // setChecked() doesn't emit clicked(), so setting a value from code never reaches the handler
    // that rebuild() connects to that signal.
    setChecked(on);
    // A running animation would otherwise keep overwriting the position set below.
    m_animation->stop();
    if (animated) {
        // Starting from the current position lets a change of direction halfway continue from
        // where the knob is, without a jump.
        m_animation->setStartValue(m_position);
        m_animation->setEndValue(on ? 1.0 : 0.0);
        m_animation->start();
    } else {
        m_position = on ? 1 : 0;
        update();
    }
}

void HomeEditorSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor off = QColor::fromRgba(0xFF4A4B4F);
    const QColor on = QColor::fromRgba(0xFF0A84FF);
    const double t = m_position;
    const QColor track(int(off.red() + (on.red() - off.red()) * t), int(off.green() + (on.green() - off.green()) * t),
                       int(off.blue() + (on.blue() - off.blue()) * t));
    p.setPen(FocusFrame::shows(this) ? QPen(Qt::white, 1.5) : Qt::NoPen);
    p.setBrush(track);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 13, 13);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The knob is 22 px wide with 2 px of space at each end, so a 44 px switch leaves 18 px of
    // travel: x runs from 2 to 20 and is 11 halfway. Right-to-left layouts run the same path
    // backwards.
    const double travel = width() - 4 - 22;
    const double x = 2 + (rtl ? 1 - t : t) * travel;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(QRectF(x, 3, 22, 22));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, 2, 22, 22));
}

// ---- Page.

HomeLayoutEditorPage::HomeLayoutEditorPage(const QString &keyPrefix, const QString &title, const QString &hint, bool backTooltip,
                                           QWidget *parent)
    : QWidget(parent)
    , m_lift(new QVariantAnimation(this))
{
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto *bar = new QWidget(this);
    bar->setObjectName(keyPrefix + QStringLiteral("-bar"));
    bar->setFixedHeight(kBarHeight);
    auto *back = new BackButton(bar);
    back->setObjectName(keyPrefix + QStringLiteral("-back"));
    back->setFixedSize(44, 44);
    back->setCursor(Qt::PointingHandCursor);
    back->setFocusPolicy(Qt::StrongFocus);
    back->setAttribute(Qt::WA_Hover);
    if (backTooltip)
        back->setToolTip(QApplication::translate("QShortcut", "Back"));
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->maybePop();
    });
    m_back = back;
    auto *titleLabel = new QLabel(title, bar);
    titleLabel->setObjectName(keyPrefix + QStringLiteral("-title"));
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setFont(HomeCardStyle::font(this, 18, QFont::DemiBold));
    setTextColour(titleLabel, Qt::white);
    auto *barLine = new QHBoxLayout(bar);
    barLine->setContentsMargins(8, 0, 8, 0);
    barLine->addWidget(back);
    barLine->addWidget(titleLabel, 1);
    // Matches the width of the back button on the other side, so the title is centred in the bar
    // and not just in the space left over.
    barLine->addSpacing(44);
    page->addWidget(bar);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(keyPrefix + QStringLiteral("-scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    m_scroll->viewport()->setAutoFillBackground(false);
    // Created without a parent; setWidget() below hands it to the scroll area, which then owns it.
    m_body = new QWidget;
    m_body->setAutoFillBackground(false);
    auto *body = new QVBoxLayout(m_body);
    // resizeEvent() sets these margins again with the side space added, so the base values in both
    // places have to stay the same.
    body->setContentsMargins(20, 20, 20, 184);
    body->setSpacing(0);
    auto *hintLabel = new QLabel(hint, m_body);
    hintLabel->setTextFormat(Qt::PlainText);
    hintLabel->setWordWrap(true);
    hintLabel->setFont(HomeCardStyle::font(this, 14));
    setTextColour(hintLabel, QColor::fromRgba(0xFF8D8E91));
    body->addWidget(hintLabel);
    body->addSpacing(20);
    m_list = new QWidget(m_body);
    m_list->setObjectName(keyPrefix + QStringLiteral("-list"));
    body->addWidget(m_list);
    body->addStretch(1);
    m_scroll->setWidget(m_body);
    // Repeated on purpose: QScrollArea::setWidget() turns autoFillBackground on, and a filled body
    // would hide the black background and the card outline that the page paints behind it.
    m_body->setAutoFillBackground(false);
    page->addWidget(m_scroll, 1);

    m_lift->setDuration(200);
    m_lift->setStartValue(0.0);
    m_lift->setEndValue(1.0);
    connect(m_lift, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        // endDrag() deletes the proxy without stopping this animation, so a drag shorter than 200
        // ms leaves ticks that find no proxy.
        if (auto *proxy = static_cast<ReorderProxy *>(m_proxy.data()))
            proxy->setLift(v.toDouble());
    });
}

// Returns null for an index out of range. The accessors below lean on this, and their static_cast
// holds because rebuild() puts nothing but EditorRow objects in m_rows.
QWidget *HomeLayoutEditorPage::row(int index) const
{
    return index >= 0 && index < m_rows.size() ? m_rows.at(index) : nullptr;
}

HomeEditorSwitch *HomeLayoutEditorPage::toggle(int index) const
{
    auto *r = static_cast<EditorRow *>(row(index));
    return r ? r->toggle() : nullptr;
}

QWidget *HomeLayoutEditorPage::dragHandle(int index) const
{
    auto *r = static_cast<EditorRow *>(row(index));
    return r ? r->handle() : nullptr;
}

bool HomeLayoutEditorPage::hasDivider(int index) const
{
    auto *r = static_cast<EditorRow *>(row(index));
    return r && !r->last();
}

void HomeLayoutEditorPage::rebuild()
{
    // The focused row is remembered by object name, its keyName, because the widgets are about to
    // be deleted and the row's index may differ in the new list.
    const QString focused = [this] {
        for (QWidget *r : std::as_const(m_rows))
            if (r->hasFocus())
                return r->objectName();
        return QString();
    }();
    qDeleteAll(m_rows);
    m_rows.clear();
    const QList<HomeEditorRow> rows = currentRows();
    for (int i = 0; i < rows.size(); ++i) {
        auto *r = new EditorRow(rows.at(i), i == rows.size() - 1, m_list);
        // The row is filtered for its key presses and the handle for its mouse events.
        r->installEventFilter(this);
        r->handle()->installEventFilter(this);
        if (HomeEditorSwitch *sw = r->toggle())
            connect(sw, &QAbstractButton::clicked, this, [this, i] {
                // The row goes when the list rebuilds; the change runs after this click.
                QTimer::singleShot(0, this, [this, i] { toggleRow(i); });
            });
        // A child added to a parent that is already visible stays hidden until it is shown.
        r->show();
        m_rows.append(r);
    }
    // An empty list gets height 0, which also makes paintEvent() leave out the card outline.
    m_list->setFixedHeight(int(rows.size()) * kRowHeight);
    layoutRows();
    for (QWidget *r : std::as_const(m_rows))
        if (!focused.isEmpty() && r->objectName() == focused)
            r->setFocus();
}

// Puts each row in the slot of its index, which also undoes the shifts made by dragTo(). The mask
// depends on the list's current size, so this has to run again whenever the width or the number of
// rows changes.
void HomeLayoutEditorPage::layoutRows()
{
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows[i]->setGeometry(0, i * kRowHeight, m_list->width(), kRowHeight);
    // A clip to the card's corners.
    QPainterPath path;
    path.addRoundedRect(QRectF(m_list->rect()), 18, 18);
    m_list->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void HomeLayoutEditorPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The content column is at most 720 px wide.
    const int side = std::max(0, (width() - 720) / 2);
    // The base margins lie within the 720 px. A page 1000 px wide gives side = 140 and margins of
    // 160, which leaves 680 px for the list; at 720 px or less, side is 0.
    m_body->layout()->setContentsMargins(20 + side, 20, 20 + side, 184);
    // Deferred because the layout may not have given the list its new width yet, and layoutRows()
    // reads that width.
    QTimer::singleShot(0, this, [this] { layoutRows(); });
}

void HomeLayoutEditorPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.fillRect(QRect(0, 0, width(), kBarHeight), QColor(0, 0, 0, 245));
    // The card outline around the list.
    if (m_list && m_list->height() > 0) {
        const QRect r(m_list->mapTo(this, QPoint(0, 0)), m_list->size());
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 255, 255, 20), 1));
        p.setBrush(Qt::NoBrush);
        // Moving the rectangle out by half a pixel puts the 1 px line just outside the list, where
        // the rows, painted later, don't cover it.
        p.drawRoundedRect(QRectF(r).adjusted(-0.5, -0.5, 0.5, 0.5), 18, 18);
    }
}

// Converts a y position in the list to a slot. With five rows, 200 / 62 gives slot 3, while
// positions above or below the list clamp to 0 and 4. An empty list gives 0.
int HomeLayoutEditorPage::dropIndexFor(int listY) const
{
    return std::clamp(listY / kRowHeight, 0, std::max(0, int(m_rows.size()) - 1));
}

void HomeLayoutEditorPage::beginDrag(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    m_dragIndex = index;
    m_dragTarget = index;
    delete m_proxy;
    m_proxy = buildHomeEditorReorderProxy(m_rows.at(index), index, 0, m_list);
    // The offset of 4 px centres the proxy, which is 8 px larger than the row in both directions,
    // over the row's place.
    m_proxy->move(-4, index * kRowHeight - 4);
    m_proxy->show();
    m_proxy->raise();
    // The row is hidden, not removed, so the indexes in m_rows stay valid for the whole drag.
    m_rows.at(index)->setVisible(false);
    m_lift->stop();
    m_lift->setDirection(QAbstractAnimation::Forward);
    m_lift->start();
}

void HomeLayoutEditorPage::dragTo(int listY)
{
    if (m_dragIndex < 0 || !m_proxy)
        return;
    // Centres the lifted row on the pointer and keeps it within the list. With five rows the list
    // is 310 px high, so a pointer at 400 gives top = 248 and the last slot, 4.
    const int top = std::clamp(listY - kRowHeight / 2, 0, std::max(0, m_list->height() - kRowHeight));
    m_proxy->move(-4, top - 4);
    m_dragTarget = dropIndexFor(top + kRowHeight / 2);
    // The other rows make room where the lifted one would land.
    for (int i = 0, slot = 0; i < m_rows.size(); ++i) {
        if (i == m_dragIndex)
            continue;
        // Skips the slot reserved for the lifted row. Dragging row 1 to slot 3 of five puts rows
        // 0, 2 and 3 in slots 0, 1 and 2, and row 4 in slot 4. The target is thus the index the
        // row has after the move, not an insertion point in the old list.
        if (slot == m_dragTarget)
            ++slot;
        m_rows[i]->move(0, slot * kRowHeight);
        ++slot;
    }
}

void HomeLayoutEditorPage::endDrag()
{
    // A release without a started drag, such as a plain click on the handle, ends here.
    if (m_dragIndex < 0)
        return;
    // Copied before the fields are cleared, as the queued call below runs when the drag state is
    // already reset.
    const int from = m_dragIndex;
    const int to = m_dragTarget;
    m_dragIndex = -1;
    m_dragTarget = -1;
    delete m_proxy;
    if (QWidget *r = row(from))
        r->setVisible(true);
    // Restores the old order on screen; a new one appears only once the queued reorderRows() has
    // taken effect.
    layoutRows();
    // A drop where the row was lifted changes nothing.
    if (to >= 0 && to != from)
        QTimer::singleShot(0, this, [this, from, to] { reorderRows(from, to); });
}

void HomeLayoutEditorPage::moveRow(int index, int delta)
{
    const int to = index + delta;
    // Moving the first row up or the last row down does nothing; positions don't wrap around.
    if (index < 0 || index >= m_rows.size() || to < 0 || to >= m_rows.size())
        return;
    QTimer::singleShot(0, this, [this, index, to] {
        reorderRows(index, to);
        // Keyboard focus follows the moved row.
        if (QWidget *moved = row(to))
            moved->setFocus();
    });
}

bool HomeLayoutEditorPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The cast pointer is only compared with the entries, so a watched object that isn't a row
        // simply gives -1.
        const int index = int(m_rows.indexOf(static_cast<QWidget *>(watched)));
        if (index >= 0 && (key->modifiers() & Qt::AltModifier) && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            moveRow(index, key->key() == Qt::Key_Up ? -1 : 1);
            // The key is consumed even when moveRow() refuses the move at either end of the list.
            return true;
        }
    }
    // Null for a row, which is a plain QWidget, so the loop is skipped and a row's other events
    // take the default path.
    auto *handle = qobject_cast<QAbstractButton *>(watched);
    int handleIndex = -1;
    for (int i = 0; handle && i < m_rows.size(); ++i)
        if (static_cast<EditorRow *>(m_rows.at(i))->handle() == handle)
            handleIndex = i;
    if (handleIndex < 0)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_pressIndex = handleIndex;
            m_pressPos = mouse->globalPosition().toPoint();
            handle->setCursor(Qt::ClosedHandCursor);
        }
        // Mouse events stop here, so the button never enters its own pressed state or emits
        // clicked() from the mouse.
        return true;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_pressIndex < 0)
            return true;
        // The drag starts only after the pointer has travelled the platform's drag distance,
        // horizontal and vertical added together: 6 px across and 4 px down reach a distance of
        // 10. The same event then goes on to dragTo(), so the proxy jumps to the pointer at once.
        if (m_dragIndex < 0 && (mouse->globalPosition().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
            beginDrag(m_pressIndex);
        // The global position is mapped into the list on each move, so the drop slot stays right
        // even if the list has scrolled since the press.
        if (m_dragIndex >= 0)
            dragTo(m_list->mapFromGlobal(mouse->globalPosition().toPoint()).y());
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_pressIndex = -1;
        handle->setCursor(Qt::OpenHandCursor);
        endDrag();
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}
