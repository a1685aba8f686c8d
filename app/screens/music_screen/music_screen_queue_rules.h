#pragma once

#include "data/models/current_playlist_response.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

class MusicModel;
class ThirdPartyMusicInfo;

// Identity of the device's play queue rows and the rules that find the row that plays.
// A row is a local file (maybe a CUE or ISO track "file#trackN"), a row of the device's queue
// table, or a song of one of the three streaming apps the app controls itself, whose song id
// hides in a prefixed path, a URI or a query string.
namespace MusicScreenQueue {

inline constexpr int kPageSize = 500;
inline constexpr int kRowHeight = 52;
inline constexpr qint64 kDurationToleranceMs = 1000;

inline const QString kKugouHifiPackage = QStringLiteral("com.velmora.kugouhifi");
inline const QString kCloudMusicPackage = QStringLiteral("com.velmora.vlmcloudmusic");
inline const QString kAppleMusicPackage = QStringLiteral("com.velmora.vlmapplemusic");

// ---- Path rules.
// Percent-decoded; a text with a broken escape (or that decodes to no valid UTF-8) comes back unchanged.
QString _decodePlaylistPathComponent(const QString &text);
std::optional<qint64> _extractPlaylistTrackSuffix(const QString &value);
QString _stripPlaylistTrackSuffix(const QString &value);
bool _samePlaylistPath(const QString &a, const QString &b);
bool _samePlaylistTitle(const QString &a, const QString &b);
bool _samePlaylistSongId(const std::optional<QString> &a, const std::optional<QString> &b);

// ---- Control source and stable key.
QString _resolveManagedPlaylistSourceFromValue(const QString &value);
QString _resolvePlaylistItemControlSource(const CurrentPlaylistItem &row);
QString _playlistItemStableKey(const CurrentPlaylistItem &row);
// The title a row shows: its title, or its name when the title is empty.
QString rowTitle(const CurrentPlaylistItem &row);

// ---- Song ids.
std::optional<QString> _resolveCurrentExternalPlaylistSource(const ThirdPartyMusicInfo *info,
                                                             const std::optional<QString> &activeSource = std::nullopt,
                                                             const std::optional<QString> &metadataKeySource = std::nullopt);
std::optional<QString> _resolveExternalSongIdBySource(const QString &package, const std::optional<QString> &raw);
std::optional<QString> _resolveKugouHifiSongIdFromRaw(const QString &raw);
std::optional<QString> _resolveCloudMusicSongIdFromRaw(const QString &raw);
std::optional<QString> _resolveAppleMusicSongIdFromRaw(const QString &raw);
bool _isCloudMusicSongIdCandidate(const QString &s);
bool _isAppleMusicSongIdCandidate(const QString &s);
std::optional<QString> _takeAppleMusicSongIdSegment(const QString &s);
std::optional<QString> _resolveExternalSongId(const ThirdPartyMusicInfo *info, const QString &package);
std::optional<QString> _resolveKugouHifiSongId(const ThirdPartyMusicInfo *info);
std::optional<QString> _resolveCloudMusicSongId(const ThirdPartyMusicInfo *info);
std::optional<QString> _resolveAppleMusicSongId(const ThirdPartyMusicInfo *info);
std::optional<QString> _resolvePlaylistItemSongId(const CurrentPlaylistItem &row, const QString &package);

// ---- Service classification of the app track info.
bool _isKugouHifiInfo(const ThirdPartyMusicInfo *info);

// ---- Matching the current track against the loaded rows.
// A row's path percent-decoded, and that with its CUE track suffix stripped.
struct QueueRowPath {
    QString decoded;
    QString stripped;
};
QueueRowPath queueRowPathOf(const CurrentPlaylistItem &row);

// Decoded, suffix-stripped paths of the rows are computed once per match and reused by every row,
// so the duration-scoped match of one large CUE file stays linear. The loaded window hands over the
// paths it keeps, so a track change decodes nothing it decoded before.
class QueueMatcher {
public:
    explicit QueueMatcher(const QList<CurrentPlaylistItem> &rows, const QList<QueueRowPath> *paths = nullptr);
    std::optional<bool> _durationScopedPlaylistMatch(qsizetype row, std::optional<qint64> durationMs);
    bool _isCurrentPlaylistItemResolved(const CurrentPlaylistItem &row, const MusicModel *music,
                                        const ThirdPartyMusicInfo *info, qsizetype rowIndex = -1);
    // The playlist-backed info of the device's own player for a local queue file (see below).
    const CurrentPlaylistItem *_resolvePlaylistBackedThirdPartyItem(const ThirdPartyMusicInfo *info);

private:
    const QString &decodedPath(qsizetype i);
    const QString &strippedPath(qsizetype i);
    // _samePlaylistPath of row i and target, from the cached forms of both.
    bool samePathAsRow(qsizetype i, const QString &target);
    const QList<CurrentPlaylistItem> &m_rows;
    const QList<QueueRowPath> *m_paths;
    // The decoded and stripped forms of the last target path compared.
    std::optional<QString> m_targetRaw;
    QString m_targetDecoded;
    QString m_targetStripped;
    QList<std::optional<QString>> m_decoded;
    QList<std::optional<QString>> m_stripped;
    // Stripped path and duration -> the one sibling within tolerance, or -1 when undecided.
    QHash<QString, qsizetype> m_durationMemo;
};

bool _isLocalPlaylistBackedThirdPartyInfo(const ThirdPartyMusicInfo *info);
// The info corrected by the queue row that plays, or the info unchanged.
std::optional<ThirdPartyMusicInfo> _resolvePlaylistBackedThirdPartyInfo(const ThirdPartyMusicInfo *info,
                                                                        const QList<CurrentPlaylistItem> &rows);
qsizetype _resolveCurrentPlaylistItemIndex(const QList<CurrentPlaylistItem> &rows, const MusicModel *music,
                                           const ThirdPartyMusicInfo *info);
std::optional<QString> _resolveCurrentPlaylistItemKey(const QList<CurrentPlaylistItem> &rows,
                                                      const std::optional<CurrentPlaylistItem> &deviceCurrent,
                                                      const MusicModel *music, const ThirdPartyMusicInfo *info);
class QueueWindow;
// The same against the loaded window, with the row paths it keeps.
qsizetype _resolveCurrentPlaylistItemIndex(const QueueWindow &window, const MusicModel *music,
                                           const ThirdPartyMusicInfo *info);
std::optional<QString> _resolveCurrentPlaylistItemKey(const QueueWindow &window,
                                                      const std::optional<CurrentPlaylistItem> &deviceCurrent,
                                                      const MusicModel *music, const ThirdPartyMusicInfo *info);

// One fetched page, de-duplicated, with the device's current item filled in from the rows.
struct PlaylistPageResult {
    int page = 0;
    QList<CurrentPlaylistItem> items;
    qint64 total = 0;
    bool hasMore = false;
    qint64 pageStart = 0;
    qint64 currentIndex = -1;
    qint64 currentPage = -1;
    std::optional<CurrentPlaylistItem> currentItem;
    qsizetype rawCount = 0;
};
// Throws std::runtime_error with the reply's message for a reply that is no success.
PlaylistPageResult pageResultFrom(const CurrentPlaylistResponse &reply, int page);

// The focus helpers of the sheet over a page result.
qsizetype _resolvePlaylistFocusIndexInPageResult(const PlaylistPageResult &result);
qint64 _resolvePlaylistFocusRedirectPage(const PlaylistPageResult &result);

// "01" … "99", "100", "1501": the queue position of the row i of a window starting at windowStart.
QString _formatPlaylistIndex(qint64 windowStart, qsizetype i);

} // namespace MusicScreenQueue
