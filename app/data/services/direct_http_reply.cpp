/*
 * Performs an HTTP GET over its own TCP socket and presents the exchange as a QNetworkReply. The
 * constructor writes the request on a connection opened ahead, if a fitting one stands ready, or
 * else on a new one; from then on socket signals drive a stage machine that reads the head first
 * and the body after it. A plain body of known length stays in the socket until the reader asks
 * for it, while chunked, coded or close-delimited bodies pass through m_in, an optional decoder
 * and m_body. A reply ends once, through finishBody or fail, and since a slot may abort it during
 * a signal, isFinished is tested again after signals are emitted. The connection opened ahead is
 * one slot per thread.
 */
#include "data/services/direct_http_reply.h"

#include <QtCore/QLocale>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkCookie>
#include <QtNetwork/QNetworkCookieJar>
#include <QtNetwork/QNetworkProxy>

#include <brotli/decode.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// The most a reply head may hold, and a chunk-size or trailer line.
constexpr qsizetype kMaxHeadBytes = 64 * 1024;
constexpr qsizetype kMaxLineBytes = 8 * 1024;
// Decoded bytes are made in steps of this much room.
constexpr qsizetype kDecodeStep = 64 * 1024;
// The content codings a request accepts, as the client sends them.
constexpr char kAcceptEncoding[] = "zstd, br, gzip, deflate";

QByteArray acceptLanguage()
{
    // Examples: de_DE gives "de-DE,en,*", en_US gives "en-US,*", and the C locale gives "en,*".
    const QString locale = QLocale::system().name().replace(u'_', u'-');
    if (locale == QLatin1String("C"))
        return "en,*";
    if (locale.startsWith(QLatin1String("en-")))
        return locale.toLatin1() + ",*";
    return locale.toLatin1() + ",en,*";
}

QByteArray lowerTrimmed(const QByteArray &text) { return text.trimmed().toLower(); }

// The end of the line that starts at `from`: the index of its '\n', or -1.
qsizetype lineEnd(const QByteArray &text, qsizetype from) { return text.indexOf('\n', from); }

QByteArray lineAt(const QByteArray &text, qsizetype from, qsizetype end)
{
    qsizetype stop = end;
    // Only one '\r' is dropped, and the test against `from` keeps an empty line from looking at
    // the byte before it. "1a\r\n" with end 3 gives "1a".
    if (stop > from && text.at(stop - 1) == '\r')
        --stop;
    return text.mid(from, stop - from);
}

} // namespace

// A content coding undone as the body arrives; false when the bytes are not of that coding.
class ContentDecoder {
public:
    // Decoders are owned through a pointer to this base, so the destructor must be virtual for
    // their library state to be released.
    virtual ~ContentDecoder() = default;
    // Appends what `data` decodes to, at most `room` bytes more than `out` holds.
    virtual bool feed(const char *data, qsizetype size, QByteArray &out, qsizetype room) = 0;
};

