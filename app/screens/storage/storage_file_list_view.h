#pragma once

#include "screens/storage/storage_file_list_model.h"

#include <QtWidgets/QWidget>

class PullToRefresh;
class SmoothListView;

// A browser's list: the model, the painted rows, pull-to-refresh and a tap signal. setRows()
// keeps the scroll position when a listing of the same folder comes again.
class StorageFileListView : public QWidget {
    Q_OBJECT
public:
    explicit StorageFileListView(QWidget *parent = nullptr);

    StorageFileListModel *model() const { return m_model; }
    SmoothListView *view() const { return m_view; }
    PullToRefresh *refresher() const { return m_refresh; }

    // Replaces the rows; keepScroll keeps the scroll offset (a reload of the folder shown).
    void setRows(QList<StorageFileRow> rows, bool keepScroll);

Q_SIGNALS:
    void rowTapped(int row);
    void refreshRequested();

private:
    StorageFileListModel *m_model;
    SmoothListView *m_view;
    PullToRefresh *m_refresh;
};
