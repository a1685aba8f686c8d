#pragma once

#include "screens/sound/room_measurement_wizard/room_measurement_wizard_views.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

// The ring animation: 69 frames cut from a generated atlas at 30 fps over a still picture, or the
// still picture alone at the opacity of its intensity.
class MagicRingsVisual : public QWidget {
    Q_OBJECT
public:
    MagicRingsVisual(bool active, SoundFieldChannel channel, double intensity, const QString &caption = QString(),
                     QWidget *parent = nullptr);
    ~MagicRingsVisual() override;
    void setInputs(bool active, SoundFieldChannel channel, double intensity);
    bool animating() const { return m_frame.isActive(); }
    bool hasAtlas() const { return !m_atlas.isNull(); }
    QString heldAsset() const { return m_asset; }
    double opacity() const;
    int frameIndex() const;
    int paintCount() const { return m_paints; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool shouldAnimate() const;
    void syncPlayback();
    void resolveAtlas();
    void releaseAtlas();

    bool m_active;
    SoundFieldChannel m_channel;
    double m_intensity;
    QString m_caption;
    QImage m_atlas;
    QString m_asset;
    // The still picture at the view's size and the opacity it was drawn with.
    QPixmap m_still;
    double m_stillOpacity = -1;
    QElapsedTimer m_clock;
    QTimer m_frame;
    int m_paints = 0;
};
