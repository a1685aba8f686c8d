#pragma once

#include "data/services/dac_netremote_error.h"
#include "data/services/dac_netremote_list_item.h"
#include "data/services/dac_netremote_notify.h"
#include "data/services/dac_netremote_session.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QVariant>
#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

// What every netRemote operation takes beside the target.
struct DacNetRemoteCallOptions {
    std::chrono::milliseconds timeout{4000};
    // The SHA-256 of the DAC's public key as seen before (lower-case hex). With it, another
    // certificate fails the candidate with "DAC certificate changed", and no plain-HTTP
    // candidate is tried at all.
    std::optional<QByteArray> expectedFingerprint;
    // The DAC answered over HTTPS before (its session or its saved record says so): no
    // plain-HTTP candidate is tried either. A preferred scheme of "https" says the same.
    bool answeredHttps = false;
};

// The one client of the DAC's network control protocol: FSAPI operations sent as HTTP GETs
// whose replies are small XML documents. Stateless: it keeps no session, connection or cache
// between calls. Each operation walks a list of scheme and port candidates and returns at the
// first that succeeds; when all fail it throws a DacNetRemoteError whose message is the
// operation's prefix ("DAC GET_MULTIPLE failed: ") and the last candidate's error.
// Plain HTTP carries the PIN in the clear, so it is tried only for a DAC that never answered
// over HTTPS: once one did, a failure on its HTTPS ports is the operation's failure.
class DacNetRemoteClient {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{4000};
    static constexpr std::chrono::milliseconds kProbeTimeout{800};
    static constexpr std::chrono::milliseconds kNotifyTimeout{35000};
    static constexpr int kMultipleChunk = 6;
    static constexpr int kMaxListItems = 32;
    static constexpr qint64 kListStartKey = 4294967295LL;
    // A DAC's replies are a few kilobytes; anything larger is refused.
    static constexpr qint64 kMaxReplyBytes = 1024 * 1024;

    struct Endpoint {
        QString scheme;
        int port = 0;
        friend bool operator==(const Endpoint &, const Endpoint &) = default;
    };

    using CallOptions = DacNetRemoteCallOptions;

    static DacNetRemoteClient &instance();

    // The PIN source: the "dac_netremote_pin" setting unless a test gives its own.
    using PinSource = std::function<QString()>;
    void setPinSource(PinSource source) { m_pinSource = std::move(source); }
    QString pin() const;

    QCoro::Task<DacNetRemoteSession> createSessionEndpoint(QString fsapiPath, QString host, int port,
                                                           CallOptions options = CallOptions()) const;
    // Waits up to 35 s whatever the options say; an empty list when the DAC reports nothing new.
    QCoro::Task<QList<DacNetRemoteNotify>> getNotifies(QString fsapiPath, QString host, int port,
                                                       std::optional<QString> preferredScheme, QString sessionId,
                                                       CallOptions options = CallOptions()) const;
    // One typed value per node in the caller's order (null for a node the DAC cannot read);
    // more than 6 nodes are read 6 at a time, one request after another.
    QCoro::Task<QVariantList> getMultiple(QString fsapiPath, QString host, QStringList nodes, int port,
                                          std::optional<QString> preferredScheme, CallOptions options = CallOptions()) const;
    QCoro::Task<QVariant> get(QString fsapiPath, QString host, QString node, int port, std::optional<QString> preferredScheme,
                              CallOptions options = CallOptions()) const;
    QCoro::Task<> set(QString fsapiPath, QString host, QString node, int port, std::optional<QString> preferredScheme,
                      qint64 value, CallOptions options = CallOptions()) const;
    // Bytes 0..255 only; tried as compact hex, then as repeated values, on each candidate.
    QCoro::Task<> setByteArray(QString fsapiPath, QString host, QString node, int port, std::optional<QString> preferredScheme,
                               QList<int> values, CallOptions options = CallOptions()) const;
    // At most 32 items, paged from key 4294967295.
    QCoro::Task<QList<DacNetRemoteListItem>> getList(QString fsapiPath, QString host, QString node, int port,
                                                     std::optional<QString> preferredScheme,
                                                     CallOptions options = CallOptions()) const;

    // The scheme and port pairs an operation tries, in order; without plainHttp the HTTPS ones only.
    static QList<Endpoint> candidateEndpoints(int port, const std::optional<QString> &preferredScheme, bool plainHttp = true);
    // False once the DAC is known to speak HTTPS: a fingerprint, answeredHttps or a preferred "https".
    static bool allowsPlainHttp(const std::optional<QString> &preferredScheme, const CallOptions &options);
    // "/fsapi/", "/fsapi" and "fsapi" are all "fsapi".
    static QString trimFsapiPath(const QString &path);
    // The reply text for the log: white space runs as one blank, cut at 240 characters.
    static QString replyPreview(const QString &reply);

    struct Exchange {
        QString body;
        std::optional<QByteArray> fingerprint;
    };

private:
    QCoro::Task<Exchange> _exchange(QUrl url, std::chrono::milliseconds timeout,
                                    std::optional<QByteArray> expectedFingerprint) const;
    QCoro::Task<QVariantList> _getMultipleChunk(QString fsapiPath, QString host, QStringList nodes, int port,
                                                std::optional<QString> preferredScheme, CallOptions options) const;
    QUrl _url(const Endpoint &endpoint, const QString &host, const QString &fsapiPath, const QString &operation,
              const QList<std::pair<QString, QString>> &query) const;

    PinSource m_pinSource;
};
