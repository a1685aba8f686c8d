/*
 * Draws the row of tab buttons and turns mouse and key input into position signals. setTabs()
 * drives it: a changed page list rebuilds the buttons, then colours and selection are pushed into
 * them, and each button fades its own pill. Presses and taps travel back from the buttons through
 * the bar's signals, carrying a position in the row rather than a page index. The same code
 * supplies the accessible interface for these buttons and for two other painted controls of the
 * chrome.
 */
#include "screens/shell/bottom_chrome_tab_bar.h"

#include "kit/navigation/animation_controller.h"
#include "generated/l10n/app_localizations.h"
#include "kit/theme/pixel_font.h"
#include "screens/shell/bottom_chrome_tab_icons.h"

#include <QtGui/QAccessible>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QHBoxLayout>

namespace {

constexpr int kIconSize = 24;
constexpr QRgb kGrey = 0xFF8A8F99;

QString tabLabel(const QObject *context, int pageIndex)
{
    const S &s = S::of(context);
    switch (pageIndex) {
    case 0: return s.tabHome();
    case 1: return s.tabDiscover();
    case 2: return s.tabDevice();
    case 3: return s.search(); // the catalogue holds the Search tab label under "search"
    default: return s.tabSettings();
    }
}

// The chrome's painted buttons are announced as buttons; a tab button also as checked when selected.
class ChromeAccessibleButton : public QAccessibleWidget {
public:
    explicit ChromeAccessibleButton(QWidget *w)
        : QAccessibleWidget(w, QAccessible::Button)
    {
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (auto *tab = qobject_cast<_BottomChromeTabButton *>(widget())) {
            s.checkable = true;
            s.checked = tab->isSelected();
            s.selected = tab->isSelected();
        }
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
};

// Matches tab buttons by class name and the other two controls by object name, so renaming any of
// them loses the button role. Null leaves the widget to other factories.
QAccessibleInterface *chromeAccessibleFactory(const QString &className, QObject *object)
{
    auto *w = qobject_cast<QWidget *>(object);
    if (!w)
        return nullptr;
    if (className == QLatin1String("_BottomChromeTabButton") || w->objectName() == QLatin1String("bottom-chrome-handle")
        || w->objectName() == QLatin1String("home-volume-toggle"))
        return new ChromeAccessibleButton(w);
    return nullptr;
}

void installAccessibility()
{
    // A function-local static runs its initialiser once, so the factory is registered a single
    // time however many buttons call this.
    static const bool installed = [] {
        QAccessible::installFactory(chromeAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

void installBottomChromeAccessibility()
{
    installAccessibility();
}

_BottomChromeTabButton::_BottomChromeTabButton(int pageIndex, int position, QWidget *parent)
    : QWidget(parent)
    , m_pageIndex(pageIndex)
    , m_position(position)
    , m_pill(new AnimationController(100, 100, this))
{
    setObjectName(QStringLiteral("bottom-chrome-tab-") + QString::number(pageIndex));
    // Reached with the Tab key; a mouse click does not move focus here.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    installAccessibility();
    connect(m_pill, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
}

void _BottomChromeTabButton::setLabel(const QString &label)
{
    m_label = label;
    updateAccessibility();
    update();
}

void _BottomChromeTabButton::setSelected(bool selected, bool animated)
{
    // Returns when the selection is unchanged and the pill is either at its end value or still
    // animating, so a repeated setTabs() does not restart the fade.
    if (m_selected == selected && (m_pill->isAnimating() || m_pill->value() == (selected ? 1.0 : 0.0)))
        return;
    // Set before updateAccessibility(), because state() reports isSelected() to assistive tools
    // that react to the change.
    m_selected = selected;
    if (!animated)
        m_pill->setValue(selected ? 1.0 : 0.0);
    else if (selected)
        m_pill->forward();
    else
        m_pill->reverse();
    updateAccessibility();
    update();
}

void _BottomChromeTabButton::setColors(const QColor &selected, const QColor &unselected)
{
    m_selectedColor = selected;
    m_unselectedColor = unselected;
    update();
}

void _BottomChromeTabButton::updateAccessibility()
{
    setAccessibleName(m_label);
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.checked = true;
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void _BottomChromeTabButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = m_selected ? m_selectedColor : m_unselectedColor;
    const QFont font = [this] {
        QFont f = pixelFont(this->font(), 11, m_selected ? QFont::DemiBold : QFont::Normal);
        return f;
    }();
    const QFontMetrics fm(font);
    // Icon, 3 px gap and label are centred as one block. With a 58 px button (the 70 px bar less
    // its 12 px bottom margin) and a 14 px font height, the block is 41 px and top is 8, so the
    // label starts at 35 and the pill spans 3 to 54.
    const int contentHeight = kIconSize + 3 + fm.height();
    const int top = (height() - contentHeight) / 2;

    const double pill = m_pill->value();
    if (pill > 0.0) {
        // The fill keeps the selected colour while fading out, although icon and label switch to
        // the unselected colour at once. Halfway through, at 0.5, its alpha is 0.06.
        QColor fill = m_selectedColor;
        fill.setAlphaF(0.12 * pill);
        // Hugs the icon and label; wide buttons (a wide window) keep the pill compact.
        const double pillWidth = std::min(double(width() - 8), std::max(64.0, double(fm.horizontalAdvance(m_label) + 24)));
        // A 30 px label gives max(64, 54) = 64 px; in a 70 px button an 80 px label gives min(62,
        // 104) = 62 px.
        QRectF r((width() - pillWidth) / 2.0, top - 5, pillWidth, contentHeight + 10);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    }

    const QPixmap icon = BottomChromeTabIcons::pixmap(BottomChromeTabIcons::assetName(m_pageIndex, m_selected),
                                                      QSize(kIconSize, kIconSize), devicePixelRatioF(), color);
    p.drawPixmap(QPointF((width() - kIconSize) / 2.0, top), icon);
    p.setFont(font);
    p.setPen(color);
    const QRect textRect(2, top + kIconSize + 3, width() - 4, fm.height());
    p.drawText(textRect, Qt::AlignHCenter | Qt::AlignVCenter, fm.elidedText(m_label, Qt::ElideRight, textRect.width()));
}

void _BottomChromeTabButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    Q_EMIT pressedDown(m_position);
}

void _BottomChromeTabButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return QWidget::mouseReleaseEvent(event);
    // Cleared wherever the release lands; dragging off the button before letting go leaves a
    // pressedDown without a tapped.
    m_pressed = false;
    if (rect().contains(event->position().toPoint()))
        Q_EMIT tapped(m_position);
}

void _BottomChromeTabButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Q_EMIT pressedDown(m_position);
        Q_EMIT tapped(m_position);
        return;
    }
    QWidget::keyPressEvent(event);
}

BottomChromeTabBar::BottomChromeTabBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("bottom-chrome-tab-bar"));
    setFixedHeight(kHeight);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 12);
    layout->setSpacing(0);
}

