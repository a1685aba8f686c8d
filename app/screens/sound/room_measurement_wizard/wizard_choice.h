#pragma once

#include "screens/sound/enter_click_button.h"

class QVariantAnimation;

// The base of the choice cards and rows: selection drawn over 180 ms, hover, focus ring, a
// pointing hand, no splash; Space and Enter activate it.
class WizardChoice : public EnterClickHoverButton {
    Q_OBJECT
public:
    explicit WizardChoice(QWidget *parent = nullptr);
    void setSelected(bool selected, bool animate = true);
    bool isSelected() const { return m_selected; }
    // 0 unselected … 1 selected, moving over 180 ms.
    double selection() const { return m_selection; }
    // The time the selection change takes.
    static constexpr int kSelectionMs = 180;

protected:
    // The selection is the wizard's to set; a click does not toggle it.
    void nextCheckState() override {}
    void paintCardFrame(QPainter &p, const QRectF &r, double radius, double borderAlpha) const;

private:
    bool m_selected = false;
    double m_selection = 0;
    QVariantAnimation *m_animation;
};
