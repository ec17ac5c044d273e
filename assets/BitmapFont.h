// Bitmap font: 256 display lists over the 16 x 16 cells of one texture, two glyph sets,
// printed on a grid of 11 x 16 units in an 800 x 600 text space.
#pragma once

#include <GL/gl.h>

#include <array>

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
    // What Print draws, sent as one run of quads instead of one display list per character:
    // one drawing for the whole text, which for a panel of a thousand characters is most of
    // its cost. Each square is cut to the part of its cell whose texels can add anything (see
    // GlyphInk), so a blank cell costs no fill at all.
    void PrintAtOnce(int column, int row, const char* text, int set);
    void End();

    GLuint listBase = 0;
    GLuint texture = 0;

    // The part of a cell, as shares of its side from its lower left corner, outside which
    // every sample the linear filter can take is black. Under the text's blending a black
    // sample leaves the pixel as it is, so the square may stop there; x0 >= x1 when the cell
    // has nothing to draw.
    struct GlyphInk {
        float x0 = 0, y0 = 0, x1 = 1, y1 = 1;
    };
    // The whole cells until the bitmap has loaded, and for a bitmap whose sides do not
    // divide into 16 cells of whole texels.
    static std::array<GlyphInk, 256> FindInk(int width, int height, const unsigned char* rgb);
    std::array<GlyphInk, 256> ink{};
};