namespace {

// Grows `out` by a step, at most to `limit` bytes in all; the room it made.
qsizetype growBy(QByteArray &out, qsizetype limit)
{
    // With 100000 bytes held and a limit of 150000 the step is 50000, not the full 65536. At the
    // limit it is 0, which the decoders take as a signal to stop.
    const qsizetype step = std::min(kDecodeStep, limit - out.size());
    if (step <= 0)
        return 0;
    // The new bytes hold nothing useful yet; the caller must cut `out` back to what the decoder
    // really wrote.
    out.resize(out.size() + step);
    return step;
}

// Keeps one inflate stream across calls, so a body may be split at any byte. Once the stream has
// ended, later input is ignored and still reported as success.
class ZlibDecoder final : public ContentDecoder {
public:
    // gzip and deflate alike: the stream's own header says which.
    ZlibDecoder() { m_ok = inflateInit2(&m_z, MAX_WBITS + 32) == Z_OK; }
    ~ZlibDecoder() override { inflateEnd(&m_z); }
    bool feed(const char *data, qsizetype size, QByteArray &out, qsizetype room) override
    {
        if (!m_ok)
            return false;
        const qsizetype limit = out.size() + room;
        // zlib's next_in may be declared non-const, but inflate only reads the input, so the cast
        // changes nothing in it.
        m_z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
        m_z.avail_in = uInt(size);
        // A full output step can leave decoded bytes inside zlib though the input is used up, so
        // avail_out == 0 also keeps the loop going.
        while ((m_z.avail_in > 0 || m_z.avail_out == 0) && !m_ended) {
            const qsizetype start = out.size();
            const qsizetype step = growBy(out, limit);
            // The room is used up. This is no error: the rest of the input is left undecoded and
            // the caller sees the limit through the size of `out`.
            if (step == 0)
                return true;
            m_z.next_out = reinterpret_cast<Bytef *>(out.data() + start);
            m_z.avail_out = uInt(step);
            const int status = inflate(&m_z, Z_NO_FLUSH);
            // Keeps only what was written: a step of 65536 with 65000 bytes still free adds 536.
            out.resize(start + step - qsizetype(m_z.avail_out));
            if (status == Z_STREAM_END)
                m_ended = true;
            else if (status != Z_OK && status != Z_BUF_ERROR)
                return false;
            // Z_BUF_ERROR means only that no progress was possible. With no input left, the stream
            // waits for the next feed.
            if (status == Z_BUF_ERROR && m_z.avail_in == 0)
                break;
        }
        return true;
    }

private:
    z_stream m_z{};
    bool m_ok = false;
    bool m_ended = false;
};

// Keeps the zstd stream across calls. If it could not be created, feed returns false, which the
// reply reports as corrupted data.
class ZstdDecoder final : public ContentDecoder {
public:
    ZstdDecoder() : m_stream(ZSTD_createDStream()) {}
    ~ZstdDecoder() override { ZSTD_freeDStream(m_stream); }
    bool feed(const char *data, qsizetype size, QByteArray &out, qsizetype room) override
    {
        if (!m_stream)
            return false;
        const qsizetype limit = out.size() + room;
        ZSTD_inBuffer in{data, size_t(size), 0};
        // Starts true so that the loop runs at least once, even with empty input. Later it means
        // the last step was filled and zstd may hold more output.
        bool full = true;
        while (in.pos < in.size || full) {
            const qsizetype start = out.size();
            const qsizetype step = growBy(out, limit);
            if (step == 0)
                return true;
            ZSTD_outBuffer o{out.data() + start, size_t(step), 0};
            const size_t status = ZSTD_decompressStream(m_stream, &o, &in);
            out.resize(start + qsizetype(o.pos));
            if (ZSTD_isError(status))
                return false;
            full = o.pos == o.size;
        }
        return true;
    }

private:
    ZSTD_DStream *m_stream;
};

// Works like the other two, but goes by brotli's result code to tell whether another output step
// is needed.
class BrotliDecoder final : public ContentDecoder {
public:
    BrotliDecoder() : m_state(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr)) {}
    ~BrotliDecoder() override { BrotliDecoderDestroyInstance(m_state); }
    bool feed(const char *data, qsizetype size, QByteArray &out, qsizetype room) override
    {
        if (!m_state)
            return false;
        const qsizetype limit = out.size() + room;
        size_t availableIn = size_t(size);
        auto *nextIn = reinterpret_cast<const uint8_t *>(data);
        while (true) {
            const qsizetype start = out.size();
            const qsizetype step = growBy(out, limit);
            if (step == 0)
                return true;
            size_t availableOut = size_t(step);
            auto *nextOut = reinterpret_cast<uint8_t *>(out.data() + start);
            const BrotliDecoderResult result = BrotliDecoderDecompressStream(m_state, &availableIn, &nextIn, &availableOut, &nextOut, nullptr);
            out.resize(start + step - qsizetype(availableOut));
            if (result == BROTLI_DECODER_RESULT_ERROR)
                return false;
            // Wanting more input and having reached the end both finish this call; only pending
            // output calls for another step.
            if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT)
                return true;
        }
    }

