#pragma once

#include <QtWidgets/QScrollArea>

// A scroll area for the content of a sheet or dialog: it asks for its content's full height, so
// the sheet fits its content, and scrolls when the window is shorter. Whether it scrolls is told
// at its whole width: a scroll bar shown while the sheet was still opening narrows the content,
// which then wraps into more lines and would keep the bar for good.
class DeviceAddScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit DeviceAddScrollArea(QWidget *content, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _scrollOnlyWhenTooShort();
};
