#pragma once

#include "data/models/service_info.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class DeviceCardBackground;
class DeviceCardIconButton;
class DeviceCardLabel;
class DeviceModelPicture;
class DeviceCardPillButton;
class DeviceNowPlayingCover;
class DeviceSettingsProvider;
class HorizontalVolumeControl;
class MdnsDeviceProvider;
class MusicProvider;
class NowPlayingVisualProvider;
class VolumeSliderSettingsProvider;
class QAbstractButton;

// The app-wide objects a Device tab card reads; any may be missing.
struct DeviceCardProviders {
    QPointer<MdnsDeviceProvider> mdns;
    QPointer<DeviceSettingsProvider> settings;
    QPointer<MusicProvider> music;
    QPointer<NowPlayingVisualProvider> visual;
    QPointer<VolumeSliderSettingsProvider> slider;

    static DeviceCardProviders find(const QWidget *context);
};

// The connected player's card, the Device tab's hero: it takes the colours of the cover now
// playing (eased over 250 ms), shows the model picture, the room-link, settings and more buttons,
// the name and address, the track now playing and the volume slider on the device's own scale.
class DevicePlayerCard : public QWidget {
    Q_OBJECT
public:
    DevicePlayerCard(const ServiceInfo &entry, const DeviceCardProviders &providers, QWidget *parent = nullptr);

    void setEntry(const ServiceInfo &entry);
    const ServiceInfo &entry() const { return m_entry; }
    HorizontalVolumeControl *volumeControl() const { return m_volume; }
    bool showsDisabledVolume() const;
    QString titleText() const;
    QString artistText() const;
    QString volumeLabel() const;
    DeviceNowPlayingCover *cover() const { return m_cover; }
    QColor backgroundColor() const;
    QAbstractButton *linkButton() const;
    QAbstractButton *settingsButton() const;
    QAbstractButton *moreButton() const;

    // The slider's range on the device's scale: 0 or -64 up to the volume limit (a limit that
    // is missing or does not parse counts as 0 dB).
    struct VolumeRange {
        double lowest = 0;
        double highest = 0;
    };
    static VolumeRange _volumeRange(bool rawScale, const std::optional<QString> &maxVolumeLimit);

    // Re-reads the theme's colours (the palette of a cover stays).
    void applyTheme() { _applyColors(false); }
    // The volume permission with its refusal shown at most once per press.
    bool _canAdjustVolumeWithToast();

Q_SIGNALS:
    void linkClicked();
    void settingsClicked();
    void moreClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void _applyColors(bool animate);
    void _rebuildNowPlayingIfChanged();
    void _buildCoverImage();
    void _updateVolume();
    void _updateTexts();

    ServiceInfo m_entry;
    DeviceCardProviders m_providers;
    DeviceCardBackground *m_background;
    DeviceModelPicture *m_picture;
    DeviceCardPillButton *m_link;
    DeviceCardIconButton *m_settingsButton;
    DeviceCardIconButton *m_more;
    DeviceCardLabel *m_name;
    DeviceCardLabel *m_address;
    QWidget *m_nowPlaying;
    DeviceNowPlayingCover *m_cover;
    DeviceCardLabel *m_title;
    DeviceCardLabel *m_artist;
    HorizontalVolumeControl *m_volume;
    QWidget *m_disabledVolume;
    QColor m_primary;
    QColor m_secondary;
    QString m_trackSignature;
    int m_nowPlayingRebuilds = 0;
    bool m_volumeToastShown = false;
};
