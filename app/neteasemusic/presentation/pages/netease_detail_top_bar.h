#pragma once

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

class NetEaseBackButton;
class NetEaseMoreIcon;
class QVariantAnimation;

// The 52 high bar over the top: the back button and the more button always, the title and the
// coloured box behind it fading in over 160 ms once shown. The box takes no touches.
class NetEaseDetailTopBar : public QWidget {
    Q_OBJECT
public:
    explicit NetEaseDetailTopBar(QWidget *parent = nullptr);
    void setTitle(const QString &title);
    void setBackgroundColor(const QColor &color);
    void setPinned(bool pinned);
    double opacity() const { return m_opacity; }
    QColor backgroundColor() const { return m_color; }
    void setMoreShown(bool shown);
    QString title() const { return m_title; }
    static constexpr int kHeight = 52;
    static constexpr int kFadeMs = 160;

Q_SIGNALS:
    void backTapped();
    void moreTapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_title;
    QColor m_color = QColor::fromRgba(0xFF050505);
    bool m_pinned = false;
    double m_opacity = 0;
    QVariantAnimation *m_fade;
    NetEaseBackButton *m_back;
    NetEaseMoreIcon *m_more;
};
