#include "data/services/https_exchange.h"

#include "core/config/app_config.h"
#include "core/utils/reply_bounds.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtNetwork/QHttpMultiPart>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtNetwork/QSslConfiguration>

#include <QCoro/QCoroSignal>

#include <map>
#include <memory>
#include <vector>

QString HttpsExchange::failureName(Failure failure)
{
    switch (failure) {
    case Failure::none: return QStringLiteral("none");
    case Failure::connectionTimeout: return QStringLiteral("connectionTimeout");
    case Failure::sendTimeout: return QStringLiteral("sendTimeout");
    case Failure::receiveTimeout: return QStringLiteral("receiveTimeout");
    case Failure::badResponse: return QStringLiteral("badResponse");
    case Failure::badCertificate: return QStringLiteral("badCertificate");
    case Failure::connectionError: return QStringLiteral("connectionError");
    case Failure::refusedRedirect: return QStringLiteral("refusedRedirect");
    case Failure::cancelled: return QStringLiteral("cancelled");
    case Failure::unknown: break;
    }
    return QStringLiteral("unknown");
}

namespace {

struct ReplyDeleter {
    void operator()(QNetworkReply *reply) const
    {
        if (reply)
            reply->deleteLater();
    }
};

QString limitText(std::chrono::milliseconds limit)
{
    return QString::number(double(limit.count()) / 1000.0) + QStringLiteral("s");
}

} // namespace

QSslConfiguration webServicesTls(const QList<QSslCertificate> &extraAuthorities)
{
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    if (!extraAuthorities.isEmpty())
        ssl.addCaCertificates(extraAuthorities);
    // Authorities a setting adds (the demo's loopback fakes): verification stays on.
    if (const QString caFile = AppConfig::value(ConfigKeys::tlsExtraCaFile).trimmed(); !caFile.isEmpty())
        ssl.addCaCertificates(QSslCertificate::fromPath(caFile, QSsl::Pem));
    return ssl;
}

namespace {

std::map<QString, QNetworkAccessManager *> &webClients()
{
    static auto *clients = new std::map<QString, QNetworkAccessManager *>();
    return *clients;
}

// Each client runs a network thread of its own, and one still running when the application was
// gone delivered its sockets' last events to no application: the exit crashed while a request was
// on its way. So the clients end while the application stands. The replies still in flight are
// kept, never to finish, with what waits on them.
void endWebClients()
{
    static auto *kept = new std::vector<QNetworkReply *>();
    std::map<QString, QNetworkAccessManager *> clients;
    clients.swap(webClients());
    for (auto &[authorities, client] : clients) {
        for (QNetworkReply *reply : client->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly)) {
            reply->setParent(nullptr);
            kept->push_back(reply);
        }
        delete client;
    }
}

} // namespace

std::shared_ptr<QNetworkAccessManager> webServicesClient()
{
    // A pooled connection keeps the trust it was verified under, so authorities that a setting
    // adds get a pool of their own. The clients live until the application ends; their holders
    // share them without owning them.
    std::map<QString, QNetworkAccessManager *> &clients = webClients();
    if (clients.empty())
        qAddPostRoutine(endWebClients);
    QNetworkAccessManager *&client = clients[AppConfig::value(ConfigKeys::tlsExtraCaFile).trimmed()];
    if (!client)
        client = new QNetworkAccessManager;
    return std::shared_ptr<QNetworkAccessManager>(client, [](QNetworkAccessManager *) {});
}

