#pragma once

#include <QtWidgets/QScrollArea>

// A scroll area for the content of a sheet or dialog: it asks for its content's full height, so
// the sheet fits its content, and scrolls when the window is shorter.
class DeviceAddScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit DeviceAddScrollArea(QWidget *content, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
};
