#pragma once

#include "providers/mark_rules.h"
#include "providers/playback_mark.h"

#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <array>
#include <optional>

// The one source of the playing and preparing marks of the streaming services' lists. Each
// service's device control says when a play starts, is superseded or fails; the player's reports
// say what it prepares, plays or cannot play; lists ask the mark of a song. Emits changed() with
// the ids whose mark may have changed (empty: any) after each change.
class PlaybackMarks : public QObject {
    Q_OBJECT
public:
    explicit PlaybackMarks(QObject *parent = nullptr);

    static const MarkRules &rulesOf(MarkSource source, MarkList list = MarkList::every);
    static MarkDecision decide(const MarkRules &rules, const MarkFacts &facts, const MarkSong &song);
    static MarkDecision decide(MarkSource source, const MarkFacts &facts, const MarkSong &song, MarkList list = MarkList::every)
    {
        return decide(rulesOf(source, list), facts, song);
    }

    // The mark of a song from what is held and what the player reports now.
    MarkDecision decide(MarkSource source, const MarkSong &song, const MarkPlayer &player = {},
                        MarkList list = MarkList::every) const;
    PlaybackMark markOf(MarkSource source, const MarkSong &song, const MarkPlayer &player = {},
                        MarkList list = MarkList::every) const
    {
        return decide(source, song, player, list).mark;
    }

    // The device control: a play starts (superseding the one before) or goes back to an earlier
    // one (none).
    void playStarted(MarkSource source, const MarkPending &play) { setPending(source, play); }
    void setPending(MarkSource source, const std::optional<MarkPending> &play);
    const std::optional<MarkPending> &pending(MarkSource source) const { return at(source).pending; }
    std::optional<QString> pendingSongId(MarkSource source) const;

    // The player's reports of a service's songs.
    void reportPreparing(MarkSource source, const QString &songId);
    void reportPlaying(MarkSource source, const QString &songId);
    void reportUnplayable(MarkSource source, const QString &songId, const QString &nextSongId);
    void reportFailed(MarkSource source, const QString &songId);
    void reportStopped(MarkSource source);
    const QString &reportedPlaying(MarkSource source) const { return at(source).reportedPlaying; }

    // Nothing is held of the service any more.
    void forget(MarkSource source);

Q_SIGNALS:
    void changed(MarkSource source, const QSet<QString> &songIds);

private:
    struct Held {
        std::optional<MarkPending> pending;
        QString reportedPlaying;
        QSet<QString> unplayable;
    };
    Held &at(MarkSource source) { return m_held[std::size_t(source)]; }
    const Held &at(MarkSource source) const { return m_held[std::size_t(source)]; }
    QSet<QString> touched(MarkSource source, std::initializer_list<QString> more) const;
    void notify(MarkSource source, QSet<QString> ids);

    std::array<Held, 3> m_held;
};
