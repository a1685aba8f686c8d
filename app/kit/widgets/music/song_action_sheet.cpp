/*
 * Builds the song action sheets and carries the chosen row back to the caller. songSheetRows picks
 * and orders the options, SongActionSheet lays them out under a header, and a click makes it emit
 * the row's index. showKitSheet turns that signal into a pop of the sheet's route with the index
 * as its value, and showSongActionSheet looks the index up in its own copy of the options once the
 * route has completed. The list the sheet was built from and the list given to showSongActionSheet
 * must therefore have the same order. KitSheetFrame supplies the keyboard handling, focus and
 * panel painting.
 */
#include "kit/widgets/music/song_action_sheet.h"
#include "kit/widgets/music/kit_sheet_frame.h"
#include "kit/widgets/music/sheet_messages.h"
#include "kit/widgets/music/sheet_row_button.h"
#include "kit/widgets/music/song_action_option.h"
#include "kit/widgets/music/song_sheet_parts.h"
#include "kit/widgets/music/streaming_service_page.h"

#include "kit/navigation/navigator.h"
#include "kit/theme/pixel_font.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/bottom_sheet.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/service_failure_route.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/common/ui_text.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

class Divider : public QWidget {
public:
    Divider(const QColor &colour, QWidget *parent)
        : QWidget(parent)
        , m_colour(colour)
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // An invalid colour means none was given. The theme is then asked at paint time, not
        // stored when the divider is made.
        p.fillRect(rect(), m_colour.isValid() ? m_colour : ThemePalette::of(this).divider);
    }

private:
    QColor m_colour;
};

// A painted row: the icon at the reading side, then the label; it lights on hover and focus.
class OptionRow : public SheetRowButton {
public:
    OptionRow(const QString &label, const SongActionOption &option, const SongActionSheetLook &look, QWidget *parent)
        : SheetRowButton(look.hover, parent)
        , m_look(look)
        , m_asset(option.iconAsset)
        , m_textRtl(layoutDirection() == Qt::RightToLeft)
    {
        setText(label);
        setAccessibleName(label);
        setFixedHeight(look.rowHeight);
        // A service that can tell whether an asset exists is asked that. Otherwise the icon is
        // made once here and counts as found when it is not null. With neither function the row
        // has no icon.
        found = look.hasIcon ? look.hasIcon(m_asset) : look.icon && !look.icon(m_asset, look.iconSize, devicePixelRatioF()).isNull();
    }
    // Read by SongActionSheet after construction to fill m_iconsFound, and by paintEvent to avoid
    // asking for an icon known to be missing.
    bool found = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        if (m_look.antialias)
            p.setRenderHint(QPainter::Antialiasing);
        // A disabled row never lights up, whatever the pointer or the focus does.
        if (isEnabled() && (underMouse() || FocusFrame::shows(this) || (m_look.lightWhenDown && isDown())))
            p.fillRect(rect(), m_look.hover);
        // Set before the icon and the label are drawn, so both are dimmed alike.
        if (!isEnabled())
            p.setOpacity(0.4);
        const bool rtl = isRightToLeft();
        const int side = m_look.iconSize;
        // Centred in the height: a row of 52 with an icon of 22 puts its top at 15. In a
        // right-to-left row 360 wide with a margin of 20, the icon then moves to x = 360 - 20 - 22
        // = 318.
        QRect icon(m_look.rowMargin, (height() - side) / 2, side, side);
        if (rtl)
            icon.moveLeft(width() - m_look.rowMargin - side);
        const QPixmap pixmap = found && m_look.icon ? m_look.icon(m_asset, side, devicePixelRatioF()) : QPixmap();
        // The whole pixmap is scaled into the logical icon box, so a pixmap made larger for a
        // dense screen still fills the same space.
        if (!pixmap.isNull())
            p.drawPixmap(QRectF(icon), pixmap, QRectF(pixmap.rect()));
        else if (m_look.missingIcon)
            m_look.missingIcon(p, icon);
        const int start = m_look.rowMargin + side + m_look.iconGap;
        // With a width of 360, margin 20, icon 22 and gap 14, the text starts at 56 and is 284
        // wide. Mirrored, it runs from 20 to 304, which leaves the same gap of 14 before the icon
        // at 318.
        const int textWidth = width() - start - m_look.rowMargin;
        const QRect box = rtl ? QRect(m_look.rowMargin, 0, textWidth, height()) : QRect(start, 0, textWidth, height());
        QFont font = pixelFont(m_look.rowFont ? this->font() : QFont(), m_look.labelPx, QFont::Normal);
        p.setFont(font);
        p.setPen(m_look.labelColour);
        if (m_look.fixedTextSide) {
            // As a label draws it: the side of its making, the direction of its script.
            const int flags = Qt::AlignVCenter | Qt::AlignAbsolute | (m_textRtl ? Qt::AlignRight : Qt::AlignLeft)
                              | (text().isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
            p.drawText(box, flags, text());
        } else {
            // The side was already chosen from the direction, so AlignAbsolute is needed to stop
            // Qt from swapping left and right a second time.
            p.drawText(box, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                       p.fontMetrics().elidedText(text(), Qt::ElideRight, box.width()));
        }
    }

private:
    // A reference, not a copy: it must point at the look the sheet itself stores, not at a
    // temporary one.
    const SongActionSheetLook &m_look;
    QString m_asset;
    bool m_textRtl;
};

