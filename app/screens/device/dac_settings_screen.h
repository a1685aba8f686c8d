#pragma once

#include "data/models/service_info.h"
#include "data/services/dac_netremote_settings_service.h"
#include "kit/navigation/route.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class DacDeviceProvider;
class DacSettingsProvider;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QStackedWidget;

// The rename sheet of the DAC settings page: one field with the current name (a clear button
// while it holds text), Back to Edit and Save. Save waits for the rename; on success the sheet
// closes and calls onSaved, otherwise onError gets the text to show.
class DacRenameSheet : public QWidget {
    Q_OBJECT
public:
    DacRenameSheet(QPointer<DacSettingsProvider> provider, const QString &initialName,
                   std::function<void(const QString &)> onError, std::function<void()> onSaved, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QAbstractButton *clearButton() const { return m_clear; }
    QAbstractButton *saveButton() const { return m_save; }
    QAbstractButton *backButton() const { return m_back; }
    QCoro::Task<> _save();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void _refresh();
    void _close();

    QPointer<DacSettingsProvider> m_provider;
    std::function<void(const QString &)> m_onError;
    std::function<void()> m_onSaved;
    QLineEdit *m_field;
    QAbstractButton *m_clear;
    QAbstractButton *m_back;
    QAbstractButton *m_save;
};

// The settings page of one DAC: the main list (rename, network, Bluetooth, device information)
// and the network, Bluetooth and information pages, one at a time with a short cross-fade. It
// owns the settings state of this opening, which loads at once, and reads the connected DAC's
// own reports only when this page is that DAC's.
class DacSettingsScreen : public QWidget {
    Q_OBJECT
public:
    enum class Page { main, bluetooth, network, info };
    static constexpr const char *kRouteName = "/dac_settings";

    DacSettingsScreen(ServiceInfo entry, std::function<void()> onBack,
                      DacNetRemoteSettingsService service = DacNetRemoteSettingsService(), QWidget *parent = nullptr);
    ~DacSettingsScreen() override;

    // Pushes the page on the root navigator, keyed by the DAC; onClosed runs once it closed.
    static RouteFuture open(QWidget *context, const ServiceInfo &entry, std::function<void()> onClosed = {},
                            DacNetRemoteSettingsService service = DacNetRemoteSettingsService());
    // Makes the Device tab's DAC card open this page.
    static void registerInDeviceTab();

    Page page() const { return m_page; }
    void showPage(Page page);
    void goBack();
    QString title() const;
    DacSettingsProvider *settings() const { return m_settings; }
    QPointer<DacRenameSheet> renameSheet() const { return m_renameSheet; }
    // The values the rows show now, by row name.
    QString rowValue(const QString &name) const;

    QCoro::Task<> _handleFirmwareUpdateCheck();
    QCoro::Task<> _showRenameSheet();
    void _showMessage(const QString &text, bool localizeMessage = true, bool nextFrame = false);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *_buildMain();
    QWidget *_buildNetwork();
    QWidget *_buildBluetooth();
    QWidget *_buildInfo();
    QWidget *_scrolled(QWidget *content);
    void _firstShown();
    void _refresh();
    QCoro::Task<> _showFirmwareUpdateDialog(DacFirmwareUpdateInfo info);
    void _onRenamed();
    // The connected DAC's own reports, only when it is this page's DAC.
    std::optional<bool> _bluetoothConnected() const;
    QString _firmwareVersion() const;
    QString _modelName() const;

    ServiceInfo m_entry;
    std::function<void()> m_onBack;
    DacSettingsProvider *m_settings;
    QPointer<DacDeviceProvider> m_dac;
    Page m_page = Page::main;
    QAbstractButton *m_back;
    QLabel *m_title;
    QStackedWidget *m_stack;
    QWidget *m_loading;
    QAbstractButton *m_checkButton = nullptr;
    QPointer<DacRenameSheet> m_renameSheet;
    bool m_closed = false;
};
