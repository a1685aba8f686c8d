/*
 * Talks to a DAC over HTTP GET: it opens sessions, polls notifications, and reads, writes and
 * lists nodes. The public operations check their arguments, build the candidate endpoints and hand
 * walkCandidates a lambda that makes the attempt on one of them. An attempt builds its URL in
 * _url, which puts the PIN into the query, sends it through _exchange under the eye of an
 * ExchangeWatch, and reads the XML reply. Failures travel as DacNetRemoteError: within the walk
 * they normally lead to the next candidate, and if none succeeds one of them is reported with the
 * operation's name in front.
 */
#include "data/services/dac_netremote_client.h"

#include "data/services/dac_netremote_error.h"
#include "data/services/dac_netremote_list_item.h"
#include "data/services/dac_netremote_notify.h"
#include "data/services/dac_netremote_session.h"

#include "core/config/app_config.h"
#include "core/utils/app_logger.h"
#include "core/utils/log_redaction.h"
#include "data/services/dac_netremote_xml.h"

#include <QCoro/QCoroAbstractSocket>
#include <QCoro/QCoroNetworkReply>
#include <QtCore/QCryptographicHash>
#include <QtCore/QElapsedTimer>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringDecoder>
#include <QtCore/QTimer>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslKey>
#include <QtNetwork/QTcpSocket>

using std::chrono::milliseconds;

namespace {

const QString kTag = QStringLiteral("DacNetRemoteClient");
const QString kCertificateChanged = QStringLiteral("DAC certificate changed");

using Kind = DacNetRemoteError::Kind;

void logDebug(const QString &message)
{
    // The query never reaches a log line, but a message built from a peer's text may hold one.
    AppLogger::debug(redactSensitiveLogText(message), kTag);
}

// The query starts with the PIN, so URLs are cut here before they enter an error object or an
// error text.
QUrl withoutQuery(QUrl url)
{
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

QString encodeComponent(const QString &value)
{
    // Spaces become plus signs as in form data: "a b&c" gives a+b%26c. A plus in the value is
    // already %2B by then, so the two cannot be confused.
    return QString::fromLatin1(QUrl::toPercentEncoding(value).replace("%20", "+"));
}

// The SHA-256 covers the public key, not the whole certificate, so a certificate renewed with the
// same key keeps its fingerprint. The result is 64 lower-case hex digits, or empty when there is
// no certificate.
QString fingerprintOf(const QSslCertificate &certificate)
{
    if (certificate.isNull())
        return QString();
    return QString::fromLatin1(QCryptographicHash::hash(certificate.publicKey().toDer(), QCryptographicHash::Sha256).toHex());
}

// Runs before the candidates are walked, so the caller sees Kind::argument; thrown inside the walk
// it would come out as Kind::state.
void checkHost(const QString &host)
{
    if (host.trimmed().isEmpty())
        throw DacNetRemoteError(Kind::argument, QStringLiteral("Missing DAC NetRemote host"));
}

// Watches one exchange: connecting and sending, waiting for the head, and reading the body
// each have the same limit; a body over the cap and an unexpected certificate end it at once.
class ExchangeWatch : public QObject {
public:
    // The reply is observed, not owned, and must outlive the watch. The connections use this
    // object as context, so they end when the watch goes out of scope in _exchange.
    ExchangeWatch(QNetworkReply *reply, milliseconds limit, std::optional<QByteArray> expected)
        : m_reply(reply)
        , m_limit(limit)
        , m_expected(std::move(expected))
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { fail(Kind::timeout, stageTimeoutText()); });
        QObject::connect(reply, &QNetworkReply::requestSent, this, [this] {
            if (m_stage == Stage::sending)
                enter(Stage::head);
        });
        QObject::connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
            if (m_stage == Stage::body || m_failure)
                return;
            // A reply without Content-Length yields 0 here and passes; the count kept in the
            // readyRead handler then enforces the cap.
            const qint64 declared = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            if (declared > DacNetRemoteClient::kMaxReplyBytes) {
                fail(Kind::transport, tooLargeText());
                return;
            }
            enter(Stage::body);
        });
        QObject::connect(reply, &QNetworkReply::readyRead, this, [this] {
            if (m_failure)
                return;
            // The timer starts once on entering the stage, not with each block, so a reply that
            // trickles in cannot stretch the limit for the body.
            if (m_stage != Stage::body)
                enter(Stage::body);
            m_body += m_reply->readAll();
            if (m_body.size() > DacNetRemoteClient::kMaxReplyBytes)
                fail(Kind::transport, tooLargeText());
        });
        QObject::connect(reply, &QNetworkReply::sslErrors, this, [this](const QList<QSslError> &errors) {
            // When the reply's configuration holds no certificate, the one attached to the first
            // error is taken. A mismatch leaves the errors unignored and the exchange aborted.
            // Without an expected fingerprint, checkCertificate records what it sees and accepts
            // it.
            QSslCertificate certificate = m_reply->sslConfiguration().peerCertificate();
            if (certificate.isNull() && !errors.isEmpty())
                certificate = errors.front().certificate();
            if (!checkCertificate(certificate))
                return;
            // A DAC's certificate is self-signed: trust rests on the fingerprint, not on an authority.
            m_reply->ignoreSslErrors();
        });
        // sslErrors stays silent for a certificate the system accepts, so the fingerprint is
        // compared here as well. Qt emits encrypted before any request data is sent, which means a
        // mismatch aborts before the PIN goes out.
        QObject::connect(reply, &QNetworkReply::encrypted, this, [this] {
            checkCertificate(m_reply->sslConfiguration().peerCertificate());
        });
        // Without this the timer could still fire between the end of the reply and the resumption
        // of _exchange, and turn a finished reply into a timeout.
        QObject::connect(reply, &QNetworkReply::finished, this, [this] { m_timer.stop(); });
        enter(Stage::sending);
    }

    const std::optional<std::pair<Kind, QString>> &failure() const { return m_failure; }
    QByteArray takeBody()
    {
        // Collects bytes that no readyRead handler has taken, then moves the buffer out, so a
        // second call has nothing left to return. These bytes skipped the size check, which is why
        // _exchange measures the body again.
        m_body += m_reply->readAll();
        return std::move(m_body);
    }
    const std::optional<QByteArray> &fingerprint() const { return m_fingerprint; }

