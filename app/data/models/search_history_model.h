#pragma once

#include <QDateTime>
#include <QString>

// One entry of the search history.
struct SearchHistoryModel {
    qint64 id = 0;
    QString keyword;
    QDateTime searchedAt;
};
