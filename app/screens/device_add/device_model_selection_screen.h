#pragma once

#include "screens/device_add/device_add_app_bar.h"
#include "screens/device_add/device_add_page.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <optional>

class QAbstractButton;
class QVBoxLayout;
class _BrandTabBar;

enum class DeviceBrand { velmora, orbana };

// How a category would narrow the search list; the search screen lists every device (kept as
// the category's description of its devices).
enum class DeviceSearchFilterType { velmoraCorviSeries, ulvaSeries, exactModel };
struct DeviceSearchFilter {
    DeviceSearchFilterType type = DeviceSearchFilterType::exactModel;
    QString model;
};

// One device series of a brand: its label, how the device is set up and the model handed on.
struct DeviceCategory {
    QString name;
    QString connectionType; // "wifi" or "bluetooth"
    QString model;
    DeviceSearchFilter filter;
};

// The model choice: a brand tab and a series; a Wi-Fi series goes on to the device search, the
// Bluetooth series to the DAC set-up. Back leaves it only while a device history exists.
class DeviceModelSelectionScreen : public DeviceAddPage {
    Q_OBJECT
public:
    static constexpr const char *kRouteName = "device_model_selection";
    static constexpr int kBrandHighlightMs = 160;

    explicit DeviceModelSelectionScreen(QWidget *parent = nullptr);

    bool willPop() override { return _hasHistory; }

    // The brand tab labels, fixed texts.
    static QString brandLabel(DeviceBrand brand);
    // The groups of the table in their order, the series names in the active language.
    static QMap<DeviceBrand, QList<DeviceCategory>> buildCategoryGroups(const QObject *context);
    // None without categories; ULVA Series for ORBANA; else the brand's first series.
    static std::optional<DeviceCategory> _defaultCategoryForBrand(const QList<DeviceCategory> &categories, DeviceBrand brand);

    DeviceBrand selectedBrand() const { return _selectedBrand; }
    std::optional<QString> selectedCategoryName() const { return _selectedCategoryName; }
    bool hasHistory() const { return _hasHistory; }
    QList<DeviceCategory> _activeCategories() const;
    std::optional<DeviceCategory> _selectedCategory() const;
    QAbstractButton *nextButton() const { return m_next; }
    DeviceAddAppBar *appBar() const { return m_appBar; }
    QWidget *categoryRow(const QString &name) const;

    void _selectBrand(DeviceBrand brand);
    void _selectCategory(const DeviceCategory &category);
    void _goNext();

private:
    void _checkHistory();
    void _rebuild();
    void _rebuildRows();

    DeviceBrand _selectedBrand = DeviceBrand::velmora;
    std::optional<QString> _selectedCategoryName;
    bool _hasHistory = false;
    QMap<DeviceBrand, QList<DeviceCategory>> _categoryGroups;
    bool _groupsBuilt = false;

    DeviceAddAppBar *m_appBar;
    _BrandTabBar *m_tabs;
    QWidget *m_rowsHost;
    QVBoxLayout *m_rows;
    QAbstractButton *m_next;
    QList<QWidget *> m_rowWidgets;
    DeviceBrand m_rowsBrand = DeviceBrand::velmora;
    bool m_rowsBuilt = false;
};