private:
    enum class Stage { sending, head, body };

    // Each stage gets the whole limit anew: with 2000 ms, the three stages together may take up to
    // 6000 ms without a timeout.
    void enter(Stage stage)
    {
        m_stage = stage;
        m_timer.start(m_limit);
    }

    QString stageTimeoutText() const
    {
        const QString ms = QString::number(m_limit.count()) + QStringLiteral(" ms");
        switch (m_stage) {
        case Stage::sending: return QStringLiteral("Connecting and sending took longer than ") + ms;
        case Stage::head: return QStringLiteral("The reply head took longer than ") + ms;
        case Stage::body: return QStringLiteral("The reply body took longer than ") + ms;
        }
        return QString();
    }

    static QString tooLargeText() { return QStringLiteral("DAC reply larger than 1 MiB"); }

    bool checkCertificate(const QSslCertificate &certificate)
    {
        const QByteArray seen = fingerprintOf(certificate).toLatin1();
        if (!seen.isEmpty())
            m_fingerprint = seen;
        // An expected value matches regardless of case and surrounding blanks. A missing
        // certificate leaves seen empty and is refused too when a fingerprint is expected; an
        // empty expectation counts as none.
        if (m_expected && !m_expected->isEmpty() && seen.compare(m_expected->trimmed(), Qt::CaseInsensitive) != 0) {
            fail(Kind::certificate, kCertificateChanged);
            return false;
        }
        return true;
    }

    void fail(Kind kind, const QString &message)
    {
        // The first failure stands. It is recorded before abort, because abort makes the reply
        // finish and emit signals, and the handlers as well as _exchange look at m_failure to
        // learn the real reason.
        if (m_failure)
            return;
        m_failure = std::pair{kind, message};
        m_timer.stop();
        m_reply->abort();
    }

    QNetworkReply *m_reply;
    milliseconds m_limit;
    std::optional<QByteArray> m_expected;
    std::optional<QByteArray> m_fingerprint;
    QTimer m_timer;
    Stage m_stage = Stage::sending;
    QByteArray m_body;
    std::optional<std::pair<Kind, QString>> m_failure;
};

QString networkErrorText(QNetworkReply *reply, const QUrl &url)
{
    // Qt's error texts name the whole URL, query and PIN included: keep only the safe part.
    QString text = reply->errorString();
    text.replace(url.toString(), withoutQuery(url).toString());
    text.replace(QString::fromUtf8(url.toEncoded()), withoutQuery(url).toString());
    return redactSensitiveLogText(text);
}

} // namespace

