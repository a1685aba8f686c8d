#pragma once

#include "providers/playback/cover_palette_extractor.h"

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <optional>

// The mini player: cover, title and subtitle on one grid, and play/pause and next at the right.
// Docked (the shell's bottom chrome) it draws no background, corners or shadow of its own and
// keeps insets of 32 left and right, 8 above and 16 below; floating (list screens) it is a
// rounded bar with a shadow and insets of 12 and 8. Its background colour changes over 250 ms.
class MiniPlayerCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 64;

    struct Content {
        std::optional<QString> title;
        std::optional<QString> subtitle;
        std::optional<QString> artworkUrl;
        bool playing = false;
        bool dacSource = false;
        bool cardStyle = true;
        QColor background;
        // The cover to show and its identity: a new identity loads, the same keeps the picture.
        std::optional<CoverImageSource> artwork;
        QString artworkIdentity;
        // The picture shown without artwork and when the artwork does not load.
        QString defaultCover;
        // Nothing to control: the buttons show at 30 % and do nothing.
        bool enabled = true;
        // Content colours; derived from the background when not given.
        QColor primary;
        QColor secondary;

        bool operator==(const Content &) const = default;
    };

    explicit MiniPlayerCard(QWidget *parent = nullptr);

    void setContent(const Content &content);
    const Content &content() const { return m_content; }
    // Drops a press in progress, so a drag that starts on a button runs no action.
    void cancelPress();

    QRect coverRect() const;
    QRect playPauseRect() const;
    QRect nextRect() const;
    bool showsArtwork() const { return !m_artwork.isNull(); }
    QImage artworkImage() const { return m_artwork; }

Q_SIGNALS:
    void playPauseClicked();
    void nextClicked();
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    enum class Target { none, playPause, next, body };
    Target targetAt(const QPoint &pos) const;
    void loadArtwork();
    bool darkText() const;
    int insetX() const;
    int insetTop() const;
    int insetBottom() const;

    Content m_content;
    Target m_pressed = Target::none;
    QImage m_artwork;
    QString m_artworkLoaded;
    QColor m_shownBackground;
    class QVariantAnimation *m_backgroundAnimation;
};
