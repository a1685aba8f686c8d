/*
 * Holds cover bytes in one process-wide store and merges simultaneous loads of an address into one
 * fetch. A miss in load puts a Waiter on a Flight; when the fetch ends, the bytes go through _put
 * and the waiters are answered. Each waiter also has its own timer, and whichever of timer and
 * fetch comes first answers it. loadFirst runs load over several addresses with staggered starts.
 * The shared state has no lock, so calls must stay on one thread.
 */
#include "neteasemusic/data/images/netease_native_image_cache.h"

#include "core/utils/log_utils.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QSysInfo>
#include <QtCore/QTimer>

#include <memory>

namespace {

struct Waiter {
    QPointer<QObject> context;
    NetEaseNativeImageCache::Done done;
    // Shared because the flight and the timer hold separate copies of the waiter; with a plain
    // bool each copy could answer once.
    std::shared_ptr<bool> answered = std::make_shared<bool>(false);
};

struct Flight {
    QList<Waiter> waiters;
};

// Invariant: order lists each key of memory exactly once, and total is the sum of the stored
// sizes, so an insert or removal has to change all three together.
struct CacheState {
    QHash<QString, QByteArray> memory;
    QStringList order; // least recently used first
    QHash<QString, std::shared_ptr<Flight>> pending;
    qint64 total = 0;
    int callerLimitMs = 4000;
    int fetches = 0;
    NetEaseNativeImageCache::Fetcher fetcher;
    // Context of fetches and timers, so a fetch outlives the caller that started it.
    QObject *owner = nullptr;
};

// Built on first use and never deleted. owner belongs to the thread of that first call, and the
// timers armed on it fire there.
CacheState &state()
{
    static CacheState *s = [] {
        auto *created = new CacheState;
        created->owner = new QObject;
        return created;
    }();
    return *s;
}

void answer(const Waiter &waiter, const std::optional<QByteArray> &bytes)
{
    if (*waiter.answered)
        return;
    *waiter.answered = true;
    if (waiter.context && waiter.done)
        waiter.done(bytes);
}

// The caller's own limit: none after it, the fetch itself goes on.
void armCallerLimit(const QString &url, const Waiter &waiter)
{
    CacheState &s = state();
    // Counted from when this caller joined: one that joins 3 s into a fetch still gets its full 4
    // s. The timer is not cancelled by an answer; it finds the flag set and does nothing.
    QTimer::singleShot(s.callerLimitMs, s.owner, [url, waiter] {
        if (*waiter.answered)
            return;
        LogUtils::d(QStringLiteral("[NetEaseNativeImage] native fetch timeout: ") + url);
        answer(waiter, std::nullopt);
    });
}

// One cover's walk over its candidates: how many were started and answered with nothing.
struct Walk {
    QStringList candidates;
    QPointer<QObject> context;
    NetEaseNativeImageCache::FirstDone done;
    // Also the index of the next candidate to start.
    int started = 0;
    int gaveNothing = 0;
    bool finished = false;
};

// Reached from two sides, the delay timer and a candidate that gave nothing; the first check makes
// late or surplus calls harmless.
void startNextCandidate(const std::shared_ptr<Walk> &walk)
{
    if (walk->finished || !walk->context || walk->started >= walk->candidates.size())
        return;
    const int index = walk->started++;
    if (walk->started < walk->candidates.size()) {
        QTimer::singleShot(NetEaseNativeImageCache::nextCandidateAfterMs, walk->context, [walk, index] {
            // Skips the start if a later candidate already runs. If candidate 0 gives nothing at
            // 100 ms, candidate 1 starts then and started is 2, so the timer at 250 ms finds 2
            // instead of 1.
            if (walk->started == index + 1)
                startNextCandidate(walk);
        });
    }
    NetEaseNativeImageCache::load(walk->candidates.at(index), walk->context, [walk, index](const std::optional<QByteArray> &bytes) {
        if (walk->finished)
            return;
        if (bytes && !bytes->isEmpty()) {
            walk->finished = true;
            walk->done(index, bytes);
            return;
        }
        // Counts answers, not starts, so a candidate still running holds back the final none. Two
        // silent addresses started at 0 and 250 ms give up at about 4000 and 4250 ms, and only
        // then does done get -1.
        if (++walk->gaveNothing >= walk->candidates.size()) {
            walk->finished = true;
            walk->done(-1, std::nullopt);
            return;
        }
        startNextCandidate(walk);
    });
}

} // namespace

void NetEaseNativeImageCache::loadFirst(const QStringList &candidates, QObject *context, FirstDone done)
{
    if (!done)
        return;
    if (candidates.isEmpty()) {
        done(-1, std::nullopt);
        return;
    }
    // All candidates are looked up before any fetch, so a cached second address wins over an
    // uncached first one.
    for (int i = 0; i < candidates.size(); ++i) {
        if (const std::optional<QByteArray> bytes = peek(candidates.at(i))) {
            _touch(candidates.at(i));
            done(i, bytes);
            return;
        }
    }
    auto walk = std::make_shared<Walk>();
    walk->candidates = candidates;
    walk->context = context;
    walk->done = std::move(done);
    startNextCandidate(walk);
}

