/*
 * Puts real widgets on the rows of the device list that need more than a painted card, and keeps
 * them in step with the providers. attach() finds the providers and routes their changes to
 * sync(), which asks kindFor() what each row needs and then updates, replaces or removes its
 * widget. A widget's kind and key are stored as properties on its wrapper, so the list itself is
 * the record of which cards exist. Clicks on the cards come back here and become signals, settings
 * pages or multi-room commands. Changes of height end in one deferred relayout.
 */
#include "screens/device/device_card_host.h"

#include "core/utils/task_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_scope.h"
#include "screens/device/device_card_dac.h"
#include "screens/device/device_card_delegate.h"
#include "screens/device/device_card_player.h"
#include "screens/device/device_list_model.h"
#include "screens/device/device_screen_hooks.h"
#include "screens/device/device_screen_state.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/common/ui_text.h"
#include "providers/dac_device_provider.h"
#include "providers/device_settings_provider.h"
#include "providers/mdns_device_provider.h"
#include "providers/multi_room_provider.h"
#include "providers/music_provider.h"
#include "providers/now_playing_visual_provider.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>

namespace {

// Written by hostFor() and compared by sync() to tell whether a row's widget still fits its entry.
const char *const kKindProperty = "deviceCardKind";
const char *const kKeyProperty = "deviceCardKey";

// The row's host: the card at its top, the row's spacing below it.
QWidget *hostFor(QWidget *card, DeviceCardHost::Kind kind, const QString &key)
{
    // Created without a parent, because the list takes ownership of it in setIndexWidget().
    auto *host = new QWidget;
    host->setProperty(kKindProperty, int(kind));
    host->setProperty(kKeyProperty, key);
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(card);
    // The row is taller than the card by the delegate's spacing; the stretch takes up that rest
    // and keeps the card at the top.
    column->addStretch(1);
    return host;
}

QWidget *cardOf(QWidget *host)
{
    // A painted row has no widget and gives null here. The card is item 0 because hostFor() adds
    // it first.
    if (!host || !host->layout() || host->layout()->count() == 0)
        return nullptr;
    return host->layout()->itemAt(0)->widget();
}

QString keyOf(const ServiceInfo &entry)
{
    // If one of the three parts changes, the row gets a new widget. An entry without trimmedSn()
    // leaves the middle part empty.
    return entry.address + u'|' + entry.trimmedSn().value_or(QString()) + u'|' + entry.name;
}

} // namespace

// The host becomes a child of the screen. No widget is created before attach() has been called.
DeviceCardHost::DeviceCardHost(QWidget *screen, QListView *list, DeviceListModel *model, DeviceCardDelegate *delegate,
                               DeviceScreenState *state)
    : QObject(screen)
    , m_screen(screen)
    , m_list(list)
    , m_model(model)
    , m_delegate(delegate)
    , m_state(state)
{
    m_delegate->setWidgetRowHeight([this](const QModelIndex &index) -> std::optional<int> {
        QWidget *card = cardOf(m_list->indexWidget(index));
        if (!card)
            return std::nullopt;
        // The card's own height, not its wrapper's: the delegate adds the spacing itself.
        return card->sizeHint().height();
    });
}

void DeviceCardHost::attach()
{
    // Each app-wide object is found once; one published after the first call is found by the next.
    m_attached = true;
    // The signal is connected only in the call that first finds the object, so calling attach()
    // again does not make sync() run twice per change.
    if (!m_mdns && (m_mdns = AppScope::find<MdnsDeviceProvider>(m_screen)))
        connect(m_mdns, &MdnsDeviceProvider::changed, this, [this] {
            _bindMultiRoomDevice();
            sync();
        });
    if (!m_dac && (m_dac = AppScope::find<DacDeviceProvider>(m_screen)))
        connect(m_dac, &DacDeviceProvider::changed, this, &DeviceCardHost::sync);
    if (!m_multiRoom && (m_multiRoom = AppScope::find<MultiRoomProvider>(m_screen)))
        connect(m_multiRoom, &MultiRoomProvider::changed, this, [this] {
            const bool linked = m_multiRoom->isLinked();
            // While linked, each change may alter which peers visibleDevices() hides, so the rows
            // are announced every time; when unlinked, only on the step that brings the hidden
            // ones back. This comes before sync(), so rows rebuilt at once by a listener then get
            // their cards.
            if (linked != m_lastLinked || linked) {
                m_lastLinked = linked;
                Q_EMIT rowsChanged();
            }
            sync();
        });
    // Music and artwork changes affect only what the group card shows, so they refresh that card
    // without a pass over all rows.
    auto refreshGroup = [this] {
        if (MultiRoomPrototypeGroupCard *card = groupCard(); card && m_mdns && m_mdns->currentDevice())
            card->setData(_groupCardData(*m_mdns->currentDevice()));
    };
    if (!m_music && (m_music = AppScope::find<MusicProvider>(m_screen)))
        connect(m_music, &MusicProvider::changed, this, refreshGroup);
    if (!m_visual && (m_visual = AppScope::find<NowPlayingVisualProvider>(m_screen)))
        connect(m_visual, &NowPlayingVisualProvider::changed, this, refreshGroup);
    _bindMultiRoomDevice();
    sync();
}

