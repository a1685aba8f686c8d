#include "core/utils/reply_bounds.h"

#include <QtNetwork/QNetworkReply>

#include <algorithm>

ReplyBounds::ReplyBounds(QNetworkReply *reply, std::chrono::milliseconds deadline, qint64 maxBytes, QObject *parent)
    : QObject(parent)
    , m_reply(reply)
    , m_deadline(std::max(deadline, std::chrono::milliseconds(1)))
    , m_maxBytes(std::max<qint64>(maxBytes, 0))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { end(Breach::deadline); });
    connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyBounds::checkDeclared);
    // readyRead comes with every chunk; the progress signal is paced by the client, but it counts
    // what a reader took without saying so.
    connect(reply, &QNetworkReply::readyRead, this, [this] { checkArrived(m_read + m_reply->bytesAvailable()); });
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) { checkArrived(received); });
    connect(reply, &QNetworkReply::finished, &m_timer, &QTimer::stop);
    limitBuffer();
    if (!reply->isFinished())
        m_timer.start(m_deadline);
}

void ReplyBounds::limitBuffer()
{
    // The network thread reads on while this thread is busy; without a limit it would keep what a
    // peer sends far past the cap before the next check here runs. A reply within the cap still
    // fits whole, so a reader that takes it all at the end is not stalled, and the margin lets
    // the network thread's chunks carry what arrives past the cap here, where it is seen.
    if (!m_reply)
        return;
    constexpr qint64 kMargin = 256 * 1024;
    const qint64 limit = m_maxBytes + kMargin;
    if (m_reply->readBufferSize() == 0 || m_reply->readBufferSize() > limit)
        m_reply->setReadBufferSize(limit);
}

void ReplyBounds::countRead(qint64 bytes)
{
    if (bytes > 0)
        m_read += bytes;
}

void ReplyBounds::lower(qint64 maxBytes)
{
    if (maxBytes >= m_maxBytes)
        return;
    m_maxBytes = std::max<qint64>(maxBytes, 0);
    if (!m_reply)
        return;
    limitBuffer();
    checkDeclared();
    checkArrived(m_read + m_reply->bytesAvailable());
}

QString ReplyBounds::failureText() const
{
    switch (m_breach) {
    case Breach::none: break;
    case Breach::deadline: return timedOutText(m_deadline);
    case Breach::tooLarge: return tooLargeText(m_maxBytes);
    }
    return QString();
}

QString ReplyBounds::tooLargeText(qint64 maxBytes)
{
    return QStringLiteral("Reply larger than ") + QString::number(maxBytes) + QStringLiteral(" bytes");
}

QString ReplyBounds::timedOutText(std::chrono::milliseconds deadline)
{
    return QStringLiteral("Request timed out after ") + QString::number(double(deadline.count()) / 1000.0) + u's';
}

QString refusedRedirectText(const QNetworkReply &reply)
{
    QUrl target = reply.attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (target.isEmpty())
        target = QUrl::fromEncoded(reply.rawHeader("location").trimmed());
    const QString text = QStringLiteral("Redirect to another host refused");
    target = reply.request().url().resolved(target);
    if (target.host().isEmpty())
        return text;
    QString host = target.host();
    if (target.port() >= 0)
        host += u':' + QString::number(target.port());
    return text + QStringLiteral(": ") + host;
}

void ReplyBounds::checkDeclared()
{
    if (!m_reply)
        return;
    bool ok = false;
    const qint64 declared = m_reply->rawHeader("content-length").trimmed().toLongLong(&ok);
    if (ok && declared > m_maxBytes)
        end(Breach::tooLarge);
}

void ReplyBounds::checkArrived(qint64 arrived)
{
    if (arrived > m_maxBytes)
        end(Breach::tooLarge);
}

void ReplyBounds::end(Breach breach)
{
    if (m_breach != Breach::none)
        return;
    m_breach = breach;
    m_timer.stop();
    if (m_reply && !m_reply->isFinished())
        m_reply->abort();
}
