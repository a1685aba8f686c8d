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

    // How the generated names begin: the classic few words, or titles, artists and albums spread
    // over every initial A to Z, digits and symbols ("#") and Chinese names.
    enum class Names { classic, spread };

    void generate(int songCount, Names names = Names::classic);
    const QList<SimSong> &songs() const { return m_songs; }
    // Changes with every generate(), so replies may cache what they derive from the songs.
    int generation() const { return m_generation; }
    int size() const { return int(m_songs.size()); }
    QStringList albums() const;
    QStringList artists() const;

private:
    QList<SimSong> m_songs;
    int m_generation = 0;
};

} // namespace devicesim
