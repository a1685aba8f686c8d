#pragma once

#include "data/services/service_result.h"
#include "kugoumusic/data/constants/kugou_bi_constants.h"
#include "kugoumusic/data/models/kugou_device_track.h"
#include "kugoumusic/data/models/kugou_search_payloads.h"
#include "kugoumusic/data/models/kugou_search_result_models.h"
#include "kugoumusic/data/services/kugou_bi_report_service.h"
#include "kugoumusic/presentation/pages/kugou_highlight_span.h"
#include "kugoumusic/presentation/pages/kugou_search_page_result.h"
#include "kugoumusic/presentation/pages/kugou_search_result_item.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>

#include <exception>
#include <optional>

// The rules of the search page that need no widget: mapping, paging, history, hints, log lines.
namespace KugouSearchRules {

inline constexpr int kPageSize = 20;
inline constexpr int kCompositeSectionSize = 5;
inline constexpr int kHistoryLimit = 20;
inline constexpr int kHintDelayMs = 260;
inline constexpr int kPagingTriggerPx = 220;
inline const QChar kHistorySeparator(0x0001);

// FNV-1a over the UTF-16 code units: the same for equal texts in every run, unlike qHash.
quint32 stableHash(const QString &text);
QString placeholderId(const QString &prefix, const QString &title);

KugouSearchResultItem mapSong(const KugouSong &song);
KugouSearchResultItem mapAlbum(const KugouSearchAlbum &album);
KugouSearchResultItem mapPlaylist(const KugouSearchPlaylist &playlist);
KugouSearchResultItem mapSinger(const KugouSearchSinger &singer);

// The first five results of a kind, then its "see more" row when it has more than five.
void appendCompositeSection(QList<KugouSearchListItem> &rows, const QString &label, const QList<KugouSearchResultItem> &results,
                            KugouSearchResultType type);
KugouSearchPageResult compositePage(const KugouSearchCompositePayload &composite, const QList<KugouSearchSinger> &singers);
// A tab page has more when the total exceeds page × 20, or without a total when 20 raw records came.
bool tabPageHasMore(int page, qint64 total, qint64 rawReturned);

QString moreLabel(KugouSearchResultType type);
KugouSearchTab tabForType(KugouSearchResultType type);
QString typeName(KugouSearchResultType type);
QString tabLogLabel(KugouSearchTab tab);
QString tabUrl(KugouSearchTab tab);
KugouBiElement tabElement(KugouSearchTab tab);
KugouBiElement typeElement(KugouSearchResultType type);

// The failure's message without its type prefix, trimmed; the fallback when that is empty.
QString normalizeError(const QString &textForm, const QString &fallback);
QString normalizeError(std::exception_ptr error, const QString &fallback);
QString normalizeError(const ServiceFailure &failure, const QString &fallback);

// The typed text's occurrences from the left, without overlap, found case-insensitively on the
// hint itself so that the positions always fit it.
QList<KugouHighlightSpan> highlightText(const QString &hint, const QString &query);

// The stored history: split at U+0001, trimmed, empty parts dropped, the first 20.
QStringList parseHistory(const QString &stored);
// The keyword first, then the others that differ from it in more than letter case; 20 at most.
QStringList pushHistory(const QStringList &history, const QString &keyword);
QString joinHistory(const QStringList &history);

// "kind:id", or empty for a result without an id.
QString searchResultLogId(const KugouSearchListItem &item);
// The [PageData] diagnostic line of an accepted page.
QString pageDataLine(KugouSearchTab tab, const QString &keyword, const QString &requestId, int page, const KugouSearchPageResult &result,
                     const QList<KugouSearchListItem> &shownBefore, bool firstPage, bool hasMore);
KugouBiSearchResultIds searchIds(const QList<KugouSearchListItem> &rows);

// The cover colour of a row: one of six by the id's stable hash.
QColor coverStartColor(const QString &id);

// The marks of a song row. songId is the row's trimmed song id, preparingId the song last tapped
// on the page, currentId the song id of the Kugou HiFi track the player shows (empty when none),
// awaiting whether that play still waits for the player's confirmation, and match whether the row
// is the current song. A row prepares while the play is unconfirmed and it is the current song,
// or it is the tapped song and the player names no other Kugou song; it plays once confirmed.
struct RowMarks {
    bool preparing = false;
    bool playing = false;
    bool operator==(const RowMarks &) const = default;
};
RowMarks rowMarks(const QString &songId, const QString &preparingId, const QString &currentId, bool awaiting, bool match);

// The queue of a song tap: every listed song row with an id, and the tapped song's place in it.
struct PlayQueue {
    QList<KugouDeviceTrack> tracks;
    int startIndex = 0;
};
PlayQueue playQueue(const QList<KugouSearchListItem> &rows, const KugouSong &played);

} // namespace KugouSearchRules
