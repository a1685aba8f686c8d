/*
 * Lets the user pick a brand tab and a device series, then opens the next page with the model of
 * that series. Taps on a tab or a row end in _selectBrand or _selectCategory, which change the
 * selected brand and series name and then call _rebuild. That method brings the rows, the Next
 * button and the back arrow in line with the state. The selection is held as a name and looked up
 * among the active brand's series when it is needed. The saved devices are read once, from a zero
 * timer after construction, and decide whether back is offered.
 */
#include "screens/device_add/device_model_selection_screen.h"

#include "core/utils/preferences_utils.h"
#include "generated/l10n/app_localizations.h"
#include "screens/ble_setup/ble_device_scan_screen.h"
#include "screens/device_add/device_add_hover_button.h"
#include "screens/device_add/device_list_screen.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/app_button.h"

#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QVBoxLayout>

// The two brand tabs; the highlight slides to the tapped tab.
class _BrandTabBar : public QWidget {
public:
    explicit _BrandTabBar(QWidget *parent)
        : QWidget(parent)
        , m_slide(new QVariantAnimation(this))
    {
        setObjectName(QStringLiteral("deviceBrandTabs"));
        setFixedHeight(44);
        setCursor(Qt::PointingHandCursor);
        m_slide->setDuration(DeviceModelSelectionScreen::kBrandHighlightMs);
        m_slide->setEasingCurve(QEasingCurve::OutCubic);
        // Each step of the slide stores the position and asks for a repaint, so paintEvent draws
        // from m_position alone and need not know whether an animation runs.
        connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_position = v.toDouble();
            update();
        });
    }

    // A tap only reports the brand here; the highlight moves when the owner answers with
    // setSelected. It may stay empty, in which case taps do nothing.
    std::function<void(DeviceBrand)> onSelect;

    // Stops a running slide first, so its later steps cannot overwrite the new position. An
    // animated change starts from where the highlight is now: a tap back to the first tab at
    // position 0.4 slides from 0.4 to 0. A hidden bar jumps straight to the target.
    void setSelected(DeviceBrand brand, bool animated)
    {
        const double target = brand == DeviceBrand::velmora ? 0.0 : 1.0;
        m_slide->stop();
        if (!animated || !isVisible()) {
            m_position = target;
            update();
            return;
        }
        m_slide->setStartValue(m_position);
        m_slide->setEndValue(target);
        m_slide->start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(p.surfaceAlt);
        painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const double half = r.width() / 2;
        // m_position counts brands, not pixels, so a right-to-left layout mirrors it only here.
        // For a bar 301 wide, r is 300 wide and half is 150; position 1 puts the highlight at x
        // 153.5 with a width of 144, and in right-to-left at 3.5.
        const double visual = rtl ? 1.0 - m_position : m_position;
        const QRectF highlight(r.left() + 3 + visual * half, r.top() + 3, half - 6, r.height() - 6);
        painter.setBrush(p.accent);
        painter.drawRoundedRect(highlight, highlight.height() / 2, highlight.height() / 2);
        QFont font = p.buttonFont();
        painter.setFont(font);
        for (int i = 0; i < 2; ++i) {
            const DeviceBrand brand = i == 0 ? DeviceBrand::velmora : DeviceBrand::orbana;
            const int slot = rtl ? 1 - i : i;
            const QRectF cell(r.left() + slot * half, r.top(), half, r.height());
            // The label colours swap as the highlight passes the middle: at 0.3 the first label
            // has the accent's text colour, at 0.7 the second. At exactly 0.5 neither has it.
            const bool selected = std::abs(m_position - i) < 0.5;
            painter.setPen(selected ? p.onAccent : p.secondaryText);
            painter.drawText(cell, Qt::AlignCenter, DeviceModelSelectionScreen::brandLabel(brand));
        }
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A press dragged off the bar before the release picks nothing.
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
            return;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const bool left = event->position().x() < width() / 2.0;
        // The left half is the first brand in left-to-right and the second in right-to-left,
        // matching the slots paintEvent draws.
        const DeviceBrand brand = (left != rtl) ? DeviceBrand::velmora : DeviceBrand::orbana;
        if (onSelect)
            onSelect(brand);
    }

private:
    QVariantAnimation *m_slide;
    // 0 is velmora, 1 is orbana, values between occur during a slide. The start value matches the
    // page's initial brand, so the constructor of the page needs no setSelected call; another
    // initial brand would.
    double m_position = 0.0;
};

