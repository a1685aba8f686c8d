#pragma once

#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>

enum class AppleMusicVisualPlaybackState { idle, preparing, playing, unplayable };

// "AppleMusicVisualPlaybackState." and the value's name.
QString visualPlaybackStateText(AppleMusicVisualPlaybackState state);

// What the player's Apple Music app reports about the songs it was sent: the one it prepares,
// the one it plays, and those it found unplayable while this object lives. It learns only from
// the player's pushed reports and asks nothing at start.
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

    // Listens to the device WebSocket until destroyed.
    explicit AppleMusicPlaybackStateProvider(QObject *parent = nullptr);
    ~AppleMusicPlaybackStateProvider() override;

    bool isPreparing(const QString &songId) const;
    bool isPlaying(const QString &songId) const;
    bool isRuntimeUnplayable(const QString &songId) const;
    AppleMusicVisualPlaybackState resolveVisualState(const QString &songId, bool knownUnplayable) const;

    QString currentRequestId() const { return m_currentRequestId; }
    QString preparingSongId() const { return m_preparingSongId; }
    QString playingSongId() const { return m_playingSongId; }

    void _handleMessage(const QString &text);
    static std::optional<Report> _decodeMessage(const QString &text);
    bool _shouldAccept(const Report &report) const;

Q_SIGNALS:
    // After each accepted change; the ids whose look may have changed.
    void changed(const QSet<QString> &songIds);

private:
    QMetaObject::Connection m_subscription;
    QString m_currentRequestId;
    QString m_preparingSongId;
    QString m_playingSongId;
    QSet<QString> m_runtimeUnplayable;
};
