#pragma once

class QWidget;

// The Kugou music page; a placeholder page until the Kugou browsing pages are built.
class KugouMusicPage {
public:
    static void open(QWidget *context);
};
