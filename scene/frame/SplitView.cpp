/*
 * Computes the divider's column, each half's columns and technique, and the labels' places from
 * the arguments alone, without drawing. SplitHalves takes its boundary from DividerColumn, so both
 * halves meet at the same rounded column.
 */
#include "scene/frame/SplitView.h"

#include <algorithm>
#include <cmath>

#include "scene/SceneState.h"
#include "scene/techniques/TechniqueTable.h"

TechniqueId SplitRightTechnique(TechniqueId chosen) {
    return chosen == RoomTexturesTechnique ? CubeMapsPcfTechnique : chosen;
}

int MovedDivider(int twentieths, int steps) {
    return std::clamp(twentieths + steps, SplitDividerMin, SplitDividerMax);
}

int DividerColumn(int width, int twentieths) {
    return static_cast<int>(std::lround(static_cast<double>(std::max(width, 0)) * twentieths /
                                        SplitSteps));
}

void SplitHalves(const View& whole, int twentieths, TechniqueId right, View& left,
                 View& rightHalf) {
    const int divider = DividerColumn(whole.width, twentieths);
    // Copying the whole view gives both halves the same rectangle and camera, so the picture
    // continues across the divider.
    left = whole;
    left.technique = RoomTexturesTechnique;
    left.clipX = whole.x;
    left.clipWidth = divider;
    rightHalf = whole;
    rightHalf.technique = right;
    rightHalf.clipX = whole.x + divider;
    rightHalf.clipWidth = whole.width - divider;
}

SplitLabels PlaceSplitLabels(double dividerUnits, int columns, int leftLength, int rightLength,
                             int topRowEnd) {
    constexpr double Advance = 11;  // a column of the font's grid, in the text space's units
    SplitLabels labels;
    // The left label's last column ends at least a column's width before the divider.
    const int beforeDivider = static_cast<int>(std::floor(dividerUnits / Advance)) - 1;
    // With the divider at 400 units and a left label of 10 characters, 400 / 11 is about 36.4: the
    // left label starts at 36 - 1 - 10 = 25, the right one at 37 + 1 = 38.
    labels.leftColumn = std::max(beforeDivider - leftLength, 0);
    labels.rightColumn = static_cast<int>(std::ceil(dividerUnits / Advance)) + 1;
    labels.rightColumn = std::max(std::min(labels.rightColumn, columns - rightLength), 0);
    labels.row = labels.leftColumn <= topRowEnd ? LabelRowBelow : 0;
    return labels;
}
