#pragma once

#include <QtWidgets/QAbstractButton>

// A round 40-px action of a page's bar: "+" (add) or a circular arrow (refresh).
class StorageBarAction : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { add, refresh };
    StorageBarAction(Kind kind, const QString &name, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Kind m_kind;
};
