#pragma once

#include <QtCore/QString>
#include <QtCore/qglobal.h>

// Features that bring a large library of their own (the media framework, the zip library) live in
// modules under data/modules beside the application library, loaded the first time one is needed
// rather than at every start.
//
// Loads data/modules/velmora_<name>.so and resolves its entry routine; nullptr with the reason in *error
// (also written to the log) when the module or the routine is missing. A loaded module stays
// loaded until the process ends.
QFunctionPointer resolveAppModuleEntry(const QString &name, const char *symbol, QString *error);

// The module's object, from its entry routine (Module *(*)()) on the first call; nullptr with the
// reason in *error when it cannot be loaded. The load is tried once.
template <class Module>
Module *loadAppModule(const QString &name, const char *symbol, QString *error)
{
    struct Loaded {
        Module *module = nullptr;
        QString error;
    };
    static const Loaded loaded = [&] {
        Loaded result;
        if (auto entry = reinterpret_cast<Module *(*)()>(resolveAppModuleEntry(name, symbol, &result.error)))
            result.module = entry();
        return result;
    }();
    if (!loaded.module && error)
        *error = loaded.error;
    return loaded.module;
}
