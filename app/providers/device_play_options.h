#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <optional>

// The named options of a play command.
struct DevicePlayOptions {
    std::optional<QString> typePlay;
    std::optional<QString> metadataKeySource;
    bool allowKugouResumeWithoutSongPath = false;
    bool forceDirectPlay = false;
    bool validateCurrentSession = false;
};

// The named options of a play-all: the song to start at.
struct DevicePlayAllOptions {
    std::optional<QString> musicPath;
    std::optional<qint64> trackId;
};

// The named options of a context playback.
struct DeviceContextPlayOptions {
    std::optional<QString> contextId;
    std::optional<QString> targetMusicId;
    std::optional<QString> targetPath;
    std::optional<QString> targetTitle;
    std::optional<qint64> trackId;
};
