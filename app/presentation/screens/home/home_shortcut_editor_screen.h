#pragma once

#include "presentation/screens/home/home_layout_editor.h"

class HomeShortcutsProvider;

// "Customize Features": the order and visibility of the feature shortcuts; the last visible one
// cannot be switched off.
class HomeShortcutEditorScreen : public HomeLayoutEditorPage {
    Q_OBJECT
public:
    explicit HomeShortcutEditorScreen(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    QList<HomeEditorRow> currentRows() const override;
    void toggleRow(int index) override;
    void reorderRows(int from, int to) override;

private:
    QPointer<HomeShortcutsProvider> m_provider;
};