// Devices that play as members of the group are left out, since the group card stands for them.
// This applies only while a player is connected and linked; otherwise the list is returned
// unchanged.
QList<ServiceInfo> DeviceCardHost::visibleDevices(const QList<ServiceInfo> &managed) const
{
    if (!m_multiRoom || !m_multiRoom->isLinked() || !m_state->isPlayerConnected())
        return managed;
    QList<ServiceInfo> out;
    const std::optional<ServiceInfo> current = m_mdns ? m_mdns->currentDevice() : std::nullopt;
    for (const ServiceInfo &device : managed) {
        // The current device stays even if its address is among the selected peers, because its
        // row carries the group card.
        const bool isCurrent = current && DeviceScreenState::_isSameDevice(current, device);
        if (!isCurrent && m_multiRoom->isSelectedPeerHost(device.address))
            continue;
        out.append(device);
    }
    return out;
}

// DACs are decided first and never become a player or a group. A DAC counts as connected only
// while no player is, so at most one side shows its controls.
DeviceCardHost::Kind DeviceCardHost::kindFor(const ServiceInfo &entry) const
{
    const bool playerConnected = m_state->isPlayerConnected();
    if (DeviceScreenState::_isDacDevice(entry))
        return !playerConnected && m_dac && m_dac->isConnectedTo(entry) ? Kind::connectedDac : Kind::idleDac;
    if (playerConnected && m_mdns && DeviceScreenState::_isSameDevice(m_mdns->currentDevice(), entry))
        return m_multiRoom && m_multiRoom->isLinked() ? Kind::group : Kind::player;
    return Kind::none;
}

// Does nothing before attach(), as kindFor() would decide without the providers.
void DeviceCardHost::sync()
{
    if (!m_attached)
        return;
    bool changed = false;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex index = m_model->index(row);
        const ServiceInfo *entry = m_model->deviceAt(row);
        if (!entry)
            continue;
        const Kind kind = kindFor(*entry);
        QWidget *host = m_list->indexWidget(index);
        // A DAC that connects or disconnects changes its kind, so it gets a new card even though
        // its key is the same.
        const bool sameKind = host && host->property(kKindProperty).toInt() == int(kind)
                              && host->property(kKeyProperty).toString() == keyOf(*entry);
        if (kind == Kind::none) {
            if (host) {
                // Setting null makes the view drop and delete the old widget, and the delegate
                // paints the row again.
                m_list->setIndexWidget(index, nullptr);
                changed = true;
            }
            continue;
        }
        if (!sameKind) {
            QWidget *card = _cardFor(kind, *entry);
            QWidget *fresh = hostFor(card, kind, keyOf(*entry));
            // Both are watched, so a layout request is noticed on the wrapper as well as on the
            // card.
            fresh->installEventFilter(this);
            card->installEventFilter(this);
            m_list->setIndexWidget(index, fresh);
            changed = true;
            continue;
        }
        // Updating in place keeps what the card itself holds, such as a volume drag in progress.
        QWidget *card = cardOf(host);
        if (auto *player = qobject_cast<DevicePlayerCard *>(card))
            player->setEntry(*entry);
        else if (auto *dac = qobject_cast<DeviceDacCard *>(card))
            dac->setEntry(*entry, kind == Kind::connectedDac);
        else if (auto *group = qobject_cast<MultiRoomPrototypeGroupCard *>(card))
            group->setData(_groupCardData(*entry));
    }
    // Only added, replaced or removed widgets need this; a card that changes its size in place is
    // caught by eventFilter().
    if (changed)
        _scheduleRelayout();
}

