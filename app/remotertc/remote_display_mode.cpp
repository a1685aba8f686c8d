#include "remotertc/remote_display_mode.h"

#include <QtWidgets/QWidget>

namespace {
RemoteDisplayMode *g_mode = nullptr;
}

std::optional<QSizeF> RemoteDisplayMode::windowSize(const QWidget *context) const
{
    const QWidget *window = context ? context->window() : nullptr;
    if (!window || window->size().isEmpty())
        return std::nullopt;
    return QSizeF(window->size());
}

RemoteDisplayMode &RemoteDisplayMode::current()
{
    static RemoteDisplayMode desktop;
    return g_mode ? *g_mode : desktop;
}

void RemoteDisplayMode::setCurrent(RemoteDisplayMode *mode)
{
    g_mode = mode;
}
