#pragma once

#include "data/models/music_model.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QList>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <functional>
#include <optional>

class DeviceHttpClient;

// Tells every painted view that a picture it may be waiting for is ready.
class ArtworkNotifier : public QObject {
    Q_OBJECT
public:
    static ArtworkNotifier &instance();
Q_SIGNALS:
    void imageReady();
};

// The one chain every cover goes through: service artwork (an address or inline Base64 data),
// a cover file on this machine, the device's cover address, then the default picture chosen by a
// stable hash of a title. Callers differ only by their options.
class ArtworkResolver {
public:
    struct Source {
        enum class Kind { file, network, bytes };
        Kind kind = Kind::network;
        QString location; // path, address, or a key of the bytes
        QByteArray bytes;
        bool operator==(const Source &other) const { return kind == other.kind && location == other.location; }
    };
    struct Options {
        // Inline artwork longer than this many characters is refused before decoding.
        int maxInlineChars = 8 * 1024 * 1024;
    };

    // The candidates to try in order; an empty list means the default picture.
    static QList<Source> candidates(const MusicModel &song, const std::optional<QString> &serviceArtwork = std::nullopt);
    // The device's transport whose base address cover paths resolve against; builds nothing.
    static void handOver(DeviceHttpClient &http);
    // The device's address of a cover path; an absolute address only when it is http or https.
    static std::optional<QString> deviceCoverUrl(const std::optional<QString> &coverArt);
    // The cover address of a path on the device at this base, trailing slashes dropped; none without a base.
    static std::optional<QString> coverUrlAt(QString base, const QString &path);
    // Base64 image data, with or without a data-URL prefix, bounded in length; none when it is not Base64.
    static std::optional<QByteArray> decodeInline(const QString &text, int maxChars);

    // FNV-1a over the UTF-16 text: the same key gives the same number on every run.
    static quint32 stableHash(const QString &text);
    // Index 0..5 of the default pictures of a key.
    static int defaultIndexFor(const QString &key) { return int(stableHash(key) % 6u); }
    static QString defaultSuffixFor(const QString &key);

    // A decoded picture cached at its display size, from the first candidate that loads. Answers at
    // once when cached; otherwise answers a null image, loads off the UI thread and calls ready
    // (unless context is gone). Sources that failed are remembered and not asked for again.
    static QImage imageFor(const QList<Source> &sources, const QSize &decodeSize, QObject *context, std::function<void()> ready);
};
