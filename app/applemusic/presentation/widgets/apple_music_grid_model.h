#pragma once

#include "applemusic/presentation/widgets/apple_music_item_model.h"

#include <QtCore/QHash>
#include <QtGui/QImage>

// The items of a two-column grid.
class AppleMusicGridModel : public AppleMusicItemModel {
    Q_OBJECT
public:
    explicit AppleMusicGridModel(QObject *parent = nullptr);

    void setItems(const QList<AppleMusicItem> &items);
    // Adds rows at the end without resetting the view (a further page).
    void appendItems(const QList<AppleMusicItem> &items);
    // The cover with its corners rounded, made once per picture and size.
    QImage roundedArtwork(int row, const QSize &devicePixels, qreal radius) const;

private:
    mutable QHash<QString, QImage> m_rounded;
};
