#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

// A GATT service as discovery found it.

struct BleCharacteristicProperties {
    bool read = false;
    bool write = false;
    bool writeWithoutResponse = false;
    bool notify = false;
    bool indicate = false;
};

struct BleCharacteristicInfo {
    QString uuid;
    BleCharacteristicProperties properties;
    QByteArray lastValue; // the value the central last knew, without reading it; empty when none
};

struct BleServiceInfo {
    QString uuid;
    QList<BleCharacteristicInfo> characteristics;
};