// Moves the focus among a sheet's rows with the arrow keys; false for any other key.
bool moveSheetRowFocus(const QList<QAbstractButton *> &rows, QKeyEvent *event)
{
    if (rows.isEmpty() || (event->key() != Qt::Key_Down && event->key() != Qt::Key_Up))
        return false;
    // Stays -1 when no row has the focus, as when the frame itself holds it after showing.
    int current = -1;
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i)->hasFocus())
            current = i;
    const int last = int(rows.size()) - 1;
    const int step = event->key() == Qt::Key_Down ? 1 : -1;
    // Without a focused row, Down goes to the first and Up to the last. Otherwise the index moves
    // by one and stops at the ends without wrapping: with three rows, Down on index 2 gives 3,
    // which is bound back to 2.
    rows.at(current < 0 ? (step > 0 ? 0 : last) : qBound(0, current + step, last))->setFocus(Qt::TabFocusReason);
    return true;
}

} // namespace

SheetRowButton::SheetRowButton(const QColor &hover, QWidget *parent)
    : QAbstractButton(parent)
    , m_hover(hover)
{
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the button when the pointer enters or leaves; the highlight in paintEvent
    // depends on it.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
}

void SheetRowButton::paintEvent(QPaintEvent *)
{
    if (underMouse() || FocusFrame::shows(this)) {
        QPainter p(this);
        p.fillRect(rect(), m_hover);
    }
}

void SheetRowButton::keyPressEvent(QKeyEvent *event)
{
    // Enter is offered to FocusFrame first. What it does not take goes to the Qt button, which
    // handles Space.
    if (!FocusFrame::clickOnEnter(this, event))
        QAbstractButton::keyPressEvent(event);
}

QList<SongActionOption> songSheetRows(const SongActionSheetArgs &args, const std::function<SongSheetDefaultRows()> &defaults,
                                      SongSheetOrder order)
{
    QList<SongActionOption> rows;
    // A list given by the caller replaces the defaults completely: defaults() is not called, and
    // neither showFavoriteAction nor the order applies to it.
    if (args.options) {
        rows = *args.options;
    } else {
        SongSheetDefaultRows given = defaults();
        // An emptied option has an empty label, and the loop below leaves out rows without a
        // label. The same rule drops any default the service did not fill in.
        if (!args.showFavoriteAction)
            given.favorite = {};
        // Pointers into the local `given`, so reordering copies no option. The usual order is
        // queue, favorite, playlist, artist, album; keepFirst gives favorite, playlist, queue,
        // artist, album.
        QList<SongActionOption *> ordered{&given.addToQueue, &given.favorite, &given.addToPlaylist};
        if (order == SongSheetOrder::keepFirst)
            ordered = {&given.favorite, &given.addToPlaylist, &given.addToQueue};
        ordered << &given.artist << &given.album;
        for (SongActionOption *row : ordered)
            if (!row->label.isEmpty())
                rows.append(std::move(*row));
    }
    // Added after either kind of list, without the check for an empty label.
    rows.append(args.additionalOptions);
    return rows;
}

QString sheetErrorText(const QString &text, const QString &fallback, bool trim)
{
    static const QString prefix = QStringLiteral("Exception: ");
    QString shown = trim ? text.trimmed() : text;
    if (shown.startsWith(prefix))
        shown = shown.mid(prefix.size());
    // Removing the prefix can bare more blanks: "Exception:  timeout" with two spaces leaves "
    // timeout", which this second trim turns into "timeout".
    if (trim)
        shown = shown.trimmed();
    return shown.isEmpty() ? fallback : shown;
}

SheetMessages SheetMessages::toasts(QPointer<QWidget> page)
{
    // The page is held by QPointer, so a message that arrives after the page has been destroyed is
    // dropped. The flag for success or failure is ignored, as both look the same in a toast.
    return SheetMessages([page](bool, const QString &text) {
        if (page)
            ToastUtils::show(page, text);
    });
}

bool SheetMessages::failed(const ServiceFailure &failure, const QString &text) const
{
    return ServiceFailureRoute::showActionFailure(failure, text, [this](const QString &shown) { say(false, shown); });
}

