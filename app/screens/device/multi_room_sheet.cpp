/*
 * Implements the sheet that picks the devices of a group, laid over the whole window with a
 * blurred picture of the page behind it. show() opens it and queues a discovery, whose result
 * becomes the device rows; toggling rows changes m_selected, and confirm or unlink awaits the
 * caller's callback. m_discovering, m_message and m_devices decide what the list shows, while
 * m_busy locks the sheet during a save or an unlink. Each coroutine checks after its await that
 * the sheet still exists and is open. Every ending goes through _close, which emits finished once
 * and schedules the deletion.
 */
#include "screens/device/multi_room_sheet.h"
#include "screens/device/multi_room_prototype_device.h"
#include "data/models/multi_room_state.h"

#include "core/utils/monotonic_clock.h"
#include "core/utils/task_utils.h"
#include "generated/l10n/app_localizations.h"
#include "screens/shell/back_key_dispatcher.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/app_scroll_behavior.h"
#include "kit/widgets/common/focus_frame.h"

#include <QtCore/QPointer>
#include <QtCore/QPropertyAnimation>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace {

// The turning reload picture of the sheet: one clockwise turn every 800 ms while it lives.
class MultiRoomSpinner : public QWidget {
    Q_OBJECT
public:
    explicit MultiRoomSpinner(const QColor &color, QWidget *parent = nullptr);
    void setColor(const QColor &color);
    QSize sizeHint() const override { return QSize(18, 18); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    // The angle is worked out from this moment and not by counting ticks, so late repaints make
    // the turn coarser but not slower.
    qint64 m_startMs;
};

constexpr int kRowHeight = 60;
constexpr double kPanelHeightFraction = 0.66;
const QString kReload = QStringLiteral("assets/images/multiroom_prototype/reload.svg");
const QString kCheck = QStringLiteral("assets/images/multiroom_prototype/check.svg");

// Puts the address before the text. An address that is empty or only spaces gives the text alone,
// without a stray separator.
QString withIpAddress(const QString &address, const QString &text)
{
    const QString ip = address.trimmed();
    return ip.isEmpty() ? text : ip + QStringLiteral(" · ") + text;
}

// A plain text line of the sheet.
class SheetText : public QWidget {
public:
    SheetText(const QString &text, QFont font, bool secondary, QWidget *parent)
        : QWidget(parent)
        , m_text(text)
        , m_font(std::move(font))
        , m_secondary(secondary)
    {
        // Only the height is fixed, by the font plus 4 pixels; the width comes from the layout,
        // and the text is shortened to it when painted. The accessible name keeps the full text.
        setFixedHeight(QFontMetrics(m_font).height() + 4);
        setAccessibleName(text);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        painter.setFont(m_font);
        painter.setPen(m_secondary ? p.secondaryText : p.primaryText);
        painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeading, QFontMetrics(m_font).elidedText(m_text, Qt::ElideRight, width()));
    }

private:
    QString m_text;
    QFont m_font;
    bool m_secondary;
};