DacNetRemoteError::DacNetRemoteError(Kind kind, const QString &message, QUrl url)
    : std::runtime_error(message.toStdString())
    , m_kind(kind)
    , m_message(message)
    , m_url(withoutQuery(std::move(url)))
{
}

QString DacNetRemoteError::textOf(const std::exception &error)
{
    if (const auto *dac = dynamic_cast<const DacNetRemoteError *>(&error))
        return dac->message();
    return QString::fromUtf8(error.what());
}

// A linear search in which the first of several equal names wins; an absent name gives an invalid
// QVariant rather than an error.
QVariant DacNetRemoteListItem::field(const QString &name) const
{
    for (const auto &[key, value] : fields) {
        if (key == name)
            return value;
    }
    return QVariant();
}

DacNetRemoteClient &DacNetRemoteClient::instance()
{
    static DacNetRemoteClient client;
    return client;
}

// Asked anew for each URL, so a changed PIN applies from the next exchange on. If m_pinSource is
// set, it takes precedence over the stored setting.
QString DacNetRemoteClient::pin() const
{
    return m_pinSource ? m_pinSource() : AppConfig::value(ConfigKeys::dacNetremotePin);
}

// The list order is the order of attempts: the preferred scheme, then the given port, then the
// standard ports. HTTPS goes before HTTP except when port 80 is asked for. Port 8080 without a
// preference gives https 8080, http 8080, https 443 and http 80; with plainHttp false only the two
// HTTPS entries remain.
QList<DacNetRemoteClient::Endpoint> DacNetRemoteClient::candidateEndpoints(int port, const std::optional<QString> &preferredScheme,
                                                                            bool plainHttp)
{
    QList<Endpoint> out;
    const auto add = [&out, plainHttp](const QString &scheme, int p) {
        const Endpoint endpoint{scheme, p};
        if (!plainHttp && scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
            return;
        // A port of 0 or less is dropped while the standard ports still follow: port 0 leaves
        // https 443 and http 80.
        if (p > 0 && !out.contains(endpoint))
            out.append(endpoint);
    };
    const QString preferred = preferredScheme.value_or(QString()).trimmed();
    if (!preferred.isEmpty())
        add(preferred, port);
    if (port == 443) {
        add(QStringLiteral("https"), 443);
        add(QStringLiteral("http"), 80);
    } else if (port == 80) {
        add(QStringLiteral("http"), 80);
        add(QStringLiteral("https"), 443);
    } else {
        add(QStringLiteral("https"), port);
        add(QStringLiteral("http"), port);
        add(QStringLiteral("https"), 443);
        add(QStringLiteral("http"), 80);
    }
    return out;
}

// Plain HTTP is ruled out by any sign that this DAC speaks HTTPS: an earlier HTTPS answer, a known
// fingerprint or a preferred scheme of https. A missing or empty preference allows it when the
// other two signs are absent.
bool DacNetRemoteClient::allowsPlainHttp(const std::optional<QString> &preferredScheme, const CallOptions &options)
{
    if (options.answeredHttps)
        return false;
    if (options.expectedFingerprint && !options.expectedFingerprint->isEmpty())
        return false;
    return !preferredScheme || preferredScheme->trimmed().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0;
}

// Removes at most one slash at each end: /fsapi/ becomes fsapi, and a lone / becomes empty, a case
// _url handles separately.
QString DacNetRemoteClient::trimFsapiPath(const QString &path)
{
    QString trimmed = path.trimmed();
    if (trimmed.startsWith(u'/'))
        trimmed.remove(0, 1);
    if (trimmed.endsWith(u'/'))
        trimmed.chop(1);
    return trimmed;
}

// Runs of white space, line breaks included, shrink to one space so the reply fits on one log
// line. Longer text is cut to 240 characters plus three dots, 243 in all.
QString DacNetRemoteClient::replyPreview(const QString &reply)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QString text = QString(reply).replace(spaces, QStringLiteral(" ")).trimmed();
    if (text.size() > 240)
        text = text.left(240) + QStringLiteral("...");
    return text;
}