bool takeSheetSongId(const SheetMessages &said, QString &id, const QString &missing)
{
    // Trims the caller's own string, so after a true result the id can be used as it stands.
    id = id.trimmed();
    if (id.isEmpty())
        said.failed(missing);
    return !id.isEmpty();
}

QLabel *sheetTextLabel(const QString &text, int px, QFont::Weight weight, const QColor &colour, QWidget *parent)
{
    QLabel *label = StreamingServicePage::label(text, px, weight, colour, parent);
    // Ignoring the width hint keeps a long title from widening the sheet or pushing its neighbours
    // aside.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

QWidget *newSheetDivider(const QColor &colour, QWidget *parent) { return new Divider(colour, parent); }

void paintSheetHelpMark(QPainter &painter, const QRectF &box, const QPen &pen, int px)
{
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Pulled in by 1.5 on each side so that a pen up to 3 wide stays inside the box; a box of 24
    // gives a circle of 21.
    painter.drawEllipse(box.adjusted(1.5, 1.5, -1.5, -1.5));
    painter.setFont(pixelFont(QFont(), px, QFont::Bold));
    painter.drawText(box, Qt::AlignCenter, QStringLiteral("?"));
}

QStringList sheetRowNames(const KitSheetFrame &sheet)
{
    QStringList names;
    // Relies on the accessible name. OptionRow sets it to its label, while a row the service draws
    // itself must set its own to be named here.
    for (const QAbstractButton *row : sheet.rows())
        names.append(row->accessibleName());
    return names;
}

QString sheetCoverLetter(const QString &title)
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("S");
    return trimmed.at(0).isHighSurrogate() && trimmed.size() > 1 ? trimmed.left(2) : trimmed.left(1);
}

void popSheetIfCurrent(QWidget *sheet, const QVariant &value)
{
    Navigator *owner = Navigator::of(sheet);
    // Navigator, route and page are each checked before use, so a sheet outside a navigator, or
    // one whose route is no longer on top, leaves the stack alone.
    if (owner && owner->currentRoute() && owner->currentRoute()->page() && owner->currentRoute()->page()->isAncestorOf(sheet))
        owner->pop(value);
}

QWidget *newSongSheetHeader(const SongActionSheetHeader &header, const SongActionSheetLook &look, QWidget *parent, QLabel *above,
                            QWidget *trailing)
{
    auto *top = new QWidget(parent);
    auto *line = new QHBoxLayout(top);
    line->setContentsMargins(look.headerMargins);
    line->setSpacing(12);
    if (header.cover)
        line->addWidget(header.cover(top));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(look.textSpacing);
    // This stretch and its twin after the texts share the spare height equally, which centres the
    // texts beside the cover.
    if (look.centreTexts)
        texts->addStretch(1);
    const auto makeLabel = [&look](const QString &text, bool isTitle, QWidget *parent) {
        return look.label ? look.label(text, isTitle, parent) : new QLabel(text, parent);
    };
    // `above` and `trailing` may come with another parent or none; being placed in this layout
    // makes them children of the header.
    if (above)
        texts->addWidget(above);
    QLabel *title = makeLabel(header.title, true, top);
    title->setObjectName(look.titleName);
    texts->addWidget(title);
    if (!header.subtitle.trimmed().isEmpty()) {
        QLabel *subtitle = makeLabel(header.subtitle, false, top);
        if (!look.subtitleName.isEmpty())
            subtitle->setObjectName(look.subtitleName);
        texts->addWidget(subtitle);
    }
    if (look.centreTexts)
        texts->addStretch(1);
    // The stretch factor gives the texts the width left over by the cover and the trailing widget.
    line->addLayout(texts, 1);
    if (trailing)
        line->addWidget(trailing, 0, Qt::AlignTop);
    return top;
}

