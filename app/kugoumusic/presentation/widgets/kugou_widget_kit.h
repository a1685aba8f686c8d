#pragma once

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class QKeyEvent;
class QLabel;
class QPainter;

// A plain-text label at a pixel size, weight and colour.
QLabel *kugouPlainLabel(const QString &text, int px, QFont::Weight weight, const QColor &color, QWidget *parent);

// A plain-text label of a Kugou page: kugouPlainLabel's, keeping its colour inside a button and
// starting on the reading side of the page.
QLabel *kugouDetailLabel(const QString &text, int px, QFont::Weight weight, const QColor &color, QWidget *parent);

// A pull's refresh: runs the load, then, if the owner is still there, what stops the ring.
void kugouRefresh(QObject *owner, QCoro::Task<> load, std::function<void()> then, const QString &label);

// The panel of a Kugou bottom sheet: dark, with its top corners rounded.
void paintKugouSheetPanel(QPainter &p, const QWidget *sheet);
// The drawn stand-in of a cover or an avatar: a warm disc (round, or a rounded square) with a note.
void paintKugouFallbackCover(QPainter &p, const QRectF &r, double radius, bool round);
// The tick of a sheet's chosen row, starting at its left end.
void paintKugouCheck(QPainter &p, const QPointF &start, const QColor &color);
// A Kugou sheet's keys: Escape closes it, Up and Down move the focus between its rows (from
// none to the first). False for any other key, which the sheet handles itself.
bool kugouSheetKey(QWidget *sheet, QKeyEvent *event, const QList<QWidget *> &rows);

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

// A card or row of the Kugou lists that taps as any tap target does and runs the given tap; it
// shows the pointing hand and repaints under the mouse.
class KugouTapWidget : public KugouTapTarget {
public:
    KugouTapWidget(std::function<void()> tap, QWidget *parent);

protected:
    // The light of a hovered or focused item: a white box at the given alpha.
    void paintLight(QPainter &p, const QRectF &box, int alpha, double radius) const;
    void tap() override { m_tap(); }

private:
    std::function<void()> m_tap;
};

// A button of the Kugou pages that Return and Enter click, as Space does.
class KugouEnterButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
