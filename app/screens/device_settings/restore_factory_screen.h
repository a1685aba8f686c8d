#pragma once

#include "screens/device_settings/device_info_kit.h"

#include <QCoro/QCoroTask>

class QAbstractButton;

// What a factory reset erases, its button and confirmation; the app then starts over at the splash.
class RestoreFactoryScreen : public _InfoPage {
    Q_OBJECT
public:
    explicit RestoreFactoryScreen(QWidget *parent = nullptr);
    QAbstractButton *resetButton() const { return m_button; }
    QCoro::Task<> _performFactoryReset();

Q_SIGNALS:
    // The reset has run: sent (and the splash pushed) or refused with a toast.
    void resetFinished(bool sent);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QAbstractButton *m_button;
};
