#pragma once

#include "core/utils/artwork_url_utils.h"

#include <QtCore/QCache>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSize>
#include <QtGui/QImage>

#include <functional>

class QNetworkAccessManager;

// Cover pictures decoded at their display size off the UI thread, and kept by source and size.
// A request for a key that is already loading joins the first; results are delivered on the
// UI thread. A null image means the source could not be shown.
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
    QImage cached(Source source, const QString &location, const QSize &decodeSize) const;
    void clear();

    // Decodes picture bytes scaled to cover the size (a null image when they are no picture).
    static QImage decode(const QByteArray &bytes, const QSize &decodeSize);
    static QImage decodeFile(const QString &path, const QSize &decodeSize);
    // The size the last network decode used, for callers that check it.
    QSize lastDecodeSize() const { return m_lastDecodeSize; }

private:
    CoverImageCache();
    static QString keyOf(Source source, const QString &location, const QSize &size);
    void finish(const QString &key, const QImage &image);

    struct Waiter {
        QPointer<QObject> context;
        Callback done;
    };
    QCache<QString, QImage> m_cache;
    QHash<QString, QList<Waiter>> m_pending;
    QNetworkAccessManager *m_network = nullptr;
    QSize m_lastDecodeSize;
};
