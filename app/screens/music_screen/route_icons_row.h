#pragma once

#include "screens/music_screen/player_icon_button.h"

#include <QtWidgets/QWidget>

#include <functional>

// Sound optimisation, the output route and the encyclopedia. The middle icon shows the device's
// current output (the generic volume icon for an output without a picture, nothing before the
// first report) and opens the audio input/output sheet.
class RouteIconsRow : public QWidget {
    Q_OBJECT
public:
    RouteIconsRow(QWidget *parent = nullptr);
    void setScale(double s);
    // The current output's picture (none for an output without one) and whether any is known.
    void setOutput(const std::optional<QString> &asset, bool outputKnown);
    // What the middle icon draws: the route picture, the generic volume icon, or an empty square.
    QString outputShown() const;

Q_SIGNALS:
    void encyclopediaClicked();
    void soundOptimizationClicked();
    void outputClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    double m_s = 1;
    PlayerIconButton *m_sound;
    QAbstractButton *m_output;
    PlayerIconButton *m_encyclopedia;
};
