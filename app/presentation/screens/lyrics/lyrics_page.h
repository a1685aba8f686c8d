#pragma once

#include <QtCore/QRectF>
#include <QtWidgets/QWidget>

#include <functional>

class MusicModel;

// The lyrics view that takes the place of the player content. For now it shows the cover the
// page builds and a close control; the karaoke view replaces it with the same inputs.
class LyricsPage : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        std::function<void()> onClose;
        std::function<void()> onToggleFavorite;
        std::function<void(const QString &option)> onMusicOption;
        std::function<QWidget *()> coverBuilder;
        bool usePlayerPalette = true;
        bool seekEnabled = false;
        // A lyric line's position in ms; answers through the page's seek.
        std::function<void(qint64 positionMs)> onSeekToPosition;
        QRectF playerCoverRect;
    };

    explicit LyricsPage(Inputs inputs, QWidget *parent = nullptr);
    const Inputs &inputs() const { return m_inputs; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Inputs m_inputs;
    QWidget *m_cover = nullptr;
    class QLabel *m_hint;
};
