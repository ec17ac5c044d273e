#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "assets/BitmapFont.h"
#include "state/Globals.h"
#include "tests/support/TestSupport.h"

namespace {

using testing_support::FixturePath;
using testing_support::MessageRecorder;

// cells.bmp fills the cell in grid column c and grid row r (from the top) with
// (16c + 8, 16r + 8, 128), so a drawn pixel names the cell it came from.
constexpr int NoCell = -1;

class BitmapFontTest : public testing_support::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        if (HasFatalFailure()) return;
        glViewport(0, 0, 800, 600);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_TEXTURE_2D);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
    }

    static std::array<int, 3> PixelAt(int x, int y) {
        unsigned char rgb[3] = {};
        glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        return {rgb[0], rgb[1], rgb[2]};
    }

    // The atlas cell whose colour the pixel holds, or NoCell.
    static int CellAt(int x, int y) {
        const std::array<int, 3> p = PixelAt(x, y);
        const int column = p[0] / 16;
        const int row = p[1] / 16;
        const bool exact = std::abs(p[0] - (16 * column + 8)) <= 2 &&
                           std::abs(p[1] - (16 * row + 8)) <= 2 && std::abs(p[2] - 128) <= 2;
        return exact && column < 16 && row < 16 ? 16 * row + column : NoCell;
    }

    static bool IsBlack(int x, int y) { return PixelAt(x, y) == std::array<int, 3>{0, 0, 0}; }

    // Cell drawn in the middle of the glyph at position index of a Print(column, row, ...),
    // away from the 5 units that neighbouring glyphs share.
    static int CellOfGlyph(int column, int row, int index) {
        return CellAt(11 * (column + index) + 8, 584 - 16 * row + 8);
    }

    const std::string atlas_ = FixturePath("textures/cells.bmp");
};

TEST_F(BitmapFontTest, LoadedFontOwnsTextureAndListsAndWritesSuccess) {
    int failed = 7;
    {
        const BitmapFont font(atlas_.c_str(), failed);
        EXPECT_EQ(failed, 0);
        ASSERT_NE(font.texture, 0u);
        ASSERT_NE(font.listBase, 0u);
        EXPECT_TRUE(glIsTexture(font.texture));
        EXPECT_TRUE(glIsList(font.listBase));
        EXPECT_TRUE(glIsList(font.listBase + 255));
    }
}

TEST_F(BitmapFontTest, DestructorDeletesTheFontsNames) {
    int failed = 7;
    GLuint listBase = 0;
    GLuint texture = 0;
    {
        const BitmapFont font(atlas_.c_str(), failed);
        listBase = font.listBase;
        texture = font.texture;
    }
    EXPECT_FALSE(glIsTexture(texture));
    EXPECT_FALSE(glIsList(listBase));
    EXPECT_FALSE(glIsList(listBase + 255));
}

TEST_F(BitmapFontTest, MissingBitmapWritesFailureAndReleasesNothingOnDestruction) {
    // Names that a font without lists must not touch when it is destroyed.
    const GLuint otherList = glGenLists(1);
    glNewList(otherList, GL_COMPILE);
    glEndList();
    GLuint otherTexture = 0;
    glGenTextures(1, &otherTexture);
    glBindTexture(GL_TEXTURE_2D, otherTexture);

    MessageRecorder messages;
    int failed = 7;
    englishText = TextLanguage::Slovak;
    {
        const BitmapFont font("data/no-font.bmp", failed);
        EXPECT_EQ(failed, 1);
        EXPECT_EQ(font.listBase, 0u);
        EXPECT_EQ(font.texture, 0u);
    }
    englishText = TextLanguage::English;
    EXPECT_EQ(messages.Lines(),
              std::vector<std::string>{"data/no-font.bmp: Chyba načítania obrázka."});
    EXPECT_TRUE(glIsList(otherList));
    EXPECT_TRUE(glIsTexture(otherTexture));
}

TEST_F(BitmapFontTest, OneLetterAtTheOriginFillsItsCellSquare) {
    int failed = 7;
    BitmapFont font(atlas_.c_str(), failed);
    font.Begin();
    font.Print(0, 0, "A", 0);
    font.End();

    EXPECT_EQ(CellAt(8, 592), 'A' - 32);  // column 1 of grid row 2
    // The square spans x 0 to 16 and y 584 to 600.
    EXPECT_FALSE(IsBlack(0, 584));
    EXPECT_FALSE(IsBlack(15, 599));
    EXPECT_TRUE(IsBlack(16, 592));
    EXPECT_TRUE(IsBlack(8, 583));
}

