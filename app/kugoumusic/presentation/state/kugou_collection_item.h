#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

struct KugouCollectionItem {
    QString title;
    QString subtitle;
    QString imageUrl;
    std::optional<QString> albumId;
    std::optional<QString> playlistId;
    std::optional<QString> playlistExtraId;
    std::optional<QString> resourceId;
    std::optional<qint64> resourceType;
    std::optional<QString> artistName;
    std::optional<QString> qualityLabel;
    std::optional<QString> intro;
    std::optional<QString> qualityBadge;
    std::optional<QString> description;
    std::optional<QString> publishTime;
    QString artLabel;
    qint64 songCount = 0;
    QStringList chips;
    quint32 startColor = 0;
    quint32 endColor = 0;
    quint32 textColor = 0;
};
