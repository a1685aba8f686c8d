#pragma once

#include "data/models/streaming_apps_response.h"

#include <QList>
#include <QString>

// Recognises the Kugou HiFi entry and puts it first.
class KugouEntryAppPolicy
{
public:
    static bool isKugouHifi(const QString &name);
    static QList<StreamingApp> moveKugouHifiFirst(const QList<StreamingApp> &apps);
};
