#pragma once

#include "data/models/music_model.h"
#include "data/models/third_party_music_info.h"
#include "kit/widgets/common/artwork_resolver.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class NowPlayingVisualProvider;

// The square cover of the track now playing with rounded corners, on a dark grey ground. A new
// picture replaces the old one only once it has decoded, so the card never flickers.
class DeviceNowPlayingCover : public QWidget {
    Q_OBJECT
public:
    DeviceNowPlayingCover(int size, int radius, QWidget *parent = nullptr);
    // Shows the picture; a null image keeps what is shown.
    void setImage(const QImage &image);
    // The picture shown when nothing better loads: one of the six defaults by the title, or the
    // no-title picture. The decoded picture shown stays until showDefault() or a new image.
    void setDefaultFor(const QString &title);
    void showDefault();
    // Loads the first source that decodes (each failure falls through to the next); the
    // picture shown stays until then, and the default shows when every source failed.
    void load(const QList<ArtworkResolver::Source> &sources);
    bool showsImage() const { return !m_image.isNull(); }
    QSize sizeHint() const override { return QSize(m_size, m_size); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_size;
    int m_radius;
    QImage m_image;
    QString m_asset;
    static void _loadStep(QPointer<DeviceNowPlayingCover> self, int generation,
                          std::shared_ptr<const QList<ArtworkResolver::Source>> chain, QSize decode, int index);

    QList<ArtworkResolver::Source> m_sources;
    int m_generation = 0;
};

// The cover sources of the track now playing, in order: the artwork the now-playing visuals
// resolved, the track's local file, the outside-app artwork (an address, or inline data bounded
// before decoding), then the device's cover address. Each failure falls through to the next.
QList<ArtworkResolver::Source> deviceNowPlayingCoverSources(const NowPlayingVisualProvider *visual,
                                                            const std::optional<MusicModel> &track,
                                                            const ThirdPartyMusicInfo *info);

// The default cover asset of a title: the six pictures by a stable hash, or the no-title one.
QString deviceDefaultCoverFor(const QString &title);
