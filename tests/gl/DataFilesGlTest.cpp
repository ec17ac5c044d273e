// The files of data/ as the program uses them: the settings, every JPEG three-component with
// power-of-two sides, the BMP textures readable, the font atlas in its glyph cells and
// uploaded unchanged, and each model drawn inside its view.
//
// With VARONEL_PREVIEW_DIR set, each rendered picture is also written there as raw RGB
// (512 x 512 for a model, 256 x 256 for the font, top row first) for a person to look at;
// tools/preview.sh turns them into PNG files.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/Settings.h"
#include "assets/FaceModel.h"
#include "assets/JpegReader.h"
#include "assets/TextureLoader.h"
#include "state/Globals.h"
#include "tests/support/TestSupport.h"

namespace {

using testing_support::DataPath;
using testing_support::MessageRecorder;
using testing_support::ScratchDirectory;

// A power of two has one bit set, and n & (n - 1) clears the lowest set bit: 256 & 255 is 0, while
// 96 & 95 is 64. The test n > 0 comes first because 0 would pass the bit test as well.
bool PowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

using Pixels = std::vector<unsigned char>;  // RGB, bottom row first

// Does nothing when the variable is unset or empty. A file that cannot be opened is passed over in
// silence, so a preview never decides whether a test passes.
void WritePreview(const std::string& name, const Pixels& pixels, int width, int height) {
    const char* dir = std::getenv("VARONEL_PREVIEW_DIR");
    if (!dir || !*dir) return;
    std::ofstream out(std::string(dir) + "/" + name + ".rgb", std::ios::binary);
    // The pixels start at the bottom row, so the rows go out in reverse to put the top one first:
    // for 256 x 256 the first write starts at byte 3 * 256 * 255 = 195840. This needs rows without
    // padding, as Read delivers them.
    for (int row = height - 1; row >= 0; --row)
        out.write(reinterpret_cast<const char*>(pixels.data() + 3 * width * row), 3 * width);
}

// --- Settings ------------------------------------------------------------------------------

TEST(DataSettings, OpenAnEnglishWindowOf800x600WithoutAsking) {
    // make_tuple copies the values, so they survive the changes below. The settings are globals
    // shared with the other tests of the program.
    const auto saved = std::make_tuple(screenWidth, screenHeight, colorBits, fullscreen, englishText);
    ScratchDirectory scratch;
    scratch.CopyData();
    // Start values that differ from every expected one, so a setting that ReadSettings leaves
    // alone fails its check. The checks are EXPECT, not ASSERT, so that a failure still reaches
    // the restoring line at the end.
    screenWidth = screenHeight = colorBits = 1;
    fullscreen = 1;
    englishText = TextLanguage::Slovak;
    EXPECT_EQ(ReadSettings(), 0);
    EXPECT_EQ(screenWidth, 800);
    EXPECT_EQ(screenHeight, 600);
    EXPECT_EQ(colorBits, 32);
    EXPECT_EQ(fullscreen, 0);
    EXPECT_EQ(englishText, TextLanguage::English);
    // tie makes a tuple of references, so this assignment writes the saved values back into the
    // globals, in the order in which they were saved.
    std::tie(screenWidth, screenHeight, colorBits, fullscreen, englishText) = saved;
}

// --- Images --------------------------------------------------------------------------------

class DataJpeg : public ::testing::TestWithParam<const char*> {};

TEST_P(DataJpeg, DecodesToThreeComponentsWithPowerOfTwoSides) {
    MessageRecorder messages;
    JpegImage* image = ReadJpeg(DataPath(GetParam()).c_str());
    ASSERT_NE(image, nullptr);
    // Three bytes a pixel and no padding at the row ends: a width of 256 must give 768.
    EXPECT_EQ(image->rowBytes, 3 * image->width);
    EXPECT_TRUE(PowerOfTwo(image->width)) << image->width;
    EXPECT_TRUE(PowerOfTwo(image->height)) << image->height;
    EXPECT_TRUE(messages.Lines().empty());
    // The pixels go first, because their address is held in the struct that is freed next.
    std::free(image->pixels);
    std::free(image);
}

INSTANTIATE_TEST_SUITE_P(Data, DataJpeg,
                         ::testing::Values("podlaha.jpg", "stena.jpg", "strop.jpg", "earth.jpg",
                                           "svetlo.jpg", "zlato.jpg", "granit.jpg"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // A gtest name may hold letters, digits and underscores but no dot,
                             // so the extension is cut: podlaha.jpg becomes podlaha. Names must
                             // differ within a suite, so two files that differ just in their
                             // extension could not both be listed.
                             const std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

// The marker is blended additively: black leaves the scene unchanged, so its corners and
// its whole border must be black.
TEST(DataLightMarker, FadesToBlackAtItsBorder) {
    JpegImage* image = ReadJpeg(DataPath("svetlo.jpg").c_str());
    ASSERT_NE(image, nullptr);
    const int w = image->width, h = image->height;
    int brightest = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = image->pixels + image->rowBytes * y + 3 * x;
            const bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            if (border) {
                // JPEG is lossy, so a black pixel may decode slightly off; each channel may reach
                // 2 of 255.
                EXPECT_LE(std::max({p[0], p[1], p[2]}), 2) << x << "," << y;
            }
            brightest = std::max<int>(brightest, p[0] + p[1] + p[2]);
        }
    }
    const unsigned char* centre = image->pixels + image->rowBytes * (h / 2) + 3 * (w / 2);
    // The largest possible sum is 765, so 700 asks for nearly white, a mean of about 233 a
    // channel.
    EXPECT_GE(centre[0] + centre[1] + centre[2], 700);
    std::free(image->pixels);
    std::free(image);
}

class DataBmp : public ::testing::TestWithParam<const char*> {};

TEST_P(DataBmp, ReadsWithPowerOfTwoSides) {
    MessageRecorder messages;
    RgbImage* image = ReadBmp(DataPath(GetParam()).c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(PowerOfTwo(image->width)) << image->width;
    // A BMP may state a negative height for rows stored from the top down; the sign is dropped
    // before the check.
    EXPECT_TRUE(PowerOfTwo(std::abs(image->height))) << image->height;
    EXPECT_TRUE(messages.Lines().empty());
    std::free(image->pixels);
    std::free(image);
}

INSTANTIATE_TEST_SUITE_P(Data, DataBmp, ::testing::Values("mramor.bmp", "bedna.bmp", "font.bmp"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             const std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

// Cell i: column i % 16, row i / 16 from the top. Codes 33..126 of set 0 are cells 1..94,
// of set 1 cells 129..222; every other cell (space, 127, the unused rows) is black. A glyph
// is grey (white on black), within the 11 pixels of its advance and above the cell's last row.
TEST(DataFont, HoldsBothGlyphSetsInTheirCells) {
    RgbImage* image = ReadBmp(DataPath("font.bmp").c_str());
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->width, 256);
    ASSERT_EQ(image->height, 256);
    for (int cell = 0; cell < 256; ++cell) {
        // Folds both sets onto the same codes: cells 1 and 129 both give 33, cells 94 and 222 both
        // give 126.
        const int code = 32 + cell % 128;
        const bool glyph = cell % 128 < 96 && code > 32 && code < 127;
        int ink = 0, outside = 0;
        for (int y = 0; y < 16; ++y) {
            // Cell 17 is the second cell of the second row of cells: its top line, y = 0, is row
            // 255 - 16 = 239 in memory, and its pixels start at column 16.
            const int row = 255 - (cell / 16 * 16 + y);  // bottom row first in memory
            for (int x = 0; x < 16; ++x) {
                const unsigned char* p = image->pixels + 3 * (256 * row + cell % 16 * 16 + x);
                // Once the channels are known to be equal, p[0] can stand for the pixel in the ink
                // test below.
                EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]) << "cell " << cell;
                if (p[0] == 0) continue;
                ++ink;
                if (x >= 11 || y >= 15) ++outside;
            }
        }
        // Checks both ways: a glyph's cell must have ink, and a cell without a glyph must have
        // none.
        EXPECT_EQ(ink > 0, glyph) << "cell " << cell;
        EXPECT_EQ(outside, 0) << "cell " << cell;
    }
    std::free(image->pixels);
    std::free(image);
}

// --- Pictures in GL ----------------------------------------------------------------------

class DataRender : public testing_support::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        // A model loaded while this flag is up gets no faces and no textures, so an error left by
        // an earlier test would spoil this one.
        loadError = 0;
        scratch.CopyData();
    }
    void TearDown() override {
        loadError = 0;
        GlTest::TearDown();
    }

    // Reads from the lower left corner. Pack alignment 1 keeps the rows tight for any width; the
    // GL default of 4 would pad rows whose 3 * width bytes are not a multiple of 4.
    static Pixels Read(int width, int height) {
        Pixels pixels(3 * width * height);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    ScratchDirectory scratch;
    MessageRecorder messages;
};

