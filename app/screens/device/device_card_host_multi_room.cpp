/*
 * Binds the room-link provider to the connected player and feeds the room-link sheet and the group
 * card with plain rows built from that provider's state. Opening the sheet takes a snapshot of
 * known peers, then hands over three callbacks that refresh, submit and unlink through coroutines.
 * A refresh binds the provider to the sheet's device if needed, runs a discovery and ends in the
 * same snapshot function. The host, the provider and the screen can go away during a wait, so they
 * are held by QPointer and the coroutines test them again after a co_await. m_boundAddress is
 * shared by binding and refresh.
 */
#include "screens/device/device_card_host.h"

#include "core/utils/task_utils.h"
#include "generated/l10n/app_localizations.h"
#include "screens/device/device_now_playing_cover.h"
#include "screens/device/device_now_playing_text.h"
#include "screens/device/multi_room_prototype_device.h"
#include "kit/widgets/common/ui_text.h"
#include "providers/mdns_device_provider.h"
#include "providers/multi_room_provider.h"
#include "providers/music_provider.h"
#include "providers/now_playing_visual_provider.h"

// The room-link side of the Device tab: binding, the sheet's discovery and callbacks, and the
// plain rows the sheet and the group card show.

namespace {

// The sheet's callbacks: coroutines over copies, so nothing they use goes with the sheet.
QCoro::Task<MultiRoomPrototypeDiscoveryResult> sheetRefresh(QPointer<DeviceCardHost> self, ServiceInfo device, bool edit)
{
    if (!self)
        co_return MultiRoomPrototypeDiscoveryResult{};
    co_return co_await self->_refreshMultiRoomSheetDevices(device, edit);
}

// The ids are the chosen members. setMembers gets true when a link is being created and false when
// an existing one is edited.
QCoro::Task<bool> sheetSubmit(QPointer<DeviceCardHost> self, QStringList ids, bool edit)
{
    QPointer<MultiRoomProvider> provider = self ? self->multiRoom() : nullptr;
    if (!provider)
        co_return false;
    const bool ok = co_await provider->setMembers(ids, !edit);
    // The host may have gone during the wait, so it is tested again before the toast. The result
    // still goes back to the sheet.
    if (!ok && self)
        self->_showMultiRoomToast(S::of(self->screen()).multiRoomSetMembersFailed());
    co_return ok;
}

QCoro::Task<bool> sheetUnlink(QPointer<DeviceCardHost> self)
{
    QPointer<MultiRoomProvider> provider = self ? self->multiRoom() : nullptr;
    if (!provider)
        co_return false;
    const bool ok = co_await provider->unlink();
    if (!ok && self)
        self->_showMultiRoomToast(S::of(self->screen()).multiRoomUnlinkFailed());
    co_return ok;
}

} // namespace

void DeviceCardHost::_bindMultiRoomDevice()
{
    if (!m_multiRoom)
        return;
    // An empty address means that no player can be reached over the main path, and it is bound
    // like any other value.
    std::optional<QString> address;
    if (m_mdns && m_mdns->isHttpMainPathUsable())
        address = m_mdns->currentDevice()->address;
    // The outer optional says whether a bind was ever asked for, the inner one holds the address.
    // The first call therefore binds even when address is empty, and a second call with the same
    // empty address stops here.
    if (m_boundAddress && *m_boundAddress == address)
        return;
    // Stored before the coroutine starts, so another call while the bind is still running does not
    // start it twice.
    m_boundAddress = address;
    runDetached(m_multiRoom->bindDevice(address), QStringLiteral("DeviceScreen multi-room bind"));
}

void DeviceCardHost::refreshMultiRoomIfUsable()
{
    if (m_multiRoom && m_mdns && m_mdns->isHttpMainPathUsable())
        runDetached(m_multiRoom->refreshState(true), QStringLiteral("DeviceScreen multi-room refresh"));
}

