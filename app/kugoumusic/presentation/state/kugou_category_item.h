#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

struct KugouCategoryItem {
    QString id;
    QString title;
    QString imagePath;
    quint32 startColor = 0;
    quint32 endColor = 0;
};