private:
    BrotliDecoderState *m_state;
};

// Gives nullptr for an empty or unknown coding, and for a list such as "gzip, br", because the
// whole value is compared. The body then reaches the reader as received.
std::unique_ptr<ContentDecoder> decoderFor(const QByteArray &coding)
{
    const QByteArray name = lowerTrimmed(coding);
    if (name == "gzip" || name == "x-gzip" || name == "deflate")
        return std::make_unique<ZlibDecoder>();
    if (name == "br")
        return std::make_unique<BrotliDecoder>();
    if (name == "zstd")
        return std::make_unique<ZstdDecoder>();
    return nullptr;
}

} // namespace

// Tells whether this class can take a request: plain http, a host written as a numeric address,
// and no proxy in between. A name such as localhost does not qualify, as the host is later turned
// straight into a QHostAddress without a lookup.
bool DirectHttpReply::carries(const QNetworkRequest &request)
{
    const QUrl url = request.url();
    if (url.scheme() != QLatin1String("http") || QHostAddress(url.host()).isNull())
        return false;
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url));
    const QNetworkProxy proxy = proxies.value(0, QNetworkProxy(QNetworkProxy::NoProxy));
    // DefaultProxy is a reference to the application's proxy, not an answer in itself, so it is
    // resolved before the comparison. An empty proxy list counts as no proxy.
    const QNetworkProxy::ProxyType type =
        proxy.type() == QNetworkProxy::DefaultProxy ? QNetworkProxy::applicationProxy().type() : proxy.type();
    return type == QNetworkProxy::NoProxy;
}

QByteArray DirectHttpReply::requestText(const QNetworkRequest &request, const QByteArray &cookies)
{
    QUrl url = request.url();
    QUrl::FormattingOptions format(QUrl::RemoveFragment | QUrl::RemoveUserInfo | QUrl::FullyEncoded | QUrl::RemoveScheme
                                   | QUrl::RemoveAuthority);
    // The request line needs a path, so an empty one becomes "/". The format above leaves only the
    // path and query.
    if (url.path().isEmpty())
        url.setPath(QStringLiteral("/"));
    else
        format |= QUrl::NormalizePathSegments;
    QByteArray host = url.host().toLatin1();
    // QUrl::host() gives an IPv6 address without its brackets, and the Host field needs them to
    // set the address apart from the port.
    if (QHostAddress(url.host()).protocol() == QAbstractSocket::IPv6Protocol)
        host = '[' + host + ']';
    if (url.port() != -1)
        host += ':' + QByteArray::number(url.port());

    QByteArray text = "GET " + url.toEncoded(format) + " HTTP/1.1\r\nHost: " + host + "\r\n";
    // The caller's headers go first; the defaults below are added only for names the caller did
    // not set, so no field is sent twice.
    for (const QByteArray &name : request.rawHeaderList())
        text += name + ": " + request.rawHeader(name) + "\r\n";
    if (!cookies.isEmpty() && !request.hasRawHeader("Cookie"))
        text += "Cookie: " + cookies + "\r\n";
    if (!request.hasRawHeader("Accept-Encoding"))
        text += QByteArray("Accept-Encoding: ") + kAcceptEncoding + "\r\n";
    if (!request.hasRawHeader("Accept-Language"))
        text += "Accept-Language: " + acceptLanguage() + "\r\n";
    if (!request.hasRawHeader("User-Agent"))
        text += "User-Agent: Mozilla/5.0\r\n";
    // The text already ends in a line break, so this one forms the empty line that closes the
    // head.
    return text + "\r\n";
}

