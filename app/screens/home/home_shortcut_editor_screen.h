#pragma once

#include "screens/home/home_layout_editor.h"
#include "providers/home_shortcuts_provider.h"

// "Customize Features": the order and visibility of the feature shortcuts; the last visible one
// cannot be switched off.
class HomeShortcutEditorScreen : public HomeLayoutStateEditorPage<HomeShortcutsProvider> {
    Q_OBJECT
public:
    explicit HomeShortcutEditorScreen(QWidget *parent = nullptr);

protected:
    QList<HomeEditorRow> currentRows() const override;
    void switchRefused(int index) override;
};
