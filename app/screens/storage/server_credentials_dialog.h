#pragma once

#include "kit/widgets/common/app_dialog.h"

#include <QtCore/QPointer>

#include <functional>

class AppButton;
class Navigator;
class QCheckBox;
class QLineEdit;

// The sign-in dialog of a network server (fixed address, account, hidden password, guest) and
// the add-server dialog (address, name, hidden password, guest). Each opening has its own
// fields; what was typed is cleared when the dialog closes and is never kept elsewhere.
class ServerCredentialsDialog : public AppDialogCard {
    Q_OBJECT
public:
    enum class Mode { signIn, add };
    struct Values {
        QString address;
        QString account; // the account of a sign-in, the name of an added server
        QString password;
        bool guest = false;
    };
    using Submit = std::function<void(ServerCredentialsDialog *dialog, const Values &values)>;

    // Opens the dialog above the context; submit runs on the Login / Done button unless busy.
    static QPointer<ServerCredentialsDialog> open(QWidget *context, Mode mode, const QString &title, const QString &address,
                                                  const QString &serverType, Submit submit);
    ~ServerCredentialsDialog() override;

    Mode mode() const { return m_mode; }
    bool isBusy() const { return m_busy; }
    void setBusy(bool busy);
    // Closes the dialog (when it is still the top route).
    void close();

    QLineEdit *addressField() const { return m_address; }
    QLineEdit *accountField() const { return m_account; }
    QLineEdit *passwordField() const { return m_password; }
    QCheckBox *guestBox() const { return m_guest; }
    AppButton *submitButton() const { return m_submit; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    ServerCredentialsDialog(Mode mode, const QString &title, const QString &address, const QString &serverType, Submit submit);
    void submit();
    void clearTyped();
    // The fields take the theme of the window the dialog is shown in.
    void applyTheme();

    Mode m_mode;
    Submit m_onSubmit;
    bool m_busy = false;
    QString m_submitLabel;
    QLineEdit *m_address;
    QLineEdit *m_account;
    QLineEdit *m_password;
    QCheckBox *m_guest;
    AppButton *m_submit;
    QPointer<Navigator> m_navigator;
    QPointer<DialogRoute> m_route;
};
