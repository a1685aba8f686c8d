#pragma once

#include <QList>
#include <QString>

#include <optional>

struct LyricLine {
    qint64 timeMs = 0;
    QString text;
};

struct LyricModel {
    QList<LyricLine> lines;
    std::optional<QString> lyricist;
    std::optional<QString> composer;

    int getCurrentLyricIndex(qint64 positionMs) const;
};
