#pragma once

#include <QtCore/QObject>

// Tells the waiter of a guarded request that the request has ended.
class KugouRequestFinished : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void finished();
};
