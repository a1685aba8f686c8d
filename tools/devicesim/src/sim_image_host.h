#pragma once

#include "sim_http_server.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QColor>

namespace devicesim {

// A small picture host beside the player, as the streaming services' image servers are: covers in
// PNG, JPEG and WebP, a missing cover, a slow one, and device covers republished under a new time
// stamp. It also hands out the inline forms a player puts in a track frame (a data URL, a bare
// Base64 blob, an oversized blob) and the reference a player gives for a cover it cannot serve.
class SimImageHost : public QObject {
    Q_OBJECT
public:
    explicit SimImageHost(QObject *parent = nullptr);

    bool start(const QHostAddress &address, quint16 port, QString *error = nullptr);
    SimHttpServer &http() { return m_http; }

    // The address of a path on this host: "http://<address>:<port><path>".
    QString url(const QString &path) const;

    // Paths it serves:
    //   /covers/<name>.png, .jpg, .webp    a 64 x 64 picture in the colour the name picks
    //   /covers/missing.jpg               404
    //   /covers/slow.jpg                  the same picture after slowMs
    //   /covers/media_art_cover_third_party_<stamp>.jpg   one picture whatever the stamp
    static QColor colourOf(const QString &name);
    void setSlowMs(int ms) { m_slowMs = ms; }

    // Inline artwork as a player sends it.
    static QString dataUrl(const QString &name);
    static QString base64Blob(const QString &name);
    // Longer than any picture a player sends: a client should refuse it unread.
    static QString oversizedBlob(qsizetype characters);
    static QString externalReference(int number) { return QStringLiteral("external://cover/%1").arg(number); }

    static QByteArray encoded(const QString &name, const char *format);

private:
    SimHttpServer m_http;
    QHostAddress m_address;
    int m_slowMs = 1500;
};

} // namespace devicesim