QCoro::Task<HttpsExchange> runHttpsExchange(QNetworkAccessManager &client, QNetworkRequest request, QByteArray method,
                                            QByteArray body, QHttpMultiPart *multipart, HttpsLimits limits,
                                            HttpsTrust trust, HttpsRules rules)
{
    const QPointer<const QObject> owner(rules.owner);
    if ((rules.cancel && rules.cancel->isCancelled()) || (rules.owner && !owner)) {
        HttpsExchange out;
        out.failure = HttpsExchange::Failure::cancelled;
        if (multipart)
            multipart->deleteLater();
        co_return out;
    }
    request.setSslConfiguration(webServicesTls(trust.extraAuthorities));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         rules.sameOriginRedirects ? QNetworkRequest::SameOriginRedirectPolicy : QNetworkRequest::ManualRedirectPolicy);

    const bool plainGet = rules.plainGet && !multipart && body.isEmpty() && method == "GET";
    QNetworkReply *raw = multipart ? client.sendCustomRequest(request, method, multipart)
        : plainGet                 ? client.get(request)
                                   : client.sendCustomRequest(request, method, body);
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(raw);
    if (multipart)
        multipart->setParent(raw);

    // The phase the exchange is in decides which limit a late reply breaks.
    enum class Phase { connecting, sending, receiving };
    auto phase = std::make_shared<Phase>(Phase::connecting);
    auto timedOut = std::make_shared<std::optional<HttpsExchange::Failure>>();
    const bool hasBody = multipart || !body.isEmpty();

    QTimer timer;
    timer.setSingleShot(true);
    auto arm = [&timer, limits, phase] {
        switch (*phase) {
        case Phase::connecting: timer.start(limits.connect); break;
        case Phase::sending: timer.start(limits.send); break;
        case Phase::receiving: timer.start(limits.receive); break;
        }
    };
    QObject::connect(&timer, &QTimer::timeout, raw, [raw, phase, timedOut] {
        *timedOut = *phase == Phase::connecting ? HttpsExchange::Failure::connectionTimeout
            : *phase == Phase::sending          ? HttpsExchange::Failure::sendTimeout
                                                : HttpsExchange::Failure::receiveTimeout;
        raw->abort();
    });
    QObject::connect(raw, &QNetworkReply::encrypted, raw, [phase, hasBody, arm] {
        if (*phase != Phase::connecting)
            return;
        *phase = hasBody ? Phase::sending : Phase::receiving;
        arm();
    });
    QObject::connect(raw, &QNetworkReply::uploadProgress, raw, [phase, hasBody, arm](qint64 sent, qint64 total) {
        // A request without a body has nothing to send: its connection limit holds until the reply.
        if (!hasBody)
            return;
        if (*phase == Phase::connecting)
            *phase = Phase::sending;
        if (total > 0 && sent >= total && *phase == Phase::sending) {
            *phase = Phase::receiving;
        }
        arm();
    });
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [phase, arm](qint64, qint64) {
        *phase = Phase::receiving;
        arm();
    });
    if (trust.acceptRejected) {
        auto accept = trust.acceptRejected;
        QObject::connect(raw, &QNetworkReply::sslErrors, raw, [raw, accept](const QList<QSslError> &errors) {
            const QSslCertificate presented = raw->sslConfiguration().peerCertificate();
            if (!presented.isNull() && accept(presented, raw->url()))
                raw->ignoreSslErrors(errors);
        });
    }
    // Cancelling ends the exchange at once; the owner going ends it from the event loop, so that
    // the waiting caller never resumes inside the owner's destructor.
    auto cancelled = std::make_shared<bool>(false);
    QMetaObject::Connection cancelling;
    QMetaObject::Connection ownerGoing;
    if (rules.cancel) {
        cancelling = QObject::connect(rules.cancel->state(), &CancelTokenState::cancelledSignal, raw, [raw, cancelled] {
            *cancelled = true;
            raw->abort();
        });
    }
    if (rules.owner) {
        ownerGoing = QObject::connect(rules.owner, &QObject::destroyed, raw, [raw, cancelled] {
            *cancelled = true;
            QMetaObject::invokeMethod(raw, &QNetworkReply::abort, Qt::QueuedConnection);
        });
    }
    arm();
    // The phases' limits restart with progress; a reply that keeps trickling in or never ends
    // still ends here.
    ReplyBounds bounds(raw, limits.total(), limits.maxReplyBytes);
    if (!raw->isFinished())
        co_await qCoro(raw, &QNetworkReply::finished);
    timer.stop();
    // Nothing the reply still sends may reach the callbacks above, which use this frame.
    QObject::disconnect(raw, nullptr, nullptr, nullptr);
    QObject::disconnect(&timer, nullptr, nullptr, nullptr);
    QObject::disconnect(cancelling);
    QObject::disconnect(ownerGoing);

    HttpsExchange out;
    out.networkError = raw->error();
    if (*cancelled) {
        out.failure = HttpsExchange::Failure::cancelled;
        co_return out;
    }
    if (bounds.breached()) {
        out.failure = bounds.breach() == ReplyBounds::Breach::tooLarge ? HttpsExchange::Failure::connectionError
            : *phase == Phase::connecting                              ? HttpsExchange::Failure::connectionTimeout
            : *phase == Phase::sending                                 ? HttpsExchange::Failure::sendTimeout
                                                                       : HttpsExchange::Failure::receiveTimeout;
        out.status = std::nullopt;
        out.tooLarge = bounds.breach() == ReplyBounds::Breach::tooLarge;
        out.clientMessage = bounds.failureText();
        co_return out;
    }
    if (*timedOut) {
        out.failure = **timedOut;
        const std::chrono::milliseconds limit = out.failure == HttpsExchange::Failure::connectionTimeout ? limits.connect
            : out.failure == HttpsExchange::Failure::sendTimeout                                        ? limits.send
                                                                                                        : limits.receive;
        out.clientMessage = (out.failure == HttpsExchange::Failure::connectionTimeout ? QStringLiteral("Connection timed out after ")
                             : out.failure == HttpsExchange::Failure::sendTimeout     ? QStringLiteral("Sending timed out after ")
                                                                                      : QStringLiteral("Receiving timed out after "))
            + limitText(limit);
        co_return out;
    }
    if (raw->error() == QNetworkReply::InsecureRedirectError) {
        out.failure = HttpsExchange::Failure::refusedRedirect;
        out.clientMessage = refusedRedirectText(*raw);
        co_return out;
    }
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        out.failure = raw->error() == QNetworkReply::SslHandshakeFailedError ? HttpsExchange::Failure::badCertificate
            : raw->error() == QNetworkReply::NoError                          ? HttpsExchange::Failure::unknown
                                                                              : HttpsExchange::Failure::connectionError;
        out.clientMessage = raw->errorString();
        co_return out;
    }
    out.status = status.toInt();
    out.body = raw->readAll();
    // A reply that broke off after its head: what came is kept, and so is the client's word for it.
    if (raw->error() != QNetworkReply::NoError && *out.status >= 200 && *out.status <= 299)
        out.clientMessage = raw->errorString();
    if (*out.status < 200 || *out.status > 299)
        out.failure = HttpsExchange::Failure::badResponse;
    co_return out;
}
