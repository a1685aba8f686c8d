#pragma once

#include "core/platform/native_plugin.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <coroutine>
#include <functional>
#include <memory>
#include <utility>

class FilePickerPlugin : public NativePlugin {
public:
    PluginKind kind() const override { return PluginKind::FilePicker; }
    // Calls done with the chosen path, or an empty text when the user cancelled.
    virtual void pickFile(const QString &title, const QStringList &nameFilters,
                          std::function<void(const QString &path)> done) = 0;
};

// Waits in a coroutine for the picker's answer (the chosen path, or "" when cancelled), which may
// come at once or later from the event loop: `const QString path = co_await FilePick{picker, title, filters};`
struct FilePick {
    struct State {
        bool done = false;
        QString path;
        std::coroutine_handle<> waiter;
    };
    FilePickerPlugin *picker;
    QString title;
    QStringList nameFilters;
    std::shared_ptr<State> state = std::make_shared<State>();

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> handle)
    {
        std::weak_ptr<State> weak = state;
        picker->pickFile(title, nameFilters, [weak](const QString &path) {
            const auto s = weak.lock();
            if (!s || s->done)
                return;
            s->done = true;
            s->path = path;
            if (s->waiter)
                std::exchange(s->waiter, nullptr).resume();
        });
        // An answer given at once continues without suspending; a later one resumes the caller.
        if (state->done)
            return false;
        state->waiter = handle;
        return true;
    }
    QString await_resume() const { return state->path; }
};
