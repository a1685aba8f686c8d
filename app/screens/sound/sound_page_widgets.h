#pragma once

#include "screens/settings/settings_widgets.h"

#include "screens/sound/enter_click_button.h"

#include <functional>

class QLabel;

// Line icons of the sound screens, drawn in one stroke style and tinted by the caller.
namespace SoundIcons {
enum class Icon { roomCalibration, mixer, plus, info, check, checkCircle, dots, pencil, trash, cross, activity, computer, usbC };
void paint(QPainter &painter, Icon icon, const QRectF &box, const QColor &color);
// Saves the painter and sets it up to draw on a 24-unit grid centred in the box, with a round
// stroke of the width given and no fill; the caller restores it.
void begin(QPainter &painter, const QRectF &box, const QColor &color, double penWidth);
} // namespace SoundIcons

// A plain-text label of the sound screens that wraps, at a pixel size. A weight other than Normal
// is set; Normal keeps the weight the label inherits.
QLabel *soundTextLabel(const QString &text, int px, QFont::Weight weight, QWidget *parent);

// Whether the desktop asks for fewer animations; tests switch it directly.
bool soundReducedMotion();
void setSoundReducedMotionForTesting(std::optional<bool> value);

// The page of the sound screens: the theme's background gradient, a top bar with the back
// button and the centred title, and the body in a scrolling column.
class SoundPageScaffold : public SettingsSubPage {
    Q_OBJECT
public:
    explicit SoundPageScaffold(const QString &title, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
};

// A full-width rounded panel with a thin translucent border and fill.
class SoundPanel : public QWidget {
    Q_OBJECT
public:
    explicit SoundPanel(QWidget *parent = nullptr, int padding = 16);
    QVBoxLayout *content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_content;
};

// A card that opens a sound page: an icon tile, title, one-line subtitle and a chevron;
// highlighted in blue while its feature is on.
class SoundNavigationCard : public EnterClickButton {
    Q_OBJECT
public:
    SoundNavigationCard(SoundIcons::Icon icon, QWidget *parent = nullptr);
    void setContent(const QString &title, const QString &subtitle, bool active);
    QString subtitle() const { return m_subtitle; }
    bool isActive() const { return m_active; }
    QSize sizeHint() const override { return QSize(320, 78); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SoundIcons::Icon m_icon;
    QString m_subtitle;
    bool m_active = false;
};

// The accent blue of the sound screens.
inline constexpr QRgb kSoundAccent = 0xFF2A73FF;
