#pragma once

#include "presentation/screens/device_add/device_add_page.h"

class QAbstractButton;

// The introduction to adding a device: same-network hint, a picture and Next. The start-up
// opens it when no device is saved (first set-up), where back cannot leave it and asks the app
// to close instead; the Device tab opens it until the user has once gone past it with Next.
class DeviceAddInitialScreen : public DeviceAddPage {
    Q_OBJECT
public:
    static constexpr const char *kRouteName = "device_add_initial";

    explicit DeviceAddInitialScreen(bool isFirstSetup, QWidget *parent = nullptr);

    bool isFirstSetup() const { return m_isFirstSetup; }
    QAbstractButton *nextButton() const { return m_next; }

    bool willPop() override { return !m_isFirstSetup; }
    void backRefused() override;

    // Next: remembers that the introduction was seen, then replaces this page with the model choice.
    void _goNext();

    // Opens the introduction, or the model choice once the introduction was seen (the Device tab's Add).
    static RouteFuture openFromDeviceTab(QWidget *context);
    // Makes this page the splash's first-time page.
    static void registerWithSplash();

private:
    bool m_isFirstSetup;
    QAbstractButton *m_next;
};
