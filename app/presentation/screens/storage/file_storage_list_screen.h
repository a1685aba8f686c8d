#pragma once

class QWidget;

// The storage and servers list; a placeholder page until the storage screens are built.
class FileStorageListScreen {
public:
    static void open(QWidget *context);
};
