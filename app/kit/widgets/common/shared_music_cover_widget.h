#pragma once

#include "data/models/music_model.h"

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <optional>

// The square cover of a song: service artwork (an address or inline Base64), a cover file on this
// machine, the device's cover, or one of six default pictures chosen by the title.
class SharedMusicCoverWidget : public QWidget {
    Q_OBJECT
public:
    enum class Shown { frame, defaultPicture, image };

    SharedMusicCoverWidget(const MusicModel &song, int size, int radius = 8,
                           std::optional<QString> serviceArtwork = std::nullopt, QWidget *parent = nullptr);

    Shown shown() const { return m_shown; }
    // The default picture the title picks, by asset name.
    QString defaultPictureName() const;
    static QString defaultPictureFor(const QString &displayTitle);
    // size x device pixel ratio, rounded: the decode width and height of pictures.
    int _cacheSize() const;
    static int _cacheSizeFor(int size, qreal devicePixelRatio);
    // The address the device serves this song's cover at, when one is known.
    static std::optional<QString> deviceCoverUrl(const QWidget *context, const std::optional<QString> &coverArt);
    QSize sizeHint() const override { return QSize(m_size, m_size); }
    QImage currentImage() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _buildContent();
    void _buildThirdPartyArtwork(const QString &text);
    void _buildNetworkOrDefault();
    void _buildDefaultCoverImage();
    void showImage(const QImage &image);

    MusicModel m_song;
    int m_size;
    int m_radius;
    std::optional<QString> m_artwork;
    Shown m_shown = Shown::frame;
    QImage m_image;
    int m_generation = 0;
};