MultiRoomPrototypeDevice DeviceCardHost::_toMultiRoomDevice(const ServiceInfo &device)
{
    MultiRoomPrototypeDevice row;
    // The serial number identifies the device, and the address stands in when there is none.
    row.id = device.trimmedSn().value_or(device.address);
    row.name = device.name;
    row.ipAddress = device.address;
    row.isReady = true;
    return row;
}

MultiRoomPrototypeDevice DeviceCardHost::_toMultiRoomPeerDevice(const MultiRoomPeer &peer) const
{
    MultiRoomPrototypeDevice row;
    row.id = peer.deviceId;
    // A name of blanks counts as missing, so the row shows the host instead of an empty line.
    row.name = peer.name.trimmed().isEmpty() ? peer.host : peer.name;
    // The provider's own figure for the peer comes first. Without a provider the percentage
    // carried by the peer is converted.
    row.volumeDb = m_multiRoom ? m_multiRoom->peerVolumeDb(peer.deviceId) : MultiRoomProvider::volumePercentToDb(peer.volumePercent);
    row.ipAddress = peer.host;
    row.isReady = peer.ready;
    return row;
}

MultiRoomPrototypeDiscoveryResult DeviceCardHost::_multiRoomDiscoverySnapshot(const ServiceInfo &device, bool edit) const
{
    MultiRoomPrototypeDiscoveryResult result;
    if (!m_multiRoom)
        return result;
    // The device the sheet was opened for must not be offered as its own member. Both addresses
    // are trimmed, so stray blanks cannot hide a match.
    const QString own = device.address.trimmed();
    for (const MultiRoomPeer &peer : m_multiRoom->availablePeers())
        if (peer.host.trimmed() != own)
            result.devices.append(_toMultiRoomPeerDevice(peer));
    // A selected id is kept if it is also among the listed devices, and it is added once. With A,
    // B, A selected and A, C listed, the selection is just A.
    if (edit) {
        for (const QString &id : m_multiRoom->selectedPeerIds())
            for (const MultiRoomPrototypeDevice &d : std::as_const(result.devices))
                if (d.id == id && !result.selectedDeviceIds.contains(id))
                    result.selectedDeviceIds.append(id);
    }
    return result;
}

QCoro::Task<MultiRoomPrototypeDiscoveryResult> DeviceCardHost::_refreshMultiRoomSheetDevices(ServiceInfo device, bool edit)
{
    // Everything after a co_await may run when the host or the provider is already destroyed, so
    // both are watched and tested before the next use.
    QPointer<DeviceCardHost> self(this);
    QPointer<MultiRoomProvider> provider(m_multiRoom);
    const S &s = S::of(m_screen);
    // Builds a result that carries a text and no devices.
    auto message = [](const QString &text) {
        MultiRoomPrototypeDiscoveryResult r;
        r.message = text;
        return r;
    };
    if (!provider)
        co_return message(s.multiRoomServiceUnavailable());
    // The provider may still be bound to another player or to none. Peers found then would not
    // belong to this device, so the bind has to finish first.
    if (provider->deviceIp() != std::optional<QString>(device.address)) {
        // Recorded here too, so _bindMultiRoomDevice does not bind the same address again.
        m_boundAddress = std::optional<QString>(device.address);
        co_await provider->bindDevice(device.address);
        if (!self || !provider)
            co_return MultiRoomPrototypeDiscoveryResult{};
    }
    // Editing needs an existing link, so a sheet whose link has ended gets its message without
    // waiting for a discovery.
    if (edit && !provider->isLinked())
        co_return message(s.multiRoomStateChanged());
    const bool ok = co_await provider->discoverPeers();
    if (!self || !provider)
        co_return MultiRoomPrototypeDiscoveryResult{};
    if (!ok)
        co_return message(s.multiRoomServiceUnavailable());
    if (!provider->canEditMembers())
        co_return message(s.multiRoomCannotEdit());
    // Asked a second time because the link can end while the discovery runs.
    if (edit && !provider->isLinked())
        co_return message(s.multiRoomStateChanged());
    co_return _multiRoomDiscoverySnapshot(device, edit);
}

