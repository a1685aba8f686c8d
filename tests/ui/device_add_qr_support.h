#pragma once

#include "core/platform/permissions_plugin.h"
#include "screens/device_add/qr_camera_scanner.h"

#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtMultimedia/QVideoFrame>
#include <QtMultimedia/QVideoFrameFormat>
#include <QtMultimedia/QVideoSink>

#include <qrencode.h>

#include <cstring>
#include <deque>

namespace qrtest {

// The QR code of text, drawn with libqrencode: black modules of module px on white, with the
// standard quiet zone of four modules.
inline QImage codeImage(const QString &text, int module)
{
    const QByteArray utf8 = text.toUtf8();
    QRcode *code = QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M);
    if (!code)
        return QImage();
    const int quiet = 4;
    const int side = (code->width + 2 * quiet) * module;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            if (code->data[y * code->width + x] & 1)
                p.fillRect((x + quiet) * module, (y + quiet) * module, module, module, Qt::black);
    p.end();
    QRcode_free(code);
    return image;
}

// A camera-sized picture (640 x 480, grey) with the code in its middle, at most 150 px wide, so
// it lies inside the scan window of a phone-sized scanner.
inline QImage codeFrame(const QString &text, QSize size = QSize(640, 480))
{
    QImage frame(size, QImage::Format_RGB32);
    frame.fill(QColor(90, 96, 104));
    const QImage probe = codeImage(text, 1);
    const int module = qMax(1, 150 / qMax(1, probe.width()));
    const QImage code = codeImage(text, module);
    QPainter p(&frame);
    p.drawImage((size.width() - code.width()) / 2, (size.height() - code.height()) / 2, code);
    return frame;
}

// A picture as a camera held over a player would see it: a shaded room, the player's dark screen
// and the pairing code on it (screenshots).
inline QImage sceneFrame(const QString &text, QSize size = QSize(640, 480))
{
    QImage frame(size, QImage::Format_RGB32);
    QPainter p(&frame);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient room(0, 0, size.width(), size.height());
    room.setColorAt(0, QColor(176, 158, 136));
    room.setColorAt(1, QColor(96, 104, 118));
    p.fillRect(frame.rect(), room);
    // The player on a shelf: its body, then its screen with the code shown white.
    const QRectF body(size.width() * 0.14, size.height() * 0.1, size.width() * 0.72, size.height() * 0.8);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(52, 54, 60));
    p.drawRoundedRect(body, 22, 22);
    const QRectF screen = body.adjusted(22, 22, -22, -22);
    p.setBrush(QColor(236, 238, 240));
    p.drawRoundedRect(screen, 10, 10);
    const QImage probe = codeImage(text, 1);
    if (!probe.isNull()) {
        const QImage code = codeImage(text, qMax(1, 150 / probe.width()));
        p.drawImage(QPointF((size.width() - code.width()) / 2.0, (size.height() - code.height()) / 2.0), code);
    }
    p.end();
    return frame;
}

// Hands picture to the scanner's video sink, as the camera would.
inline void feed(QrCameraScanner *scanner, const QImage &picture)
{
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    QVideoFrame frame(QVideoFrameFormat(argb.size(), QVideoFrameFormat::Format_BGRA8888));
    if (!frame.map(QVideoFrame::WriteOnly))
        return;
    for (int y = 0; y < argb.height(); ++y)
        std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), argb.constScanLine(y), size_t(argb.width()) * 4);
    frame.unmap();
    scanner->videoSink()->setVideoFrame(frame);
}

// A permission service that answers what the test says: status() reads the statuses in turn
// (the last one stays), a request answers after a delay, the settings page opens or not.
class FakePermissions : public PermissionsPlugin {
public:
    std::deque<PermissionStatus> statuses{PermissionStatus::Granted};
    PermissionStatus answer = PermissionStatus::Granted;
    int answerAfterMs = 0;
    bool settingsOpen = false;
    int requests = 0;
    int settingsOpened = 0;

    void reset()
    {
        statuses = {PermissionStatus::Granted};
        answer = PermissionStatus::Granted;
        answerAfterMs = 0;
        settingsOpen = false;
        requests = 0;
        settingsOpened = 0;
    }
    bool isAvailable() const override { return true; }
    PermissionStatus status(Permission) const override
    {
        auto *self = const_cast<FakePermissions *>(this);
        const PermissionStatus s = self->statuses.front();
        if (self->statuses.size() > 1)
            self->statuses.pop_front();
        return s;
    }
    PermissionStatus request(Permission) override
    {
        ++requests;
        return answer;
    }
    void requestAsync(Permission, std::function<void(PermissionStatus)> done) override
    {
        ++requests;
        const PermissionStatus a = answer;
        if (answerAfterMs <= 0) {
            done(a);
            return;
        }
        QTimer::singleShot(answerAfterMs, [done, a] { done(a); });
    }
    bool openAppSettings() override
    {
        ++settingsOpened;
        return settingsOpen;
    }
};

} // namespace qrtest
