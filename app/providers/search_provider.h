#pragma once

#include "data/models/music_model.h"

#include <QtCore/QObject>

#include <QCoro/QCoroTask>

// The process-wide search state; the root publishes this one instance and never creates another.
class SearchProvider : public QObject {
    Q_OBJECT
public:
    static SearchProvider &instance()
    {
        static SearchProvider *provider = new SearchProvider;
        return *provider;
    }

    // The album's songs from the current device's local music cache; empty on any failure.
    QCoro::Task<QList<MusicModel>> getAlbumSongs(QString album);

Q_SIGNALS:
    void changed();

private:
    SearchProvider() = default;
};
