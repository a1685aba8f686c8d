#pragma once

#include "data/models/music_model.h"
#include "data/models/third_party_music_info.h"

#include <QtCore/QString>

#include <memory>
#include <optional>

// What a card shows of the track now playing; the two Chinese fallbacks are shown as written.
struct DeviceNowPlayingText {
    QString title;
    QString artist;
    // The title the default cover is chosen by; empty when none.
    QString coverTitle;
    bool present = false;
    // The title or the artist is one of the two Chinese fallbacks (shown through the hard-coded
    // text translation, never a name).
    bool titleIsFallback = false;
    bool artistIsFallback = false;

    static DeviceNowPlayingText of(const std::optional<MusicModel> &track, const std::shared_ptr<const ThirdPartyMusicInfo> &info,
                                   const QString &unknownSong, const QString &unknownArtist);
};

// The outside-app artwork reference the card prefers: the device thumbnail over a NetEase
// address when both are given, else the artwork, else the thumbnail.
std::optional<QString> devicePreferredThirdPartyArtwork(const ThirdPartyMusicInfo *info);