void DeviceCardHost::_openMultiRoomSheet(const ServiceInfo &device, bool edit)
{
    // m_sheet becomes null once the dialog is deleted, so this allows one sheet at a time.
    if (!m_multiRoom || !m_screen || m_sheet)
        return;
    MultiRoomPrototypeSheetDialog::Args args;
    // The provider's peers fit this device only while it is bound to it. Otherwise the sheet opens
    // without rows and relies on its refresh.
    if (m_multiRoom->deviceIp() == std::optional<QString>(device.address)) {
        const MultiRoomPrototypeDiscoveryResult snapshot = _multiRoomDiscoverySnapshot(device, edit);
        args.initialDevices = snapshot.devices;
        args.initialSelection = snapshot.selectedDeviceIds;
    }
    args.mode = edit ? MultiRoomPrototypeSheetMode::edit : MultiRoomPrototypeSheetMode::create;
    args.currentDevice = _toMultiRoomDevice(device);
    QPointer<DeviceCardHost> self(this);
    // The lambdas are not coroutines themselves. They pass their captures as arguments to the
    // functions above, whose frames keep copies, so a running call outlives the lambda that
    // started it.
    args.refresh = [self, device, edit] { return sheetRefresh(self, device, edit); };
    args.submit = [self, edit](QStringList ids) { return sheetSubmit(self, std::move(ids), edit); };
    args.unlink = [self] { return sheetUnlink(self); };
    m_sheet = MultiRoomPrototypeSheetDialog::show(m_screen, std::move(args));
    // An empty result shows no toast. With this as the context object, the connection ends with
    // the host.
    connect(m_sheet, &MultiRoomPrototypeSheetDialog::finished, this,
            [this, edit](std::optional<MultiRoomPrototypeSheetResult> result) {
                if (result) {
                    const S &s = S::of(m_screen);
                    _showMultiRoomToast(result->unlinked ? s.multiRoomUnlinkedSuccess()
                                                         : (edit ? s.multiRoomMembersUpdated() : s.multiRoomStarted()));
                }
            });
}

// Collects what the group card shows. Without a provider the member fields keep their defaults,
// and the track fields are filled either way.
MultiRoomGroupCardData DeviceCardHost::_groupCardData(const ServiceInfo &device) const
{
    MultiRoomGroupCardData data;
    data.deviceName = device.name;
    data.model = device.model;
    if (m_multiRoom) {
        const QList<MultiRoomPeer> members = m_multiRoom->selectedPeers();
        data.linkedCount = int(members.size());
        data.groupVolumeDb = m_multiRoom->groupVolumeDb();
        data.expanded = m_multiRoom->isExpanded();
        for (const MultiRoomPeer &peer : members)
            data.members.append(_toMultiRoomPeerDevice(peer));
    }
    const S &s = S::of(m_screen);
    const std::optional<MusicModel> track = m_music ? m_music->currentMusic() : std::nullopt;
    const ThirdPartyMusicInfoPtr info = m_music ? m_music->thirdPartyMusicInfo() : nullptr;
    const DeviceNowPlayingText text = DeviceNowPlayingText::of(track, info, s.defaultUnknownSong(), s.defaultUnknownArtist());
    data.hasTrack = text.present;
    // Only a built-in placeholder goes through localizedUiText, while a real title is shown
    // unchanged. The artist is handled the same way.
    data.title = !text.present ? s.defaultUnknownSong() : (text.titleIsFallback ? localizedUiText(m_screen, text.title) : text.title);
    data.artist = !text.present ? s.defaultUnknownArtist() : (text.artistIsFallback ? localizedUiText(m_screen, text.artist) : text.artist);
    data.coverTitle = text.coverTitle;
    data.coverSources = deviceNowPlayingCoverSources(m_visual, track, info.get());
    return data;
}