// The base class takes its settings from `look` before the member moves it away, since bases are
// initialised first. From then on the body must use m_look, as the parameter has been emptied.
SongActionSheet::SongActionSheet(const SongActionSheetHeader &header, const QList<SongActionOption> &options, SongActionSheetLook look,
                                 QWidget *parent)
    : KitSheetFrame(look, parent)
    , m_look(std::move(look))
    , m_hasSubtitle(!header.subtitle.trimmed().isEmpty())
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(m_look.margins);
    column->setSpacing(0);
    column->addWidget(newSongSheetHeader(header, m_look, this));
    column->addWidget(newSheetDivider(m_look.divider, this));

    // m_labels, m_iconsFound and m_rows grow by one entry per option, so one index means the same
    // row in all three and in `options`.
    for (int i = 0; i < options.size(); ++i) {
        const SongActionOption &option = options.at(i);
        const QString label = localizedUiText(this, option.label);
        m_labels.append(label);
        QAbstractButton *row = nullptr;
        if (m_look.row) {
            row = m_look.row(label, option, this);
            // A row drawn by the service is counted as having its icon, because the sheet cannot
            // look inside it.
            m_iconsFound.append(true);
        } else {
            // Gets the member m_look because the row keeps a reference to it for every later
            // paint.
            auto *painted = new OptionRow(label, option, m_look, this);
            m_iconsFound.append(painted->found);
            row = painted;
        }
        // The name is a pattern whose %1 becomes the index, so "row%1" names the first row "row0".
        if (!m_look.rowName.isEmpty())
            row->setObjectName(m_look.rowName.arg(i));
        if (!option.enabled) {
            row->setEnabled(false);
            row->setToolTip(localizedUiText(this, option.disabledReason));
        }
        // The index is captured by value and stays tied to this option. A disabled button emits no
        // click, so a disabled option is not chosen this way.
        connect(row, &QAbstractButton::clicked, this, [this, i] { Q_EMIT chosen(i); });
        m_rows.append(row);
        column->addWidget(row);
    }
    if (m_look.bottomSpacing > 0)
        column->addSpacing(m_look.bottomSpacing);
}

QSize SongActionSheet::sizeHint() const
{
    // A hint of 360 by 140 with five rows of 52 gives 360 by 400. Rows drawn by the service count
    // with the same rowHeight, so theirs should match it.
    return QSize(m_look.hint.width(), m_look.hint.height() + int(m_rows.size()) * m_look.rowHeight);
}

KitSheetFrame::KitSheetFrame(const KitSheetLook &look, QWidget *parent)
    : QWidget(parent)
    , m_paintPanel(look.paintPanel)
    , m_focusOnShow(look.focusOnShow)
    , m_shown(look.shown)
{
    setObjectName(look.objectName);
    if (look.ownPanel)
        setBottomSheetPaintsOwnPanel(this);
    setMaximumWidth(look.maxWidth);
}

void KitSheetFrame::paintEvent(QPaintEvent *)
{
    if (m_paintPanel)
        m_paintPanel(this);
}

void KitSheetFrame::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Focus goes to the frame itself, so the arrow keys and Escape work before any row has been
    // focused.
    if (m_focusOnShow)
        setFocus(Qt::OtherFocusReason);
    if (m_shown)
        m_shown(this);
}

void KitSheetFrame::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Asks through maybePop instead of popping directly. Escape is used up here even when no
        // navigator is found.
        if (Navigator *owner = Navigator::of(this))
            owner->maybePop();
        return;
    }
    if (!moveSheetRowFocus(m_rows, event))
        QWidget::keyPressEvent(event);
}

void paintRoundedSheetPanel(QWidget *sheet, const QColor &panel, const QColor &handle, int handleWidth, int below)
{
    QPainter p(sheet);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QRectF r(sheet->rect());
    // The shape reaches `below` past the widget, where painting is clipped. With a radius of 18, a
    // value of 18 or more hides the lower curves fully.
    path.addRoundedRect(r.adjusted(0, 0, 0, below), 18, 18);
    p.fillPath(path, panel);
    p.setPen(Qt::NoPen);
    p.setBrush(handle);
    // The handle is centred, 8 from the top and 4 high; its radius of 2 rounds the ends into half
    // circles.
    p.drawRoundedRect(QRectF(r.center().x() - handleWidth / 2, 8, handleWidth, 4), 2, 2);
}

RouteFuture showKitSheet(QWidget *context, const QString &routeName, std::function<KitSheetFrame *()> build)
{
    return showAppBottomSheet(context, [build]() -> QWidget * {
        KitSheetFrame *sheet = build();
        // The sheet is both sender and context, so the connection goes away with it. The index
        // travels as the route's result.
        QObject::connect(sheet, &KitSheetFrame::chosen, sheet, [sheet](int index) { popSheetIfCurrent(sheet, index); });
        return sheet;
    }, true, RouteSettings{routeName, {}});
}

RouteFuture showSongActionSheet(QWidget *context, QList<SongActionOption> options, const QString &routeName,
                                std::function<SongActionSheet *()> build)
{
    RouteFuture future = showKitSheet(context, routeName, std::move(build));
    // The options are copied into the callback, because it runs after the sheet, and perhaps the
    // caller's list, has gone.
    future.then(context, [options](const QVariant &result) {
        bool ok = false;
        const int index = result.toInt(&ok);
        // A dismissed sheet gives an invalid value, which toInt would turn into 0. Without these
        // checks, dismissing would run the first row's action.
        if (!result.isValid() || !ok || index < 0 || index >= options.size())
            return;
        const SongActionOption &option = options.at(index);
        if (option.enabled && option.action)
            option.action();
    });
    return future;
}
