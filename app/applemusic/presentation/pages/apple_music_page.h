#pragma once

class QWidget;

// The Apple Music page; a placeholder page until the Apple Music pages are built.
class AppleMusicPage {
public:
    static void open(QWidget *context);
};
