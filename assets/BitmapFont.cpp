// Bitmap font: one clamped texture holding 16 x 16 glyph cells and one display list per cell.
// Each list draws its cell as a 16 x 16 square and then moves 11 units right, so a string is
// one glCallLists. Long texts (the help panel) go as one run of quads instead, each cut to
// the part of its cell that has ink. The font owns its texture and its 256 lists once the
// bitmap has loaded.
#include "assets/BitmapFont.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "assets/TextureLoader.h"

namespace {

constexpr GLsizei GlyphCount = 256;
constexpr float CellSize = 0.0625f;  // one cell of the 16 x 16 grid in texture coordinates
constexpr GLint GlyphSide = 16;
constexpr float Advance = 11.0f;
constexpr float TopRowY = 584.0f;
constexpr float RowHeight = 16.0f;
constexpr GLint SetSize = 128;

// The square of one cell with its lower left corner x units right of the current origin,
// inside a glBegin(GL_QUADS).
void SendGlyphQuad(int cell, GLint x) {
    const float s0 = static_cast<float>(cell % 16) * CellSize;
    const float s1 = s0 + CellSize;
    const float top = 1.0f - static_cast<float>(cell / 16) * CellSize;
    const float bottom = top - CellSize;
    glTexCoord2f(s0, bottom);
    glVertex2i(x, 0);
    glTexCoord2f(s1, bottom);
    glVertex2i(x + GlyphSide, 0);
    glTexCoord2f(s1, top);
    glVertex2i(x + GlyphSide, GlyphSide);
    glTexCoord2f(s0, top);
    glVertex2i(x, GlyphSide);
}

// The part of that square that ink gives, with the texture coordinates of the same points.
void SendInkQuad(int cell, GLint x, const BitmapFont::GlyphInk& ink) {
    const float s0 = static_cast<float>(cell % 16) * CellSize;
    const float bottom = 1.0f - static_cast<float>(cell / 16 + 1) * CellSize;
    const float left = static_cast<float>(x), side = static_cast<float>(GlyphSide);
    const float xs[2] = {ink.x0, ink.x1}, ys[2] = {ink.y0, ink.y1};
    const int corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& corner : corners) {
        const float u = xs[corner[0]], v = ys[corner[1]];
        glTexCoord2f(s0 + u * CellSize, bottom + v * CellSize);
        glVertex2f(left + u * side, v * side);
    }
}

void CompileGlyph(GLuint list, int cell) {
    glNewList(list, GL_COMPILE);
    glBegin(GL_QUADS);
    SendGlyphQuad(cell, 0);
    glEnd();
    glTranslatef(Advance, 0.0f, 0.0f);
    glEndList();
}

// The cell that a character of a set is drawn from, as glListBase and glCallLists with
// GL_BYTE pick its list: the character counts as a signed byte. Outside the grid (a negative
// byte of set 0) there is no list, and nothing is drawn.
int GlyphCell(char character, int glyphSet) {
    return SetSize * glyphSet - 32 + static_cast<signed char>(character);
}

void PlaceRow(int column, int row) {
    glLoadIdentity();
    glTranslatef(Advance * static_cast<float>(column),
                 TopRowY - RowHeight * static_cast<float>(row), 0.0f);
}

}  // namespace

BitmapFont::BitmapFont(const char* path, int& failed) {
    const int loaded = LoadTextureClamped(
        path, texture, [this](int width, int height, const std::uint8_t* rgb) {
            ink = FindInk(width, height, rgb);
        });
    failed = loaded ? 0 : 1;
    if (!loaded) return;

    listBase = glGenLists(GlyphCount);
    glBindTexture(GL_TEXTURE_2D, texture);
    for (int i = 0; i < GlyphCount; ++i) CompileGlyph(listBase + i, i);
}

// A cell's square samples its own texels and, where the filter reaches past its edge, one
// texel of each neighbour (or the black border). The linear filter at a point reads the
// texels within one texel of it, so the square may stop one texel beyond the last non-black
// texel it can read, at the cell's edge at most.
std::array<BitmapFont::GlyphInk, 256> BitmapFont::FindInk(int width, int height,
                                                         const unsigned char* rgb) {
    std::array<GlyphInk, 256> found{};
    if (rgb == nullptr || width < 16 || height < 16 || width % 16 != 0 || height % 16 != 0)
        return found;
    const int cw = width / 16, ch = height / 16;
    auto inked = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= width || y >= height) return false;
        const unsigned char* texel = rgb + (static_cast<std::size_t>(y) * width + x) * 3;
        return texel[0] != 0 || texel[1] != 0 || texel[2] != 0;
    };
    for (int cell = 0; cell < GlyphCount; ++cell) {
        // The cell's texels, rows counted from t = 0: cell rows run down from the top.
        const int left = (cell % 16) * cw, bottom = (15 - cell / 16) * ch;
        int x0 = cw + 1, y0 = ch + 1, x1 = -2, y1 = -2;  // inked texels, cell-local, inclusive
        for (int y = -1; y <= ch; ++y)
            for (int x = -1; x <= cw; ++x)
                if (inked(left + x, bottom + y)) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
        GlyphInk& ink = found[cell];
        if (x1 < x0) {
            ink = {0, 0, 0, 0};
            continue;
        }
        ink.x0 = static_cast<float>(std::max(x0 - 1, 0)) / static_cast<float>(cw);
        ink.y0 = static_cast<float>(std::max(y0 - 1, 0)) / static_cast<float>(ch);
        ink.x1 = static_cast<float>(std::min(x1 + 2, cw)) / static_cast<float>(cw);
        ink.y1 = static_cast<float>(std::min(y1 + 2, ch)) / static_cast<float>(ch);
    }
    return found;
}

BitmapFont::~BitmapFont() {
    if (listBase != 0) glDeleteLists(listBase, GlyphCount);
    if (texture != 0) glDeleteTextures(1, &texture);
}

void BitmapFont::Begin(double right, double bottom) {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR);
    glEnable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, texture);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, right, bottom, SpaceHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
}

void BitmapFont::Print(int column, int row, const char* text, int set) {
    PlaceRow(column, row);
    // Set 0 is the upper half of the grid, set 1 the lower; anything above counts as 1, and
    // nothing below 0 reaches outside the font's own lists.
    const GLint glyphSet = std::clamp(set, 0, 1);
    glListBase(SetSize * glyphSet + listBase - 32);
    if (text) glCallLists(static_cast<GLsizei>(std::strlen(text)), GL_BYTE, text);
}

void BitmapFont::PrintAtOnce(int column, int row, const char* text, int set) {
    PlaceRow(column, row);
    if (!text) return;
    const int glyphSet = std::clamp(set, 0, 1);
    glBegin(GL_QUADS);
    GLint x = 0;
    for (const char* c = text; *c; ++c) {
        const int cell = GlyphCell(*c, glyphSet);
        if (cell < 0 || cell >= GlyphCount) continue;  // no list, so no square and no advance
        const GlyphInk& cellInk = ink[static_cast<std::size_t>(cell)];
        if (cellInk.x0 < cellInk.x1 && cellInk.y0 < cellInk.y1) SendInkQuad(cell, x, cellInk);
        x += static_cast<GLint>(Advance);
    }
    glEnd();
}

void BitmapFont::End() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}
