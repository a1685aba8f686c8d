#pragma once

#include "data/models/service_info.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <optional>

class DacDeviceProvider;
class DeviceCardIconButton;
class DeviceCardLabel;
class DeviceModelPicture;
class QAbstractButton;
class QSlider;

// A saved DAC's card on the Device tab. Idle: the model picture, the alias and the model name
// with "network set up" or online/offline. Connected: the names, "Connected" and the DAC's volume
// in dB (-60..0) with its mute button; a drag shows its own value (the DAC's reports meanwhile are
// not shown) and sends once, at its end.
class DeviceDacCard : public QWidget {
    Q_OBJECT
public:
    DeviceDacCard(const ServiceInfo &entry, DacDeviceProvider *dac, bool connected, QWidget *parent = nullptr);

    void setEntry(const ServiceInfo &entry, bool connected);
    const ServiceInfo &entry() const { return m_entry; }

    // The names of a DAC entry: the first non-blank of their sources, trimmed.
    static QString _dacDisplayName(const ServiceInfo &entry);
    static std::optional<QString> _dacModelName(const ServiceInfo &entry);
    static std::optional<QString> _dacIconModel(const ServiceInfo &entry);
    // The label of a DAC volume percent: -60 dB at 0 %, 0 dB at 100 %, whole decibels.
    static QString _formatDacVolumeDbLabel(double percent);

    QString modelText() const;
    QString statusText() const;
    QString volumeLabel() const;
    bool isDragging() const { return m_dragging; }
    QSlider *slider() const { return m_slider; }
    QAbstractButton *muteButton() const;
    QAbstractButton *settingsButton() const;
    QAbstractButton *moreButton() const;

Q_SIGNALS:
    void settingsClicked();
    void moreClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _update();
    void _setDacVolume(double percent);
    void _setDacMuted(bool muted);

    ServiceInfo m_entry;
    QPointer<DacDeviceProvider> m_dac;
    bool m_connected;
    bool m_dragging = false;
    double m_dragValue = 50;
    DeviceModelPicture *m_picture;
    DeviceCardIconButton *m_settingsButton;
    DeviceCardIconButton *m_more;
    DeviceCardLabel *m_name;
    DeviceCardLabel *m_status;
    DeviceCardLabel *m_model;
    DeviceCardLabel *m_connectedLabel;
    QWidget *m_volumeRow;
    DeviceCardIconButton *m_mute;
    QSlider *m_slider;
    DeviceCardLabel *m_volumeLabel;
};