QUrl DacNetRemoteClient::_url(const Endpoint &endpoint, const QString &host, const QString &fsapiPath, const QString &operation,
                              const QList<std::pair<QString, QString>> &query) const
{
    const QString path = trimFsapiPath(fsapiPath);
    // Values are percent-encoded here, but keys are inserted as they are, so callers must pass
    // plain names such as sid or node. A key may occur several times, which is why the query is a
    // list of pairs.
    QString queryText = QStringLiteral("pin=") + encodeComponent(pin());
    for (const auto &[key, value] : query)
        queryText += u'&' + key + u'=' + encodeComponent(value);
    QUrl url;
    url.setScheme(endpoint.scheme);
    url.setHost(host.trimmed());
    url.setPort(endpoint.port);
    url.setPath(u'/' + (path.isEmpty() ? QString() : path + u'/') + operation);
    url.setQuery(queryText, QUrl::StrictMode);
    return url;
}

QCoro::Task<DacNetRemoteClient::Exchange> DacNetRemoteClient::_exchange(QUrl url, milliseconds timeout,
                                                                       std::optional<QByteArray> expectedFingerprint) const
{
    // A new client for every exchange, closed after it whatever happened.
    QNetworkAccessManager nam;
    // A redirect is not followed; its status is not 200, so it ends as Kind::http.
    nam.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setRawHeader("Connection", "close");
    QNetworkReply *reply = nam.get(request);
    ExchangeWatch watch(reply, timeout, expectedFingerprint);
    // No limit is set here: the watch times each stage and aborts the reply, which also ends this
    // wait.
    co_await qCoro(reply).waitForFinished(milliseconds(-1));
    const QUrl safeUrl = withoutQuery(url);
    Exchange result;
    result.fingerprint = watch.fingerprint();
    // The order of the checks matters. An abort by the watch shows up in the reply as a plain
    // cancellation, so the watch's own reason is looked at first. The HTTP status comes next,
    // because Qt also reports a 404 as an error and Kind::http would be lost behind
    // Kind::transport.
    if (const auto &failure = watch.failure()) {
        reply->deleteLater();
        throw DacNetRemoteError(failure->first, failure->second, safeUrl);
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() != 200) {
        reply->deleteLater();
        throw DacNetRemoteError(Kind::http, QStringLiteral("HTTP ") + QString::number(status.toInt()), safeUrl);
    }
    if (reply->error() != QNetworkReply::NoError) {
        const QString text = networkErrorText(reply, url);
        reply->deleteLater();
        throw DacNetRemoteError(Kind::transport, text, safeUrl);
    }
    const QByteArray body = watch.takeBody();
    reply->deleteLater();
    if (body.size() > kMaxReplyBytes)
        throw DacNetRemoteError(Kind::transport, QStringLiteral("DAC reply larger than 1 MiB"), safeUrl);
    // A stateless decoder treats a multi-byte character cut off at the end as an error instead of
    // waiting for more input. The conversion happens in the assignment, so hasError is meaningful
    // only after it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    result.body = decoder(body);
    if (decoder.hasError())
        throw DacNetRemoteError(Kind::transport, QStringLiteral("DAC reply is not valid UTF-8"), safeUrl);
    co_return result;
}

