#pragma once

#include <QtCore/QObject>

#include <utility>

// Moves the receiver's link from the source it holds to source: the old source's connections to
// the receiver are dropped, and the new source's signal, where there is one, is connected to slot.
// Returns false, doing nothing, when source is the one already held.
template <typename Held, typename Source, typename Signal, typename Receiver, typename Slot>
bool relink(Held &held, Source *source, Signal signal, Receiver *receiver, Slot &&slot)
{
    if (source == held)
        return false;
    if (held)
        QObject::disconnect(held, nullptr, receiver, nullptr);
    held = source;
    if (source)
        QObject::connect(source, signal, receiver, std::forward<Slot>(slot));
    return true;
}
