#pragma once

#include "screens/home/home_layout_editor.h"
#include "providers/home_sections_provider.h"

// "Edit Home": the order and visibility of the home sections. The features and quick apps stay
// shown but can move.
class HomeSectionEditorScreen : public HomeLayoutStateEditorPage<HomeSectionsProvider> {
    Q_OBJECT
public:
    explicit HomeSectionEditorScreen(QWidget *parent = nullptr);

protected:
    QList<HomeEditorRow> currentRows() const override;
};