namespace {

// Runs `attempt` on each candidate until one succeeds. After a refused certificate no
// plain-HTTP candidate is tried (none is given with a fingerprint; this guards the rest).
template<typename T, typename Attempt>
QCoro::Task<T> walkCandidates(QString prefix, QString host, QString path, QString node,
                              QList<DacNetRemoteClient::Endpoint> candidates, bool stopOnMissingNode, Attempt attempt)
{
    // The strings are copied into this coroutine's frame and stay valid across suspensions. The
    // lambdas passed as attempt capture by reference, so the calling operation has to await this
    // task to its end, as the callers here do. path serves the log lines only.
    path = u'/' + DacNetRemoteClient::trimFsapiPath(path);
    QString lastError = QStringLiteral("no candidate endpoint");
    bool certificateRefused = false;
    // A refused certificate is the reason to report, whatever the later candidates answered.
    QString certificateError;
    for (const DacNetRemoteClient::Endpoint &endpoint : candidates) {
        if (certificateRefused && endpoint.scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0) {
            logDebug(QStringLiteral("DAC skips plain HTTP after a refused certificate: ") + host + u':'
                     + QString::number(endpoint.port) + QStringLiteral(" node=") + node);
            continue;
        }
        try {
            co_return co_await attempt(endpoint);
        } catch (const DacNetRemoteError &error) {
            lastError = error.message();
            if (error.kind() == Kind::certificate && !certificateRefused)
                certificateError = lastError;
            certificateRefused = certificateRefused || error.kind() == Kind::certificate;
            logDebug(QStringLiteral("DAC candidate failed: ") + endpoint.scheme + QStringLiteral("://") + host + u':'
                     + QString::number(endpoint.port) + path + QStringLiteral(" node=") + node + QStringLiteral(" error=") + lastError);
            // Only getList asks for this: a node the DAC does not know will not turn up at another
            // port, so the original error goes out at once, without the prefix and with its own
            // kind.
            if (stopOnMissingNode && lastError.contains(QLatin1String("FS_NODE_DOES_NOT_EXIST"))) {
                logDebug(QStringLiteral("DAC list node not supported, no further address tried: ") + node);
                throw;
            }
        } catch (const std::exception &error) {
            lastError = DacNetRemoteError::textOf(error);
            logDebug(QStringLiteral("DAC candidate failed: ") + endpoint.scheme + QStringLiteral("://") + host + u':'
                     + QString::number(endpoint.port) + path + QStringLiteral(" node=") + node + QStringLiteral(" error=") + lastError);
        }
    }
    // Whatever failed, the caller gets Kind::state; the cause survives in the text alone, for
    // example "DAC SET failed: HTTP 404".
    throw DacNetRemoteError(Kind::state, prefix + (certificateRefused ? certificateError : lastError));
}

QCoro::Task<> probe(QString host, int port)
{
    QTcpSocket socket;
    socket.connectToHost(host, quint16(port));
    // A refused port answers at once: look at the socket often instead of waiting out the limit.
    QElapsedTimer clock;
    clock.start();
    while (socket.state() != QAbstractSocket::ConnectedState && socket.state() != QAbstractSocket::UnconnectedState
           && clock.elapsed() < DacNetRemoteClient::kProbeTimeout.count())
        co_await qCoro(socket).waitForConnected(milliseconds(20));
    // Read before abort, which resets the state. The probe sends no data; the exchange that
    // follows opens its own connection.
    const bool connected = socket.state() == QAbstractSocket::ConnectedState;
    socket.abort();
    if (!connected) {
        const QHostAddress literal(host);
        QString where = QStringLiteral("port: ") + QString::number(port);
        if (!literal.isNull())
            where = QStringLiteral("address: ") + literal.toString() + QStringLiteral(", ") + where;
        throw DacNetRemoteError(Kind::socket, QStringLiteral("DAC endpoint unreachable (") + where + u')');
    }
}

std::optional<QString> statusOf(const QString &body) { return DacNetRemoteXml::readSimpleElement(body, u"status"); }

QString statusText(const std::optional<QString> &status) { return status.value_or(QStringLiteral("null")); }

// An operation's candidates: HTTPS alone once the DAC is known to speak it, so that a reset or a
// silent port 443 cannot send the PIN to port 80.
QList<DacNetRemoteClient::Endpoint> candidatesFor(int port, const std::optional<QString> &preferredScheme,
                                                  const DacNetRemoteCallOptions &options)
{
    return DacNetRemoteClient::candidateEndpoints(port, preferredScheme, DacNetRemoteClient::allowsPlainHttp(preferredScheme, options));
}

} // namespace

// The session records the endpoint that answered, whose port may differ from the requested one,
// and the fingerprint seen there, so later calls can pass them on as port, preferred scheme and
// expected fingerprint. After plain HTTP there is no fingerprint.
QCoro::Task<DacNetRemoteSession> DacNetRemoteClient::createSessionEndpoint(QString fsapiPath, QString host, int port,
                                                                          CallOptions options) const
{
    checkHost(host);
    host = host.trimmed();
    co_return co_await walkCandidates<DacNetRemoteSession>(
        QStringLiteral("DAC CREATE_SESSION failed: "), host, fsapiPath, QStringLiteral("CREATE_SESSION"),
        candidatesFor(port, std::nullopt, options),
        false, [&](const Endpoint &endpoint) -> QCoro::Task<DacNetRemoteSession> {
            co_await probe(host, endpoint.port);
            const Exchange reply = co_await _exchange(_url(endpoint, host, fsapiPath, QStringLiteral("CREATE_SESSION"), {}),
                                                      options.timeout, options.expectedFingerprint);
            const std::optional<QString> status = statusOf(reply.body);
            // An absent status compares unequal to any string, so a reply without one fails here
            // too, with "null" in the message.
            if (status != QStringLiteral("FS_OK"))
                throw DacNetRemoteError(Kind::state, QStringLiteral("CREATE_SESSION status ") + statusText(status));
            const std::optional<QString> sessionId = DacNetRemoteXml::readSimpleElement(reply.body, u"sessionId");
            if (!sessionId || sessionId->isEmpty())
                throw DacNetRemoteError(Kind::state, QStringLiteral("Missing CREATE_SESSION sessionId"));
            co_return DacNetRemoteSession{.sessionId = *sessionId, .scheme = endpoint.scheme, .host = host, .port = endpoint.port,
                                          .fsapiPath = fsapiPath, .certificateFingerprint = reply.fingerprint};
        });
}

