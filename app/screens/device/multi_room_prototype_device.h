#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// One row of the room-link sheet or one linked device of the group card.
struct MultiRoomPrototypeDevice {
    QString id;
    QString name;
    int volumeDb = -21;
    QString ipAddress;
    bool isReady = false;
};

// What a discovery gives the sheet: its candidates and the members among them, or a message
// shown in their place.
struct MultiRoomPrototypeDiscoveryResult {
    QList<MultiRoomPrototypeDevice> devices;
    QStringList selectedDeviceIds;
    std::optional<QString> message;
};

// How the sheet ended: a saved selection, or a dissolved group.
struct MultiRoomPrototypeSheetResult {
    bool unlinked = false;
    QStringList selectedDeviceIds;
    static MultiRoomPrototypeSheetResult saved(const QStringList &ids) { return {false, ids}; }
};

enum class MultiRoomPrototypeSheetMode { create, edit };