// The card is returned without a parent and gets one when hostFor() puts it into a layout.
QWidget *DeviceCardHost::_cardFor(Kind kind, const ServiceInfo &entry)
{
    switch (kind) {
    case Kind::player: {
        auto *card = new DevicePlayerCard(entry, DeviceCardProviders::find(m_screen));
        // The entry is read from the card at the click, so it is the one last given by setEntry().
        connect(card, &DevicePlayerCard::linkClicked, this, [this, card] { _openMultiRoomSheet(card->entry(), false); });
        connect(card, &DevicePlayerCard::settingsClicked, this, [this, card] { _openCorviSettings(card->entry()); });
        connect(card, &DevicePlayerCard::moreClicked, this, [this, card] { Q_EMIT moreRequested(card->entry()); });
        return card;
    }
    case Kind::group: {
        // The group's callbacks keep a copy of the entry from when the card was built. A changed
        // key makes sync() build a new card, and with it new callbacks.
        const ServiceInfo device = entry;
        MultiRoomPrototypeGroupCard::Callbacks callbacks;
        callbacks.onLink = [this, device] { _openMultiRoomSheet(device, true); };
        callbacks.onSettings = [this, device] { _openCorviSettings(device); };
        callbacks.onMore = [this, device] { Q_EMIT moreRequested(device); };
        callbacks.onToggleExpanded = [this] {
            if (m_multiRoom)
                m_multiRoom->setExpanded(!m_multiRoom->isExpanded());
        };
        // A volume command can fail after this host is gone, so the error callbacks go through the
        // weak pointer and do nothing then.
        QPointer<DeviceCardHost> self(this);
        callbacks.onGroupVolume = [this, self](int db) {
            if (!m_multiRoom)
                return;
            m_multiRoom->updateGroupVolumeDb(db, [self](const QString &) {
                if (self)
                    self->_showMultiRoomToast(S::of(self->m_screen).multiRoomGroupVolumeFailed());
            });
        };
        callbacks.onPeerVolume = [this, self](const QString &id, int db) {
            if (!m_multiRoom)
                return;
            // The name as the state had it when the change began.
            QString name;
            for (const MultiRoomPeer &peer : m_multiRoom->selectedPeers())
                if (peer.deviceId == id)
                    name = _toMultiRoomPeerDevice(peer).name;
            m_multiRoom->updatePeerVolumeDb(id, db, [self, name](const QString &) {
                if (self)
                    self->_showMultiRoomToast(S::of(self->m_screen).multiRoomPeerVolumeFailed(name));
            });
        };
        auto *card = new MultiRoomPrototypeGroupCard(std::move(callbacks));
        card->setData(_groupCardData(entry));
        return card;
    }
    case Kind::idleDac:
    case Kind::connectedDac: {
        // Both DAC kinds use the same class; the flag decides which of its two states it starts
        // in.
        auto *card = new DeviceDacCard(entry, m_dac, kind == Kind::connectedDac);
        connect(card, &DeviceDacCard::settingsClicked, this, [this, card] { _openDacSettings(card->entry()); });
        connect(card, &DeviceDacCard::moreClicked, this, [this, card] { Q_EMIT moreRequested(card->entry()); });
        return card;
    }
    // sync() deals with this kind before it asks for a card.
    case Kind::none:
        break;
    }
    return nullptr;
}

// The first player card in row order, or null. Painted rows yield no card and are passed over.
DevicePlayerCard *DeviceCardHost::playerCard() const
{
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (auto *card = qobject_cast<DevicePlayerCard *>(cardOf(m_list->indexWidget(m_model->index(row)))))
            return card;
    return nullptr;
}

MultiRoomPrototypeGroupCard *DeviceCardHost::groupCard() const
{
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (auto *card = qobject_cast<MultiRoomPrototypeGroupCard *>(cardOf(m_list->indexWidget(m_model->index(row)))))
            return card;
    return nullptr;
}

bool DeviceCardHost::eventFilter(QObject *watched, QEvent *event)
{
    // A card that grows or shrinks (a track appears, the members open) moves the rows below it.
    if (event->type() == QEvent::LayoutRequest)
        _scheduleRelayout();
    // The event is only observed here and still reaches the card.
    return QObject::eventFilter(watched, event);
}

// Several requests in one pass of the event loop lead to a single relayout, so a sync() that
// replaces three cards lays the list out once.
void DeviceCardHost::_scheduleRelayout()
{
    if (m_relayoutPending)
        return;
    m_relayoutPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the layout runs, so a request raised by the layout itself can schedule
        // another.
        m_relayoutPending = false;
        m_list->doItemsLayout();
        m_list->viewport()->update();
    });
}

bool DeviceCardHost::_isTabShown() const
{
    return m_screen && m_screen->isVisible();
}

// A failure that arrives while the screen is hidden is dropped, not kept for later.
void DeviceCardHost::_showMultiRoomToast(const QString &text) const
{
    if (_isTabShown())
        ToastUtils::show(m_screen, text, 2000);
}

void DeviceCardHost::_openCorviSettings(const ServiceInfo &entry)
{
    // The hook may be unset, in which case the button does nothing.
    const auto &open = DeviceScreenHooks::openPlayerSettings();
    if (!open || !m_screen)
        return;
    // The callback runs when the settings page reports back, and the screen may have been
    // destroyed by then.
    QPointer<QWidget> screen(m_screen);
    open(m_screen, entry, [screen] {
        // The page may have changed the audio output: read the audio state again.
        if (!screen)
            return;
        if (auto *settings = AppScope::find<DeviceSettingsProvider>(screen))
            runDetached(settings->requestAudioStatus(), QStringLiteral("DeviceScreen audio status after settings"));
    });
}

void DeviceCardHost::_openDacSettings(const ServiceInfo &entry)
{
    // Unlike the player's page, this one gets an empty callback: nothing is read again afterwards.
    if (const auto &open = DeviceScreenHooks::openDacSettings(); open && m_screen)
        open(m_screen, entry, {});
}

// Null until attach() has found the provider, so callers have to check it.
MultiRoomProvider *DeviceCardHost::multiRoom() const
{
    return m_multiRoom;
}
