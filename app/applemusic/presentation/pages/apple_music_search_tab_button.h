#pragma once

#include <QtCore/QString>
#include <QtWidgets/QWidget>

class QVariantAnimation;

// A tab's label with the accent underline that grows to the label's width when it is chosen.
class AppleMusicSearchTabButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 180;
    AppleMusicSearchTabButton(const QString &label, QWidget *parent = nullptr);
    void setSelected(bool selected, bool animate = true);
    bool isSelected() const { return m_selected; }
    QString shownLabel() const { return m_shown; }
    // The label's width at the current font, rounded up to a whole pixel.
    int labelWidth() const;
    int underlineWidth() const { return m_underline; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_label;
    QString m_shown;
    bool m_selected = false;
    bool m_hover = false;
    int m_underline = 0;
    QVariantAnimation *m_animation;
};
