#pragma once

class QWidget;

// The NetEase Cloud Music page; a placeholder page until the NetEase pages are built.
class NetEaseMusicPage {
public:
    static void open(QWidget *context);
};