namespace {

// One series row: the name, how the device connects, and the selection mark at the end.
class CategoryRow : public DeviceAddHoverButton {
public:
    CategoryRow(const DeviceCategory &category, DeviceBrand brand, bool selected, QWidget *parent)
        : DeviceAddHoverButton(parent)
        , m_category(category)
        , m_brand(brand)
    {
        setObjectName(QStringLiteral("deviceCategoryRow"));
        // Qt toggles a checkable button before it sends clicked. The click then reaches
        // _rebuildRows, which sets the state again from the selected name, so tapping the selected
        // row twice does not clear it.
        setCheckable(true);
        setChecked(selected);
        setText(category.name);
        setAccessibleName(category.name);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // The two brands' rows differ only in their sizes.
        setFixedHeight(brand == DeviceBrand::velmora ? 76 : 68);
    }

    const DeviceCategory &category() const { return m_category; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        const bool velmora = m_brand == DeviceBrand::velmora;
        const int icon = velmora ? 28 : 24;
        const int mark = velmora ? 24 : 22;
        const int pad = velmora ? 18 : 16;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset of 1 leaves room for the 1.5 wide outline, of which 0.75 falls outside the
        // rectangle; without it the edge would be clipped.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        painter.setPen(isChecked() ? QPen(p.accent, 1.5) : Qt::NoPen);
        painter.setBrush(underMouse() ? p.rowHover : p.surface);
        painter.drawRoundedRect(r, p.cardRadius, p.cardRadius);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Only "wifi" gets the Wi-Fi icon here, while _goNext tests for "bluetooth"; a new
        // connection type has to be considered in both places.
        const QString connection = m_category.connectionType == QLatin1String("wifi")
                                       ? QStringLiteral("assets/images/svg/icon__corvi_wifi.svg")
                                       : QStringLiteral("assets/images/svg/icon_dac_bluetooth.svg");
        const qreal dpr = devicePixelRatioF();
        const QRect iconRect(rtl ? width() - pad - icon : pad, (height() - icon) / 2, icon, icon);
        painter.drawPixmap(iconRect.topLeft(), AppAssets::pixmap(connection, iconRect.size(), dpr, p.primaryText));
        const QRect markRect(rtl ? pad : width() - pad - mark, (height() - mark) / 2, mark, mark);
        const QString markAsset = isChecked() ? QStringLiteral("assets/images/svg/icon_corvi_selected.svg")
                                              : QStringLiteral("assets/images/svg/icon_corvi_selected_no.svg");
        painter.drawPixmap(markRect.topLeft(), AppAssets::pixmap(markAsset, markRect.size(), dpr,
                                                                 isChecked() ? p.accent : p.iconSecondary));
        QFont font = p.titleFont();
        if (!velmora)
            font.setPixelSize(15);
        painter.setFont(font);
        painter.setPen(p.primaryText);
        // The text takes what the icon, the mark and the gaps leave. A velmora row 320 wide has
        // textStart 18 + 28 + 14 = 60 and a text width of 320 - 60 - 18 - 24 - 12 = 206. In
        // right-to-left the text starts at 54 and ends at 260, which is the same space mirrored.
        const int textStart = pad + icon + 14;
        const QRect textRect(rtl ? pad + mark + 12 : textStart, 0, width() - textStart - pad - mark - 12, height());
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                         painter.fontMetrics().elidedText(m_category.name, Qt::ElideRight, textRect.width()));
    }


private:
    DeviceCategory m_category;
    DeviceBrand m_brand;
};

} // namespace

