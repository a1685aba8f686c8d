#pragma once

#include <QtCore/QString>
#include <QtWidgets/QWidget>

// The DAC product picture at the top of the set-up pages; the Bluetooth-searching icon when the
// picture cannot be drawn.
class BleSetupProductPicture : public QWidget {
    Q_OBJECT
public:
    static inline const QString kAsset = QStringLiteral("assets/images/icon_dac_r4.png");
    explicit BleSetupProductPicture(QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(180, 72); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_asset = kAsset;
};
