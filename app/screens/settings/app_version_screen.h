#pragma once

#include "screens/settings/settings_widgets.h"

#include <QCoro/QCoroTask>

class SettingsNavigationRow;

// The version page: the app's mark, the installed version and the update row, which checks
// silently when the page opens and on demand when tapped; a newer version opens the update dialog.
class AppVersionScreen : public SettingsSubPage {
    Q_OBJECT
public:
    explicit AppVersionScreen(QWidget *parent = nullptr);

    QString versionText() const { return m_versionText; }
    QString statusText() const { return m_statusText; }
    bool isChecking() const { return m_checking; }
    bool isUpdateAvailable() const { return m_updateAvailable; }
    SettingsNavigationRow *versionRow() const { return m_versionRow; }
    SettingsNavigationRow *updateRow() const { return m_updateRow; }

    QCoro::Task<> _loadCurrentVersion();
    QCoro::Task<> _checkForUpdateSilently();
    QCoro::Task<> _checkForUpdate();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _refresh();

    QString m_versionText;
    QString m_statusText;
    bool m_checking = false;
    bool m_updateAvailable = false;
    bool m_started = false;
    SettingsNavigationRow *m_versionRow = nullptr;
    SettingsNavigationRow *m_updateRow = nullptr;
};
