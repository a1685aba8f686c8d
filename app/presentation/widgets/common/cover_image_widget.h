#pragma once

#include "data/models/music_model.h"

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

// The small list cover of the genre song list's option sheet: a local cover file or a placeholder.
class CoverImageWidget : public QWidget {
    Q_OBJECT
public:
    CoverImageWidget(const MusicModel &song, int width, int height, int radius, bool rectangular,
                     const QString &placeholderAsset, QWidget *parent = nullptr);

    bool showsPlaceholder() const { return m_image.isNull(); }
    QSize sizeHint() const override { return QSize(m_width, m_height); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MusicModel m_song;
    int m_width;
    int m_height;
    int m_radius;
    bool m_rectangular;
    QString m_placeholder;
    QImage m_image;
};

class CoverImageHelper {
public:
    // The only way a CoverImageWidget is built: 60 x 60, radius 8, the no-music placeholder.
    static CoverImageWidget *buildListCover(const MusicModel &song, QWidget *parent = nullptr);
};
