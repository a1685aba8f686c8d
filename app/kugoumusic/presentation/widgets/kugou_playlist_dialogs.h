#pragma once

#include "presentation/widgets/common/app_dialog.h"

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QLineEdit;
class QAbstractButton;

// The dialog route of the Kugou playlist dialogs: the black barrier at 62 %.
class KugouDialogRoute : public DialogRoute {
    Q_OBJECT
public:
    using DialogRoute::DialogRoute;
    QColor barrierColor() const override { return QColor(0, 0, 0, 158); }
};

// Asks for a playlist name: at most 30 characters, the caret after the last one (again once the
// dialog is shown), Enter confirms; an empty name is answered by a toast and the dialog stays.
class KugouPlaylistNameDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 30;
    KugouPlaylistNameDialog(const QString &title, const QString &initialName, QWidget *parent = nullptr);
    QLineEdit *field() const { return _controller; }
    void _moveCursorToEnd();
    void _submit();
    QSize sizeHint() const override { return QSize(320, 200); }

Q_SIGNALS:
    void submitted(const QString &name);
    void cancelled();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *_controller;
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