TEST_F(BitmapFontTest, GlyphsStandElevenUnitsApartFromTheirColumnAndRow) {
    int failed = 7;
    BitmapFont font(atlas_.c_str(), failed);
    const std::string text = "Controls:";
    font.Begin();
    font.Print(10, 5, text.c_str(), 0);
    font.End();

    for (std::size_t i = 0; i < text.size(); ++i)
        EXPECT_EQ(CellOfGlyph(10, 5, static_cast<int>(i)), text[i] - 32) << "glyph " << i;
    // The text starts at x 110, y 504; its ninth character starts at x 198.
    EXPECT_TRUE(IsBlack(109, 512));
    EXPECT_FALSE(IsBlack(110, 504));
    EXPECT_TRUE(IsBlack(110, 503));
    EXPECT_EQ(CellAt(198 + 8, 512), ':' - 32);
    EXPECT_TRUE(IsBlack(198 + 16, 512));
}

TEST_F(BitmapFontTest, SetSelectsTheHalfOfTheGridAndAboveOneCountsAsOne) {
    struct SetCase {
        int set;
        int firstCell;  // the cell of the space
    };
    const std::vector<SetCase> cases = {{0, 0}, {1, 128}, {2, 128}, {7, 128}};
    int failed = 7;
    BitmapFont font(atlas_.c_str(), failed);
    for (const SetCase& c : cases) {
        glClear(GL_COLOR_BUFFER_BIT);
        font.Begin();
        font.Print(0, 0, " A", c.set);
        font.End();
        EXPECT_EQ(CellOfGlyph(0, 0, 0), c.firstCell) << "set " << c.set;
        EXPECT_EQ(CellOfGlyph(0, 0, 1), c.firstCell + 'A' - ' ') << "set " << c.set;
    }
}

TEST_F(BitmapFontTest, EmptyTextDrawsNothing) {
    int failed = 7;
    BitmapFont font(atlas_.c_str(), failed);
    font.Begin();
    font.Print(3, 4, "", 0);
    font.End();

    std::vector<unsigned char> frame(800 * 600 * 3, 0xFF);
    glReadPixels(0, 0, 800, 600, GL_RGB, GL_UNSIGNED_BYTE, frame.data());
    EXPECT_EQ(frame, std::vector<unsigned char>(800 * 600 * 3, 0));
}

TEST_F(BitmapFontTest, TextSpaceIsEightHundredBySixHundredWhateverTheViewport) {
    int failed = 7;
    BitmapFont font(atlas_.c_str(), failed);
    glViewport(0, 0, 400, 300);
    font.Begin();
    font.Print(0, 0, "A", 0);
    font.End();

    EXPECT_EQ(CellAt(4, 296), 'A' - 32);
    EXPECT_TRUE(IsBlack(8, 296));
    EXPECT_TRUE(IsBlack(4, 291));
}

TEST_F(BitmapFontTest, BeginSwitchesToTextSpaceAndEndRestoresTheMatricesAndFlags) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1, 1, -0.75, 0.75, 1, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(1, 2, -3);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    std::array<GLfloat, 16> projection{};
    std::array<GLfloat, 16> modelview{};
    glGetFloatv(GL_PROJECTION_MATRIX, projection.data());
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview.data());

    int failed = 7;
    BitmapFont font(atlas_.c_str(), failed);
    font.Begin();
    std::array<GLfloat, 16> textSpace{};
    glGetFloatv(GL_PROJECTION_MATRIX, textSpace.data());
    // glOrtho(0, 800, 0, 600, -1, 1), column by column.
    const std::array<GLfloat, 16> ortho = {2.0f / 800, 0, 0, 0, 0, 2.0f / 600, 0, 0,
                                           0,          0, -1, 0, -1, -1,        0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(textSpace[i], ortho[i]) << "element " << i;
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint source = 0;
    GLint destination = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    EXPECT_EQ(source, GL_SRC_ALPHA);
    EXPECT_EQ(destination, GL_ONE_MINUS_SRC_COLOR);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(font.texture));

    font.Print(2, 3, "xyz", 1);
    font.End();

    std::array<GLfloat, 16> projectionAfter{};
    std::array<GLfloat, 16> modelviewAfter{};
    glGetFloatv(GL_PROJECTION_MATRIX, projectionAfter.data());
    glGetFloatv(GL_MODELVIEW_MATRIX, modelviewAfter.data());
    EXPECT_EQ(projectionAfter, projection);
    EXPECT_EQ(modelviewAfter, modelview);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace

using testing_support::DrawPattern;
using testing_support::ReadFrame;

