#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <nlohmann/json.hpp>

namespace devicesim {

// One track of the player's library as the device reports it.
struct SimSong {
    int id = 0;
    QString path;
    QString title;
    QString artist;
    QString album;
    QString genre;
    int durationMs = 0;
    QString format;
    QString cover;
    bool isCueTrack = false;
    bool isIsoTrack = false;
    int startOffsetMs = 0;   // cue and iso tracks point into one image file
    int endOffsetMs = 0;
    qint64 createdAt = 0;    // seconds since the epoch

    nlohmann::ordered_json toJson() const;
};

// A deterministic library: the same size always gives the same songs.
class SimLibrary {
public:
    explicit SimLibrary(int songCount = 0);

    void generate(int songCount);
    const QList<SimSong> &songs() const { return m_songs; }
    int size() const { return int(m_songs.size()); }
    QStringList albums() const;
    QStringList artists() const;

private:
    QList<SimSong> m_songs;
};

} // namespace devicesim
