#pragma once

#include "presentation/screens/home/home_layout_editor.h"

class HomeSectionsProvider;

// "Edit Home": the order and visibility of the home sections. The features and quick apps stay
// shown but can move.
class HomeSectionEditorScreen : public HomeLayoutEditorPage {
    Q_OBJECT
public:
    explicit HomeSectionEditorScreen(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    QList<HomeEditorRow> currentRows() const override;
    void toggleRow(int index) override;
    void reorderRows(int from, int to) override;

private:
    QPointer<HomeSectionsProvider> m_provider;
};
