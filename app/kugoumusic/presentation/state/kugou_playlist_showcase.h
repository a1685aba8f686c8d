#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

struct KugouTrackPreview {
    QString title;
    QString subtitle;
    QString imageUrl;
    QString artLabel;
    quint32 startColor = 0;
    quint32 endColor = 0;
};

struct KugouPlaylistShowcase {
    QString title;
    QList<KugouTrackPreview> tracks;
    QString playlistId;
    QString imageUrl;
    QString subtitle;
};
