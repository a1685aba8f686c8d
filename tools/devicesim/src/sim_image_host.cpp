/*
 * Answers cover requests with small single-colour pictures drawn on demand, and builds the same
 * pictures as inline text. The constructor installs one fallback handler on the HTTP server, and
 * start() then opens the port. The handler takes a name and a suffix from the path: the name picks
 * the colour, the suffix the encoder and content type. Served and inline covers both go through
 * encoded(), so one name has one colour in either form.
 */
#include "sim_image_host.h"

#include <QtCore/QBuffer>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QPainter>

namespace devicesim {

namespace {

QByteArray contentTypeOf(const QString &suffix)
{
    if (suffix == QLatin1String("png"))
        return "image/png";
    if (suffix == QLatin1String("webp"))
        return "image/webp";
    return "image/jpeg";
}

const char *formatOf(const QString &suffix)
{
    if (suffix == QLatin1String("png"))
        return "PNG";
    if (suffix == QLatin1String("webp"))
        return "WEBP";
    return "JPEG";
}

} // namespace

SimImageHost::SimImageHost(QObject *parent)
    : QObject(parent)
{
    m_http.setFallback([this](const RecordedRequest &request) {
        const QString prefix = QStringLiteral("/covers/");
        if (!request.path.startsWith(prefix))
            return HttpAnswer{404, "not found", "text/plain"};
        // QFileInfo only splits the text here. The suffix is what follows the last dot, so
        // "red.v2.png" gives the name "red.v2" and the suffix "png".
        const QFileInfo file(request.path.mid(prefix.size()));
        const QString name = file.completeBaseName();
        // Only the suffix is lowered. "red.PNG" is served as red, while "RED.png" misses the fixed
        // names and gets a hashed colour.
        const QString suffix = file.suffix().toLower();
        if (name == QLatin1String("missing") || !(suffix == QLatin1String("png") || suffix == QLatin1String("jpg")
                                                   || suffix == QLatin1String("webp")))
            return HttpAnswer{404, "not found", "text/plain"};
        // A republished device cover: a new stamp, the same picture.
        const QString key = name.startsWith(QLatin1String("media_art_cover_third_party_")) ? QStringLiteral("republished") : name;
        HttpAnswer answer{200, encoded(key, formatOf(suffix)), contentTypeOf(suffix)};
        if (name != QLatin1String("slow"))
            return answer;
        HttpAnswer later;
        // The delay is read when the request arrives, so a later setSlowMs() leaves answers
        // already waiting as they are.
        const int delay = m_slowMs;
        later.deferred = [this, answer, delay](HttpAnswer::Responder responder) {
            // With this as the timer's context, a host destroyed during the wait drops the pending
            // answer.
            QTimer::singleShot(delay, this, [answer, responder] { responder(answer); });
        };
        return later;
    });
}

bool SimImageHost::start(const QHostAddress &address, quint16 port, QString *error)
{
    m_address = address;
    return m_http.listen(address, port, error);
}

QString SimImageHost::url(const QString &path) const
{
    // The path goes in last because arg() would take an escape such as "%20" in it for a place
    // marker if another arg() followed.
    return QStringLiteral("http://%1:%2%3").arg(m_address.toString()).arg(m_http.port()).arg(path);
}

QColor SimImageHost::colourOf(const QString &name)
{
    // Well apart from each other and from the app's default pictures.
    if (name == QLatin1String("red"))
        return QColor(220, 30, 30);
    if (name == QLatin1String("green"))
        return QColor(30, 200, 60);
    if (name == QLatin1String("blue"))
        return QColor(30, 60, 220);
    if (name == QLatin1String("slow"))
        return QColor(240, 200, 20);
    if (name == QLatin1String("republished"))
        return QColor(200, 40, 200);
    // Other names get a hue from 0 to 359 at fixed saturation and brightness: a hash of 725 gives
    // hue 5.
    const size_t hash = qHash(name);
    return QColor::fromHsv(int(hash % 360), 200, 220);
}

QByteArray SimImageHost::encoded(const QString &name, const char *format)
{
    // A new QImage holds undefined pixels until fill() sets them.
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(colourOf(name));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 95);
    return bytes;
}

QString SimImageHost::dataUrl(const QString &name)
{
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(encoded(name, "PNG").toBase64());
}

QString SimImageHost::base64Blob(const QString &name)
{
    return QString::fromLatin1(encoded(name, "PNG").toBase64());
}

QString SimImageHost::oversizedBlob(qsizetype characters)
{
    // 'A' belongs to the Base64 alphabet, so only the length sets this text apart from a real
    // blob.
    return QString(characters, QLatin1Char('A'));
}

} // namespace devicesim