// A session id of blanks is refused before any traffic. kNotifyTimeout takes the place of
// options.timeout for this call; the other options apply as usual.
QCoro::Task<QList<DacNetRemoteNotify>> DacNetRemoteClient::getNotifies(QString fsapiPath, QString host, int port,
                                                                       std::optional<QString> preferredScheme, QString sessionId,
                                                                       CallOptions options) const
{
    checkHost(host);
    if (sessionId.trimmed().isEmpty())
        throw DacNetRemoteError(Kind::argument, QStringLiteral("Missing DAC NetRemote sessionId"));
    host = host.trimmed();
    const QList<std::pair<QString, QString>> query{{QStringLiteral("sid"), sessionId}};
    co_return co_await walkCandidates<QList<DacNetRemoteNotify>>(
        QStringLiteral("DAC GET_NOTIFIES failed: "), host, fsapiPath, QStringLiteral("GET_NOTIFIES"),
        candidatesFor(port, preferredScheme, options),
        false, [&](const Endpoint &endpoint) -> QCoro::Task<QList<DacNetRemoteNotify>> {
            const Exchange reply = co_await _exchange(
                _url(endpoint, host, fsapiPath, QStringLiteral("GET_NOTIFIES"), query), kNotifyTimeout,
                options.expectedFingerprint);
            const std::optional<QString> status = statusOf(reply.body);
            // FS_TIMEOUT counts as an answer with nothing to report; throwing would make
            // walkCandidates repeat the poll on the next endpoint.
            if (status == QStringLiteral("FS_TIMEOUT"))
                co_return QList<DacNetRemoteNotify>();
            if (status != QStringLiteral("FS_OK"))
                throw DacNetRemoteError(Kind::state, QStringLiteral("GET_NOTIFIES status ") + statusText(status));
            QList<DacNetRemoteNotify> out;
            for (const DacNetRemoteXml::Notify &notify : DacNetRemoteXml::readNotifies(reply.body))
                out.append(DacNetRemoteNotify{notify.node, notify.value});
            co_return out;
        });
}

// The values of the chunks are joined in chunk order. If a chunk fails, its exception ends the
// call and the values read before are dropped. An empty node list returns before any exchange.
QCoro::Task<QVariantList> DacNetRemoteClient::getMultiple(QString fsapiPath, QString host, QStringList nodes, int port,
                                                          std::optional<QString> preferredScheme, CallOptions options) const
{
    checkHost(host);
    if (nodes.isEmpty())
        co_return QVariantList();
    QVariantList out;
    // Chunks run one after another, never in parallel.
    for (qsizetype from = 0; from < nodes.size(); from += kMultipleChunk)
        out += co_await _getMultipleChunk(fsapiPath, host, nodes.mid(from, kMultipleChunk), port, preferredScheme, options);
    co_return out;
}

