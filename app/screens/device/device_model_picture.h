#pragma once

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

// The model picture of a card fitted into its box; a plain device outline when the asset fails.
class DeviceModelPicture : public QWidget {
    Q_OBJECT
public:
    DeviceModelPicture(QSize box, QWidget *parent = nullptr);
    void setAsset(const QString &asset, const QColor &tint);
    QSize sizeHint() const override { return m_box; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSize m_box;
    QString m_asset;
    QColor m_tint;
};