DeviceModelSelectionScreen::DeviceModelSelectionScreen(QWidget *parent)
    : DeviceAddPage(parent)
{
    setObjectName(QStringLiteral("deviceModelSelectionScreen"));
    const S &s = S::of(this);
    auto *column = new QVBoxLayout(this->column());
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(0);
    m_appBar = new DeviceAddAppBar(s.addDevice(), false, this->column());
    connect(m_appBar, &DeviceAddAppBar::backRequested, this, &DeviceAddPage::requestBack);
    column->addWidget(m_appBar);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(20, 12, 20, 0);
    body->setSpacing(20);
    m_tabs = new _BrandTabBar(this->column());
    m_tabs->onSelect = [this](DeviceBrand brand) { _selectBrand(brand); };
    body->addWidget(m_tabs);
    m_rowsHost = new QWidget(this->column());
    m_rows = new QVBoxLayout(m_rowsHost);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(12);
    body->addWidget(m_rowsHost);
    body->addStretch(1);
    column->addLayout(body, 1);

    m_next = wideButton(s.pleaseSelectDeviceType(), AppButton::Kind::primary, this->column(), QStringLiteral("deviceModelNext"));
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(20, 0, 20, 0);
    bottom->addWidget(m_next);
    column->addLayout(bottom);
    connect(m_next, &QAbstractButton::clicked, this, &DeviceModelSelectionScreen::_goNext);

    // Must come after the app bar, the rows' layout and the Next button are made, because _rebuild
    // writes to all three. It also chooses the default series.
    _rebuild();
    // The history is read after the first frame; the arrow and back follow it.
    QTimer::singleShot(0, this, &DeviceModelSelectionScreen::_checkHistory);
}

QString DeviceModelSelectionScreen::brandLabel(DeviceBrand brand)
{
    return brand == DeviceBrand::velmora ? QStringLiteral("VELMORA") : QStringLiteral("ORBANA");
}

// The order inside each list is the order of the rows, and the first velmora entry is that brand's
// default. The CORVI series has the same name under both brands, so a name identifies a series
// only together with its brand.
QMap<DeviceBrand, QList<DeviceCategory>> DeviceModelSelectionScreen::buildCategoryGroups(const QObject *context)
{
    const S &s = S::of(context);
    const QString wifi = QStringLiteral("wifi");
    QMap<DeviceBrand, QList<DeviceCategory>> groups;
    groups[DeviceBrand::velmora] = {
        {s.corviSeries(), wifi, QStringLiteral("CORVI-R4"), {DeviceSearchFilterType::velmoraCorviSeries, QString()}},
        {s.dacSeries(), QStringLiteral("bluetooth"), QStringLiteral("DAC-R2"),
         {DeviceSearchFilterType::exactModel, QStringLiteral("DAC-R2")}},
    };
    groups[DeviceBrand::orbana] = {
        {s.corviSeries(), wifi, QStringLiteral("CORVI-40"), {DeviceSearchFilterType::exactModel, QStringLiteral("CORVI-40")}},
        {s.ulvaSeries(), wifi, QStringLiteral("ULVA40"), {DeviceSearchFilterType::ulvaSeries, QString()}},
    };
    return groups;
}

std::optional<DeviceCategory> DeviceModelSelectionScreen::_defaultCategoryForBrand(const QList<DeviceCategory> &categories,
                                                                                    DeviceBrand brand)
{
    if (categories.isEmpty())
        return std::nullopt;
    // The series is found by its model because its name is translated. If the model is missing
    // from the list, the first entry is used instead.
    if (brand == DeviceBrand::orbana) {
        for (const DeviceCategory &c : categories)
            if (c.model == QLatin1String("ULVA40"))
                return c;
    }
    return categories.first();
}

QList<DeviceCategory> DeviceModelSelectionScreen::_activeCategories() const
{
    // Gives an empty list before _rebuild has filled the groups, so callers find no category
    // rather than fail.
    return _categoryGroups.value(_selectedBrand);
}

std::optional<DeviceCategory> DeviceModelSelectionScreen::_selectedCategory() const
{
    if (!_selectedCategoryName)
        return std::nullopt;
    // Searches the active brand alone, so a name that belongs only to the other brand counts as no
    // selection.
    for (const DeviceCategory &c : _activeCategories())
        if (c.name == *_selectedCategoryName)
            return c;
    return std::nullopt;
}

// Finds rows of the brand on show; a series of the other brand gives null. The cast holds because
// _rebuildRows puts nothing but CategoryRow objects into m_rowWidgets.
QWidget *DeviceModelSelectionScreen::categoryRow(const QString &name) const
{
    for (QWidget *row : m_rowWidgets)
        if (static_cast<CategoryRow *>(row)->category().name == name)
            return row;
    return nullptr;
}

void DeviceModelSelectionScreen::_checkHistory()
{
    // Until this has run, _hasHistory is false and willPop refuses to leave, even when devices are
    // saved. An unchanged answer skips the rebuild.
    const bool has = !PreferencesUtils::instance().getRecentDevices().isEmpty();
    if (has == _hasHistory)
        return;
    _hasHistory = has;
    _rebuild();
}