namespace {

// The connection opened ahead for the next request from this thread, and where it leads.
struct AheadConnection {
    QString address;
    // Clears itself when the timer, an error or the owner deletes the socket, so the slot never
    // dangles.
    QPointer<QTcpSocket> socket;
};

AheadConnection &aheadConnection()
{
    // Thread-local because a QTcpSocket belongs to the thread that made it and must not be used
    // from another.
    static thread_local AheadConnection ahead;
    return ahead;
}

// A missing port reads as 80, so a URL with and without ":80" share one key.
QString addressKey(const QUrl &url) { return url.host() + QLatin1Char(':') + QString::number(url.port(80)); }

// Whether the peer has neither closed the connection nor written on it: a request on it is the
// first thing it reads.
bool standsUnused(const QTcpSocket &socket)
{
    if (socket.state() != QAbstractSocket::ConnectedState || socket.bytesAvailable() > 0 || socket.socketDescriptor() < 0)
        return false;
    char byte = 0;
    // MSG_PEEK leaves the byte in place and MSG_DONTWAIT returns at once. A result of 0 means the
    // peer has closed, 1 that it has written; only "would block" shows an open and silent
    // connection.
    const ssize_t peeked = ::recv(int(socket.socketDescriptor()), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

// Hands the connection opened ahead to this address over to `socket` when it stands unused;
// false otherwise. The connection opened ahead goes either way.
bool takeAheadConnection(const QUrl &url, QTcpSocket &socket)
{
    AheadConnection &ahead = aheadConnection();
    if (!ahead.socket)
        return false;
    // From here the socket is deleted on each way out, together with its idle timer, and the slot
    // is emptied before the checks.
    const std::unique_ptr<QTcpSocket> taken(ahead.socket.data());
    ahead.socket.clear();
    if (ahead.address != addressKey(url) || !standsUnused(*taken))
        return false;
    // The descriptor is copied, so that the connection outlives the socket that made it.
    const int descriptor = ::dup(int(taken->socketDescriptor()));
    if (descriptor < 0)
        return false;
    // On success `socket` owns the copied descriptor; on failure nobody does, so it is closed
    // here.
    if (!socket.setSocketDescriptor(descriptor, QAbstractSocket::ConnectedState)) {
        ::close(descriptor);
        return false;
    }
    return true;
}

} // namespace

void DirectHttpReply::connectAhead(QObject *owner, const QUrl &url, std::chrono::milliseconds idleLimit)
{
    AheadConnection &ahead = aheadConnection();
    // One slot per thread: a new connection replaces an earlier unused one. Deleting a null
    // pointer does nothing.
    delete ahead.socket.data();
    auto *socket = new QTcpSocket(owner);
    ahead.address = addressKey(url);
    ahead.socket = socket;
    // Unused past the limit, or refused, it goes. The timer goes with the connection: one that
    // is taken leaves no timer behind (a listing makes hundreds of them).
    auto *limit = new QTimer(socket);
    limit->setSingleShot(true);
    QObject::connect(limit, &QTimer::timeout, socket, &QObject::deleteLater);
    limit->start(idleLimit);
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket, &QObject::deleteLater);
    // Returns before the connection is made. A request that comes too early finds the socket not
    // yet connected, drops it and opens its own. The host must be a numeric address, as `carries`
    // demands.
    socket->connectToHost(QHostAddress(url.host()), quint16(url.port(80)));
}

DirectHttpReply::DirectHttpReply(QNetworkAccessManager *client, const QNetworkRequest &request, qint64 maxDecodedBytes)
    : QNetworkReply(client), m_client(client), m_maxDecoded(maxDecodedBytes)
{
    setRequest(request);
    setUrl(request.url());
    setOperation(QNetworkAccessManager::GetOperation);
    // Unbuffered, so that QIODevice keeps no copy of its own and reads go straight to readData.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);

    QByteArray cookies;
    if (request.attribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Automatic).toInt() == QNetworkRequest::Automatic) {
        QList<QByteArray> pairs;
        for (const QNetworkCookie &cookie : m_client->cookieJar()->cookiesForUrl(request.url()))
            pairs.append(cookie.toRawForm(QNetworkCookie::NameAndValueOnly));
        cookies = pairs.join("; ");
    }
    m_request = requestText(request, cookies);

