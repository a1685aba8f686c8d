#pragma once

#include <QtCore/QString>
#include <QtWidgets/QWidget>

// The vinyl behind an album's cover: the asset, or a gradient disc when it cannot be loaded.
class NetEaseVinylDisc : public QWidget {
    Q_OBJECT
public:
    explicit NetEaseVinylDisc(int size, QWidget *parent = nullptr, const QString &asset = QStringLiteral("assets/images/2.0x/bg__neatese_vinyl.png"));

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_asset;
    bool m_fallback = false;
};
