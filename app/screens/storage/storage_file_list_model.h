#pragma once

#include "screens/storage/storage_file_rules.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <optional>

// One row of a file browser.
struct StorageFileRow {
    QString name;        // shown as the title; an empty name reads "Unknown folder" / "Unknown file"
    QString path;        // a folder's device path (or the value that opens it); a file's full path, possibly empty
    bool isFolder = false;
    bool isScan = false; // a folder scanned into the library: the "Scanned" chip
    StorageFileIcon icon = StorageFileIcon::other;
    QString subtitle;    // an optional second line
    QString tag;         // a small tag after the second line (a server's type)
    std::optional<StoragePlaceIcon> placeIcon; // a place's icon instead of the file-type icon
};

// The rows of a browser's listing. A highlight check marks the playing file; refreshHighlights()
// repaints only the rows whose mark changed.
class StorageFileListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { HighlightRole = Qt::UserRole + 1, IsFolderRole, PathRole, BusyRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void setRows(QList<StorageFileRow> rows);
    const QList<StorageFileRow> &rows() const { return m_rows; }
    const StorageFileRow *rowAt(int row) const;
    bool isHighlighted(int row) const;

    void setHighlightCheck(std::function<bool(const StorageFileRow &)> check);
    void refreshHighlights();

    // The file whose play request is under way: its row shows a small spinner at its end.
    void setBusyPath(const std::optional<QString> &path);
    bool isBusy(int row) const;

private:
    QList<StorageFileRow> m_rows;
    std::optional<QString> m_busyPath;
    QList<bool> m_highlight;
    std::function<bool(const StorageFileRow &)> m_check;
};
