#pragma once

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

class QLabel;

// A plain-text label at a pixel size, weight and colour.
QLabel *kugouPlainLabel(const QString &text, int px, QFont::Weight weight, const QColor &color, QWidget *parent);

// A plain-text label of a Kugou page: kugouPlainLabel's, keeping its colour inside a button and
// starting on the reading side of the page.
QLabel *kugouDetailLabel(const QString &text, int px, QFont::Weight weight, const QColor &color, QWidget *parent);

// A widget of the Kugou pages that takes taps: a left click released inside it, or Return, Enter
// or Space while it has the focus. It lights while the mouse is over it and it takes taps.
class KugouTapTarget : public QWidget {
    Q_OBJECT
protected:
    explicit KugouTapTarget(QWidget *parent = nullptr);
    // One tap.
    virtual void tap() = 0;
    // Whether it takes taps now (and lights under the mouse).
    virtual bool takesTaps() const { return true; }
    bool hovered() const { return m_hover; }

    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_hover = false;
};

// A button of the Kugou pages that Return and Enter click, as Space does.
class KugouEnterButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
