#pragma once

#include "screens/device/multi_room_prototype_device.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QAbstractButton;
class QVBoxLayout;

// The room-link sheet over the whole window: the current device (always selected), the linkable
// devices to choose, and link, save or unlink. A discovery runs each time it opens and on retry;
// while a save or an unlink runs it cannot be closed.
class MultiRoomPrototypeSheetDialog : public QWidget {
    Q_OBJECT
public:
    using Refresh = std::function<QCoro::Task<MultiRoomPrototypeDiscoveryResult>()>;
    using Submit = std::function<QCoro::Task<bool>(QStringList ids)>;
    using Unlink = std::function<QCoro::Task<bool>()>;

    struct Args {
        QList<MultiRoomPrototypeDevice> initialDevices;
        QStringList initialSelection;
        MultiRoomPrototypeSheetMode mode = MultiRoomPrototypeSheetMode::create;
        Refresh refresh;
        Submit submit;
        Unlink unlink;
        MultiRoomPrototypeDevice currentDevice;
    };

    // Opens the sheet over context's window; finished() tells how it ended.
    static MultiRoomPrototypeSheetDialog *show(QWidget *context, Args args);

    MultiRoomPrototypeSheetMode mode() const { return m_args.mode; }
    bool isDiscovering() const { return m_discovering; }
    bool isBusy() const { return m_busy; }
    std::optional<QString> message() const { return m_message; }
    const QList<MultiRoomPrototypeDevice> &candidates() const { return m_devices; }
    const QStringList &selection() const { return m_selected; }
    QAbstractButton *confirmButton() const { return m_confirm; }
    QAbstractButton *unlinkButton() const { return m_unlinkButton; }
    QAbstractButton *retryButton() const { return m_retry; }
    QList<QAbstractButton *> candidateRows() const { return m_rows; }
    QString confirmText() const;
    QWidget *panel() const { return m_panel; }

    void _discover();
    void _toggle(const QString &id);
    void _submit();
    void _unlinkAll();
    // Closes without a result unless a save or an unlink runs; answers whether it closed.
    bool requestClose();

Q_SIGNALS:
    void finished(std::optional<MultiRoomPrototypeSheetResult> result);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    MultiRoomPrototypeSheetDialog(QWidget *window, Args args);
    QCoro::Task<> _runDiscovery();
    QCoro::Task<> _runSubmit(QStringList ids);
    QCoro::Task<> _runUnlink();
    void _close(std::optional<MultiRoomPrototypeSheetResult> result);
    void _rebuildList();
    void _updateButtons();
    void _layoutPanel();

    Args m_args;
    QList<MultiRoomPrototypeDevice> m_devices;
    QStringList m_initialSelected;
    QStringList m_selected;
    bool m_discovering = false;
    bool m_busy = false;
    bool m_unlinking = false;
    bool m_closed = false;
    std::optional<QString> m_message;
    QImage m_backdrop;
    QWidget *m_panel = nullptr;
    QVBoxLayout *m_list = nullptr;
    QWidget *m_listHost = nullptr;
    QAbstractButton *m_confirm = nullptr;
    QAbstractButton *m_unlinkButton = nullptr;
    QAbstractButton *m_retry = nullptr;
    QList<QAbstractButton *> m_rows;
};