void DeviceModelSelectionScreen::_selectBrand(DeviceBrand brand)
{
    // Tapping the active tab keeps the chosen series instead of going back to the default.
    if (brand == _selectedBrand)
        return;
    // Set before the default is looked up, because _activeCategories reads it.
    _selectedBrand = brand;
    const std::optional<DeviceCategory> fallback = _defaultCategoryForBrand(_activeCategories(), brand);
    // The old name has to go: the CORVI name exists under both brands and would otherwise select
    // the other brand's CORVI row. Going to orbana therefore selects ULVA, and going back selects
    // the first velmora series, whatever was chosen there before.
    _selectedCategoryName = fallback ? std::optional<QString>(fallback->name) : std::nullopt;
    m_tabs->setSelected(brand, true);
    _rebuild();
}

void DeviceModelSelectionScreen::_selectCategory(const DeviceCategory &category)
{
    _selectedCategoryName = category.name;
    // The brand is unchanged, so the rows are kept and the row that sent the click is not replaced
    // while its click is handled.
    _rebuild();
}

void DeviceModelSelectionScreen::_goNext()
{
    const std::optional<DeviceCategory> category = _selectedCategory();
    // Next is disabled without a selection, but the method is public and can be called directly.
    if (!category)
        return;
    if (category->connectionType == QLatin1String("bluetooth")) {
        // The page factory captures copies of the strings, so it does not depend on the local
        // category still existing when it runs.
        const QString model = category->model;
        const QString series = category->name;
        pushDeviceAddPage(this, [model, series] { return new BleDeviceScanScreen(model, series); },
                          QString::fromLatin1(BleDeviceScanScreen::kRouteName));
        return;
    }
    const QString model = category->model;
    pushDeviceAddPage(this, [model] { return new DeviceListScreen(model); }, QString::fromLatin1(DeviceListScreen::kRouteName));
}

void DeviceModelSelectionScreen::_rebuild()
{
    if (!_groupsBuilt) {
        // The names keep the language they had when the page was first built.
        _categoryGroups = buildCategoryGroups(this);
        _groupsBuilt = true;
    }
    if (!_selectedCategoryName) {
        if (const std::optional<DeviceCategory> fallback = _defaultCategoryForBrand(_activeCategories(), _selectedBrand))
            _selectedCategoryName = fallback->name;
    }
    // The arrow shows the same flag that willPop returns, so the two agree.
    m_appBar->setShowBack(_hasHistory);
    _rebuildRows();
    // Read after the default has been filled in, so a brand with at least one series has Next
    // enabled from the first build.
    const bool selected = _selectedCategory().has_value();
    const S &s = S::of(this);
    m_next->setEnabled(selected);
    m_next->setText(selected ? s.calibrationNext() : s.pleaseSelectDeviceType());
    m_next->setAccessibleName(m_next->text());
}

// For the brand already on show this only updates the marks, which also clears the mark of the row
// selected before. A new brand replaces the rows and records itself in m_rowsBrand, so that the
// next call takes the short way.
void DeviceModelSelectionScreen::_rebuildRows()
{
    // Rows are made again only when the brand changes; a selection only repaints them.
    if (m_rowsBuilt && m_rowsBrand == _selectedBrand) {
        for (QWidget *row : std::as_const(m_rowWidgets)) {
            auto *r = static_cast<CategoryRow *>(row);
            r->setChecked(_selectedCategoryName && r->category().name == *_selectedCategoryName);
        }
        return;
    }
    for (QWidget *row : std::as_const(m_rowWidgets)) {
        // Hiding takes the old row out of the layout at once; the deletion waits for the event
        // loop, and without this old and new rows could show together until then.
        row->hide();
        row->deleteLater();
    }
    m_rowWidgets.clear();
    m_rowsBrand = _selectedBrand;
    m_rowsBuilt = true;
    for (const DeviceCategory &category : _activeCategories()) {
        const bool selected = _selectedCategoryName && category.name == *_selectedCategoryName;
        auto *row = new CategoryRow(category, _selectedBrand, selected, m_rowsHost);
        // The lambda keeps its own copy of the category, since the loop variable refers to a list
        // that ends with the loop.
        connect(row, &QAbstractButton::clicked, this, [this, category] { _selectCategory(category); });
        m_rows->addWidget(row);
        m_rowWidgets.append(row);
    }
}
