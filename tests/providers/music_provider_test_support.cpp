/*
 * Lets tests see whether the provider's progress timer runs, and at what interval.
 */
#include "music_provider_test_support.h"

#include <QtCore/QTimer>

bool MusicProviderTestAccess::timerRunning(const MusicProvider &p) { return p._progressTimer->isActive(); }

int MusicProviderTestAccess::timerInterval(const MusicProvider &p) { return p._progressTimer->interval(); }
