#pragma once

#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/presentation/widgets/apple_music_row_covers.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>
#include <QtGui/QImage>

// The items of a row or grid of cards. A cover is asked for only when a card is painted, and
// one that arrives repaints the cards that show it.
class AppleMusicItemModel : public QAbstractListModel {
    Q_OBJECT
public:
    // trimmed: artwork addresses and subtitles are read without the blanks around them.
    explicit AppleMusicItemModel(bool trimmed, QObject *parent = nullptr);

    const QList<AppleMusicItem> &items() const { return m_items; }
    const AppleMusicItem &itemAt(int row) const { return m_items.at(row); }
    // The cover decoded at the size; a null image while it loads or when it cannot be had.
    QImage artwork(int row, const QSize &devicePixels) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

protected:
    QString artworkUrlOf(const AppleMusicItem &item) const { return m_trimmed ? item.artworkUrl.trimmed() : item.artworkUrl; }
    QList<AppleMusicItem> m_items;

private:
    bool m_trimmed;
    AppleMusicRowCovers m_covers;
};
