/*
 * Holds one process-wide factory for the mini player bar, builds bars through it, and pins a bar
 * along its host's bottom edge.
 */
#include "floating_mini_player.h"

#include <algorithm>

namespace FloatingMiniPlayer {
namespace {
Factory &registered()
{
    static Factory factory;
    return factory;
}
} // namespace

void setFactory(Factory factory)
{
    registered() = std::move(factory);
}

bool hasFactory()
{
    return static_cast<bool>(registered());
}

QWidget *create(QWidget *parent)
{
    const Factory &factory = registered();
    return factory ? factory(parent) : nullptr;
}

void place(QWidget *bar, QWidget *host, int margin)
{
    if (!bar || !host)
        return;
    const int h = bar->sizeHint().height();
    // A 400 by 600 host, margin 8 and a 64 high bar give x 8, y 528, width 384.
    bar->setGeometry(margin, host->height() - h - margin, std::max(0, host->width() - 2 * margin), h);
    bar->raise();
}

} // namespace FloatingMiniPlayer
