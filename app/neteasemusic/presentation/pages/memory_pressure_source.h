#pragma once

#include <QtCore/QObject>

// Tells a page that the system runs short of memory. This desktop has no such event, so the
// app's source stays idle; tests fire their own.
class MemoryPressureSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    static MemoryPressureSource &instance();
    // Replaces the process-wide source (tests); nullptr restores the idle one.
    static void setInstanceForTesting(MemoryPressureSource *source);
    void fire() { Q_EMIT memoryPressure(); }

Q_SIGNALS:
    void memoryPressure();
};
