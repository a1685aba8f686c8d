#pragma once

#include "screens/device/multi_room_prototype_device.h"
#include "kit/widgets/common/artwork_resolver.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DeviceCardIconButton;
class DeviceCardLabel;
class DeviceCardPillButton;
class DeviceCardSlider;
class DeviceModelPicture;
class DeviceNowPlayingCover;
class QAbstractButton;
class QVBoxLayout;

// A labelled room-link volume: -64..0 dB in whole decibels with the value at its right. Each move
// of the thumb reports the whole-decibel value at once (the state holder waits before sending).
class MultiRoomPrototypeVolume : public QWidget {
    Q_OBJECT
public:
    MultiRoomPrototypeVolume(const QString &label, QWidget *parent = nullptr);
    // Shown clamped to -64..0; ignored while the user drags.
    void setValueDb(int db);
    int valueDb() const;
    QString valueText() const;
    DeviceCardSlider *slider() const { return m_slider; }
    void setColor(const QColor &color);
    std::function<void(int db)> onChanged;

private:
    DeviceCardSlider *m_slider;
    DeviceCardLabel *m_value;
};

// What the group card shows; plain values made by the Device tab.
struct MultiRoomGroupCardData {
    QString deviceName;
    std::optional<QString> model;
    int linkedCount = 0;
    int groupVolumeDb = -21;
    bool expanded = false;
    QList<MultiRoomPrototypeDevice> members;
    bool hasTrack = false;
    QString title;
    QString artist;
    QString coverTitle;
    QList<ArtworkResolver::Source> coverSources;
};

// The connected device's card while it leads a group: the link, settings and more buttons, the
// name with the linked-count pill, the track now playing, the group volume with the expand
// button and, expanded, one volume per linked device on one grid.
class MultiRoomPrototypeGroupCard : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> onLink;
        std::function<void()> onSettings;
        std::function<void()> onMore;
        std::function<void()> onToggleExpanded;
        std::function<void(int db)> onGroupVolume;
        std::function<void(const QString &id, int db)> onPeerVolume;
    };

    explicit MultiRoomPrototypeGroupCard(Callbacks callbacks, QWidget *parent = nullptr);
    void setData(const MultiRoomGroupCardData &data);
    const MultiRoomGroupCardData &data() const { return m_data; }

    MultiRoomPrototypeVolume *groupVolume() const { return m_group; }
    QList<MultiRoomPrototypeVolume *> memberVolumes() const { return m_memberVolumes; }
    QAbstractButton *linkButton() const;
    QAbstractButton *expandButton() const;
    QAbstractButton *settingsButton() const;
    QString pillText() const;
    QString titleText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _rebuildMembers();

    Callbacks m_callbacks;
    MultiRoomGroupCardData m_data;
    DeviceModelPicture *m_picture;
    DeviceCardPillButton *m_link;
    DeviceCardIconButton *m_settings;
    DeviceCardIconButton *m_more;
    DeviceCardLabel *m_name;
    DeviceCardLabel *m_pill;
    QWidget *m_track;
    DeviceNowPlayingCover *m_cover;
    DeviceCardLabel *m_title;
    DeviceCardLabel *m_artist;
    MultiRoomPrototypeVolume *m_group;
    DeviceCardIconButton *m_expand;
    QWidget *m_membersHost;
    QVBoxLayout *m_membersLayout;
    QList<MultiRoomPrototypeVolume *> m_memberVolumes;
    QList<DeviceCardLabel *> m_memberNames;
    QStringList m_memberIds;
};
