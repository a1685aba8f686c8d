#pragma once

#include "data/models/device_settings_info.h"
#include "presentation/screens/device_settings/device_info_kit.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>

#include <optional>

class DeviceSettingsProvider;
class QLabel;

// A menu line of the About page: the label and a chevron; the whole line takes the click.
class _AboutMenuLine : public _TapArea {
    Q_OBJECT
public:
    _AboutMenuLine(const QString &label, bool isFirst, bool isLast, QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(370, 56); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_last;
};

// The filing record number: grey, 12 px, underlined under the pointer; a click opens the lookup page.
class _FilingLink : public _TapArea {
    Q_OBJECT
public:
    explicit _FilingLink(const QString &text, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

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

// The player's network: a Wi-Fi card and a wired card, each with its address and MAC address.
class NetworkSettingsScreen : public _InfoPage {
    Q_OBJECT
public:
    explicit NetworkSettingsScreen(QWidget *parent = nullptr);
    // The four values, Wi-Fi address and MAC, then wired address and MAC.
    QStringList values() const;
    static QStringList _networkValues(const std::optional<DeviceSettingsInfo> &info, const QWidget *context);

protected:
    void showEvent(QShowEvent *event) override;
    void onProviderChanged() override;

private:
    QList<QLabel *> m_values;
};

// The player's firmware versions: the current one and the latest the player knows of.
class FirmwareUpgradeScreen : public _InfoPage {
    Q_OBJECT
public:
    explicit FirmwareUpgradeScreen(QWidget *parent = nullptr);
    struct Versions {
        QString current;
        QString latest;
        bool newer = false;
    };
    static Versions _versions(const std::optional<DeviceSettingsInfo> &info, const QWidget *context);
    QString currentText() const;
    QString latestText() const;
    bool showsRedDot() const;

protected:
    void onProviderChanged() override;

private:
    class _VersionLine *m_current;
    class _VersionLine *m_latest;
};

// The confirmation of the factory reset: 328 x 152 on the theme's dialog surface.
class _RestoreFactoryDialog : public QWidget {
    Q_OBJECT
public:
    explicit _RestoreFactoryDialog(QWidget *parent = nullptr);
    QAbstractButton *cancelButton() const { return m_cancel; }
    QAbstractButton *confirmButton() const { return m_confirm; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void close(bool confirmed);
    QAbstractButton *m_cancel;
    QAbstractButton *m_confirm;
};

// What a factory reset erases, its button and confirmation; the app then starts over at the splash.
class RestoreFactoryScreen : public _InfoPage {
    Q_OBJECT
public:
    explicit RestoreFactoryScreen(QWidget *parent = nullptr);
    QAbstractButton *resetButton() const { return m_button; }
    QStringList bullets() const;
    QCoro::Task<> _performFactoryReset();

Q_SIGNALS:
    // The reset has run: sent (and the splash pushed) or refused with a toast.
    void resetFinished(bool sent);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QAbstractButton *m_button;
    QList<QLabel *> m_bullets;
};