void BottomChromeTabBar::setTabs(const QList<int> &visiblePageIndices, int currentPageIndex, bool darkSurface)
{
    const bool rebuildNeeded = visiblePageIndices != m_pages;
    // New buttons start with their default colours, so a rebuild recolours them even when the
    // surface stays the same.
    const bool recolour = rebuildNeeded || darkSurface != m_dark;
    m_pages = visiblePageIndices;
    m_dark = darkSurface;
    // New buttons have no earlier selection to fade from, so a rebuild sets the pills directly.
    const bool animate = !rebuildNeeded && m_current >= 0;
    m_current = currentPageIndex;
    if (rebuildNeeded)
        rebuild();
    const QColor selected = m_dark ? QColor(Qt::white) : QColor::fromRgba(0xFF16181D);
    for (_BottomChromeTabButton *button : std::as_const(m_buttons)) {
        if (recolour)
            button->setColors(selected, QColor::fromRgba(kGrey));
        button->setSelected(button->pageIndex() == m_current, animate);
    }
}

_BottomChromeTabButton *BottomChromeTabBar::buttonForPage(int pageIndex) const
{
    for (_BottomChromeTabButton *button : m_buttons)
        if (button->pageIndex() == pageIndex)
            return button;
    return nullptr;
}

void BottomChromeTabBar::rebuild()
{
    // Deletes at once, so pointers taken from buttonForPage() die with every change of the tab
    // list. A destroyed widget leaves the layout by itself.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    auto *row = static_cast<QHBoxLayout *>(layout());
    for (int position = 0; position < m_pages.size(); ++position) {
        // With pages 0, 2 and 4, the button for page 2 gets position 1, the number its signals
        // carry.
        auto *button = new _BottomChromeTabButton(m_pages[position], position, this);
        connect(button, &_BottomChromeTabButton::pressedDown, this, &BottomChromeTabBar::tabPressed);
        connect(button, &_BottomChromeTabButton::tapped, this, &BottomChromeTabBar::tabTapped);
        row->addWidget(button, 1);
        m_buttons.append(button);
    }
    applyLabels();
}

void BottomChromeTabBar::applyLabels()
{
    for (_BottomChromeTabButton *button : std::as_const(m_buttons))
        button->setLabel(tabLabel(this, button->pageIndex()));
}

// Labels are otherwise fetched only on a rebuild, so a language switch has to fetch them again.
void BottomChromeTabBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LocaleChange)
        applyLabels();
    QWidget::changeEvent(event);
}
