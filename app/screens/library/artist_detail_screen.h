/*
 * Declares the page for one artist, which fills in the paging and playback hooks of its base
 * class. playAll and playSong start the coroutines _playAll and _playMusic, and both rely on the
 * request id functions and on _confirmContextPlayback to drop outdated work.
 */
#pragma once

#include "screens/library/library_song_page.h"

#include <QtGui/QImage>

#include <nlohmann/json_fwd.hpp>

#include <optional>

class CurrentPlaylistItem;

// Where an artist's songs come from.
enum class ArtistDataSource { artistApi, collectApi };

// One artist of the player's library: avatar header, a pinned play-all bar and the songs, paged
// like the album page. Plays go as one "artist" context and wait for the device to confirm.
class ArtistDetailScreen : public LibrarySongPage {
    Q_OBJECT
public:
    struct Params {
        QString artistName;
        std::optional<QString> coverSuffix;
        ArtistDataSource dataSource = ArtistDataSource::artistApi;
        // A missing photo and a null image are treated alike: the header draws the default avatar.
        std::optional<QImage> artistPhoto;
    };
    static constexpr int kConfirmPollMs = 350;
    // With a 350 ms sleep before each query, about twelve rounds fit in, fewer if the device
    // answers slowly.
    static constexpr int kConfirmDeadlineMs = 4000;

    explicit ArtistDetailScreen(const Params &params, QWidget *parent = nullptr);
    ~ArtistDetailScreen() override;
    static void open(QWidget *context, const Params &params);

    const Params &params() const { return m_params; }
    QCoro::Task<> _playAll();
    QCoro::Task<> _playMusic(MusicModel song);
    QString _nextPlayRequestId(const QString &prefix);
    bool _isLatestPlayRequest(const QString &id) const;
    QCoro::Task<bool> _confirmContextPlayback(QString id, std::optional<QString> expectedArtistName, std::optional<MusicModel> target);
    static std::optional<bool> _readBool(const nlohmann::ordered_json &map, const QStringList &keys);
    static bool _currentItemMatchesMusic(const CurrentPlaylistItem &item, const MusicModel &song);
    int confirmations() const { return m_confirmations; }

protected:
    QCoro::Task<CollectListResponse> fetchPage(int page) override;
    bool moreAfter(const CollectListResponse &reply, int loaded, int pageSongs) const override;
    QString firstPageError(const CollectListResponse &reply) const override;
    QString logName() const override { return QStringLiteral("ArtistDetailScreen"); }
    QString completeFooterText() const override;
    void listChanged() override;
    void playAll() override;
    void playSong(int row) override;
    QCoro::Task<> pullRefresh() override;

private:
    SongListActions::Config _actionsConfig();
    Params m_params;
    class Header;
    Header *m_header;
    // Number of the newest play request; the first id ends in 1. It must only go up, since going
    // back could make an outdated request count as current again.
    int m_playRequestCounter = 0;
    // Goes up once for each play the device confirmed, not for plays merely sent.
    int m_confirmations = 0;
    std::optional<QString> m_deviceSn;
};