TEST_F(DataRender, FontAtlasUploadsUnchangedThroughTheClampedLoader) {
    GLuint texture = 0;
    ASSERT_EQ(LoadTextureClamped("data/font.bmp", texture), 1);
    GLint width = 0, height = 0;
    // Asks about the texture bound at this moment, so the test relies on the loader leaving its
    // texture bound. The quad below relies on it too.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(width, 256);
    EXPECT_EQ(height, 256);

    glViewport(0, 0, 256, 256);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel here. With the 256-texel atlas stretched over 256 pixels, each pixel
    // centre falls on a texel centre, so even linear filtering returns that texel unmixed.
    glOrtho(0, 256, 0, 256, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    // Under the default texture environment the texel is multiplied by the current colour, so
    // white leaves it unchanged.
    glColor3f(1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2i(0, 0);
    glTexCoord2f(1, 0);
    glVertex2i(256, 0);
    glTexCoord2f(1, 1);
    glVertex2i(256, 256);
    glTexCoord2f(0, 1);
    glVertex2i(0, 256);
    glEnd();
    const Pixels drawn = Read(256, 256);
    WritePreview("font", drawn, 256, 256);

    RgbImage* image = ReadBmp("data/font.bmp");
    ASSERT_NE(image, nullptr);
    int differing = 0;
    // Both arrays are tight RGB with the bottom row first, so the same index means the same
    // channel of the same pixel.
    for (std::size_t i = 0; i < drawn.size(); ++i)
        if (std::abs(drawn[i] - image->pixels[i]) > 2) ++differing;
    EXPECT_EQ(differing, 0);
    std::free(image->pixels);
    std::free(image);
    glDeleteTextures(1, &texture);
}

class DataTexture : public DataRender, public ::testing::WithParamInterface<const char*> {};

// Within the memory budget of one load, each picture of data/ becomes a mipmapped texture.
TEST_P(DataTexture, LoadsAsAMipmappedTextureWithoutAMessage) {
    GLuint texture = 0;
    ASSERT_EQ(LoadTexture(GetParam(), texture), 1);
    GLint width = 0;
    // Level 1 is the first reduced image, 128 wide for a picture 256 wide. A texture without
    // mipmaps reports 0 here.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &width);
    EXPECT_GT(width, 0);
    EXPECT_TRUE(messages.Lines().empty());
    glDeleteTextures(1, &texture);
}

INSTANTIATE_TEST_SUITE_P(Data, DataTexture,
                         ::testing::Values("podlaha.jpg", "stena.jpg", "strop.jpg", "earth.jpg",
                                           "svetlo.jpg", "zlato.jpg", "granit.jpg", "mramor.bmp",
                                           "bedna.bmp", "font.bmp"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             const std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

class DataModelRender : public DataRender, public ::testing::WithParamInterface<const char*> {};

// Drawn lit and textured, turned to show three sides, scaled to a circumradius of 1 and
// seen from 3.5 units: the model covers the middle of the picture and not its corners.
TEST_P(DataModelRender, DrawsInsideItsView) {
    const std::string file = GetParam();
    FaceModel model(("data/" + file).c_str());
    ASSERT_EQ(loadError, 0);
    // Measured from the model's origin, not from the middle of its corners, because the scaling
    // below also works about the origin.
    float radius = 0;
    for (const ModelLayer& layer : model.layers)
        for (const Quad& q : layer.faces)
            for (const Vec3& c : {q.c0, q.c1, q.c2, q.c3}) radius = std::max(radius, Length(c));
    // A model without faces would leave the radius at 0, and the scaling divides by it.
    ASSERT_GT(radius, 0.0f);

    const GLfloat background[3] = {0.1f, 0.1f, 0.25f};
    glViewport(0, 0, 512, 512);
    glClearColor(background[0], background[1], background[2], 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Half the view angle is 22.5 degrees. A sphere of radius 1 seen from 3.5 units reaches asin(1
    // / 3.5), about 16.6 degrees, or some 184 pixels from the centre, while the corners lie about
    // 362 away.
    gluPerspective(45, 1, 0.1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat lightPosition[4] = {2, 3, 6, 1};
    // GL transforms the position by the modelview matrix of this moment. Set while that is the
    // identity, the light stays fixed relative to the eye, whatever the turns below do.
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    // The scaling changes the length of the normals too; without renormalising, the brightness
    // would depend on the size of the model.
    glEnable(GL_NORMALIZE);
    gluLookAt(0, 0, 3.5, 0, 0, 0, 0, 1, 0);
    glRotatef(25, 1, 0, 0);
    glRotatef(35, 0, 1, 0);
    // Given last, so applied to the vertices first: scale, turn about y, tilt about x, then the
    // camera.
    glScalef(1 / radius, 1 / radius, 1 / radius);
    glColor3f(1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    model.Draw(true);
    const Pixels drawn = Read(512, 512);
    WritePreview(file.substr(0, file.find('.')), drawn, 512, 512);

    // The tolerance of 1 allows for rounding of the clear colour: 255 * 0.1 is 25.5, which may be
    // stored as 25 or 26.
    auto isBackground = [&](int x, int y) {
        const unsigned char* p = drawn.data() + 3 * (512 * y + x);
        for (int k = 0; k < 3; ++k)
            if (std::abs(p[k] - std::lround(255 * background[k])) > 1) return false;
        return true;
    };
    // The model's origin projects to the middle of the picture, so the model must cover this
    // pixel.
    EXPECT_FALSE(isBackground(256, 256));
    for (const auto& [x, y] : {std::pair{0, 0}, {511, 0}, {0, 511}, {511, 511}})
        EXPECT_TRUE(isBackground(x, y)) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Data, DataModelRender,
                         ::testing::Values("6kriz.dxf", "Tetrahedron_4.dxf", "Hexahedron_6.dxf",
                                           "Octahedron_8.dxf", "Icosahedron_20.dxf"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             const std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
