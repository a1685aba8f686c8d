#pragma once

#include <QtWidgets/QWidget>

class QVariantAnimation;

// One line of text that scrolls sideways when it is wider than the label; shown still otherwise.
// Plain text only (song and device names come from outside).
class MarqueeLabel : public QWidget {
    Q_OBJECT
public:
    explicit MarqueeLabel(const QString &text = QString(), QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    void setColor(const QColor &color);
    bool isScrolling() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void restart();
    int textWidth() const;

    QString m_text;
    QColor m_color;
    double m_offset = 0;
    QVariantAnimation *m_animation;
};
