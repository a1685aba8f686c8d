#pragma once

#include "kugoumusic/presentation/widgets/kugou_name_dialog.h"

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QAbstractButton;

// Asks for a playlist name, the caret after the last character (again once the dialog is shown).
class KugouPlaylistNameDialog : public KugouNameDialog {
    Q_OBJECT
public:
    KugouPlaylistNameDialog(const QString &title, const QString &initialName, QWidget *parent = nullptr);
    void _moveCursorToEnd();

protected:
    void showEvent(QShowEvent *event) override;
};

// Confirms deleting an own playlist; a blank name asks about the catalogue's "My Playlist".
class KugouPlaylistDeleteDialog : public QWidget {
    Q_OBJECT
public:
    explicit KugouPlaylistDeleteDialog(const QString &playlistName, QWidget *parent = nullptr);
    QString message() const { return m_message; }
    QAbstractButton *confirmButton() const { return m_confirm; }
    QSize sizeHint() const override { return QSize(320, 180); }

Q_SIGNALS:
    void answered(bool confirmed);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_message;
    QAbstractButton *m_confirm;
};

// The dialogs over the 62 % barrier: the trimmed non-empty name, or none; true, false or none.
QCoro::Task<std::optional<QString>> showKugouPlaylistNameDialog(QWidget *context, QString title, QString initialName);
QCoro::Task<std::optional<bool>> showKugouPlaylistDeleteDialog(QWidget *context, QString playlistName);
