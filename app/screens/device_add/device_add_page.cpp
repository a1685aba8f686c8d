/*
 * Holds the behaviour shared by the add-device pages: back handling, focus, background, routes and
 * small painted widgets. The back key, the mouse's back button and the app bar's arrow meet in
 * requestBack, which asks the page's willPop before it pops; a pop asked of the route reaches the
 * same willPop and backRefused through DeviceAddPageRoute. Pages are handed over as builders,
 * which the push and replace helpers wrap in such a route. Pictures and colours are looked up
 * while painting, so the widgets keep no themed copies.
 */
#include "screens/device_add/device_add_page.h"
#include "kit/widgets/common/focus_frame.h"
#include "screens/device_add/device_add_app_bar.h"
#include "screens/device_add/device_add_icon_button.h"
#include "screens/device_add/device_add_picture.h"
#include "screens/device_add/device_add_scroll_area.h"

#include "kit/navigation/navigator.h"
#include "screens/shell/back_key_dispatcher.h"
#include "screens/shell/main_tab_view.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/themed_label.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>

DeviceAddPage::DeviceAddPage(QWidget *parent)
    : QWidget(parent)
    , m_column(new QWidget(this))
{
    m_column->setObjectName(QStringLiteral("deviceAddColumn"));
    // Strong focus lets a click on an empty part of the page take the keyboard too, so back keys
    // keep reaching keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
}

// Searches the navigator's routes for this page instead of storing a pointer, so the answer is
// null before the page is on the stack and after it has left.
Route *DeviceAddPage::route() const
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return nullptr;
    const QList<Route *> routes = navigator->routes();
    for (Route *r : routes)
        if (r->page() == this)
            return r;
    return nullptr;
}

void DeviceAddPage::requestBack()
{
    Route *r = route();
    // Only the top route answers: a page covered by a dialog leaves the key to the dialog.
    if (!r || !r->isCurrent())
        return;
    // willPop is asked before canPop, so a page that is alone on the stack can still refuse and
    // get backRefused. If it agrees with nothing below it, the request ends without effect.
    if (!willPop()) {
        backRefused();
        return;
    }
    Navigator *navigator = r->navigator();
    if (navigator && navigator->canPop())
        navigator->pop();
}

void DeviceAddPage::keyPressEvent(QKeyEvent *event)
{
    if (BackKeyDispatcher::isBackKey(event)) {
        event->accept();
        requestBack();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DeviceAddPage::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::BackButton) {
        event->accept();
        requestBack();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void DeviceAddPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The page takes the keyboard unless something inside it already has it, so back keys arrive.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible())
            return;
        QWidget *focused = QApplication::focusWidget();
        if (!focused || !isAncestorOf(focused))
            setFocus(Qt::OtherFocusReason);
    });
}

void DeviceAddPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The column has no layout above it, so its place is worked out here on each resize.
    m_column->setGeometry(MainTabView::contentColumnFor(rect()));
}

void DeviceAddPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const ThemePalette p = ThemePalette::of(this);
    painter.fillRect(rect(), p.pageBackground);
    AppAssets::paintCovering(painter, ThemeProvider::pageBackgroundPictureFor(p.theme), size(), devicePixelRatioF());
}

// Only wraps the builder, without calling it; the lambda turns the DeviceAddPage pointer into the
// QWidget pointer the base route takes.
DeviceAddPageRoute::DeviceAddPageRoute(PageBuilder builder, const QString &name)
    : AppPageRoute([builder = std::move(builder)]() -> QWidget * { return builder(); }, AppRouteChrome::standard,
                   AppRouteMotion::standard, BottomBarBehavior::hidden, RouteSettings{name, {}})
{
}

bool DeviceAddPageRoute::willPop()
{
    auto *p = qobject_cast<DeviceAddPage *>(page());
    if (!p || p->willPop())
        return true;
    p->backRefused();
    return false;
}

