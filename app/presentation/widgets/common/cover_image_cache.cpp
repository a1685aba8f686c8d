/*
 * Loads cover pictures from a file, raw bytes or the network and delivers them through callbacks.
 * request() answers from m_cache or files the caller in m_pending under a key; the first caller
 * for a key starts the work, and a worker thread decodes. A QFutureWatcher brings the result back
 * to finish(), which fills the cache and serves that key's waiters. m_cache and m_pending have no
 * lock, so they must be used only from the thread the object lives in.
 */
#include "presentation/widgets/common/cover_image_cache.h"

#include "core/config/app_config.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QFutureWatcher>
#include <QtCore/QPointer>
#include <QtGui/QImageReader>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>

namespace {
// About 64 MB of decoded covers.
constexpr int kCacheCostKb = 64 * 1024;
constexpr int kNetworkTimeoutMs = 15000;

QImage readScaled(QImageReader &reader, const QSize &decodeSize)
{
    const QSize source = reader.size();
    // A 1000 x 500 source asked for at 100 x 100 is read as 200 x 100: it covers the box, keeps
    // its shape and is not cropped. A source that cannot report its size is read unscaled.
    if (source.isValid() && decodeSize.isValid())
        reader.setScaledSize(source.scaled(decodeSize, Qt::KeepAspectRatioByExpanding));
    return reader.read();
}
} // namespace

CoverImageCache &CoverImageCache::instance()
{
    static CoverImageCache *cache = new CoverImageCache;
    return *cache;
}

CoverImageCache::CoverImageCache()
    : m_cache(kCacheCostKb)
{
}

QString CoverImageCache::keyOf(Source source, const QString &location, const QSize &size)
{
    // The location goes last, so a '|' inside it cannot blur the fields before it. Bytes and
    // headers are not part of the key: the location alone must tell two byte sources apart.
    return QString::number(int(source)) + QLatin1Char('|') + QString::number(size.width()) + QLatin1Char('x')
            + QString::number(size.height()) + QLatin1Char('|') + location;
}

QImage CoverImageCache::decode(const QByteArray &bytes, const QSize &decodeSize)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return readScaled(reader, decodeSize);
}

QImage CoverImageCache::decodeFile(const QString &path, const QSize &decodeSize)
{
    QImageReader reader(path);
    return readScaled(reader, decodeSize);
}

QImage CoverImageCache::cached(Source source, const QString &location, const QSize &decodeSize) const
{
    const QImage *hit = m_cache.object(keyOf(source, location, decodeSize));
    return hit ? *hit : QImage();
}

void CoverImageCache::clear()
{
    // Loads in progress keep their waiters in m_pending, so they still call back and enter the
    // cache afterwards.
    m_cache.clear();
}

bool CoverImageCache::request(Source source, const QString &location, const QSize &decodeSize, QObject *context,
                              Callback done, const QByteArray &bytes, const ArtworkUrlUtils::Headers &headers)
{
    const QString key = keyOf(source, location, decodeSize);
    if (const QImage *hit = m_cache.object(key)) {
        done(*hit);
        return true;
    }
    // Looked up before the append, because operator[] creates the entry and the key would then
    // always seem to be running.
    const bool running = m_pending.contains(key);
    m_pending[key].append({context, std::move(done)});
    if (running)
        return false;

    auto decodeOffThread = [this, key, decodeSize](std::function<QImage()> work) {
        auto *watcher = new QFutureWatcher<QImage>(this);
        // Connected before setFuture(), so that even work that ends at once is reported.
        connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, key] {
            finish(key, watcher->result());
            watcher->deleteLater();
        });
        watcher->setFuture(QtConcurrent::run(std::move(work)));
        Q_UNUSED(decodeSize)
    };

    switch (source) {
    case Source::file:
        decodeOffThread([location, decodeSize] { return decodeFile(location, decodeSize); });
        break;
    case Source::bytes:
        decodeOffThread([bytes, decodeSize] { return decode(bytes, decodeSize); });
        break;
    case Source::network: {
        if (!m_network)
            m_network = new QNetworkAccessManager(this);
        m_lastDecodeSize = decodeSize;
        QNetworkRequest request{QUrl(location)};
        // The limit is on a stalled transfer, not on the whole download.
        request.setTransferTimeout(kNetworkTimeoutMs);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        // Authorities a setting adds (the demo's loopback image hosts): verification stays on.
        if (const QString caFile = AppConfig::value(ConfigKeys::tlsExtraCaFile).trimmed(); !caFile.isEmpty()) {
            // Starts from the default configuration, so the usual authorities stay and the file's
            // are added, for this request only.
            QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
            ssl.addCaCertificates(QSslCertificate::fromPath(caFile, QSsl::Pem));
            request.setSslConfiguration(ssl);
        }
        for (const auto &[name, value] : headers)
            request.setRawHeader(name, value);
        QNetworkReply *reply = m_network->get(request);
        connect(reply, &QNetworkReply::finished, this, [this, reply, key, decodeSize, decodeOffThread] {
            reply->deleteLater();
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // Status 0 means the reply carries no HTTP status, as with a non-HTTP URL, and passes
            // if there was no error.
            if (reply->error() != QNetworkReply::NoError || (status != 0 && status != 200)) {
                finish(key, QImage());
                return;
            }
            const QByteArray body = reply->readAll();
            decodeOffThread([body, decodeSize] { return decode(body, decodeSize); });
        });
        break;
    }
    }
    return false;
}

void CoverImageCache::finish(const QString &key, const QImage &image)
{
    // Failures are not cached: the next view asks again (the device may have the cover by then).
    if (!image.isNull())
        m_cache.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
    // Taken out before the callbacks run, so a callback may request the same key again without
    // changing the list being walked.
    const QList<Waiter> waiters = m_pending.take(key);
    for (const Waiter &waiter : waiters)
        if (waiter.context && waiter.done)
            waiter.done(image);
}