// One device row: name, subtitle and the selection circle; the current device's is locked.
class DeviceRow : public QAbstractButton {
public:
    DeviceRow(const QString &name, const QString &subtitle, bool locked, QWidget *parent)
        : QAbstractButton(parent)
        , m_subtitle(subtitle)
        , m_locked(locked)
    {
        setText(name);
        // A locked row can't be checked, focused or hovered, yet paintEvent draws it as selected:
        // the current device belongs to the group whatever the user picks.
        setCheckable(!locked);
        setFixedHeight(kRowHeight);
        setAttribute(Qt::WA_Hover);
        setCursor(locked ? Qt::ArrowCursor : Qt::PointingHandCursor);
        setFocusPolicy(locked ? Qt::NoFocus : Qt::TabFocus);
        setAccessibleName(name + QStringLiteral(", ") + subtitle);
    }
    QSize sizeHint() const override { return QSize(300, kRowHeight); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        QColor fill = p.surfaceAlt;
        if (!m_locked && isEnabled() && (isDown() || underMouse() || FocusFrame::shows(this)))
            fill = p.rowHover;
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        // The 3 pixels left free above and below make the gap between rows, since the list itself
        // has no spacing: a 60 pixel row shows a 54 pixel card.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0, 3, 0, -3), 12, 12);
        // Centre of a circle of radius 11, 16 pixels from the trailing edge. In a row 400 wide
        // that is x = 373, or x = 27 for right-to-left layouts.
        const double circleX = rtl ? 16 + 11 : width() - 16 - 11;
        const QPointF centre(circleX, height() / 2.0);
        const bool selected = m_locked || isChecked();
        if (m_locked) {
            painter.setBrush(p.iconDisabled);
            painter.drawEllipse(centre, 11, 11);
        } else if (selected) {
            painter.setBrush(p.accent);
            painter.drawEllipse(centre, 11, 11);
        } else {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(p.iconSecondary, 1.6));
            // Radius 10 and not 11, because half of the 1.6 pen lies outside it: the ring reaches
            // 10.8 and looks as large as the filled circle.
            painter.drawEllipse(centre, 10, 10);
        }
        if (selected) {
            const QPixmap check = AppAssets::pixmap(kCheck, QSize(14, 14), devicePixelRatioF(), m_locked ? p.secondaryText : p.onAccent);
            painter.drawPixmap(centre - QPointF(7, 7), check);
        }
        // Keeps 50 pixels free on the circle's side: 16 margin, 22 circle and 12 gap. A row 400
        // wide leaves 334 for the text.
        const QRect text = rtl ? rect().adjusted(16 + 22 + 12, 8, -16, -8) : rect().adjusted(16, 8, -(16 + 22 + 12), -8);
        const QFont nameFont = p.bodyFont();
        const QFont small = p.captionFont();
        // Set after the circle is drawn, so a row disabled during a save fades only its texts. The
        // locked row stays at full strength.
        painter.setOpacity(isEnabled() || m_locked ? 1.0 : 0.55);
        painter.setFont(nameFont);
        painter.setPen(p.primaryText);
        const int nameHeight = QFontMetrics(nameFont).height();
        const int smallHeight = QFontMetrics(small).height();
        // Centres both lines and the 2 pixels between them as one block. With 44 pixels of height
        // and lines of 20 and 16, 3 remain above, so the name starts at 8 + 3 = 11.
        const int top = text.top() + (text.height() - nameHeight - smallHeight - 2) / 2;
        painter.drawText(QRect(text.left(), top, text.width(), nameHeight), Qt::AlignVCenter | Qt::AlignLeading,
                         QFontMetrics(nameFont).elidedText(this->text(), Qt::ElideRight, text.width()));
        painter.setFont(small);
        painter.setPen(p.secondaryText);
        painter.drawText(QRect(text.left(), top + nameHeight + 2, text.width(), smallHeight), Qt::AlignVCenter | Qt::AlignLeading,
                         QFontMetrics(small).elidedText(m_subtitle, Qt::ElideRight, text.width()));
    }

private:
    QString m_subtitle;
    bool m_locked;
};

// A footer or message button with an optional spinner before its text.
class SheetButton : public QAbstractButton {
public:
    enum class Kind { primary, secondary, text };
    SheetButton(Kind kind, QWidget *parent)
        : QAbstractButton(parent)
        , m_kind(kind)
    {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::TabFocus);
        setFixedHeight(kind == Kind::text ? 32 : 46);
        m_spinner = new MultiRoomSpinner(QColor(Qt::white), this);
        m_spinner->hide();
    }
    void setSpinning(bool spinning)
    {
        m_spinner->setVisible(spinning);
        update();
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(ThemePalette::of(this).buttonFont());
        // 40 is the padding of both sides together; 26 is the spinner's 18 plus its gap of 8, the
        // same sum that paintEvent uses.
        return QSize(metrics.horizontalAdvance(text()) + 40 + (m_spinner->isVisible() ? 26 : 0), height());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = m_kind == Kind::primary ? p.accent : (m_kind == Kind::secondary ? p.surfaceAlt : QColor(Qt::transparent));
        QColor ink = m_kind == Kind::primary ? p.onAccent : (m_kind == Kind::secondary ? p.destructive : p.accent);
        // Disabled is tested before hover and press, so a locked button doesn't light up under the
        // pointer. The text kind keeps its transparent fill in that state.
        if (!isEnabled()) {
            fill = m_kind == Kind::text ? fill : p.surface;
            ink = p.iconDisabled;
        } else if (isDown() || underMouse() || FocusFrame::shows(this)) {
            fill = m_kind == Kind::text ? p.rowHover : fill.lighter(110);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        const QFont font = p.buttonFont();
        painter.setFont(font);
        painter.setPen(ink);
        const int textWidth = QFontMetrics(font).horizontalAdvance(text());
        const int spin = m_spinner->isVisible() ? 18 + 8 : 0;
        // Centres spinner and text as one block. Width 200 with a text of 80 gives start 47:
        // spinner at 47 and text at 73, or, right to left, text at 47 and spinner at 135.
        const int start = (width() - textWidth - spin) / 2;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        if (m_spinner->isVisible()) {
            // The spinner takes the ink chosen for this paint, so it matches the disabled state
            // too. setColor repaints only on a real change, which keeps this call from causing
            // endless repaints.
            m_spinner->setColor(ink);
            m_spinner->move(rtl ? width() - start - 18 : start, (height() - 18) / 2);
        }
        const QRect textRect(rtl ? start : start + spin, 0, textWidth + 2, height());
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignHCenter, text());
    }