RouteFuture pushDeviceAddPage(QWidget *context, DeviceAddPageRoute::PageBuilder builder, const QString &name)
{
    Navigator *navigator = Navigator::rootOf(context);
    // The lock is tried only when there is a navigator. On either failure the builder is not run,
    // and the completed future lets a waiting caller go on.
    if (!navigator || !AppNavigator::_tryLockTransition(navigator, AppRouteMotion::standard))
        return RouteFuture::completed();
    return navigator->push(new DeviceAddPageRoute(std::move(builder), name));
}

// A null page, a page off the stack and a route without a navigator all give false with nothing
// changed. Unlike the push above, this takes no transition lock.
bool replaceWithDeviceAddPage(DeviceAddPage *page, DeviceAddPageRoute::PageBuilder builder, const QString &name)
{
    Route *current = page ? page->route() : nullptr;
    Navigator *navigator = current ? current->navigator() : nullptr;
    if (!navigator)
        return false;
    navigator->replace(current, new DeviceAddPageRoute(std::move(builder), name));
    return true;
}

ThemedLabel *centredLabel(const QString &text, ThemedLabel::Role role, QWidget *parent, const char *name)
{
    auto *label = new ThemedLabel(text, role, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

AppButton *wideButton(const QString &text, AppButton::Kind kind, QWidget *parent, const QString &name)
{
    auto *button = new AppButton(text, kind, parent);
    button->setObjectName(name);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

DeviceAddIconButton::DeviceAddIconButton(const QString &asset, const QString &accessibleName, QWidget *parent)
    : QAbstractButton(parent)
    , m_asset(asset)
{
    setAccessibleName(accessibleName);
    setToolTip(accessibleName);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the button, but a click does not move the focus to it, so the page keeps the
    // keyboard.
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(40, 40);
}

void DeviceAddIconButton::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown() || underMouse()) {
        FocusFrame::paintDisc(painter, this, isDown() ? p.rowPressed : p.rowHover);
    }
    const QColor color = isEnabled() ? p.primaryText : p.iconDisabled;
    if (m_asset.isEmpty()) {
        QPainterPath chevron;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const double cx = width() / 2.0;
        const double cy = height() / 2.0;
        // d flips the chevron about the centre. In the 40 px button the centre is 20, 20: d = 1
        // draws 24,12 to 16,20 to 24,28, pointing left, and d = -1 draws 16,12 to 24,20 to 16,28,
        // pointing right.
        const double d = rtl ? -1 : 1;
        chevron.moveTo(cx + 4 * d, cy - 8);
        chevron.lineTo(cx - 4 * d, cy);
        chevron.lineTo(cx + 4 * d, cy + 8);
        painter.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(chevron);
        return;
    }
    const QSize icon(22, 22);
    const QPixmap picture = AppAssets::pixmap(m_asset, icon, devicePixelRatioF(), color);
    if (!picture.isNull())
        painter.drawPixmap(QPointF((width() - icon.width()) / 2.0, (height() - icon.height()) / 2.0), picture);
}

DeviceAddAppBar::DeviceAddAppBar(const QString &title, bool showBack, QWidget *parent)
    : QWidget(parent)
    , m_back(new DeviceAddIconButton(QString(), QStringLiteral("Back"), this))
    , m_title(new ThemedLabel(title, ThemedLabel::Role::title, this))
    , m_titleRow(new QHBoxLayout)
    , m_row(new QHBoxLayout(this))
    , m_trailingSlot(new QWidget(this))
{
    setObjectName(QStringLiteral("deviceAddAppBar"));
    setFixedHeight(kHeight);
    m_back->setObjectName(QStringLiteral("deviceAddBack"));
    m_title->setObjectName(QStringLiteral("deviceAddTitle"));
    m_row->setContentsMargins(8, 0, 8, 0);
    m_row->setSpacing(0);
    // Both ends keep the same width, so the title stays centred.
    auto *leading = new QWidget(this);
    leading->setFixedWidth(48);
    auto *leadingLayout = new QHBoxLayout(leading);
    leadingLayout->setContentsMargins(0, 0, 0, 0);
    leadingLayout->addWidget(m_back);
    leadingLayout->addStretch(1);
    m_trailingSlot->setFixedWidth(48);
    auto *trailingLayout = new QHBoxLayout(m_trailingSlot);
    trailingLayout->setContentsMargins(0, 0, 0, 0);
    trailingLayout->addStretch(1);
    m_titleRow->setContentsMargins(0, 0, 0, 0);
    m_titleRow->setSpacing(8);
    m_titleRow->addStretch(1);
    m_titleRow->addWidget(m_title);
    m_titleRow->addStretch(1);
    m_row->addWidget(leading);
    m_row->addLayout(m_titleRow, 1);
    m_row->addWidget(m_trailingSlot);
    // Hiding the arrow leaves its 48 px holder in the row, so the title does not shift.
    m_back->setVisible(showBack);
    connect(m_back, &QAbstractButton::clicked, this, &DeviceAddAppBar::backRequested);
}

void DeviceAddAppBar::setShowBack(bool show)
{
    m_back->setVisible(show);
}

bool DeviceAddAppBar::showsBack() const
{
    // isVisible would also be false while the bar itself is not on screen yet; isHidden tells just
    // whether the arrow was hidden.
    return !m_back->isHidden();
}

// The row holds stretch, title, stretch at 0, 1 and 2, so inserting at 2 pushes the last stretch
// to 3 and the title and widget are centred together.
void DeviceAddAppBar::setTitleAccessory(QWidget *widget)
{
    // After the title, inside the centred group.
    m_titleRow->insertWidget(2, widget);
}

void DeviceAddAppBar::setTrailing(QWidget *widget)
{
    m_trailingSlot->layout()->addWidget(widget);
}

DeviceAddPicture::DeviceAddPicture(const QString &asset, const QSize &size, const QString &fallback, QWidget *parent)
    : QWidget(parent)
    , m_asset(asset)
    , m_fallback(fallback)
    , m_size(size)
{
    setFixedSize(size);
}

void DeviceAddPicture::setTintedByTheme(bool tinted)
{
    m_tinted = tinted;
    update();
}

void DeviceAddPicture::paintEvent(QPaintEvent *)
{
    const QColor tint = m_tinted ? ThemePalette::of(this).primaryText : QColor();
    QPixmap picture = AppAssets::pixmap(m_asset, size(), devicePixelRatioF(), tint);
    // The fallback is tried only after the main picture failed and when one was given; if both
    // fail nothing is drawn, though the widget keeps its fixed size.
    if (picture.isNull() && !m_fallback.isEmpty())
        picture = AppAssets::pixmap(m_fallback, size(), devicePixelRatioF(), tint);
    if (picture.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture);
}

DeviceAddScrollArea::DeviceAddScrollArea(QWidget *content, QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // What lies behind (a sheet, a page) shows through.
    viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    // setWidget takes ownership of the content and installs this area as its event filter, which
    // is what makes eventFilter below see the content's layout requests.
    setWidget(content);
}

QSize DeviceAddScrollArea::sizeHint() const
{
    const QSize content = widget() ? widget()->sizeHint() : QSize();
    return QSize(content.width(), heightForWidth(content.width()));
}

// The area's own size, not the viewport's (whose resize also comes here), which the bar narrows.
void DeviceAddScrollArea::_scrollOnlyWhenTooShort()
{
    // Content that needs 300 px at the full width gets no bar in an area 300 px high, and a bar
    // when needed at 299 px.
    setVerticalScrollBarPolicy(heightForWidth(width()) <= height() ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

void DeviceAddScrollArea::resizeEvent(QResizeEvent *event)
{
    // Decided before the base class lays out the viewport, so that it works with the right bar
    // policy.
    _scrollOnlyWhenTooShort();
    QScrollArea::resizeEvent(event);
}

bool DeviceAddScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    // The content asks for a new layout when its texts change.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        _scrollOnlyWhenTooShort();
    return QScrollArea::eventFilter(watched, event);
}

int DeviceAddScrollArea::heightForWidth(int width) const
{
    QWidget *content = widget();
    if (!content)
        return 0;
    return content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
}