    // The request leaves as soon as the connection is made, not on a later turn of the event loop.
    connect(&m_socket, &QTcpSocket::connected, this, [this] {
        m_socket.write(m_request);
        m_socket.flush();
    });
    connect(&m_socket, &QTcpSocket::readyRead, this, &DirectHttpReply::readArrived);
    connect(&m_socket, &QTcpSocket::disconnected, this, &DirectHttpReply::onDisconnected);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &DirectHttpReply::onSocketError);
    // The socket may report an error while still inside this constructor, when nobody can have
    // connected to the reply's signals; the flag makes `fail` queue them.
    m_starting = true;
    if (takeAheadConnection(request.url(), m_socket)) {
        // This connection is already open, so the request is written here instead of in the
        // handler for `connected`.
        m_socket.write(m_request);
        m_socket.flush();
    } else {
        m_socket.connectToHost(QHostAddress(request.url().host()), quint16(request.url().port(80)));
    }
    m_starting = false;
}

DirectHttpReply::~DirectHttpReply()
{
    // Signals are cut before the abort, or its `disconnected` would call into an object that is
    // being destroyed.
    m_socket.disconnect(this);
    m_socket.abort();
}

void DirectHttpReply::abort()
{
    if (isFinished())
        return;
    // Stopped at the end of its body: the reply is whole, nothing is cancelled.
    if (m_stage == Stage::done && m_body.size() == m_bodyRead) {
        // This is the gap between the last read in readData and its queued finishBody. That queued
        // call later sees isFinished and does nothing.
        finishBody();
        return;
    }
    fail(OperationCanceledError, QStringLiteral("Operation canceled"));
}

qint64 DirectHttpReply::bytesAvailable() const
{
    qint64 count = qint64(m_body.size() - m_bodyRead) + QNetworkReply::bytesAvailable();
    // Capped at the bytes that still belong to the body: with 500 in the socket and 300 left to
    // read, 300 are counted.
    if (readsFromConnection())
        count += std::min<qint64>(m_socket.bytesAvailable(), m_left);
    return count;
}

bool DirectHttpReply::readsFromConnection() const
{
    // Reading directly is allowed only while m_body is empty, or bytes would overtake earlier
    // ones. A decoder or chunk framing rules it out, since the raw bytes are not what the reader
    // should get.
    return m_stage == Stage::lengthBody && !m_decoder && m_body.size() == m_bodyRead && !isFinished();
}

qint64 DirectHttpReply::readData(char *data, qint64 maxSize)
{
    qint64 count = std::min<qint64>(maxSize, qint64(m_body.size() - m_bodyRead));
    if (count > 0) {
        std::memcpy(data, m_body.constData() + m_bodyRead, size_t(count));
        m_bodyRead += qsizetype(count);
        // Once the buffer is read to its end it starts over, so the read offset does not grow with
        // the length of the body.
        if (m_bodyRead == m_body.size()) {
            m_body.resize(0);
            m_bodyRead = 0;
        }
        return count;
    }
    // QIODevice takes -1 as the end and 0 as nothing yet, so -1 is given only after the reply has
    // finished.
    if (!readsFromConnection())
        return isFinished() ? -1 : 0;
    // A plain body of known length goes from the connection straight into the reader's bytes.
    count = m_socket.read(data, std::min(maxSize, m_left));
    // A socket error is not passed on as the end of the body; it arrives through the socket's own
    // signals.
    if (count <= 0)
        return 0;
    m_left -= count;
    if (m_left == 0) {
        m_stage = Stage::done;
        // The reader is inside its read: the end reaches it from the event loop.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!isFinished())
                    finishBody();
            },
            Qt::QueuedConnection);
    }
    return count;
}