void NetEaseNativeImageCache::load(const QString &url, QObject *context, Done done)
{
    CacheState &s = state();
    const auto hit = s.memory.constFind(url);
    if (hit != s.memory.constEnd() && !hit->isEmpty()) {
        // Copied out first, since done may load or clear and so invalidate the iterator.
        const QByteArray bytes = *hit;
        _touch(url);
        if (done)
            done(bytes);
        return;
    }
    Waiter waiter{context, std::move(done)};
    if (const auto running = s.pending.constFind(url); running != s.pending.constEnd()) {
        (*running)->waiters.append(waiter);
        armCallerLimit(url, waiter);
        return;
    }
    auto flight = std::make_shared<Flight>();
    flight->waiters.append(waiter);
    // Registered before the fetcher runs: one that answers at once must find the entry to remove,
    // or later loads would join a finished flight.
    s.pending.insert(url, flight);
    ++s.fetches;
    armCallerLimit(url, waiter);
    auto finished = [url, flight](const NetEaseImageFetcher::Result &result) {
        CacheState &st = state();
        // After clear() a newer flight may hold this address; only this flight's own entry may go.
        // Removing it before the answers lets a done that loads again start afresh instead of
        // growing the list being walked.
        if (st.pending.value(url) == flight)
            st.pending.remove(url);
        std::optional<QByteArray> bytes;
        if (!result.ok()) {
            LogUtils::d(QStringLiteral("[NetEaseNativeImage] byte fetch failed: platform=") + QSysInfo::productType()
                        + QStringLiteral(", url=") + url + QStringLiteral(", error=") + result.error);
        } else if (result.bytes && !result.bytes->isEmpty()) {
            _put(url, *result.bytes);
            // Waiters get the bytes even when _put refuses them as too large: a 1 MiB cover is
            // shown but not kept.
            bytes = result.bytes;
        }
        for (const Waiter &w : std::as_const(flight->waiters))
            answer(w, bytes);
    };
    if (s.fetcher)
        s.fetcher(url, s.owner, std::move(finished));
    else
        NetEaseImageFetcher::fetch(url, s.owner, std::move(finished));
}

std::optional<QByteArray> NetEaseNativeImageCache::peek(const QString &url)
{
    const auto hit = state().memory.constFind(url);
    if (hit == state().memory.constEnd() || hit->isEmpty())
        return std::nullopt;
    return *hit;
}

void NetEaseNativeImageCache::_put(const QString &url, const QByteArray &bytes)
{
    CacheState &s = state();
    if (bytes.isEmpty())
        return;
    const qint64 size = bytes.size();
    // An oversized replacement also drops the older bytes of that address.
    if (size > maxEntryBytes) {
        if (s.memory.contains(url)) {
            s.total -= s.memory.take(url).size();
            s.order.removeAll(url);
        }
        return;
    }
    if (s.memory.contains(url)) {
        s.total -= s.memory.value(url).size();
        s.order.removeAll(url);
        s.order.append(url);
        s.memory.insert(url, bytes);
        s.total += size;
        _trimForIncoming(0);
        return;
    }
    // Room is made before the insert, so the new entry is never the one evicted.
    _trimForIncoming(size);
    s.memory.insert(url, bytes);
    s.order.append(url);
    s.total += size;
}

void NetEaseNativeImageCache::_trimForIncoming(qint64 incoming)
{
    CacheState &s = state();
    // With 18 entries one goes, so the insert returns to 18. With 6000000 bytes held and 400000
    // incoming, the oldest go until total is at most 5891456. A single permitted entry fits an
    // empty cache, so the loop may stop there.
    while (!s.order.isEmpty() && (s.order.size() >= maxEntries || s.total + incoming > maxTotalBytes)) {
        const QString oldest = s.order.takeFirst();
        s.total -= s.memory.take(oldest).size();
    }
}

// Call only for an address held in memory: it appends without checking, and a key without bytes
// would break the invariant.
void NetEaseNativeImageCache::_touch(const QString &url)
{
    CacheState &s = state();
    s.order.removeAll(url);
    s.order.append(url);
}

// Running fetches are not cancelled: their callbacks own their flights, still answer their waiters
// and still store the bytes.
void NetEaseNativeImageCache::clear()
{
    CacheState &s = state();
    s.memory.clear();
    s.order.clear();
    s.pending.clear();
    s.total = 0;
    s.fetches = 0;
}

int NetEaseNativeImageCache::entryCount() { return int(state().order.size()); }
qint64 NetEaseNativeImageCache::totalBytes() { return state().total; }
QStringList NetEaseNativeImageCache::keys() { return state().order; }
void NetEaseNativeImageCache::setFetcherForTesting(Fetcher fetcher) { state().fetcher = std::move(fetcher); }
void NetEaseNativeImageCache::setCallerLimitMsForTesting(int ms) { state().callerLimitMs = ms; }
int NetEaseNativeImageCache::fetchesStarted() { return state().fetches; }
