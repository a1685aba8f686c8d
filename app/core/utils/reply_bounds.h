#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QTimer>

#include <chrono>

class QNetworkReply;

// The bounds of one network reply: an overall deadline that runs from the moment the reply is
// watched (not an inactivity limit, so a body that trickles in byte by byte still ends) and a cap
// on the body, checked as the bytes arrive; a declared length over the cap ends it at once.
// Past either the reply is aborted: it finishes as an aborted reply would, and breach() and
// failureText() tell why. The guard only ends the reply; what the caller held stays as it was.
class ReplyBounds : public QObject {
public:
    // Caps by what a reply carries: a JSON document or a page of text, an image, and the player's
    // song-list pages and whole-list reads (the albums of a whole library in one reply).
    static constexpr qint64 kJsonBytes = 8LL * 1024 * 1024;
    static constexpr qint64 kImageBytes = 20LL * 1024 * 1024;
    static constexpr qint64 kLibraryBytes = 64LL * 1024 * 1024;

    enum class Breach { none, deadline, tooLarge };

    // A parent (the reply itself, say) ties the guard's life to it.
    ReplyBounds(QNetworkReply *reply, std::chrono::milliseconds deadline, qint64 maxBytes, QObject *parent = nullptr);

    // Bytes the caller has read from the reply itself; they count toward the cap.
    void countRead(qint64 bytes);
    // Lowers the cap (never raises it) and checks what has arrived against it.
    void lower(qint64 maxBytes);

    Breach breach() const { return m_breach; }
    bool breached() const { return m_breach != Breach::none; }
    std::chrono::milliseconds deadline() const { return m_deadline; }
    // The text of the breach; empty within bounds.
    QString failureText() const;

    static QString tooLargeText(qint64 maxBytes);
    static QString timedOutText(std::chrono::milliseconds deadline);

private:
    void limitBuffer();
    void checkDeclared();
    void checkArrived(qint64 arrived);
    void end(Breach breach);

    // The reply may go first (with its client); the guard then does nothing more.
    QPointer<QNetworkReply> m_reply;
    std::chrono::milliseconds m_deadline;
    qint64 m_maxBytes;
    qint64 m_read = 0;
    QTimer m_timer;
    Breach m_breach = Breach::none;
};

// The text of a redirect the same-origin policy refused (a reply ended with InsecureRedirectError):
// it names the host it led to, never the rest of the address.
QString refusedRedirectText(const QNetworkReply &reply);
