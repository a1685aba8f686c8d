#pragma once

#include "core/utils/artwork_url_utils.h"

#include <QtCore/QAtomicInt>
#include <QtCore/QCache>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtGui/QImage>

#include <deque>
#include <functional>

class QNetworkAccessManager;

// Cover pictures decoded at their display size off the UI thread, and kept by source and size.
// A request for a key that is already loading joins the first; results are delivered on the
// UI thread. A null image means the source could not be shown. Bytes that are no picture are
// remembered by their source and digest: asked again, the same bytes are not decoded again (a
// player's broken cover is asked for at every refresh); other bytes at the same place are.
class CoverImageCache : public QObject {
    Q_OBJECT
public:
    static CoverImageCache &instance();

    enum class Source { file, network, bytes };
    using Callback = std::function<void(const QImage &image)>;

    // Answers at once from the cache when it can (true); otherwise loads and calls back later.
    // A network source goes out with the given request headers (the image host's, when it wants some).
    bool request(Source source, const QString &location, const QSize &decodeSize, QObject *context, Callback done,
                 const QByteArray &bytes = QByteArray(), const ArtworkUrlUtils::Headers &headers = {});
    // The same for a row of a long list: network loads run a few at a time, the latest asked first,
    // and only the latest few screens' worth wait; an older waiting load is given up, and its
    // callers hear `dropped` (never `done`), so that the row asks again when it shows once more.
    bool requestForList(Source source, const QString &location, const QSize &decodeSize, QObject *context,
                        Callback done, std::function<void()> dropped, const QByteArray &bytes = QByteArray());
    QImage cached(Source source, const QString &location, const QSize &decodeSize) const;
    void clear();

    // Decodes picture bytes scaled to cover the size (a null image when they are no picture).
    static QImage decode(const QByteArray &bytes, const QSize &decodeSize);
    static QImage decodeFile(const QString &path, const QSize &decodeSize);
    // The size the last network decode used, for callers that check it.
    QSize lastDecodeSize() const { return m_lastDecodeSize; }
    // Pictures decoded since the start, failed ones included, and the loads not answered yet, for
    // the checks.
    int decodesStarted() const { return m_decodesStarted.loadRelaxed(); }
    int requestsInFlight() const { return int(m_pending.size()); }

    // A list's network loads: at most this many at once, and this many more waiting.
    static constexpr int kListLoadsAtOnce = 6;
    static constexpr int kListLoadsWaiting = 48;
    // Loads running and waiting for the lists, for the checks.
    int listLoadsRunning() const { return m_listRunning; }
    int listLoadsWaiting() const { return int(m_listQueue.size()); }
    // Pictures asked for and not yet delivered, for the checks that wait for a page to be still.
    int loadsPending() const { return int(m_pending.size()); }

private:
    // What a decode on the worker gives back: the picture, or none, and the digest of the bytes.
    struct Decoded {
        QImage image;
        QByteArray digest;
    };
    using DecodeWork = std::function<QImage(const QByteArray &bytes)>;

    CoverImageCache();
    static QString keyOf(Source source, const QString &location, const QSize &size);
    static QString sourceKeyOf(Source source, const QString &location);
    void finish(const QString &key, const QSize &decodeSize, const QImage &image);
    QCache<QString, QImage> &tierFor(const QSize &decodeSize);
    const QCache<QString, QImage> &tierFor(const QSize &decodeSize) const;
    bool requestImpl(Source source, const QString &location, const QSize &decodeSize, QObject *context, Callback done,
                     std::function<void()> dropped, const QByteArray &bytes, const ArtworkUrlUtils::Headers &headers,
                     bool forList);
    // Reads the bytes on the worker (read), and decodes them (decode) unless they are the bytes
    // that failed here before.
    void decodeOffThread(const QString &key, const QString &sourceKey, const QSize &decodeSize,
                         std::function<QByteArray()> read, DecodeWork decode);
    void startNetwork(const QString &key, const QString &location, const QSize &decodeSize,
                      const ArtworkUrlUtils::Headers &headers, bool forList);
    void startNextListLoad();

    struct Waiter {
        QPointer<QObject> context;
        Callback done;
        std::function<void()> dropped;
    };
    struct ListLoad {
        QString key;
        QString location;
        QSize decodeSize;
    };
    QCache<QString, QImage> m_cache;
    QCache<QString, QImage> m_thumbnails;
    // The digest of the bytes that did not decode, by source (whatever the size asked).
    QCache<QString, QByteArray> m_undecodable;
    QAtomicInt m_decodesStarted;
    QHash<QString, QList<Waiter>> m_pending;
    // A list's loads waiting to start, the latest at the back.
    std::deque<ListLoad> m_listQueue;
    int m_listRunning = 0;
    QNetworkAccessManager *m_network = nullptr;
    QSize m_lastDecodeSize;
};
