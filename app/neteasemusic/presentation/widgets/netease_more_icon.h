#pragma once

#include <QtCore/QString>
#include <QtWidgets/QWidget>

// An asset picture of size x size, a vector one when the path ends in ".svg" (any case); with a
// tap it sits in a square 12 larger that takes the taps.
class NetEaseMoreIcon : public QWidget {
    Q_OBJECT
public:
    NetEaseMoreIcon(int size, const QString &assetPath, bool tappable, QWidget *parent = nullptr);

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int m_size;
    QString m_asset;
    bool m_tappable;
};
