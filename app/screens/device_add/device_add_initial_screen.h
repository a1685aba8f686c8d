#pragma once

#include "screens/device_add/device_add_page.h"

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

    // Makes the add-device pages the ones the start-up and the Device tab open: this page as the
    // splash's first-time page, and the introduction, model choice, DAC set-up, diagnostic sheet and
    // network detection behind the Device tab's hooks.
    static void registerWithSplash();

private:
    bool m_isFirstSetup;
    QAbstractButton *m_next;
};
