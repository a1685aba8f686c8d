#pragma once

class QThreadPool;

// The threads for the app's own work off the UI thread: decoding and scaling pictures, palettes,
// large parses, key generation. Not Qt's global pool: Qt's raster painting splits a large fill or
// a smooth scale over that pool and waits for the parts, so a paint queued there behind a cover
// decode held the UI thread for as long as the decode ran.
class WorkerPool {
public:
    // Created on first use with one thread per core; its threads are joined when the
    // application object goes.
    static QThreadPool *instance();
    // Waits for the work handed to the pool and ends its threads (a process about to end).
    static void waitForDone(int limitMs = -1);
};
