#pragma once

#include "data/repositories/paged_loader.h"
#include "neteasemusic/data/models/netease_card.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <initializer_list>
#include <optional>

class NetEaseMusicHomeService;

// The home catalogue the Recommend and Ranking tabs draw. Owns its own service; one per visit
// of the music page.
class NetEaseMusicHomeProvider : public QObject {
    Q_OBJECT
public:
    using Cards = QList<NetEaseCard>;

    explicit NetEaseMusicHomeProvider(QObject *parent = nullptr);
    ~NetEaseMusicHomeProvider() override;

    NetEaseMusicHomeService &service() { return *m_service; }

    bool isLoading() const { return m_load.isLoading(); }
    const std::optional<QString> &errorMessage() const { return m_load.error(); }
    const QString &radarTitle() const { return m_radarTitle; }
    const Cards &quickCards() const { return m_quickCards; }
    const Cards &recommendPlaylists() const { return m_recommendPlaylists; }
    const Cards &heartSongs() const { return m_heartSongs; }
    const Cards &artists() const { return m_artists; }
    const Cards &toplists() const { return m_toplists; }
    const Cards &albumCards() const { return m_albumCards; }
    const Cards &radarCards() const { return m_radarCards; }

    // Reloads every section. A load started later wins: an older one that ends afterwards
    // stores nothing and notifies nothing.
    QCoro::Task<> loadHomeData();

    // The radar section's title for a nickname: the playlists of that user in the active
    // language ("Lena 我的歌单", "Playlists for Lena"), or the catalogue's "My Playlist" alone
    // for a blank nickname or the service's default one.
    static QString radarTitleFor(const QString &nickname);
    // Whether a load found anything of the catalogue: a section with cards, or a quick card the
    // service gave (the three built-in entries alone do not count).
    static bool hasServiceContent(const Cards &quickCards, std::initializer_list<const Cards *> sections);

    // Benchmarks and screenshots draw a catalogue without a service: the sections in the order
    // of the getters (quick cards, recommended playlists, heart songs, artists, charts, albums,
    // radar), stored as a finished load would store them.
    struct Sections {
        Cards quickCards, recommendPlaylists, heartSongs, artists, toplists, albumCards, radarCards;
    };
    void setSectionsForTesting(const Sections &sections);

Q_SIGNALS:
    void changed();

private:
    NetEaseMusicHomeService *m_service;
    PagedLoader m_load;
    QString m_radarTitle;
    Cards m_quickCards;
    Cards m_recommendPlaylists;
    Cards m_heartSongs;
    Cards m_artists;
    Cards m_toplists;
    Cards m_albumCards;
    Cards m_radarCards;
};