private:
    Kind m_kind;
    MultiRoomSpinner *m_spinner;
};

} // namespace

// ---- Spinner.

MultiRoomSpinner::MultiRoomSpinner(const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
    , m_startMs(MonotonicClock::elapsedMilliseconds())
{
    setObjectName(QStringLiteral("multi_room_reload_svg"));
    setFixedSize(18, 18);
    // Lets clicks on the picture reach the button under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *timer = new QTimer(this);
    // At 16 ms a full turn of 800 ms has about 50 steps of 7.2 degrees.
    timer->setInterval(16);
    connect(timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    timer->start();
}

void MultiRoomSpinner::setColor(const QColor &color)
{
    if (color != m_color) {
        m_color = color;
        update();
    }
}

void MultiRoomSpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The remainder makes the turn start over: 1000 ms after the start it is 200 / 800 = 0.25, a
    // rotation of 90 degrees.
    const double turn = double((MonotonicClock::elapsedMilliseconds() - m_startMs) % 800) / 800.0;
    // The origin moves to the middle so that the picture turns about its own centre; the drawing
    // offset of minus half the size puts it back in place.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(turn * 360.0);
    const QPixmap icon = AppAssets::pixmap(kReload, size(), devicePixelRatioF(), m_color);
    painter.drawPixmap(QPointF(-width() / 2.0, -height() / 2.0), icon);
}

// ---- Sheet.

MultiRoomPrototypeSheetDialog *MultiRoomPrototypeSheetDialog::show(QWidget *context, Args args)
{
    // Parented to the top-level window rather than to the context, so the sheet covers everything
    // and not just the page that asked for it.
    QWidget *window = context->window();
    auto *dialog = new MultiRoomPrototypeSheetDialog(window, std::move(args));
    // Fades in over 200 ms; the effect goes once the sheet is fully shown.
    auto *fade = new QGraphicsOpacityEffect(dialog);
    fade->setOpacity(0);
    dialog->setGraphicsEffect(fade);
    auto *animation = new QPropertyAnimation(fade, "opacity", dialog);
    animation->setDuration(200);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // Dropping the effect also deletes it, and the sheet then paints directly instead of through
    // an offscreen picture.
    QObject::connect(animation, &QPropertyAnimation::finished, dialog, [dialog] { dialog->setGraphicsEffect(nullptr); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    // Needs the qualified name, because the static show() declared here hides the inherited one.
    dialog->QWidget::show();
    dialog->raise();
    // Key events go to the focused widget, so without this keyPressEvent wouldn't see Escape until
    // the user clicked into the sheet.
    dialog->setFocus();
    // A discovery runs every time the sheet opens, after its first frame.
    QTimer::singleShot(0, dialog, [dialog] { dialog->_discover(); });
    // The sheet deletes itself after finished, so a caller that keeps this pointer has to watch
    // for its destruction.
    return dialog;
}

MultiRoomPrototypeSheetDialog::MultiRoomPrototypeSheetDialog(QWidget *window, Args args)
    : QWidget(window)
    , m_args(std::move(args))
{
    setObjectName(QStringLiteral("multiRoomSheet"));
    setAccessibleName(S::of(window).multiRoomBarrierClose());
    setFocusPolicy(Qt::StrongFocus);
    // Above every route: Escape and back come here first, wherever the focus was left.
    BackKeyDispatcher::markWindowOverlay(this);
    // The page behind, grabbed once before the sheet covers it and blurred by scaling.
    const QImage page = window->grab().toImage();
    if (!page.isNull()) {
        // The detail lost in shrinking is what makes the blur: 1400 by 700 becomes 100 by 50 and
        // is stretched back. The lower limit of 1 keeps a tiny window from giving an empty
        // picture.
        const QSize small(std::max(1, page.width() / 14), std::max(1, page.height() / 14));
        m_backdrop = page.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .scaled(page.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    m_devices = m_args.initialDevices;
    // A discovery is queued for every opening: the sheet shows it running from its first frame.
    m_discovering = true;
    // m_initialSelected holds the members as last reported, m_selected the user's working copy.
    // Toggles change only the second.
    m_initialSelected = m_args.initialSelection;
    m_selected = m_args.initialSelection;
    setGeometry(window->rect());
    // The sheet lies in no layout, so it learns of a new window size only through eventFilter.
    window->installEventFilter(this);

    const S &s = S::of(window);
    const ThemePalette p = ThemePalette::of(window);
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("multiRoomSheetPanel"));
    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(6);
    const bool edit = m_args.mode == MultiRoomPrototypeSheetMode::edit;
    column->addWidget(new SheetText(edit ? s.multiRoomEditTitle() : s.multiRoomTitle(), p.headlineFont(), false, m_panel));
    column->addWidget(new SheetText(s.multiRoomSubtitle(), p.captionFont(), true, m_panel));
    column->addSpacing(10);
    column->addWidget(new SheetText(s.multiRoomSectionCurrentDevice(), p.captionFont(), true, m_panel));
    // Not added to m_rows, so neither toggling nor the busy lock touches the current device's row.
    column->addWidget(new DeviceRow(m_args.currentDevice.name, withIpAddress(m_args.currentDevice.ipAddress, s.multiRoomPrimaryDeviceLocked()),
                                    true, m_panel));
    column->addSpacing(8);
    column->addWidget(new SheetText(s.multiRoomSectionAvailableDevices(), p.captionFont(), true, m_panel));
    m_listHost = new QWidget;
    m_list = new QVBoxLayout(m_listHost);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    // The list lies on the sheet's own card, not on the window colour (light text on near-white otherwise).
    column->addWidget(AppScrollBehavior::clearColumn(m_listHost, m_panel), 1);

    auto *footer = new QHBoxLayout;
    footer->setSpacing(12);
    // The unlink button exists only in edit mode; elsewhere m_unlinkButton stays null, and
    // _updateButtons tests for that.
    if (edit) {
        auto *unlink = new SheetButton(SheetButton::Kind::secondary, m_panel);
        unlink->setObjectName(QStringLiteral("multiRoomUnlinkButton"));
        unlink->setText(s.multiRoomUnlink());
        connect(unlink, &QAbstractButton::clicked, this, &MultiRoomPrototypeSheetDialog::_unlinkAll);
        m_unlinkButton = unlink;
        footer->addWidget(unlink, 2);
    }
    auto *confirm = new SheetButton(SheetButton::Kind::primary, m_panel);
    confirm->setObjectName(QStringLiteral("multiRoomConfirmButton"));
    connect(confirm, &QAbstractButton::clicked, this, &MultiRoomPrototypeSheetDialog::_submit);
    m_confirm = confirm;
    footer->addWidget(confirm, 3);
    column->addSpacing(8);
    column->addLayout(footer);
    // These three calls come last because they need the panel, the list layout and the confirm
    // button made above.
    _layoutPanel();
    _rebuildList();
    _updateButtons();
}

// Places the panel at the bottom centre. In a window of 1000 by 800 with a width limit of 600 it
// gets 600 by 528 at x = 200, y = 272.
void MultiRoomPrototypeSheetDialog::_layoutPanel()
{
    if (!m_panel)
        return;
    const int width = std::min(ThemePalette::of(this).maxSheetWidth, this->width());
    const int height = int(std::round(this->height() * kPanelHeightFraction));
    m_panel->setGeometry((this->width() - width) / 2, this->height() - height, width, height);
}

void MultiRoomPrototypeSheetDialog::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _layoutPanel();
}

bool MultiRoomPrototypeSheetDialog::eventFilter(QObject *watched, QEvent *event)
{
    // setGeometry leads to resizeEvent, which lays the panel out again. The event is only
    // observed: the window still handles it itself.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

QString MultiRoomPrototypeSheetDialog::confirmText() const
{
    return m_confirm->text();
}

// Shows one of four contents, tested in this order: the running search, a message with retry, the
// devices, or the text that there are none. Call it after changing any of the fields behind them,
// followed by _updateButtons.
void MultiRoomPrototypeSheetDialog::_rebuildList()
{
    // Takes everything out, including the closing stretch, which has no widget. Deletion is
    // deferred because a click on retry gets here while that very button is still handling its
    // signal.
    while (QLayoutItem *item = m_list->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    m_rows.clear();
    // The old retry button goes with its row, so the pointer is cleared and set again only when a
    // message is shown.
    m_retry = nullptr;
    const S &s = S::of(this);
    const ThemePalette p = ThemePalette::of(this);
    if (m_discovering) {
        auto *row = new QWidget(m_listHost);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(4, 12, 4, 12);
        line->addWidget(new MultiRoomSpinner(p.secondaryText, row));
        line->addWidget(new SheetText(s.multiRoomSearching(), p.bodyFont(), true, row), 1);
        m_list->addWidget(row);
    } else if (m_message) {
        auto *row = new QWidget(m_listHost);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(4, 12, 4, 12);
        line->addWidget(new SheetText(*m_message, p.bodyFont(), true, row), 1);
        auto *retry = new SheetButton(SheetButton::Kind::text, row);
        retry->setObjectName(QStringLiteral("multiRoomRetryButton"));
        retry->setText(s.retry());
        connect(retry, &QAbstractButton::clicked, this, &MultiRoomPrototypeSheetDialog::_discover);
        m_retry = retry;
        line->addWidget(retry);
        m_list->addWidget(row);
    } else if (!m_devices.isEmpty()) {
        for (const MultiRoomPrototypeDevice &device : std::as_const(m_devices)) {
            // The status follows the reported membership, not the tick: a device just ticked still
            // reads as available, and a member just unticked keeps its ready or pending text.
            const QString status = m_initialSelected.contains(device.id)
                                       ? (device.isReady ? s.multiRoomStatusReady() : s.multiRoomStatusPending())
                                       : s.multiRoomStatusAvailableToJoin();
            auto *row = new DeviceRow(device.name.trimmed().isEmpty() ? device.ipAddress : device.name,
                                      withIpAddress(device.ipAddress, status), false, m_listHost);
            row->setChecked(m_selected.contains(device.id));
            // The handler keeps a copy of the id, since the next discovery replaces m_devices.
            const QString id = device.id;
            connect(row, &QAbstractButton::clicked, this, [this, id] { _toggle(id); });
            m_rows.append(row);
            m_list->addWidget(row);
        }
    } else {
        auto *row = new QWidget(m_listHost);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(4, 12, 4, 12);
        line->addWidget(new SheetText(s.multiRoomNoDevices(), p.bodyFont(), true, row), 1);
        m_list->addWidget(row);
    }
    m_list->addStretch(1);
}

void MultiRoomPrototypeSheetDialog::_updateButtons()
{
    const S &s = S::of(this);
    // Both actions set m_busy; m_unlinking tells them apart, so only the pressed button shows its
    // spinner.
    const bool saving = m_busy && !m_unlinking;
    // The member is typed as a plain button, and the cast holds because the constructor stores
    // nothing but a SheetButton in it. The same goes for the unlink button.
    auto *confirm = static_cast<SheetButton *>(m_confirm);
    confirm->setText(saving ? s.multiRoomConnecting()
                            : (m_args.mode == MultiRoomPrototypeSheetMode::create ? s.multiRoomConfirmLink() : s.multiRoomSaveChanges()));
    confirm->setSpinning(saving);
    // An empty selection can't be saved, so an existing group is dissolved through unlink and not
    // by unticking every device. A running search or a message blocks saving as well.
    confirm->setEnabled(!m_selected.isEmpty() && !m_busy && !m_discovering && !m_message);
    if (m_unlinkButton) {
        auto *unlink = static_cast<SheetButton *>(m_unlinkButton);
        unlink->setEnabled(!m_busy);
        unlink->setSpinning(m_unlinking);
    }
    for (QAbstractButton *row : std::as_const(m_rows))
        row->setEnabled(!m_busy);
}

void MultiRoomPrototypeSheetDialog::_toggle(const QString &id)
{
    if (m_busy)
        return;
    // New ids go to the end, so the list handed to submit follows the order in which the user
    // ticked.
    if (m_selected.contains(id))
        m_selected.removeAll(id);
    else
        m_selected.append(id);
    // A clicked row has already flipped its own tick; writing all ticks from m_selected keeps that
    // list the one authority. While a search or message is shown there are no rows and the loop
    // does nothing.
    for (int i = 0; i < m_rows.size() && i < m_devices.size(); ++i)
        m_rows[i]->setChecked(m_selected.contains(m_devices[i].id));
    _updateButtons();
}

// Entry for both the opening and the retry button. It doesn't test m_discovering: the constructor
// has already set that flag, so a test would stop the first run.
void MultiRoomPrototypeSheetDialog::_discover()
{
    if (m_busy || m_closed)
        return;
    runDetached(_runDiscovery(), QStringLiteral("MultiRoomSheet discovery"));
}

QCoro::Task<> MultiRoomPrototypeSheetDialog::_runDiscovery()
{
    // The sheet may be destroyed while the callback is awaited; this guard turns null then, where
    // a bare this would dangle.
    QPointer<MultiRoomPrototypeSheetDialog> self(this);
    m_discovering = true;
    m_message.reset();
    _rebuildList();
    _updateButtons();
    MultiRoomPrototypeDiscoveryResult result;
    bool failed = false;
    try {
        // Without a refresh callback the empty result stands, which ends in the text that there
        // are no devices.
        if (m_args.refresh)
            result = co_await m_args.refresh();
    } catch (const std::exception &) {
        failed = true;
    }
    // self has to be tested first, because m_closed is itself a member of the sheet. The second
    // test covers a sheet that is closed but still waits for its deletion.
    if (!self || m_closed)
        co_return;
    // A thrown error becomes an ordinary message. As with a message from the callback, m_devices
    // and the selection stay as they were, ready for a retry.
    if (failed) {
        result = MultiRoomPrototypeDiscoveryResult{};
        result.message = S::of(this).multiRoomDiscoveryFailed();
    }
    m_discovering = false;
    m_message = result.message;
    if (!result.message) {
        m_devices = result.devices;
        // The user's toggles survive a discovery that brings back the same members.
        if (!MultiRoomState::sameIdSet(result.selectedDeviceIds, m_initialSelected))
            m_selected = result.selectedDeviceIds;
        // Replaced only after the comparison, which needs the old members. With members a and b
        // and c ticked by the user, a report of a and b keeps all three; a report of a alone
        // resets the selection to a.
        m_initialSelected = result.selectedDeviceIds;
        // A toggle of a device no longer offered is forgotten.
        QStringList kept;
        // Keeps the order of m_selected and drops repeats: a, b, c against offered devices c and a
        // leaves a, c.
        for (const QString &id : std::as_const(m_selected))
            for (const MultiRoomPrototypeDevice &d : std::as_const(m_devices))
                if (d.id == id && !kept.contains(id))
                    kept.append(id);
        m_selected = kept;
    }
    // The new rows start enabled, so _updateButtons must follow: an unlink may have begun during
    // the search, and its lock has to cover them too.
    _rebuildList();
    _updateButtons();
}

void MultiRoomPrototypeSheetDialog::_submit()
{
    if (m_busy || m_closed || m_selected.isEmpty())
        return;
    runDetached(_runSubmit(m_selected), QStringLiteral("MultiRoomSheet submit"));
}

// Takes the ids by value, so the coroutine owns them across the await and reports in its result
// exactly the set it sent.
QCoro::Task<> MultiRoomPrototypeSheetDialog::_runSubmit(QStringList ids)
{
    QPointer<MultiRoomPrototypeSheetDialog> self(this);
    // Set before the first suspension, so a second click finds the sheet busy and starts nothing.
    m_busy = true;
    _updateButtons();
    bool ok = false;
    try {
        // A missing callback and a thrown std::exception both count as a refusal, which leaves the
        // sheet open.
        ok = m_args.submit ? co_await m_args.submit(ids) : false;
    } catch (const std::exception &) {
        ok = false;
    }
    if (!self || m_closed)
        co_return;
    if (ok) {
        // Calls _close directly, because requestClose refuses while m_busy is set.
        _close(MultiRoomPrototypeSheetResult::saved(ids));
        co_return;
    }
    // After a refusal the selection is untouched and the buttons work again, so the user can retry
    // or close.
    m_busy = false;
    _updateButtons();
}

void MultiRoomPrototypeSheetDialog::_unlinkAll()
{
    if (m_busy || m_closed || m_args.mode != MultiRoomPrototypeSheetMode::edit)
        return;
    runDetached(_runUnlink(), QStringLiteral("MultiRoomSheet unlink"));
}

QCoro::Task<> MultiRoomPrototypeSheetDialog::_runUnlink()
{
    QPointer<MultiRoomPrototypeSheetDialog> self(this);
    m_busy = true;
    // Must be set before _updateButtons; otherwise the confirm button would show the spinner and
    // the connecting text.
    m_unlinking = true;
    _updateButtons();
    bool ok = false;
    try {
        ok = m_args.unlink ? co_await m_args.unlink() : false;
    } catch (const std::exception &) {
        ok = false;
    }
    if (!self || m_closed)
        co_return;
    if (ok) {
        _close(MultiRoomPrototypeSheetResult{true, {}});
        co_return;
    }
    m_busy = false;
    m_unlinking = false;
    _updateButtons();
}

// The way out for the backdrop and the back key. Returns whether the sheet closed; listeners of
// finished then get no result, which tells a cancel from a save or an unlink.
bool MultiRoomPrototypeSheetDialog::requestClose()
{
    if (m_busy || m_closed)
        return false;
    _close(std::nullopt);
    return true;
}

void MultiRoomPrototypeSheetDialog::_close(std::optional<MultiRoomPrototypeSheetResult> result)
{
    if (m_closed)
        return;
    // Set before the signal, so a listener that asks to close again can't cause a second finished.
    m_closed = true;
    hide();
    Q_EMIT finished(result);
    // Deferred because the call may come from the sheet's own mouse or key handler, which still
    // uses the object after returning from here.
    deleteLater();
}

void MultiRoomPrototypeSheetDialog::mousePressEvent(QMouseEvent *event)
{
    // A tap on the dimmed backdrop closes the sheet, unless a save or an unlink runs.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        requestClose();
    // Accepted wherever the press fell, so it doesn't travel on to the window behind the sheet.
    event->accept();
}

void MultiRoomPrototypeSheetDialog::keyPressEvent(QKeyEvent *event)
{
    if (BackKeyDispatcher::isBackKey(event)) {
        requestClose();
        // Accepted even when requestClose refuses; otherwise a back key pressed during a save
        // would move on to the parent widget.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Paints from back to front: page picture, scrim, panel card. The picture is stretched to the
// current size, so it still fills the sheet after a resize without a new grab.
void MultiRoomPrototypeSheetDialog::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_backdrop.isNull())
        painter.drawImage(rect(), m_backdrop);
    painter.fillRect(rect(), p.scrim);
    const QRectF panel = QRectF(m_panel->geometry());
    QPainterPath path;
    const double r = p.sheetRadius;
    // The path reaches one radius below the panel, which ends at the window's bottom edge. The
    // lower rounded corners are thus cut off and only the upper two show.
    path.addRoundedRect(panel.adjusted(0, 0, 0, r), r, r);
    painter.setPen(Qt::NoPen);
    painter.setBrush(p.card);
    painter.drawPath(path);
}

#include "multi_room_sheet.moc"
