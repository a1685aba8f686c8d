#pragma once

#include <QtWidgets/QScrollArea>

// A sideways row: the wheel scrolls the page, Shift+wheel or a sideways wheel moves the row.
class NetEaseSidewaysScroll : public QScrollArea {
    Q_OBJECT
public:
    explicit NetEaseSidewaysScroll(QWidget *parent = nullptr);
};
