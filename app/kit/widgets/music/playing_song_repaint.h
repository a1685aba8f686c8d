#pragma once

class MusicProvider;
class QWidget;

// Repaints a list's rows (target: its viewport) when the song they mark as playing changes or
// starts or stops playing, and not on the playback state's other changes: the position that
// every poll brings repaints no row.
void repaintOnPlayingSongChange(MusicProvider *music, QWidget *target);