void DirectHttpReply::readArrived()
{
    if (isFinished())
        return;
    // Stops when the head failed, the reply ended inside a slot, or more of the head is still to
    // come.
    if (m_stage == Stage::head && (!readHead() || m_stage == Stage::head))
        return;
    // The bytes are only announced here. They stay in the socket until readData takes them.
    if (readsFromConnection()) {
        if (m_socket.bytesAvailable() > 0)
            Q_EMIT readyRead();
        return;
    }
    // Reached when there is no body, for example after a 204 or a length of 0.
    if (m_stage == Stage::done) {
        finishBody();
        return;
    }
    // Taken before decoding, because a decoder may swallow input without producing output;
    // readyRead is emitted only if the unread part grew.
    const qsizetype before = m_body.size() - m_bodyRead;
    const qint64 ready = m_socket.bytesAvailable();
    if (ready > 0) {
        const qsizetype at = m_in.size();
        m_in.resize(at + qsizetype(ready));
        const qint64 got = m_socket.read(m_in.data() + at, ready);
        // Cut back to what was really read; an error result of -1 counts as 0 bytes.
        m_in.resize(at + qsizetype(std::max<qint64>(got, 0)));
    }
    readBody();
    if (isFinished())
        return;
    if (m_body.size() - m_bodyRead > before)
        Q_EMIT readyRead();
    if (!isFinished() && m_stage == Stage::done)
        finishBody();
}

// Returns false only if the reply has failed or finished. True with the stage still at head means
// that more bytes are needed, and m_in keeps the lines taken so far.
bool DirectHttpReply::readHead()
{
    while (m_stage == Stage::head) {
        // The head is taken line by line, so the body after it stays with the connection.
        bool ended = false;
        while (!ended && m_socket.canReadLine()) {
            const QByteArray line = m_socket.readLine(kMaxHeadBytes + 1);
            m_in += line;
            ended = line == "\n" || line == "\r\n";
        }
        // The unread bytes count too, since a long line without a line break stays in the socket
        // and would never show up in m_in.
        if (m_in.size() + m_socket.bytesAvailable() > kMaxHeadBytes && !ended) {
            fail(ProtocolFailure, QStringLiteral("Reply head larger than ") + QString::number(kMaxHeadBytes) + QStringLiteral(" bytes"));
            return false;
        }
        if (!ended)
            return true;
        const QByteArray head = m_in.trimmed();
        // Emptied so that neither a following head nor the body starts with leftovers of this one.
        m_in.clear();
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> status = lines.value(0).trimmed().split(' ');
        bool ok = false;
        const int code = status.value(1).toInt(&ok);
        if (!status.value(0).startsWith("HTTP/1.") || !ok || code < 100 || code > 999) {
            fail(ProtocolFailure, QStringLiteral("Invalid HTTP reply"));
            return false;
        }
        // An interim reply is followed by the real one.
        if (code >= 100 && code < 200)
            continue;
        const QByteArray firstLine = lines.value(0).trimmed();
        // The reason may contain spaces, so it is cut at the second space: in "HTTP/1.1 404 Not
        // Found" that is index 12, leaving "Not Found". Without a second space it is empty.
        const qsizetype reasonAt = firstLine.indexOf(' ', firstLine.indexOf(' ') + 1);
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, code);
        setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, reasonAt < 0 ? QByteArray() : firstLine.mid(reasonAt + 1));
        QList<QNetworkCookie> cookies;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            // no
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name.compare("set-cookie", Qt::CaseInsensitive) == 0)
                cookies += QNetworkCookie::parseCookies(value);
            // Repeated fields read as one, as the client joins them.
            const QByteArray earlier = rawHeader(name);
            const bool repeated = hasRawHeader(name);
            // Cookies are joined by a line break because a cookie's expiry date can itself hold a
            // comma. Other fields sent as "a" and then "b" read "a, b".
            const char *joint = name.compare("set-cookie", Qt::CaseInsensitive) == 0 ? "\n" : ", ";
            setRawHeader(name, repeated ? earlier + joint + value : value);
        }
        if (!cookies.isEmpty()
            && request().attribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Automatic).toInt() == QNetworkRequest::Automatic)
            m_client->cookieJar()->setCookiesFromUrl(cookies, url());

        m_decoder = decoderFor(rawHeader("content-encoding"));
        bool lengthOk = false;
        // A repeated length has been joined above to, say, "120, 120", so only the first part is
        // parsed.
        const qint64 length = rawHeader("content-length").split(',').value(0).trimmed().toLongLong(&lengthOk);
        if (m_decoder) {
            // The length is that of the coded bytes; the reader gets the decoded ones.
            setRawHeader("content-length", QByteArray());
        }
        // The order matters: 204 and 304 have no body whatever their fields say, and chunked
        // framing outranks a length. With neither, the body runs until the connection closes.
        if (code == 204 || code == 304)
            m_stage = Stage::done;
        else if (lowerTrimmed(rawHeader("transfer-encoding")).contains("chunked"))
            m_stage = Stage::chunkSize;
        else if (lengthOk && length >= 0) {
            m_left = length;
            m_stage = length == 0 ? Stage::done : Stage::lengthBody;
        } else
            m_stage = Stage::untilClose;
        Q_EMIT metaDataChanged();
        // A slot on metaDataChanged may have aborted the reply.
        if (isFinished())
            return false;
    }
    return true;
}

