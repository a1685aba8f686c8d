#pragma once

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <optional>

// The mini player drawn inside the shell's bottom chrome card: cover, title and subtitle on one
// grid, and play/pause and next at the right. In card style it draws no background, corners or
// shadow of its own and keeps insets of 32 left and right, 8 above and 16 below.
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
    };

    explicit MiniPlayerCard(QWidget *parent = nullptr);

    void setContent(const Content &content);
    const Content &content() const { return m_content; }
    // Drops a press in progress, so a drag that starts on a button runs no action.
    void cancelPress();

    QRect coverRect() const;
    QRect playPauseRect() const;
    QRect nextRect() const;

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

    Content m_content;
    Target m_pressed = Target::none;
    QImage m_artwork;
    QString m_artworkLoaded;
};
