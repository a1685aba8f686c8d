#pragma once

#include "neteasemusic/data/images/netease_image_fetcher.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

// The process-wide bytes of cloud-music covers, least recently used first out: at most 18
// entries and 6 MiB, none larger than 768 KiB. Loads of one address share one fetch; a caller
// waits at most 4 s (the fetch goes on and still fills the cache).
class NetEaseNativeImageCache {
public:
    using Done = std::function<void(const std::optional<QByteArray> &bytes)>;

    static constexpr int maxEntries = 18;
    static constexpr qint64 maxTotalBytes = 6291456;
    static constexpr qint64 maxEntryBytes = 786432;

    // A hit answers before returning; otherwise done runs later on the UI thread, with none
    // after the caller limit or a failed fetch. Nothing runs once context has gone.
    static void load(const QString &url, QObject *context, Done done);
    // The candidate addresses of one cover in order: done gets the bytes of the first that gives
    // some, with its index, or none (index -1) when every one gave none. A candidate that has not
    // answered within nextCandidateAfterMs does not hold the next one back: both run and the first
    // bytes win, so an https form that never answers is not waited out. A candidate already cached
    // answers before returning.
    using FirstDone = std::function<void(int index, const std::optional<QByteArray> &bytes)>;
    static void loadFirst(const QStringList &candidates, QObject *context, FirstDone done);
    static constexpr int nextCandidateAfterMs = 250;
    // The cached bytes without marking them used, none on a miss.
    static std::optional<QByteArray> peek(const QString &url);
    static void clear();

    static int entryCount();
    static qint64 totalBytes();
    // Least recently used first.
    static QStringList keys();

    static void _put(const QString &url, const QByteArray &bytes);
    static void _trimForIncoming(qint64 incoming);
    static void _touch(const QString &url);

    // Tests answer fetches themselves and shorten the caller limit.
    using Fetcher = std::function<void(const QString &url, QObject *context, NetEaseImageFetcher::Done done)>;
    static void setFetcherForTesting(Fetcher fetcher);
    static void setCallerLimitMsForTesting(int ms);
    // How many fetches were started since the last clear.
    static int fetchesStarted();
};
