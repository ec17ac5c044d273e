// Bitmap font: 256 display lists over the 16 x 16 cells of one texture, two glyph sets,
// printed on a grid of 11 x 16 units in an 800 x 600 text space.
#pragma once

#include <GL/gl.h>

class BitmapFont {
public:
    // Writes failed = 1 when the bitmap cannot be used (the font then owns nothing), else 0.
    BitmapFont(const char* path, int& failed);
    ~BitmapFont();
    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;

    // The text space: 800 x 600 units, the origin at the lower left corner.
    static constexpr double SpaceWidth = 800;
    static constexpr double SpaceHeight = 600;

    // Begin: the text space over the viewport, blending on, depth test off; a viewport of
    // another size than the text is meant for shows the text space from 0 to right across and
    // from bottom to 600 up (so the text keeps its scale and its place from the top left
    // corner). End: matrices back as they were, depth test on, blending off, model-view
    // current.
    void Begin(double right = SpaceWidth, double bottom = 0);
    // Column of 11 units from the left, row of 16 units from the top; set 0 is the upper half
    // of the grid, 1 (or more) the lower.
    void Print(int column, int row, const char* text, int set);
    // The same squares as Print, with the same texture coordinates and corners, sent as one
    // run of quads instead of one display list per character: one drawing for the whole
    // text, which for a panel of a thousand characters is most of its cost.
    void PrintAtOnce(int column, int row, const char* text, int set);
    void End();

    GLuint listBase = 0;
    GLuint texture = 0;
};
