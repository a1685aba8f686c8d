#pragma once

#include <QtCore/QString>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <optional>

class QTimer;

// The player's own glyphs, drawn in white on the dark player ground.
enum class DacPlayerGlyph { close, previous, next, play, pause, speaker, speakerOff, favorite, more };

// A round-hit button of the DAC player showing one glyph; a soft circle under the pointer and
// while pressed. An inert button keeps its place in a dimmed look and takes no input.
class DacPlayerGlyphButton : public QAbstractButton {
    Q_OBJECT
public:
    DacPlayerGlyphButton(DacPlayerGlyph glyph, int side, QWidget *parent = nullptr);
    void setGlyph(DacPlayerGlyph glyph);
    DacPlayerGlyph glyph() const { return m_glyph; }
    // The large play button: a filled white circle behind a dark glyph.
    void setFilled(bool filled);
    void setInert(bool inert);
    bool isInert() const { return m_inert; }
    QSize sizeHint() const override { return {m_side, m_side}; }

    static void paintGlyph(QPainter &painter, const QRectF &box, DacPlayerGlyph glyph, const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DacPlayerGlyph m_glyph;
    int m_side;
    bool m_filled = false;
    bool m_inert = false;
};

// A thin slider over 0..1 with a round knob. A press, a drag and the release move the value
// under the pointer (changed on each move, finished once at the end); Left and Right step it and
// finish on key release; the wheel, when allowed, steps it and finishes 300 ms after the last
// notch. Disabled, it is drawn in the same colours and does not react.
class DacPlayerSlider : public QWidget {
    Q_OBJECT
public:
    explicit DacPlayerSlider(double keyStep, bool wheel, QWidget *parent = nullptr);
    void setValue(double value);
    double value() const { return m_value; }
    void setInteractive(bool interactive);
    bool isInteractive() const { return m_interactive; }
    bool isDragging() const { return m_pressed; }
    QSize sizeHint() const override { return {240, 28}; }
    QRectF trackRect() const;

Q_SIGNALS:
    void changed(double value);
    void finished(double value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    double valueAt(double x) const;
    void moveTo(double value);

    double m_value = 0;
    double m_keyStep;
    bool m_wheel;
    bool m_interactive = true;
    bool m_pressed = false;
    bool m_keyMoved = false;
    double m_wheelAngle = 0;
    QTimer *m_wheelFinish;
};

// The quality row: the format badge in a bordered, lightly filled box, then the detail in one
// line cut with an ellipsis. Empty (and of no height) with neither.
class DacQualityRow : public QWidget {
    Q_OBJECT
public:
    explicit DacQualityRow(QWidget *parent = nullptr);
    void setContent(const QString &badge, const QString &detail);
    QString badge() const { return m_badge; }
    QString detail() const { return m_detail; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_badge;
    QString m_detail;
};

// The header's service logo: the picture fitted into 103 by 28.
class DacProviderLogo : public QWidget {
    Q_OBJECT
public:
    explicit DacProviderLogo(QWidget *parent = nullptr);
    void setAsset(const std::optional<QString> &asset);
    std::optional<QString> asset() const { return m_asset; }
    QSize sizeHint() const override { return {103, 28}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QString> m_asset;
};
