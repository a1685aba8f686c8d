#pragma once

#include <QtCore/QPointer>
#include <QtGui/QFont>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DacDeviceProvider;
class MdnsDeviceProvider;
class QAbstractButton;

// The home tab's header: the device the user works with on the leading side, and two round
// buttons on the trailing side: edit (the caller's action) and the user manual.
class CommonAppBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultHeight = 40;

    CommonAppBar(std::optional<QFont> titleStyle = std::nullopt, int barHeight = kDefaultHeight,
                 std::function<void()> onEdit = {}, QWidget *parent = nullptr);

    // The title as shown now (empty when none).
    QString title() const;
    QSize sizeHint() const override;
    QAbstractButton *editButton() const { return m_edit; }
    QAbstractButton *manualButton() const { return m_manual; }

    static std::optional<QString> _getSavedDeviceName();
    // Opens the manual in the system browser; a failure reaches the uncaught-error log.
    void _launchUserManual();
    // The manual's address for the active language.
    QString manualUrl() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QAbstractButton *_buildActionButton(std::function<void()> onTap, const QString &label, const QString &iconAsset);
    void bindProviders();
    void retranslate();

    std::optional<QFont> m_titleStyle;
    int m_height;
    std::function<void()> m_onEdit;
    QAbstractButton *m_edit = nullptr;
    QAbstractButton *m_manual = nullptr;
    QPointer<MdnsDeviceProvider> m_mdns;
    QPointer<DacDeviceProvider> m_dac;
    // _deviceNameFuture: started once when the bar is first shown.
    bool m_savedNameStarted = false;
    bool m_savedNameDone = false;
    std::optional<QString> m_savedName;
};
