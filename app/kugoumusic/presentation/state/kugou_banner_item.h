#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

// The view items of the Kugou music page: plain values made by the home state, read by the tabs.
struct KugouBannerItem {
    QString title;
    QString subtitle;
    QString imageUrl;
    QString resourceId;
    qint64 resourceType = 0;
};
