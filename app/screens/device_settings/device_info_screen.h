#pragma once

#include "data/models/device_settings_info.h"
#include "screens/device_settings/device_info_kit.h"
#include "screens/device_settings/tap_area.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>

#include <optional>

class _AccentLine;
class _ModelVersionRow;
class _ProductPicture;

// One information card: the label in small secondary text, the value on at most two lines and
// the trailing mark; the device-name card adds the edit mark after its label and takes a click.
class _DeviceInfoCard : public _TapArea {
    Q_OBJECT
public:
    _DeviceInfoCard(const QString &label, const QString &trailingAsset, QSize trailingSize, bool editMark, QWidget *parent = nullptr);
    QString label() const { return m_label; }
    QString value() const { return m_value; }
    QString trailingAsset() const { return m_trailing; }
    void setValue(const QString &value);
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect valueRect(int width) const;
    QString m_label;
    QString m_value;
    QString m_trailing;
    QSize m_trailingSize;
    bool m_editMark;
};

// The rename dialog of the page: the Device tab's rename card under the page's own title, with
// an underlined field (accent while focused); Enter confirms, Esc cancels, refusals are 2 s toasts.
QWidget *_buildDeviceNameDialog(const QString &currentName, QWidget *toastContext);

// What the connected player reports about itself: its picture, model and version, two badges,
// the information cards and the maker's web address. The name card opens the rename dialog.
class DeviceInfoScreen : public _InfoPage {
    Q_OBJECT
public:
    explicit DeviceInfoScreen(QWidget *parent = nullptr);

    static QString _getDeviceImagePath(const std::optional<QString> &model);
    // The values as the page shows them, from the provider's snapshot (none: no snapshot yet).
    static QString _versionText(const std::optional<DeviceSettingsInfo> &info, const QWidget *context);
    static QString _networkText(const std::optional<DeviceSettingsInfo> &info, const QWidget *context);
    static QString _storageText(const std::optional<DeviceSettingsInfo> &info, const QWidget *context);
    static QString _ramText(const std::optional<DeviceSettingsInfo> &info);
    // Whether a group is the placeholder the reader puts in for a group the reply did not carry.
    static bool _isAbsentGroup(const DeviceAboutSettings &about);
    static bool _isAbsentGroup(const DeviceNetWorkSettings &network);

    void _showEditDeviceNameDialog();
    // The picture drawn now (the generic one when the chosen one cannot be drawn).
    QString shownPicture() const;
    QString modelText() const;
    QString versionLine() const;
    QString webAddress() const;
    // The cards shown now, top to bottom.
    QList<_DeviceInfoCard *> visibleCards() const;

Q_SIGNALS:
    // A rename has run to its end (message shown or skipped).
    void renameFinished();

protected:
    void onProviderChanged() override;

private:
    QCoro::Task<> _rename(QString name);
    void _applyRenameSuccess(const QString &name);

    _ProductPicture *m_picture;
    _ModelVersionRow *m_modelRow;
    QList<_DeviceInfoCard *> m_cards;
    _AccentLine *m_web;
};
