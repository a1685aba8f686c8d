#pragma once

#include "core/platform/native_plugin.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

class FilePickerPlugin : public NativePlugin {
public:
    PluginKind kind() const override { return PluginKind::FilePicker; }
    // Calls done with the chosen path, or an empty text when the user cancelled.
    virtual void pickFile(const QString &title, const QStringList &nameFilters,
                          std::function<void(const QString &path)> done) = 0;
};
