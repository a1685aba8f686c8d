/*
 * Keeps the last song key in a shared string and updates the target only when a change signal
 * brings a different one.
 */
#include "kit/widgets/music/playing_song_repaint.h"

#include "providers/music_provider.h"

#include <QtWidgets/QWidget>

#include <memory>

void repaintOnPlayingSongChange(MusicProvider *music, QWidget *target)
{
    if (!music || !target)
        return;
    auto shown = std::make_shared<QString>(music->playingSongKey());
    // With target as receiver, the connection ends with it.
    QObject::connect(music, &MusicProvider::changed, target, [music, target, shown] {
        QString now = music->playingSongKey();
        if (now == *shown)
            return;
        *shown = std::move(now);
        target->update();
    });
}
