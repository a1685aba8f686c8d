#pragma once

#include "data/repositories/paged_loader.h"
#include "data/services/service_result.h"
#include "kugoumusic/presentation/widgets/kugou_detail_openers.h"
#include "kit/navigation/route.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>

#include <functional>
#include <optional>

class QWidget;

// The shared rules of the account list pages.
namespace KugouMineLists {
// The error's own text without its first "HttpException: ", trimmed; the fallback when nothing is left.
QString normalizeError(const ServiceFailure &failure, const QString &fallback);
QString normalizeError(const QString &textForm, const QString &fallback);
// Each part trimmed, the empty ones left out, the rest joined by " · ".
QString joinNonEmpty(const QStringList &parts);
// The account lists' badge label: the four top qualities, anything else trimmed as it was.
QString qualityBadge(const QString &label);
// The round avatar's colour of a singer: a fixed hash of the seed (top bit cleared) mod 360 as
// the hue, saturation 0.52, value 0.64. One seed always gives one colour.
QColor fallbackColor(const QString &seed);
quint32 seedHash(const QString &seed);
// The last two user-perceived characters of the trimmed name; "歌手" for a blank name or "-".
QString avatarText(const QString &name);

// How the album and singer lists open a page they reload after; tests answer them.
using AlbumOpener = std::function<RouteFuture(QWidget *, const KugouAlbumPageInputs &)>;
using SingerOpener = std::function<RouteFuture(QWidget *, const KugouSingerPageInputs &)>;
void setOpenersForTesting(AlbumOpener album, SingerOpener singer);
RouteFuture openAlbum(QWidget *context, const KugouAlbumPageInputs &inputs);
RouteFuture openSinger(QWidget *context, const KugouSingerPageInputs &inputs);

// The load to run, or none when none is due (one runs, or the list is complete): a reset reads
// the first page with the list shown loading; a next page clears the error shown.
std::optional<PagedLoader::Request> beginPage(PagedLoader &load, bool reset);

// The album and singer lists, read a page at a time (the service counts from 1): the entries
// held, the total the title shows and the loads. A first page's entries replace the held ones, a
// next page's follow them; the total is the answered one, else the held count; more follow while
// the total is not reached, else after a full page; a page of none under the total is asked for
// again. A page is counted by what the source says it returned when it says so (entries it
// hides included), else by its entries. A refresh outdates a next page still running: its
// answer is dropped. A first page that failed leaves nothing more to read until one answers, so
// a scroll never appends page 1 again to the rows still shown.
template <class T>
struct PagedEntries {
    explicit PagedEntries(qint64 initialTotal)
        : total(initialTotal)
    {
    }
    int nextPage() const { return load.nextPage() + 1; }
    std::optional<PagedLoader::Request> begin(bool reset) { return beginPage(load, reset); }
    void land(const PagedLoader::Request &request, const QList<T> &entries, qint64 answeredTotal, int pageSize,
              std::optional<qsizetype> returned = std::nullopt)
    {
        if (request.more)
            items.append(entries);
        else
            items = entries;
        total = answeredTotal >= 1 ? answeredTotal : items.size();
        const qsizetype counted = returned.value_or(entries.size());
        load.arrivedAgainIfEmpty(request, counted, answeredTotal >= 1 ? items.size() < answeredTotal : counted >= pageSize);
        load.release(request);
        load.setError(std::nullopt);
    }
    void fail(const PagedLoader::Request &request, const QString &message)
    {
        load.release(request);
        load.stop(!items.isEmpty());
        if (!request.more)
            load.end();
        load.setError(message);
    }

    QList<T> items;
    qint64 total = 0;
    PagedLoader load;
};
} // namespace KugouMineLists