QCoro::Task<QVariantList> DacNetRemoteClient::_getMultipleChunk(QString fsapiPath, QString host, QStringList nodes, int port,
                                                                std::optional<QString> preferredScheme, CallOptions options) const
{
    host = host.trimmed();
    QList<std::pair<QString, QString>> query;
    for (const QString &node : nodes)
        query.append({QStringLiteral("node"), node});
    co_return co_await walkCandidates<QVariantList>(
        QStringLiteral("DAC GET_MULTIPLE failed: "), host, fsapiPath, nodes.join(u','), candidatesFor(port, preferredScheme, options),
        false,
        [&](const Endpoint &endpoint) -> QCoro::Task<QVariantList> {
            const Exchange reply = co_await _exchange(_url(endpoint, host, fsapiPath, QStringLiteral("GET_MULTIPLE"), query),
                                                      options.timeout, options.expectedFingerprint);
            QVariantList values;
            // Each response block adds exactly one entry, an invalid QVariant if it holds no
            // value, so that a node without one does not shift the values after it. No overall
            // status is read here.
            for (QStringView body : DacNetRemoteXml::splitResponses(reply.body))
                values.append(DacNetRemoteXml::firstValue(body).value_or(QVariant()));
            co_return values;
        });
}

// An invalid QVariant covers both an empty reply and a node without a value; the caller cannot
// tell them apart. A failed exchange still throws.
QCoro::Task<QVariant> DacNetRemoteClient::get(QString fsapiPath, QString host, QString node, int port,
                                              std::optional<QString> preferredScheme, CallOptions options) const
{
    QStringList nodes;
    nodes.append(node);
    const QVariantList values = co_await getMultiple(fsapiPath, host, nodes, port, preferredScheme, options);
    co_return values.isEmpty() ? QVariant() : values.front();
}

// A failed attempt is repeated on the next candidate, even if only its reply was lost. The value
// therefore has to be absolute: setting it twice leaves the same state.
QCoro::Task<> DacNetRemoteClient::set(QString fsapiPath, QString host, QString node, int port,
                                      std::optional<QString> preferredScheme, qint64 value, CallOptions options) const
{
    checkHost(host);
    host = host.trimmed();
    const QList<std::pair<QString, QString>> query{{QStringLiteral("value"), QString::number(value)}};
    co_await walkCandidates<bool>(
        QStringLiteral("DAC SET failed: "), host, fsapiPath, node, candidatesFor(port, preferredScheme, options), false,
        [&](const Endpoint &endpoint) -> QCoro::Task<bool> {
            const Exchange reply = co_await _exchange(
                _url(endpoint, host, fsapiPath, QStringLiteral("SET/") + node, query),
                options.timeout, options.expectedFingerprint);
            const std::optional<QString> status = statusOf(reply.body);
            if (status != QStringLiteral("FS_OK"))
                throw DacNetRemoteError(Kind::state, QStringLiteral("SET status ") + statusText(status));
            co_return true;
        });
}

QCoro::Task<> DacNetRemoteClient::setByteArray(QString fsapiPath, QString host, QString node, int port,
                                               std::optional<QString> preferredScheme, QList<int> values, CallOptions options) const
{
    checkHost(host);
    // The whole list is checked before the first exchange, so one bad value means that nothing is
    // written.
    for (int value : values) {
        if (value < 0 || value > 255)
            throw DacNetRemoteError(Kind::argument, QStringLiteral("Invalid DAC byte"));
    }
    host = host.trimmed();
    QString hex;
    QStringList decimal;
    QList<std::pair<QString, QString>> repeated;
    for (int value : values) {
        // Two digits per byte keep the string unambiguous: 1, 171 and 0 give value=01ab00 in the
        // compact form and value=1&value=171&value=0 in the repeated one.
        hex += QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0'));
        decimal.append(QString::number(value));
        repeated.append({QStringLiteral("value"), QString::number(value)});
    }
    struct Form {
        QString name;
        QList<std::pair<QString, QString>> query;
    };
    // A candidate tries the forms in this order, and the first FS_OK ends the whole call, so the
    // repeated form goes out only when the compact one failed.
    QList<Form> forms;
    forms.append(Form{QStringLiteral("compact-hex"), {{QStringLiteral("value"), hex}}});
    forms.append(Form{QStringLiteral("repeated-values"), repeated});
    co_await walkCandidates<bool>(
        QStringLiteral("DAC SET array failed: "), host, fsapiPath, node, candidatesFor(port, preferredScheme, options), false,
        [&](const Endpoint &endpoint) -> QCoro::Task<bool> {
            QString lastError;
            for (const Form &entry : forms) {
                const QString &form = entry.name;
                const QList<std::pair<QString, QString>> &query = entry.query;
                try {
                    const Exchange reply = co_await _exchange(_url(endpoint, host, fsapiPath, QStringLiteral("SET/") + node, query),
                                                              options.timeout, options.expectedFingerprint);
                    const std::optional<QString> status = statusOf(reply.body);
                    logDebug(QStringLiteral("DAC SET array node=") + node + QStringLiteral(" format=") + form + QStringLiteral(" bytes=")
                             + decimal.join(u',') + QStringLiteral(" status=") + statusText(status) + QStringLiteral(" reply=")
                             + replyPreview(reply.body));
                    if (status == QStringLiteral("FS_OK"))
                        co_return true;
                    lastError = QStringLiteral("SET array ") + form + QStringLiteral(" status ") + statusText(status);
                } catch (const DacNetRemoteError &error) {
                    lastError = error.message();
                    logDebug(QStringLiteral("DAC SET array node=") + node + QStringLiteral(" format=") + form + QStringLiteral(" bytes=")
                             + decimal.join(u',') + QStringLiteral(" error=") + lastError);
                    // A refused certificate refuses the candidate: the other form would meet it too.
                    if (error.kind() == Kind::certificate)
                        throw;
                }
            }
            throw DacNetRemoteError(Kind::state, QStringLiteral("SET array failed ") + lastError);
        });
}

