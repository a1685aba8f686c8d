/*
 * Picks the icon asset path for an output port from the port list.
 */
#pragma once

#include "data/models/audio_route_status.h"

#include <QList>
#include <QString>

#include <optional>

class AudioRouteIconResolver
{
public:
    static std::optional<QString> outputAsset(const QString &portId, const QList<AudioPortCapability> &ports);
};
