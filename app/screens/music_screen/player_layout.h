#pragma once

namespace MusicScreenRules {

// ---- Layout.
struct PlayerLayout {
    double s = 1, w = 1;
    double coverSize = 0;
    double gapFactor = 1;
    double progressSliderHitHeight = 22;
    double progressTrackTopInset = 0;
    double reservedWithoutCover = 0;
    double filler = 0;
    double bottomPadding = 0;
    bool scrolls = false;
    double contentHeight = 0;
    double controlRowInnerHorizontalPadding = 0;
    // R(g): every element of the column but the cover, filler and bottom padding.
    double reservedFor(double g) const;
    double audioParametersToProgressSpacingFor(double g) const;
    double progressSectionHeight() const { return progressSliderHitHeight + 17 * s; }
    double songInfoSectionHeight() const { return 89.5 * s; }
};
// column: the player column's size; H and W are those of the content area inside its padding.
PlayerLayout resolvePlayerLayout(double columnWidth, double columnHeight, double topInset = 0);
double _resolvePlayerVerticalGapFactor(const PlayerLayout &layout, double H, double cover);

} // namespace MusicScreenRules
