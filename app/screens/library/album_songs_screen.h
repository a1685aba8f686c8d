#pragma once

#include "screens/library/library_song_page.h"

#include <optional>

// Where an album's songs come from.
enum class AlbumDataSource { local, albumApi, collectApi };

// One album of the player's library: its header with the album favourite, a pinned play-all bar
// and its songs, paged 200 at a time with the first five pages fetched ahead.
class AlbumSongsScreen : public LibrarySongPage {
    Q_OBJECT
public:
    struct Params {
        QString album;
        std::optional<QString> albumKey;
        QString artist;
        std::optional<QString> deviceSn;
        std::optional<QString> coverSuffix;
        std::optional<QString> coverArt;
        AlbumDataSource dataSource = AlbumDataSource::albumApi;
        qint64 songCount = 0;
    };

    explicit AlbumSongsScreen(const Params &params, QWidget *parent = nullptr);
    ~AlbumSongsScreen() override;
    // Pushes the page on the navigator of context (hidden bottom bar while scrolling).
    static void open(QWidget *context, const Params &params);

    const Params &params() const { return m_params; }
    bool isAlbumFavorite() const { return m_isAlbumFavorite; }
    bool isTogglingAlbumFavorite() const { return m_isTogglingAlbumFavorite; }
    // The header's song count: the opener's, or, when the opener had none, the songs shown, so
    // the header never says "0 songs" over a list of songs.
    qint64 shownSongCount() const;
    static bool _shouldLoadMoreAlbum(const CollectListResponse &reply, int loaded, qint64 songCount);

    QCoro::Task<> _toggleAlbumFavorite();
    QCoro::Task<> _reloadAlbumDataAndCheckStatus();

protected:
    QCoro::Task<CollectListResponse> fetchPage(int page) override;
    bool moreAfter(const CollectListResponse &reply, int loaded, int pageSongs) const override;
    QString firstPageError(const CollectListResponse &reply) const override;
    QString logName() const override { return QStringLiteral("AlbumSongsScreen"); }
    QString completeFooterText() const override;
    void listChanged() override;
    QCoro::Task<> pullRefresh() override;

private:
    QCoro::Task<> _initializeAndLoadData();
    QCoro::Task<> _loadLocal();
    void _checkAlbumFavoriteStatus();
    SongListActions::Config _actionsConfig();
    QString albumKey() const { return m_params.albumKey.value_or(m_params.album); }

    Params m_params;
    class Header;
    Header *m_header;
    bool m_isAlbumFavorite = false;
    bool m_isTogglingAlbumFavorite = false;
};
