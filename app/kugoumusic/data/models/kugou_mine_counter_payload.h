#pragma once

#include <QtCore/QtGlobal>

// A counter of the account overview.
struct KugouMineCounterPayload {
    qint64 count = 0;
};