// Walks through m_in with `at` and keeps an incomplete rest for the next arrival. For
// "4\r\nWiki\r\n0\r\n\r\n" it reads size 4, passes on "Wiki", skips the line end, reads size 0,
// and the empty trailer line ends the body.
void DirectHttpReply::readBody()
{
    qsizetype at = 0;
    while (m_stage != Stage::done && !isFinished()) {
        if (m_stage == Stage::lengthBody || m_stage == Stage::chunkData) {
            const qsizetype count = qsizetype(std::min<qint64>(m_in.size() - at, m_left));
            if (count <= 0)
                break;
            takeBody(m_in.constData() + at, count);
            at += count;
            m_left -= count;
            if (m_left == 0)
                m_stage = m_stage == Stage::lengthBody ? Stage::done : Stage::chunkDataEnd;
        } else if (m_stage == Stage::untilClose) {
            if (at < m_in.size())
                takeBody(m_in.constData() + at, m_in.size() - at);
            at = m_in.size();
            break;
        } else {
            // A chunk-size line, the line end after a chunk's data, or a trailer line.
            const qsizetype end = lineEnd(m_in, at);
            if (end < 0) {
                // An unfinished line may wait for more bytes only up to this limit; otherwise a
                // peer that sends no line break would make m_in grow without end.
                if (m_in.size() - at > kMaxLineBytes)
                    fail(ProtocolFailure, QStringLiteral("Invalid chunked body"));
                break;
            }
            const QByteArray line = lineAt(m_in, at, end).trimmed();
            at = end + 1;
            if (m_stage == Stage::chunkDataEnd) {
                m_stage = Stage::chunkSize;
                continue;
            }
            if (m_stage == Stage::trailer) {
                if (line.isEmpty())
                    m_stage = Stage::done;
                continue;
            }
            bool ok = false;
            // The size is hexadecimal and anything after ';' is ignored: "1a;x=y" gives 26.
            const qint64 size = line.left(line.indexOf(';') < 0 ? line.size() : line.indexOf(';')).trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0) {
                fail(ProtocolFailure, QStringLiteral("Invalid chunked body"));
                break;
            }
            m_left = size;
            m_stage = size == 0 ? Stage::trailer : Stage::chunkData;
        }
    }
    // Drops what was consumed, so the next call starts at the first unread byte.
    m_in.remove(0, std::min(at, m_in.size()));
}