// The help panel prints at once; it must show what Print's lists draw, with the program's
// own font and blending, for every kind of character: plain ASCII, both sets, the set above
// 1, bytes above 127 (negative as GL_BYTE: a missing list in set 0, drawn from the upper half
// in set 1), overlapping neighbours and blanks, over a picture, with the text space at its
// own scale and shrunk (a smaller configured size: the filter then reads the neighbouring
// cells). The squares are cut to their ink, and Print moves the model-view matrix by 11 units
// a glyph where PrintAtOnce adds the 11 units to the corners, so the rasteriser's
// interpolation may round a texel one level apart: never more (a wrong cell, advance, set or
// a cut into the ink is tens of levels).
TEST_F(BitmapFontTest, PrintAtOnceDrawsWhatPrintDraws) {
    struct Case {
        int column, row, set;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, 0, "Program: Varonel"},
        {15, 6, 1, "+ on numeric. - add next light"},
        {3, 12, 2, "GJ,YB - set velocity of spin, G&&J - stop spin y"},
        {8, 20, 0, "a\xe8\xbe" "b\x80z"},
        {8, 22, 1, "a\xe8\xbe" "b\x80z"},
        {-2, 36, 0, "~ edge"},
        {4, 33, 0, "|_|}{][@#$%^*()`'\"!?/\\"},
        {60, 30, 1, ""},
    };
    const int viewports[][2] = {{800, 600}, {517, 389}};
    int failed = 1;
    BitmapFont font((std::string(VARONEL_SOURCE_DIR) + "/data/font.bmp").c_str(), failed);
    ASSERT_EQ(failed, 0);
    for (const auto& viewport : viewports) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(viewport[0]));
            std::vector<unsigned char> frames[2];
            for (int atOnce = 0; atOnce < 2; ++atOnce) {
                glViewport(0, 0, 800, 600);
                DrawPattern();
                glViewport(0, 0, viewport[0], viewport[1]);
                font.Begin();
                glColor3f(0.9f, 0.9f, 1);
                if (atOnce)
                    font.PrintAtOnce(c.column, c.row, c.text, c.set);
                else
                    font.Print(c.column, c.row, c.text, c.set);
                font.End();
                frames[atOnce] = ReadFrame();
            }
            glViewport(0, 0, 800, 600);
            int largest = 0;
            for (std::size_t i = 0; i < frames[0].size(); ++i)
                largest = std::max(largest, std::abs(frames[0][i] - frames[1][i]));
            EXPECT_LE(largest, 1);
        }
    }
}

// Where the squares stop: one texel past the last non-black texel a cell's filter can read
// (its own, or its neighbours' edge texels), never past the cell; a blank cell draws nothing;
// a bitmap that does not divide into whole cells keeps whole squares.
TEST(BitmapFontInk, CutsEachCellToWhatItsFilterCanRead) {
    constexpr int Side = 256;
    std::vector<unsigned char> rgb(Side * Side * 3, 0);
    auto ink = [&](int x, int y) { rgb[(static_cast<std::size_t>(y) * Side + x) * 3 + 1] = 9; };
    // Cell 0 is the top left cell: texels x 0 to 15, rows 240 to 255 counted from t = 0.
    ink(5, 243);
    ink(9, 250);
    // Cell 1's left neighbour is cell 0: a texel at cell 1's first column reaches into it.
    ink(16, 245);
    // Cell 17 (second row, second column): one texel at its top right corner.
    ink(31, 239);
    const auto found = BitmapFont::FindInk(Side, Side, rgb.data());
    auto texels = [](float share) { return share * 16; };
    const BitmapFont::GlyphInk& c0 = found[0];
    EXPECT_EQ(texels(c0.x0), 4);
    EXPECT_EQ(texels(c0.x1), 16);  // cell 1's texel at x = 16 lies within the filter's reach
    EXPECT_EQ(texels(c0.y0), 2);
    EXPECT_EQ(texels(c0.y1), 12);
    const BitmapFont::GlyphInk& c17 = found[17];
    EXPECT_EQ(texels(c17.x0), 14);
    EXPECT_EQ(texels(c17.x1), 16);
    EXPECT_EQ(texels(c17.y0), 14);
    EXPECT_EQ(texels(c17.y1), 16);
    const BitmapFont::GlyphInk& c1 = found[1];  // the neighbours' edges: cell 0, cell 17
    EXPECT_EQ(texels(c1.x0), 0);
    EXPECT_EQ(texels(c1.y0), 0);  // not 4: cell 17 touches its lower edge
    const BitmapFont::GlyphInk& blank = found[100];
    EXPECT_GE(blank.x0, blank.x1);

    const std::vector<unsigned char> narrow(250 * 256 * 3, 0);
    const auto whole = BitmapFont::FindInk(250, 256, narrow.data());
    EXPECT_EQ(whole[100].x0, 0);
    EXPECT_EQ(whole[100].x1, 1);
}
