#pragma once

#include "data/models/service_info.h"
#include "screens/device/multi_room_group_card.h"
#include "screens/device/multi_room_prototype_device.h"
#include "screens/device/multi_room_sheet.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <QCoro/QCoroTask>

#include <optional>

class DacDeviceProvider;
class DeviceCardDelegate;
class DeviceListModel;
class DevicePlayerCard;
class DeviceScreenState;
class MdnsDeviceProvider;
struct MultiRoomPeer;
class MultiRoomProvider;
class MusicProvider;
class NowPlayingVisualProvider;
class QListView;
class QWidget;

// The Device tab's live cards: the connected player's card (or the group card while it leads a
// room link) and the DAC cards sit in the list as widgets of their own; the other rows stay
// painted idle cards. It also keeps the room-link state bound to the connected player, opens the
// room-link sheet and the settings pages, and hides linked devices from the list.
class DeviceCardHost : public QObject {
    Q_OBJECT
public:
    enum class Kind { none, player, group, idleDac, connectedDac };

    DeviceCardHost(QWidget *screen, QListView *list, DeviceListModel *model, DeviceCardDelegate *delegate, DeviceScreenState *state);

    // Finds the app-wide objects once the screen sits in the shell.
    void attach();
    // The managed devices without the linked members of a group.
    QList<ServiceInfo> visibleDevices(const QList<ServiceInfo> &managed) const;
    // Puts the right card widget on each row.
    void sync();
    Kind kindFor(const ServiceInfo &entry) const;

    DevicePlayerCard *playerCard() const;
    MultiRoomPrototypeGroupCard *groupCard() const;
    MultiRoomPrototypeSheetDialog *sheet() const { return m_sheet; }
    MultiRoomProvider *multiRoom() const;
    QWidget *screen() const { return m_screen; }
    // Every outcome message of room linking: a 2 s toast while the tab is shown.
    void _showMultiRoomToast(const QString &text) const;

    // ---- Room linking.
    void _bindMultiRoomDevice();
    // The tab became visible or the app came back: re-reads the state while the main path is usable.
    void refreshMultiRoomIfUsable();
    void _openMultiRoomSheet(const ServiceInfo &device, bool edit = false);
    QCoro::Task<MultiRoomPrototypeDiscoveryResult> _refreshMultiRoomSheetDevices(ServiceInfo device, bool edit);
    MultiRoomPrototypeDiscoveryResult _multiRoomDiscoverySnapshot(const ServiceInfo &device, bool edit) const;
    static MultiRoomPrototypeDevice _toMultiRoomDevice(const ServiceInfo &device);
    MultiRoomPrototypeDevice _toMultiRoomPeerDevice(const MultiRoomPeer &peer) const;
    MultiRoomGroupCardData _groupCardData(const ServiceInfo &device) const;

    // ---- Settings pages.
    void _openCorviSettings(const ServiceInfo &entry);
    void _openDacSettings(const ServiceInfo &entry);

Q_SIGNALS:
    // The linked state changed, so the visible rows may differ.
    void rowsChanged();
    void moreRequested(const ServiceInfo &device);

private:
    QWidget *_cardFor(Kind kind, const ServiceInfo &entry);
    bool _isTabShown() const;
    void _scheduleRelayout();
    bool eventFilter(QObject *watched, QEvent *event) override;

    QPointer<QWidget> m_screen;
    QListView *m_list;
    DeviceListModel *m_model;
    DeviceCardDelegate *m_delegate;
    DeviceScreenState *m_state;
    QPointer<MdnsDeviceProvider> m_mdns;
    QPointer<DacDeviceProvider> m_dac;
    QPointer<MultiRoomProvider> m_multiRoom;
    QPointer<MusicProvider> m_music;
    QPointer<NowPlayingVisualProvider> m_visual;
    QPointer<MultiRoomPrototypeSheetDialog> m_sheet;
    std::optional<std::optional<QString>> m_boundAddress;
    bool m_attached = false;
    bool m_relayoutPending = false;
    bool m_lastLinked = false;
};
