#pragma once

#include <QString>

#include <optional>

// The device's cover address of a song, and the names of the cover and photo files kept locally.
class MusicCoverUrlBuilder
{
public:
    // The base is the device client's address ("http://host:port"); empty before a device is chosen.
    static std::optional<QString> build(const std::optional<QString> &coverArt, const QString &baseUrl);
    static bool _isRemoteUrl(const QString &reference);
    // Query-component encoding: letters, digits and - _ . ! ~ * ' ( ) stay, a space becomes "+".
    static QString encodeQueryComponent(const QString &text);

    // Each of < > : / \ | ? * and the double quote becomes "_".
    static QString sanitizeFileName(const QString &name);
    // Songs of one name share no file: the name is followed by a digest of the requested path.
    static QString coverFileName(const QString &songName, const QString &requestedPath);
    static QString singerPhotoFileName(const QString &artistName);
};
