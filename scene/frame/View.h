// A view: one camera's picture of the scene in a rectangle of the drawable, with one
// technique's shadows. A frame draws a list of them (Scene::DrawViews); the program's frame is
// one view filling the drawable (Scene::WholeView). Nothing in a view's drawing assumes it
// starts at 0, 0 or fills the window: the projection's aspect, the overlay's text space and
// the preview follow the rectangle.
#pragma once

#include "scene/techniques/ShadowTechnique.h"

class Camera;

struct View {
    int x = 0, y = 0;  // the lower left corner in the drawable, pixels
    int width = 0, height = 0;
    const Camera* camera = nullptr;
    TechniqueId technique = 0;
    // The columns of the drawable that the view's camera picture covers, for a view that
    // shares its rectangle with another (the halves of the split, SplitView.h): each is drawn
    // with the whole rectangle's projection, cut to its own columns. clipWidth 0: the whole
    // rectangle.
    int clipX = 0, clipWidth = 0;

    // Whether the view covers the drawable of that size exactly.
    bool Fills(int drawableWidth, int drawableHeight) const {
        return x == 0 && y == 0 && width == drawableWidth && height == drawableHeight;
    }
    bool Clipped() const { return clipWidth > 0; }
};
