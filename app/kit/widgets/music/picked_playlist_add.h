#pragma once

#include "data/services/service_result.h"
#include "kit/widgets/music/sheet_messages.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// Adding a song to a playlist the user picks, the same flow for every service: the playlists
// load (or the picker reads them itself), the picker opens on them, the song goes into the one
// chosen and the outcome is said through the service's messages. Nothing is said once the page
// that asked has gone.
template <typename Playlist>
struct PickedPlaylistAdd {
    std::function<bool()> pageShown;
    SheetMessages messages;
    // Without it the picker reads its own list and opens on none.
    std::function<QCoro::Task<ServiceResult<QList<Playlist>>>()> load;
    // What is said when there is none to pick; without it the picker opens on an empty list.
    std::function<QString()> noPlaylists;
    std::function<QCoro::Task<std::optional<Playlist>>(QList<Playlist> playlists)> pick;
    std::function<QCoro::Task<ServiceResult<void>>(const Playlist &chosen)> add;
    std::function<QString(const ServiceFailure &failure)> failedText;
    std::function<QString(const Playlist &chosen)> addedText;
};

template <typename Playlist>
QCoro::Task<> addToPickedPlaylist(PickedPlaylistAdd<Playlist> flow)
{
    QList<Playlist> playlists;
    if (flow.load) {
        ServiceResult<QList<Playlist>> loaded = co_await flow.load();
        if (!loaded) {
            if (flow.pageShown())
                flow.messages.failed(loaded.failure(), flow.failedText(loaded.failure()));
            co_return;
        }
        playlists = std::move(loaded).value();
    }
    if (!flow.pageShown())
        co_return;
    if (flow.load && flow.noPlaylists && playlists.isEmpty()) {
        flow.messages.failed(flow.noPlaylists());
        co_return;
    }
    const std::optional<Playlist> chosen = co_await flow.pick(playlists);
    if (!chosen || !flow.pageShown())
        co_return;
    const ServiceResult<void> added = co_await flow.add(*chosen);
    if (!flow.pageShown())
        co_return;
    if (!added)
        flow.messages.failed(added.failure(), flow.failedText(added.failure()));
    else
        flow.messages.succeeded(flow.addedText(*chosen));
}
