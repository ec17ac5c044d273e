// The help panel kept as one picture. Drawn as it is defined, the panel is a blended backdrop
// and about a thousand glyph squares, and on a software rasteriser the squares' setup costs
// about as much as the backdrop's fill. Its text never changes while the language and the
// sizes stay, so the glyphs are drawn once over black, read back and kept in a texture whose
// colour is the glyph layer G and whose alpha is what the backdrop leaves of the frame under
// it, A = (1 - 0.6)(1 - G). One square blended as dst * A + G then shows the panel:
//
//   drawn:  G + (0.4 dst)(1 - G)        kept:  G + dst * A
//
// The two differ only in where 8 bits round: by at most one level in any byte where one glyph
// square covers the pixel, two where two overlap (in a scaled text space, whose filter reads
// past the squares' cut); where no glyph lies (G = 0) they are the same to the byte. This
// holds for a grey glyph layer (A is one value for the three channels), so the credit row,
// printed in its own tint, is drawn over the picture as before, and a font that is not grey
// keeps the panel drawn in full.
#pragma once

#include <GL/gl.h>

#include <vector>

#include "state/Globals.h"

// What the backdrop's blending keeps of the frame under it, as the 8-bit factor the
// rasteriser uses for an alpha of HelpBackdropAlpha.
constexpr float HelpBackdropAlpha = 0.6f;
constexpr int HelpBackdropKeeps = 255 - 153;  // 1 - 0.6, in 255ths

// The backdrop's corners in the text space (BitmapFont.h): from above row 3 to below row 34.
constexpr int HelpLeft = 80, HelpRight = 800, HelpBottom = 36, HelpTop = 555;

struct HelpPicture {
    // What the glyph layer was drawn for: another of any of these draws other pixels.
    struct Key {
        TextLanguage language = TextLanguage::Slovak;
        int viewWidth = 0, viewHeight = 0;
        int screenWidth = 0, screenHeight = 0;
        bool operator==(const Key& other) const {
            return language == other.language && viewWidth == other.viewWidth &&
                   viewHeight == other.viewHeight && screenWidth == other.screenWidth &&
                   screenHeight == other.screenHeight;
        }
    };
    // The window pixels the backdrop may cover, cut to the viewport: x, y from the lower left.
    struct Box {
        int x = 0, y = 0, width = 0, height = 0;
    };
    enum class State {
        None,      // nothing asked for
        Wanted,    // a frame drew the panel in full for `key`; the next one keeps it
        Kept,      // `texture` holds the picture for `key`
        DrawnOnly  // the picture for `key` cannot be kept (a font that is not grey, too big)
    };

    State state = State::None;
    Key key;
    Box box;
    int textureWidth = 0, textureHeight = 0;
    GLuint texture = 0;  // owned; made by the first picture kept, released by Scene::Destroy

    // The texture's sides are powers of two up to this (16 MB at most, and twice that in
    // memory while it is made); a panel scaled beyond it on a large drawable stays drawn in
    // full.
    static constexpr int LargestSide = 2048;

    // The box around the backdrop for a text space reaching right across and from bottom up
    // (Scene::TextSpaceRight, TextSpaceBottom) over a viewport of the given size; empty when
    // nothing of it is in the viewport.
    static Box BoxFor(double right, double bottom, int viewWidth, int viewHeight);
    // The kept picture's texels from the glyph layer read back as RGBA: the grey G and
    // A = HelpBackdropKeeps (1 - G), rounded; false, and `texels` unchanged, when some pixel
    // is not grey. `texels` is textureWidth x textureHeight, the box's pixels in its lower
    // left corner and zero elsewhere.
    static bool TexelsFromGlyphs(const std::vector<unsigned char>& rgba, int width, int height,
                                 int textureWidth, int textureHeight,
                                 std::vector<unsigned char>& texels);
};
