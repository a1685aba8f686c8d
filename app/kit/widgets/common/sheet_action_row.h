#pragma once

#include <QtCore/QString>
#include <QtWidgets/QAbstractButton>

#include <functional>

// One entry of an action sheet: an icon painted by the caller, then the label.
class SheetActionRow : public QAbstractButton {
    Q_OBJECT
public:
    using IconPainter = std::function<void(QPainter &painter, const QRectF &rect, const QColor &ink)>;
    SheetActionRow(const QString &text, IconPainter icon, QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(240, 52); }

protected:
    void paintEvent(QPaintEvent *event) override;

    IconPainter m_icon;
};
