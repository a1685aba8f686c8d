#pragma once

#include "core/utils/time_zone_settings_utils.h"
#include "data/models/device_settings_groups.h"
#include "kit/navigation/route.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class ChoiceListView;
class QHBoxLayout;
class QLabel;
class QScrollArea;

// One group chip: the group's name in a pill, filled with the accent when selected.
class _GroupChip : public QAbstractButton {
    Q_OBJECT
public:
    _GroupChip(const QString &label, bool selected, std::function<void()> onTap, QWidget *parent = nullptr);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_selected;
};

// The time-zone chooser: the title, a row of group chips (with two groups or more) and the
// zones of the chosen group. A tap on a zone closes the sheet, then hands the zone over.
class TimeZoneSelectorSheet : public QWidget {
    Q_OBJECT
public:
    using OnSelected = std::function<void(const TimeZoneOption &option)>;

    TimeZoneSelectorSheet(std::optional<TimeZoneSettings> settings, QString title, int maxHeight,
                          QWidget *parent = nullptr);

    // Opens the sheet over context; the future completes when it has closed.
    static RouteFuture show(const std::optional<DeviceCommonSettings> &settings, QWidget *context, OnSelected onSelected,
                            const QString &title);
    static std::optional<TimeZoneSettings> settingsOf(const std::optional<DeviceCommonSettings> &common);

    // The state the sheet shows (tests read it).
    QString currentGroupKey() const;
    const QList<TimeZoneOptionGroup> &groups() const { return m_groups; }
    QList<_GroupChip *> chips() const { return m_chips; }
    ChoiceListView *zoneList() const { return m_list; }
    void selectGroup(const QString &key);

    QSize sizeHint() const override;

Q_SIGNALS:
    void zoneChosen(const TimeZoneOption &option);

private:
    void rebuild();

    std::optional<TimeZoneSettings> m_settings;
    std::optional<QString> _selectedGroupKey;
    QList<TimeZoneOptionGroup> m_groups;
    QList<TimeZoneOption> m_shown;
    int m_maxHeight;
    QLabel *m_title;
    QScrollArea *m_chipScroll;
    QWidget *m_chipRow;
    QHBoxLayout *m_chipLayout;
    QList<_GroupChip *> m_chips;
    ChoiceListView *m_list;
};
