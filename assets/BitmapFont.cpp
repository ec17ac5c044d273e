// Bitmap font: one clamped texture holding 16 x 16 glyph cells and one display list per cell.
// Each list draws its cell as a 16 x 16 square and then moves 11 units right, so a string is
// one glCallLists. The font owns its texture and its 256 lists once the bitmap has loaded.
#include "assets/BitmapFont.h"

#include <algorithm>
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
    const int loaded = LoadTextureClamped(path, texture);
    failed = loaded ? 0 : 1;
    if (!loaded) return;

    listBase = glGenLists(GlyphCount);
    glBindTexture(GL_TEXTURE_2D, texture);
    for (int i = 0; i < GlyphCount; ++i) CompileGlyph(listBase + i, i);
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
        SendGlyphQuad(cell, x);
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
