#pragma once

#include "kit/navigation/route.h"

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>

class QAbstractButton;
class QLineEdit;

// Why a new device name is refused.
enum class DeviceNameProblem { none, empty, chinese, unchanged };

// Checks a new name, already trimmed, against the name the dialog opened with.
DeviceNameProblem validateDeviceName(const QString &trimmedName, const QString &initialName);
// The refusal's message in the active language; empty for none.
QString deviceNameProblemText(const QWidget *context, DeviceNameProblem problem);

// The rename dialog's card: a title, one field with the current name, Cancel and Confirm.
// Confirm trims the text and, when the name is refused, shows why and stays open; otherwise
// the dialog closes and accepted() carries the new name.
class DeviceRenameDialog : public QWidget {
    Q_OBJECT
public:
    // showToast: shows a refusal (the screen's toast).
    DeviceRenameDialog(const QString &initialName, std::function<void(const QString &)> showToast, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QAbstractButton *confirmButton() const { return m_confirm; }
    QAbstractButton *cancelButton() const { return m_cancel; }
    void confirm();

Q_SIGNALS:
    void accepted(const QString &name);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void close(const QVariant &result);

    QString m_initial;
    std::function<void(const QString &)> m_showToast;
    QLineEdit *m_field;
    QAbstractButton *m_confirm;
    QAbstractButton *m_cancel;
};

// Opens the dialog on the root navigator; onAccepted runs after it has closed with a new name.
RouteFuture showDeviceRenameDialog(QWidget *context, const QString &initialName, std::function<void(const QString &)> showToast,
                                   std::function<void(const QString &)> onAccepted);
