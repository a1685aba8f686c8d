#pragma once

#include "screens/device_settings/device_info_kit.h"

#include <QtCore/QList>

class QAbstractButton;

// The player's About page: device information, firmware and factory reset, and the maker's
// filing record number at the bottom.
class AboutScreen : public _InfoPage {
    Q_OBJECT
public:
    explicit AboutScreen(QWidget *parent = nullptr);
    QAbstractButton *menuLine(int index) const { return m_lines.value(index); }
    QAbstractButton *filingLink() const { return m_link; }

    void _navigateToDeviceInfo();
    void _navigateToFirmwareUpgrade();
    void _restoreFactory();
    // Opens the lookup page in the browser; a failure is logged and shown as a toast.
    void _launchBeianUrl();

private:
    QList<QAbstractButton *> m_lines;
    QAbstractButton *m_link;
};
