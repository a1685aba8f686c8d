#pragma once

#include "screens/device_settings/device_info_kit.h"
#include "screens/device_settings/device_info_pages_hooks.h"
#include "screens/device_settings/tap_area.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>

#include <memory>
#include <optional>

class DeviceSettingsProvider;

// One screensaver tile: the preview in an 84 px rounded frame, the cyan frame and the "In use"
// badge when it is the style in use, the name below.
class _ScreensaverTile : public _TapArea {
    Q_OBJECT
public:
    _ScreensaverTile(int style, const QString &name, const QString &image, QWidget *parent = nullptr);
    int style() const { return m_style; }
    QString name() const { return m_name; }
    bool isInUse() const { return m_inUse; }
    void setInUse(bool inUse);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_style;
    QString m_name;
    QString m_image;
    bool m_inUse = false;
};

// The screensaver styles of the player in a two-column grid. A click marks the style in use at
// once; it goes to the player once the user has stopped choosing for 250 ms, one send at a time.
class ScreensaverSettingsScreen : public _InfoPage {
    Q_OBJECT
public:
    struct Option {
        QString id;
        int style;
        QString name;
        QString image;
    };

    explicit ScreensaverSettingsScreen(QWidget *parent = nullptr);
    ~ScreensaverSettingsScreen() override;

    static QList<Option> _getScreensaverOptions(const QWidget *context);
    _ScreensaverTile *tile(int style) const;
    QList<_ScreensaverTile *> tiles() const { return m_tiles; }

    void _selectScreensaver(int style);
    void _requestApply();

    // What the sends share with the page; it outlives the page so a choice waiting at the close still goes out.
    struct ApplyState {
        std::optional<int> selected;
        std::optional<int> pending;
        bool applying = false;
        bool reapply = false;
        bool closed = false;
        QPointer<DeviceSettingsProvider> provider;
        std::function<bool()> timerRunning;
        std::function<void()> redraw;
    };
    static QCoro::Task<> _applyPendingScreensaver(std::shared_ptr<ApplyState> state);

protected:
    void showEvent(QShowEvent *event) override;
    void onClosed() override;

private:
    void render();
    void close();

    std::shared_ptr<ApplyState> m_state;
    std::unique_ptr<PageTimer> m_applyTimer;
    QList<_ScreensaverTile *> m_tiles;
    bool m_started = false;
};
