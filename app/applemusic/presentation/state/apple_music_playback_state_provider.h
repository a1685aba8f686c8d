#pragma once

#include "providers/playback_mark.h"
#include "providers/playback_marks.h"

#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>

using AppleMusicVisualPlaybackState = PlaybackMark;

// "AppleMusicVisualPlaybackState." and the value's name.
QString visualPlaybackStateText(AppleMusicVisualPlaybackState state);

// Reads what the player's Apple Music app reports about the songs it was sent (the one it
// prepares, the one it plays, and those it found unplayable) into the marks, while this object
// lives. It learns only from the player's pushed reports and asks nothing at start: the marks
// hold nothing of Apple Music when it starts and when it ends.
class AppleMusicPlaybackStateProvider : public QObject {
    Q_OBJECT
public:
    // One decoded report; each value trimmed, absent values empty.
    struct Report {
        QString type;
        QString state;
        QString requestId;
        QString songId;
        QString nextSongId;
    };

    // Listens to the device WebSocket until destroyed; feeds marks, or marks of its own when none.
    explicit AppleMusicPlaybackStateProvider(QObject *parent = nullptr, PlaybackMarks *marks = nullptr);
    ~AppleMusicPlaybackStateProvider() override;

    bool isPreparing(const QString &songId) const;
    bool isPlaying(const QString &songId) const;
    AppleMusicVisualPlaybackState resolveVisualState(const QString &songId, bool knownUnplayable) const;

    QString preparingSongId() const;
    QString playingSongId() const;
    PlaybackMarks *marks() const { return m_marks; }

    void _handleMessage(const QString &text);
    static std::optional<Report> _decodeMessage(const QString &text);
    bool _shouldAccept(const Report &report) const;

Q_SIGNALS:
    // After each accepted change; the ids whose look may have changed.
    void changed(const QSet<QString> &songIds);

private:
    QMetaObject::Connection m_subscription;
    QPointer<PlaybackMarks> m_marks;
    QString m_currentRequestId;
};
