#pragma once

#include <QtCore/QString>
#include <QtWidgets/QWidget>

class QPainter;
class QRectF;

// An installed app's icon: the named picture when the app has one of its own, else a neutral
// tile with the first letter of the app's name (third-party apps carry no artwork here).
class AppIconTile : public QWidget {
    Q_OBJECT
public:
    AppIconTile(const QString &iconAsset, const QString &label, int size = 48, QWidget *parent = nullptr);
    // A black tile with a thin dark border under the icon (apps whose artwork is drawn for a dark ground).
    void setDarkTile(bool dark);
    QString iconAsset() const { return m_icon; }
    QSize sizeHint() const override { return QSize(m_size, m_size); }

    static void paint(QPainter &painter, const QRectF &rect, const QString &iconAsset, const QString &label,
                      const QWidget *context, double radius = 10, bool darkTile = false);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    QString m_label;
    int m_size;
    bool m_dark = false;
};