QCoro::Task<QList<DacNetRemoteListItem>> DacNetRemoteClient::getList(QString fsapiPath, QString host, QString node, int port,
                                                                     std::optional<QString> preferredScheme,
                                                                     CallOptions options) const
{
    checkHost(host);
    if (node.trimmed().isEmpty())
        throw DacNetRemoteError(Kind::argument, QStringLiteral("Missing DAC NetRemote list node"));
    host = host.trimmed();
    const QString maxItemsKey = QStringLiteral("maxItems");
    const QString listPath = QStringLiteral("LIST_GET_NEXT/") + node + u'/';
    co_return co_await walkCandidates<QList<DacNetRemoteListItem>>(
        QStringLiteral("DAC LIST_GET_NEXT failed: "), host, fsapiPath, node, candidatesFor(port, preferredScheme, options), true,
        [&](const Endpoint &endpoint) -> QCoro::Task<QList<DacNetRemoteListItem>> {
            // The list belongs to the attempt: if the second page fails, its items are dropped and
            // the next candidate starts again from kListStartKey, so pages of two endpoints never
            // mix.
            QList<DacNetRemoteListItem> items;
            QList<qint64> lastKeys;
            qint64 startKey = kListStartKey;
            while (items.size() < kMaxListItems) {
                // With 20 items held, the next page asks for kMaxListItems - 20. The size check in
                // the loop below keeps the cap even if the DAC sends more than it was asked for.
                const int maxItems = kMaxListItems - int(items.size());
                QList<std::pair<QString, QString>> pageQuery;
                pageQuery.append(std::make_pair(maxItemsKey, QString::number(maxItems)));
                const QUrl url = _url(endpoint, host, fsapiPath, listPath + QString::number(startKey), pageQuery);
                const Exchange reply = co_await _exchange(url, options.timeout, options.expectedFingerprint);
                const std::optional<QString> status = statusOf(reply.body);
                // The end given as a status is a normal finish; on the first page it yields an
                // empty list.
                if (status == QStringLiteral("FS_LIST_END"))
                    break;
                if (status != QStringLiteral("FS_OK"))
                    throw DacNetRemoteError(Kind::state, QStringLiteral("LIST_GET_NEXT status ") + statusText(status));
                const QList<DacNetRemoteXml::ListItem> page = DacNetRemoteXml::readListItems(reply.body);
                for (const DacNetRemoteXml::ListItem &item : page) {
                    if (items.size() >= kMaxListItems)
                        break;
                    items.append(DacNetRemoteListItem{item.key, item.fields});
                }
                // The items are added before the end is checked, because a final page can carry
                // both. An empty page must stop the loop as well: back() needs an element, and the
                // start key would not advance.
                if (DacNetRemoteXml::hasListEnd(reply.body) || page.isEmpty())
                    break;
                const qint64 lastKey = page.back().key;
                // A last key seen before means the DAC is going round: pages ending in keys 9, 19
                // and 9 stop at the third. Without this the list would fill with repeats up to the
                // cap.
                if (lastKeys.contains(lastKey)) {
                    logDebug(QStringLiteral("DAC validModes repeated key ") + QString::number(lastKey));
                    break;
                }
                lastKeys.append(lastKey);
                startKey = lastKey;
            }
            co_return items;
        });
}
