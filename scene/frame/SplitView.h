// The split view's geometry (key O): a slider over one picture. Both halves are views of the
// whole drawable, with its projection and the one camera, each drawn only over its own
// columns: the room textures left of the divider, another technique right of it. The divider
// sits at a twentieth of the width (SceneState.h), a thin line, and each half names its
// technique at its top, beside the divider, in the statistics font.
#pragma once

#include "scene/frame/View.h"
#include "scene/techniques/ShadowTechnique.h"

// The right half's technique when V has chosen `chosen`: that one, or for the room textures
// (which the left half shows) the cube maps with PCF.
TechniqueId SplitRightTechnique(TechniqueId chosen);

// The divider `steps` twentieths further right, within SplitDividerMin ... SplitDividerMax.
int MovedDivider(int twentieths, int steps);

// The first column of the right half in a drawable `width` pixels wide, the divider at
// `twentieths` of it (rounded to the nearest column).
int DividerColumn(int width, int twentieths);

// The two halves over the view `whole`: the left one the room textures over the columns left
// of the divider, the right one `right` over the rest.
void SplitHalves(const View& whole, int twentieths, TechniqueId right, View& left, View& rightHalf);

// The divider line: this many pixels wide, its last column the last of the left half.
constexpr int DividerPixels = 2;

// Where a half's label stands, in the font's grid (columns of 11 units, rows of 16): the
// left half's ends a column before the divider, the right half's begins a column after it,
// both on the top row, or on LabelRowBelow when the left one would reach into the statistics
// text of the top row (which ends at column `topRowEnd`). A label that would run past the
// text space's right edge moves left to end at it, and none starts left of column 0.
struct SplitLabels {
    int row = 0;
    int leftColumn = 0;
    int rightColumn = 0;
};
constexpr int LabelRowBelow = 5;
// dividerUnits: the divider in the text space's units from its left edge; columns: the
// text space's width in columns; the labels' lengths in characters.
SplitLabels PlaceSplitLabels(double dividerUnits, int columns, int leftLength, int rightLength,
                             int topRowEnd);
