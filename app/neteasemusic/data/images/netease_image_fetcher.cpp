#include "neteasemusic/data/images/netease_image_fetcher.h"

#include "core/config/app_config.h"
#include "core/utils/reply_bounds.h"
#include "data/services/https_exchange.h"
#include "neteasemusic/data/netease_image_resolver.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkReply>

#include <memory>

namespace {

NetEaseImageFetcher::Limits &currentLimits()
{
    static NetEaseImageFetcher::Limits limits;
    return limits;
}

QList<QSslCertificate> &testAuthorities()
{
    static QList<QSslCertificate> certificates;
    return certificates;
}

// One running fetch: the reply, the phase timer and the collected body. It answers once.
struct Fetch {
    QPointer<QObject> context;
    NetEaseImageFetcher::Done done;
    QPointer<QNetworkReply> reply;
    // The context of the fetch's own callbacks on the reply, which alone are cut off at the end:
    // the client keeps connections of its own there (the one that aborts the transfer among them).
    QPointer<QObject> hooks;
    QTimer *timer = nullptr;
    QByteArray body;
    bool answered = false;
    QString url;
    qint64 maxBytes = 0;

    void answer(const NetEaseImageFetcher::Result &result)
    {
        if (answered)
            return;
        answered = true;
        if (timer)
            timer->stop();
        if (reply) {
            // Reading stops on every failure; the connection is not reused for the rest.
            if (hooks)
                QObject::disconnect(reply, nullptr, hooks, nullptr);
            if (!result.ok() && reply->isRunning())
                reply->abort();
            reply->deleteLater();
        }
        if (timer)
            timer->deleteLater();
        if (context && done)
            done(result);
    }
    void fail(const QString &error) { answer({std::nullopt, error}); }
};

} // namespace

NetEaseImageFetcher::Limits NetEaseImageFetcher::limits() { return currentLimits(); }

void NetEaseImageFetcher::setLimitsForTesting(const Limits &limits) { currentLimits() = limits; }

void NetEaseImageFetcher::setTrustedCertificatesForTesting(const QList<QSslCertificate> &certificates)
{
    testAuthorities() = certificates;
    // Connections made under the old trust are not reused.
    webServicesClient()->clearConnectionCache();
}

void NetEaseImageFetcher::fetch(const QString &url, QObject *context, Done done)
{
    auto fetch = std::make_shared<Fetch>();
    fetch->context = context;
    fetch->done = std::move(done);
    fetch->url = url;
    const QUrl uri(url, QUrl::StrictMode);
    const QString scheme = uri.scheme().toLower();
    if (!uri.isValid() || uri.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        QTimer::singleShot(0, context, [fetch] { fetch->fail(QStringLiteral("Invalid NetEase image URL: ") + fetch->url); });
        return;
    }
    const Limits limits = currentLimits();
    fetch->maxBytes = limits.maxBytes;
    QNetworkRequest request(uri);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    for (const auto &[name, value] : NetEaseImageResolver::requestHeaders())
        request.setRawHeader(name, value);
    // The web services' client and trust: the extra-CA setting picks the client (a pool of its own
    // for each trust), and verification stays on, the tests' authorities trusted besides. A plain
    // http address needs the trust only for a redirect to https, and with no authorities added
    // that trust is the default one, which the request takes by itself: so a cover the player
    // serves over http does not load the TLS library.
    const bool authoritiesAdded =
        !testAuthorities().isEmpty() || !AppConfig::value(ConfigKeys::tlsExtraCaFile).trimmed().isEmpty();
    if (scheme == QLatin1String("https") || authoritiesAdded)
        request.setSslConfiguration(webServicesTls(testAuthorities()));
    QNetworkReply *reply = webServicesClient()->get(request);
    fetch->reply = reply;
    auto *hooks = new QObject(reply);
    fetch->hooks = hooks;
    fetch->timer = new QTimer(reply);
    fetch->timer->setSingleShot(true);
    fetch->timer->setInterval(limits.phaseMs);
    // The connection and the response each get one phase; every chunk of the body another.
    QObject::connect(fetch->timer, &QTimer::timeout, hooks, [fetch] {
        fetch->fail(QStringLiteral("NetEase image request timed out: ") + fetch->url);
    });
    fetch->timer->start();
    QObject::connect(reply, &QNetworkReply::metaDataChanged, hooks, [fetch, limits] {
        QNetworkReply *r = fetch->reply;
        if (!r || fetch->answered)
            return;
        const QVariant statusValue = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!statusValue.isValid())
            return;
        const int status = statusValue.toInt();
        if (status >= 300 && status < 400)
            return; // followed by the redirect policy
        if (status != 200) {
            fetch->fail(QStringLiteral("NetEase image request failed with HTTP %1").arg(status));
            return;
        }
        const QString type = r->header(QNetworkRequest::ContentTypeHeader).toString().trimmed();
        if (!type.isEmpty()) {
            const QString mime = type.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
            if (!mime.startsWith(QLatin1String("image/"))) {
                fetch->fail(QStringLiteral("NetEase image response has invalid content type: ") + mime);
                return;
            }
        }
        const QVariant length = r->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limits.maxBytes) {
            fetch->fail(QStringLiteral("NetEase image response is too large: %1 bytes").arg(length.toLongLong()));
            return;
        }
        fetch->timer->start();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, hooks, [fetch, limits] {
        QNetworkReply *r = fetch->reply;
        if (!r || fetch->answered)
            return;
        fetch->body += r->readAll();
        if (fetch->body.size() > limits.maxBytes) {
            fetch->body.clear();
            fetch->fail(QStringLiteral("NetEase image response exceeded %1 bytes").arg(limits.maxBytes));
            return;
        }
        fetch->timer->start();
    });
    // The phase limit restarts with every chunk; a body that trickles in for ever ends here. Made
    // after the handlers above, which see a body over the cap first and say so in their words.
    auto *bounds = new ReplyBounds(reply, std::chrono::milliseconds(limits.totalMs), limits.maxBytes, reply);
    QObject::connect(reply, &QNetworkReply::finished, hooks, [fetch, bounds] {
        QNetworkReply *r = fetch->reply;
        if (!r || fetch->answered)
            return;
        if (bounds->breached()) {
            fetch->fail(QStringLiteral("NetEase image request failed: %1 (%2)").arg(bounds->failureText(), fetch->url));
            return;
        }
        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (r->error() != QNetworkReply::NoError && status == 0) {
            fetch->fail(QStringLiteral("NetEase image request failed: %1 (%2)").arg(r->errorString(), fetch->url));
            return;
        }
        if (status != 200) {
            fetch->fail(QStringLiteral("NetEase image request failed with HTTP %1").arg(status));
            return;
        }
        fetch->body += r->readAll();
        if (fetch->body.size() > fetch->maxBytes) {
            fetch->fail(QStringLiteral("NetEase image response exceeded %1 bytes").arg(fetch->maxBytes));
            return;
        }
        const QByteArray body = std::move(fetch->body);
        fetch->answer({body.isEmpty() ? std::nullopt : std::optional<QByteArray>(body), QString()});
    });
}
