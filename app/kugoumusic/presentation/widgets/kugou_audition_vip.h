#pragma once

#include <QtCore/QString>
#include <QtWidgets/QAbstractButton>

class QPainter;

// The "Preview" badge of a Kugou HiFi preview clip in the audio-parameter row: warm gold text on
// a faint fill of the same colour, at the player scale s.
namespace KugouAuditionBadge {
// The badge's box for the text at scale s.
QSizeF sizeFor(const QFont &base, const QString &text, double s);
// Paints the badge with its top-left corner at topLeft; the box height is sizeFor's.
void paint(QPainter &painter, const QPointF &topLeft, const QFont &base, const QString &text, double s);
} // namespace KugouAuditionBadge

// "Subscribe to listen to the full track" over the cover of a preview clip: black text on a warm
// horizontal gradient. While the way to the membership page runs it is drawn at 72 % and inert.
class KugouAuditionVipButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit KugouAuditionVipButton(QWidget *parent = nullptr);
    void setScale(double s);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_s = 1;
    bool m_busy = false;
};
