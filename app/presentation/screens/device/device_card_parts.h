#pragma once

#include "data/models/music_model.h"
#include "data/models/third_party_music_info.h"
#include "presentation/widgets/common/artwork_resolver.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class NowPlayingVisualProvider;
class QVariantAnimation;

// One line of plain text, cut with an ellipsis when it does not fit.
class DeviceCardLabel : public QWidget {
    Q_OBJECT
public:
    DeviceCardLabel(const QFont &font, QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return m_text; }
    void setColor(const QColor &color);
    void setFont(const QFont &font);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_color;
    QFont m_font;
};

// A round button that paints one tinted picture ("assets/images/…").
class DeviceCardIconButton : public QAbstractButton {
    Q_OBJECT
public:
    DeviceCardIconButton(const QString &asset, int iconSize, const QString &label, QWidget *parent = nullptr);
    void setTint(const QColor &tint);
    void setAsset(const QString &asset);
    QSize sizeHint() const override { return QSize(32, 32); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_asset;
    int m_iconSize;
    QColor m_tint;
};

// A pill button with a leading picture and a text (the room-link button).
class DeviceCardPillButton : public QAbstractButton {
    Q_OBJECT
public:
    DeviceCardPillButton(const QString &asset, QWidget *parent = nullptr);
    void setColors(const QColor &text, const QColor &fill);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_asset;
    QColor m_text;
    QColor m_fill;
};

// What a card shows of the track now playing; the two Chinese fallbacks are shown as written.
struct DeviceNowPlayingText {
    QString title;
    QString artist;
    // The title the default cover is chosen by; empty when none.
    QString coverTitle;
    bool present = false;
    // The title or the artist is one of the two Chinese fallbacks (shown through the hard-coded
    // text translation, never a name).
    bool titleIsFallback = false;
    bool artistIsFallback = false;

    static DeviceNowPlayingText of(const std::optional<MusicModel> &track, const std::shared_ptr<const ThirdPartyMusicInfo> &info,
                                   const QString &unknownSong, const QString &unknownArtist);
};

// The outside-app artwork reference the card prefers: the device thumbnail over a NetEase
// address when both are given, else the artwork, else the thumbnail.
std::optional<QString> devicePreferredThirdPartyArtwork(const ThirdPartyMusicInfo *info);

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
    const QString &shownAsset() const { return m_asset; }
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

// The model picture of a card fitted into its box; a plain device outline when the asset fails.
class DeviceModelPicture : public QWidget {
    Q_OBJECT
public:
    DeviceModelPicture(QSize box, QWidget *parent = nullptr);
    void setAsset(const QString &asset, const QColor &tint);
    QSize sizeHint() const override { return m_box; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSize m_box;
    QString m_asset;
    QColor m_tint;
};

// The default cover asset of a title: the six pictures by a stable hash, or the no-title one.
QString deviceDefaultCoverFor(const QString &title);

// A card background whose colour eases to a new value over 250 ms.
class DeviceCardBackground : public QObject {
    Q_OBJECT
public:
    explicit DeviceCardBackground(QWidget *card);
    void setColor(const QColor &color, bool animate = true);
    QColor color() const { return m_color; }

Q_SIGNALS:
    void colorChanged();

private:
    QWidget *m_card;
    QColor m_color;
    QVariantAnimation *m_animation;
};

// A card's plain volume bar: a thin track that thickens while pressed and a round thumb, in whole
// steps; a press anywhere takes the thumb there and starts a drag.
class DeviceCardSlider : public QSlider {
    Q_OBJECT
public:
    DeviceCardSlider(int minimum, int maximum, QWidget *parent = nullptr);
    void setColor(const QColor &color)
    {
        m_color = color;
        update();
    }
    int valueAt(double x) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};
