#pragma once

#include "screens/storage/storage_file_rules.h"

#include <QtCore/QAbstractListModel>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class SmoothListView;
class SnackBar;

// The scan pages' message bars: green for a command that worked, red for one that failed, the
// plain bar for a notice.
enum class ScanSnackTone { plain, success, failure };
inline constexpr QRgb kScanSnackSuccess = 0xFF43A047;
inline constexpr QRgb kScanSnackFailure = 0xFFE53935;
SnackBar *showScanSnack(QWidget *context, const QString &text, ScanSnackTone tone, int durationMs);

// One row of a folder picker: a folder that can be entered and marked, or a file.
struct FolderPickerRow {
    QString name;        // the device's name ("" shows "Unknown folder" / "Unknown file")
    QString displayName; // the name shown when not empty
    QString path;        // a folder's device path; a file's full path when the player gave one
    QString scanPath;    // the player's own scan path of a folder, when it gave one
    bool isFolder = false;
    StorageFileIcon icon = StorageFileIcon::other;
};

// The rows of a picker's level and the marked folder; marking repaints only the two rows it touches.
class FolderPickerModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void setRows(QList<FolderPickerRow> rows);
    const QList<FolderPickerRow> &rows() const { return m_rows; }
    const FolderPickerRow *rowAt(int row) const;
    std::optional<int> selected() const { return m_selected; }
    void setSelected(std::optional<int> row);

private:
    QList<FolderPickerRow> m_rows;
    std::optional<int> m_selected;
};

// The list of a picker: taps on a row and on its mark come out as two signals; Enter on a row
// reports it as a row tap.
class FolderPickerList : public QWidget {
    Q_OBJECT
public:
    explicit FolderPickerList(QWidget *parent = nullptr);
    FolderPickerModel *model() const { return m_model; }
    SmoothListView *view() const { return m_view; }
    void setBottomInset(int px);

Q_SIGNALS:
    void rowTapped(int row);
    void markTapped(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FolderPickerModel *m_model;
    SmoothListView *m_view;
};

