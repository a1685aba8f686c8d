#include "kit/widgets/common/cover_image_cache.h"

#include "core/config/app_config.h"
#include "core/utils/image_format_sniff.h"
#include "core/utils/reply_bounds.h"
#include "core/utils/worker_pool.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QBuffer>
#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QFutureWatcher>
#include <QtGui/QImageReader>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>

#include <algorithm>

namespace {
// About 64 MB of decoded covers, and apart from them 2 MB of list thumbnails (a row's cover of up to
// 128 x 128 pixels): a long list scrolled through fills the small budget alone. Its thumbnails are
// the rows shown and a few screens around them (some 220 list covers at 48 px, 55 at twice the
// pixels, 37 grid cells); rows further away load theirs again when they come back.
constexpr int kCacheCostKb = 64 * 1024;
constexpr int kThumbnailCostKb = 2 * 1024;
constexpr int kThumbnailPixels = 128 * 128;
// Sources whose bytes did not decode, remembered.
constexpr int kUndecodableEntries = 512;
constexpr int kNetworkTimeoutMs = 15000;
// The transfer timeout above restarts with every chunk; this one does not.
constexpr std::chrono::milliseconds kNetworkDeadline{30000};

QImage readScaled(QImageReader &reader, const QSize &decodeSize)
{
    const QSize source = reader.size();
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
    , m_thumbnails(kThumbnailCostKb)
    , m_undecodable(kUndecodableEntries)
{
}

QString CoverImageCache::keyOf(Source source, const QString &location, const QSize &size)
{
    return QString::number(int(source)) + QLatin1Char('|') + QString::number(size.width()) + QLatin1Char('x')
            + QString::number(size.height()) + QLatin1Char('|') + location;
}

QString CoverImageCache::sourceKeyOf(Source source, const QString &location)
{
    return QString::number(int(source)) + QLatin1Char('|') + location;
}

QImage CoverImageCache::decode(const QByteArray &bytes, const QSize &decodeSize)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = imageFormatOf(bytes);
    QImageReader reader(&buffer, format);
    // A named format is read by its own reader: asked to detect, the reader would first load
    // every plugin to ask whether it reads a format built into it (PNG, BMP). Bytes that start
    // as one of these formats and fail its reader are no picture: no other plugin reads them,
    // and asking every plugin would load them all for nothing.
    reader.setAutoDetectImageFormat(format.isEmpty());
    return readScaled(reader, decodeSize);
}

QImage CoverImageCache::decodeFile(const QString &path, const QSize &decodeSize)
{
    QImageReader reader(path);
    return readScaled(reader, decodeSize);
}

QImage CoverImageCache::cached(Source source, const QString &location, const QSize &decodeSize) const
{
    const QImage *hit = tierFor(decodeSize).object(keyOf(source, location, decodeSize));
    return hit ? *hit : QImage();
}

void CoverImageCache::clear()
{
    m_cache.clear();
    m_thumbnails.clear();
    m_undecodable.clear();
}

QCache<QString, QImage> &CoverImageCache::tierFor(const QSize &decodeSize)
{
    const bool thumbnail = decodeSize.isValid() && qint64(decodeSize.width()) * decodeSize.height() <= kThumbnailPixels;
    return thumbnail ? m_thumbnails : m_cache;
}

const QCache<QString, QImage> &CoverImageCache::tierFor(const QSize &decodeSize) const
{
    return const_cast<CoverImageCache *>(this)->tierFor(decodeSize);
}

bool CoverImageCache::request(Source source, const QString &location, const QSize &decodeSize, QObject *context,
                              Callback done, const QByteArray &bytes, const ArtworkUrlUtils::Headers &headers)
{
    return requestImpl(source, location, decodeSize, context, std::move(done), nullptr, bytes, headers, false);
}

bool CoverImageCache::requestForList(Source source, const QString &location, const QSize &decodeSize, QObject *context,
                                     Callback done, std::function<void()> dropped, const QByteArray &bytes)
{
    return requestImpl(source, location, decodeSize, context, std::move(done), std::move(dropped), bytes, {}, true);
}

bool CoverImageCache::requestImpl(Source source, const QString &location, const QSize &decodeSize, QObject *context,
                                  Callback done, std::function<void()> dropped, const QByteArray &bytes,
                                  const ArtworkUrlUtils::Headers &headers, bool forList)
{
    const QString key = keyOf(source, location, decodeSize);
    if (const QImage *hit = tierFor(decodeSize).object(key)) {
        done(*hit);
        return true;
    }
    const bool running = m_pending.contains(key);
    m_pending[key].append({context, std::move(done), std::move(dropped)});
    if (running) {
        // A load that waits in a list's queue: asked again, it is the latest; asked by a page, it starts.
        const auto queued = std::find_if(m_listQueue.begin(), m_listQueue.end(),
                                         [&key](const ListLoad &load) { return load.key == key; });
        if (queued != m_listQueue.end()) {
            ListLoad load = *queued;
            m_listQueue.erase(queued);
            if (forList) {
                m_listQueue.push_back(std::move(load));
            } else {
                startNetwork(load.key, load.location, load.decodeSize, headers, false);
            }
        }
        return false;
    }

    switch (source) {
    case Source::file:
        decodeOffThread(
            key, sourceKeyOf(source, location), decodeSize,
            [location] {
                QFile file(location);
                return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            },
            [location, decodeSize](const QByteArray &) { return decodeFile(location, decodeSize); });
        break;
    case Source::bytes:
        decodeOffThread(key, sourceKeyOf(source, location), decodeSize, [bytes] { return bytes; },
                        [decodeSize](const QByteArray &data) { return decode(data, decodeSize); });
        break;
    case Source::network:
        if (!forList) {
            startNetwork(key, location, decodeSize, headers, false);
            break;
        }
        m_listQueue.push_back({key, location, decodeSize});
        // Rows that scrolled past long ago give up their place to the ones on the screen.
        while (int(m_listQueue.size()) > kListLoadsWaiting) {
            const QString oldest = m_listQueue.front().key;
            m_listQueue.pop_front();
            const QList<Waiter> waiters = m_pending.take(oldest);
            for (const Waiter &waiter : waiters)
                if (waiter.dropped)
                    waiter.dropped();
        }
        startNextListLoad();
        break;
    }
    return false;
}

void CoverImageCache::decodeOffThread(const QString &key, const QString &sourceKey, const QSize &decodeSize,
                                      std::function<QByteArray()> read, DecodeWork decode)
{
    const QByteArray *failed = m_undecodable.object(sourceKey);
    const QByteArray failedDigest = failed ? *failed : QByteArray();
    auto *watcher = new QFutureWatcher<Decoded>(this);
    connect(watcher, &QFutureWatcher<Decoded>::finished, this, [this, watcher, key, sourceKey, decodeSize] {
        const Decoded decoded = watcher->result();
        watcher->deleteLater();
        if (decoded.image.isNull())
            m_undecodable.insert(sourceKey, new QByteArray(decoded.digest));
        else
            m_undecodable.remove(sourceKey);
        finish(key, decodeSize, decoded.image);
    });
    auto work = [this, read = std::move(read), decode = std::move(decode), failedDigest] {
        const QByteArray bytes = read();
        Decoded out;
        out.digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
        if (out.digest != failedDigest) {
            m_decodesStarted.fetchAndAddRelaxed(1);
            out.image = decode(bytes);
        }
        return out;
    };
    watcher->setFuture(QtConcurrent::run(WorkerPool::instance(), std::move(work)));
}

void CoverImageCache::startNextListLoad()
{
    while (m_listRunning < kListLoadsAtOnce && !m_listQueue.empty()) {
        const ListLoad load = m_listQueue.back();
        m_listQueue.pop_back();
        startNetwork(load.key, load.location, load.decodeSize, {}, true);
    }
}

void CoverImageCache::startNetwork(const QString &key, const QString &location, const QSize &decodeSize,
                                   const ArtworkUrlUtils::Headers &headers, bool forList)
{
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    m_lastDecodeSize = decodeSize;
    QNetworkRequest request{QUrl(location)};
    request.setTransferTimeout(kNetworkTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Authorities a setting adds (the demo's loopback image hosts): verification stays on.
    if (const QString caFile = AppConfig::value(ConfigKeys::tlsExtraCaFile).trimmed(); !caFile.isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(QSslCertificate::fromPath(caFile, QSsl::Pem));
        request.setSslConfiguration(ssl);
    }
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    if (forList)
        ++m_listRunning;
    QNetworkReply *reply = m_network->get(request);
    // A cover that never ends, or is larger than any picture, is given up: it shows as no cover.
    new ReplyBounds(reply, kNetworkDeadline, ReplyBounds::kImageBytes, reply);
    connect(reply, &QNetworkReply::finished, this, [this, reply, key, location, decodeSize, forList] {
        reply->deleteLater();
        if (forList) {
            --m_listRunning;
            startNextListLoad();
        }
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || (status != 0 && status != 200)) {
            finish(key, decodeSize, QImage());
            return;
        }
        const QByteArray body = reply->readAll();
        decodeOffThread(key, sourceKeyOf(Source::network, location), decodeSize, [body] { return body; },
                        [decodeSize](const QByteArray &data) { return decode(data, decodeSize); });
    });
}

void CoverImageCache::finish(const QString &key, const QSize &decodeSize, const QImage &image)
{
    // Failures are not cached: the next view asks again (the device may have the cover by then),
    // though the same bytes are not decoded again.
    if (!image.isNull())
        tierFor(decodeSize).insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
    const QList<Waiter> waiters = m_pending.take(key);
    for (const Waiter &waiter : waiters)
        if (waiter.context && waiter.done)
            waiter.done(image);
}
