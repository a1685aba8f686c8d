#pragma once

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>

// A round-hit icon button of the player: the asset tinted white at an opacity, a soft circle
// under the pointer and while pressed. Disabled, it keeps its place and does nothing.
class PlayerIconButton : public QAbstractButton {
    Q_OBJECT
public:
    PlayerIconButton(const QString &asset, QWidget *parent = nullptr);
    void setAsset(const QString &asset);
    QString asset() const { return m_asset; }
    void setIconOpacity(double opacity);
    void setIconSize(double size);
    // The play button: a filled circle behind the icon.
    void setFilledCircle(QColor fill) { m_fill = fill; update(); }
    int paintCount() const { return m_paints; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_asset;
    double m_opacity = 1.0;
    double m_iconSize = 28;
    QColor m_fill;
    int m_paints = 0;
};
