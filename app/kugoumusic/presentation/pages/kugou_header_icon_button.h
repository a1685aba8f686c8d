#pragma once

#include "kugoumusic/presentation/widgets/kugou_widget_kit.h"

#include <QtCore/QString>

#include <functional>

class QBoxLayout;

// The round icon button of the detail headers: one of our own icons by name.
class KugouHeaderIconButton : public KugouTapTarget {
    Q_OBJECT
public:
    KugouHeaderIconButton(const QString &icon, const QString &accessibleName, int size, QWidget *parent = nullptr);
    // A button named objectName at the end of the line, parent's child, that calls onClick.
    static KugouHeaderIconButton *addTo(QBoxLayout *line, const QString &objectName, const QString &icon, const QString &accessibleName,
                                        int size, QWidget *parent, std::function<void()> onClick);
    void setIcon(const QString &icon);
    QString icon() const { return m_icon; }
    void click() { Q_EMIT clicked(); }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void tap() override { Q_EMIT clicked(); }

private:
    QString m_icon;
};
