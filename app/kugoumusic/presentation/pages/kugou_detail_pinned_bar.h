#pragma once

#include <QtCore/QString>
#include <QtWidgets/QWidget>

class QAbstractButton;
class QGraphicsOpacityEffect;
class QLabel;
class QVariantAnimation;

// The bar that fades in over a Kugou detail page once its title has scrolled away: a back
// button and the title on one line. It takes no clicks while hidden.
class KugouDetailPinnedBar : public QWidget {
    Q_OBJECT
public:
    explicit KugouDetailPinnedBar(QWidget *parent = nullptr);
    void setTitle(const QString &title);
    QString title() const;
    void setShown(bool shown);
    QAbstractButton *backButton() const { return m_back; }

Q_SIGNALS:
    void backRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QAbstractButton *m_back;
    QLabel *m_title;
    QGraphicsOpacityEffect *m_opacity;
    QVariantAnimation *m_fade;
    bool m_shown = false;
};
