/*
 * Keeps one process-wide bar maker, tags each bar it makes with a dynamic property, and finds a
 * bar again by walking up the parent chain and looking for that tag among direct children.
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

QWidget *create(QWidget *parent)
{
    const Factory &factory = registered();
    QWidget *bar = factory ? factory(parent) : nullptr;
    if (bar)
        bar->setProperty(kBarProperty, true);
    return bar;
}

QWidget *barAbove(const QWidget *page)
{
    for (const QWidget *w = page; w; w = w->parentWidget()) {
        for (QObject *child : w->children()) {
            auto *widget = qobject_cast<QWidget *>(child);
            if (widget && widget != page && widget->property(kBarProperty).toBool())
                return widget;
        }
    }
    return nullptr;
}

void place(QWidget *bar, QWidget *host, int margin)
{
    if (!bar || !host)
        return;
    const int h = bar->sizeHint().height();
    // Width is floored at 0: a host 400 wide with margin 12 gives 376, one 20 wide gives 0, not
    // -4.
    bar->setGeometry(margin, host->height() - h - margin, std::max(0, host->width() - 2 * margin), h);
    bar->raise();
}

} // namespace FloatingMiniPlayer
