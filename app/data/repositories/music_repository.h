#pragma once

#include "data/models/music_model.h"
#include "data/models/music_response.h"
#include "data/repositories/music_database.h"
#include "data/services/api_errors.h"

#include <QCoro/QCoroTask>

#include <nlohmann/json_fwd.hpp>

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

class DeviceHttpClient;
class LibraryClient;

// The library song list, paged in device pages of at most 200 tracks.
class MusicRepository
{
public:
    // One device page of the song list as the decoded JSON reply; raises on failure,
    // and a cancelled token raises the HTTP client's cancellation error unchanged.
    using MusicListFetcher = std::function<QCoro::Task<nlohmann::ordered_json>(
        std::optional<CancelToken> cancelToken, int page, int pageSize, std::optional<QString> sortType)>;

    static constexpr int kDevicePageLimit = 200;
    // Pages of one long listing handed to the decoding thread at once (waiting or decoding). On a
    // busy machine that thread falls behind for stretches; while the limit is reached no further
    // page is asked for, so it leaves room for a few dozen milliseconds of pages (some 2 MB of text).
    static constexpr int kPagesDecodingAtOnce = 16;

    static MusicRepository &instance();
    MusicRepository();
    // The device clients the repository reads through; builds nothing.
    static void handOver(DeviceHttpClient &http, LibraryClient &library);

    QCoro::Task<> initialize();
    bool isInitialized() const { return _initialized; }

    // Raises a StateError before initialize(); other failures give MusicResponse::defaultValue(),
    // a cancellation is raised to the caller.
    QCoro::Task<MusicResponse> getMusicList(int page = 0, int pageSize = 50, std::optional<QString> sortType = std::nullopt,
                                            std::optional<CancelToken> cancelToken = std::nullopt);

    // The first screen of each player's song list by name (its first page), by serial number,
    // kept for the session: a list opened again shows it at once while it is read afresh.
    // None when nothing, or an empty list, is kept.
    std::optional<QList<MusicModel>> firstScreenSongs(const QString &sn) const;
    void setFirstScreenSongs(const QString &sn, const QList<MusicModel> &songs);
    void clearFirstScreenSongs() { m_firstScreens.clear(); }

    // The locally kept cover of a song of the current device, or none (also on any failure).
    QCoro::Task<std::optional<QString>> getLocalCoverPath(QString name, QString path);
    // The songs with the cover and photo files kept for them; the input list on any failure.
    QCoro::Task<QList<MusicModel>> updateMusicListWithLocalPaths(QString sn, QList<MusicModel> musicList);
    void setDatabase(MusicDatabase *database) { m_database = database; }

    // Tests point the repository at a scripted song-list request; without one it asks the device
    // client, whose pages are decoded off the UI thread while the next page is asked for.
    void setMusicListFetcher(MusicListFetcher fetcher) { m_fetcher = std::move(fetcher); }

    // How many entries the reply text's top-level "data" array holds, read without decoding it;
    // none when the text is not shaped as a song-list reply. It only decides whether the next
    // device page is asked for before this one is decoded.
    static std::optional<qsizetype> devicePageEntryCount(const QByteArray &json);

    // The same count made while a body arrives, so that it is known as soon as the last byte is
    // in: each chunk's text is read on from where the one before ended.
    struct EntryScan;
    class PageEntryCounter
    {
    public:
        PageEntryCounter();
        ~PageEntryCounter();
        PageEntryCounter(const PageEntryCounter &) = delete;
        PageEntryCounter &operator=(const PageEntryCounter &) = delete;
        // The body so far: the text given before with more bytes after it.
        void readArrived(const QByteArray &text);
        // The count of the whole body, as devicePageEntryCount gives it.
        std::optional<qsizetype> entries(const QByteArray &text);

    private:
        // A value open over more than this is read once the whole body is in.
        static constexpr qsizetype kLongestOpenValue = 64 * 1024;
        std::unique_ptr<EntryScan> m_scan;
        bool m_waitForWhole = false;
    };

    // A device page as its request brought it back (defined with the chunked read).
    struct StagedPage;

private:
    // `nextPageFollows`: the listing goes on past this page if it is full.
    QCoro::Task<StagedPage> _requestPage(std::optional<CancelToken> cancelToken, int page, int pageSize,
                                         std::optional<QString> sortType, bool nextPageFollows = false);
    QCoro::Task<MusicResponse> _getMusicListInChunks(int page, int pageSize, std::optional<QString> sortType,
                                                     std::optional<CancelToken> cancelToken);

    bool _initialized = false;
    MusicListFetcher m_fetcher;
    MusicDatabase *m_database = nullptr;
    QHash<QString, QList<MusicModel>> m_firstScreens;
};
