#pragma once

#include <QString>

class StorageDisplayNameUtils
{
public:
    // The device's internal shared storage, whose name the storage screens replace by their own label.
    static bool isInternalSharedStorage(const QString &name, const QString &path);
};
