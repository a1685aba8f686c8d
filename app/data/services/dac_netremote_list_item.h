#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <utility>

struct DacNetRemoteListItem {
    qint64 key = 0;
    // Lower-cased field names and their typed values, in the order they appear.
    QList<std::pair<QString, QVariant>> fields;

    QVariant field(const QString &name) const;
};