void DirectHttpReply::takeBody(const char *data, qsizetype size)
{
    if (!m_decoder) {
        m_body.append(data, size);
        return;
    }
    // One byte more than the limit is let through, so that a reader can tell a body over the limit
    // from one that just fits: a limit of 1000 stops at 1001. Bodies without a coding are not
    // counted here.
    const qint64 room = m_maxDecoded + 1 - m_decoded;
    if (room <= 0)
        return;
    const qsizetype before = m_body.size();
    // Half the largest qsizetype leaves headroom for the decoder, which adds the room to the size
    // already held.
    if (!m_decoder->feed(data, size, m_body, qsizetype(std::min<qint64>(room, std::numeric_limits<qsizetype>::max() / 2)))) {
        // Takes back what this call decoded before it met the bad bytes; output of earlier calls
        // stays readable.
        m_body.resize(before);
        fail(ProtocolFailure, QStringLiteral("Data corrupted"));
        return;
    }
    m_decoded += m_body.size() - before;
}

void DirectHttpReply::fail(NetworkError code, const QString &text)
{
    if (isFinished())
        return;
    m_stage = Stage::done;
    // Disconnected first, so that the abort does not come back through onDisconnected.
    m_socket.disconnect(this);
    m_socket.abort();
    setError(code, text);
    // Set before the signals go out, so a slot that calls abort returns at once and the reply
    // can't end twice.
    setFinished(true);
    // A failure while the reply is made reaches its reader, who connects after, from the event loop.
    if (m_starting) {
        QMetaObject::invokeMethod(
            this,
            [this, code] {
                Q_EMIT errorOccurred(code);
                Q_EMIT finished();
            },
            Qt::QueuedConnection);
        return;
    }
    Q_EMIT errorOccurred(code);
    Q_EMIT finished();
}

// Ends a whole reply without an error. Bytes still in m_body stay readable, because readData
// serves that buffer before it reports the end.
void DirectHttpReply::finishBody()
{
    // The request asked for no persistent connection: the reply is whole, so it closes now.
    m_socket.disconnect(this);
    m_socket.abort();
    setFinished(true);
    Q_EMIT readChannelFinished();
    Q_EMIT finished();
}

void DirectHttpReply::onDisconnected()
{
    if (isFinished())
        return;
    if (readsFromConnection()) {
        // What the connection still holds is all the body there will be.
        m_body = m_socket.read(m_left);
        // If 300 bytes were due and the socket held 120, then 180 remain: the 120 are announced,
        // and the reply fails below as closed too early.
        m_left -= m_body.size();
        if (m_left == 0)
            m_stage = Stage::done;
        if (!m_body.isEmpty())
            Q_EMIT readyRead();
        if (isFinished())
            return;
        if (m_stage == Stage::done) {
            finishBody();
            return;
        }
    } else {
        // Handles the last bytes that came with the close; this may already finish the reply.
        readArrived();
    }
    if (isFinished())
        return;
    // Without a length or chunks, the close is the regular end of the body. In the other stages it
    // means that something is missing.
    if (m_stage == Stage::untilClose) {
        m_stage = Stage::done;
        finishBody();
        return;
    }
    fail(RemoteHostClosedError, QStringLiteral("Connection closed"));
}

void DirectHttpReply::onSocketError(QAbstractSocket::SocketError error)
{
    if (isFinished())
        return;
    switch (error) {
    case QAbstractSocket::RemoteHostClosedError:
        // A close by the peer may be a normal end, so onDisconnected decides. If the socket's
        // `disconnected` signal follows, it finds the reply finished.
        onDisconnected();
        return;
    case QAbstractSocket::ConnectionRefusedError:
        fail(ConnectionRefusedError, QStringLiteral("Connection refused"));
        return;
    case QAbstractSocket::HostNotFoundError:
        fail(HostNotFoundError, m_socket.errorString());
        return;
    case QAbstractSocket::SocketTimeoutError:
        fail(TimeoutError, m_socket.errorString());
        return;
    default:
        fail(UnknownNetworkError, m_socket.errorString());
        return;
    }
}
