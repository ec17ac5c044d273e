#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/TextureLoader.h"
#include "state/Globals.h"
#include "tests/support/TestSupport.h"

namespace {

using testing_support::FixturePath;
using testing_support::MessageRecorder;
using testing_support::ScratchDirectory;

constexpr GLuint Untouched = 777;
// The loader's one box for a picture at path, as "caption: text". In English: the file, why
// (a sentence) and what to do for the kind of picture (BMP, JPEG); in Slovak, captioned with
// the file: the headline and the reader's reason, if it gives one.
std::string InEnglish(const std::string& path, const std::string& why, const char* kind) {
    return "Picture not loaded: " + path + ": " + why + " Put a readable " + kind +
           " image there, or copy data/ again from the program's package.";
}
std::string InSlovak(const std::string& path, const std::string& reason = "") {
    return path + ": Chyba načítania obrázka." + (reason.empty() ? "" : " " + reason);
}
const std::string CannotOpen = std::string("the file cannot be opened (") + std::strerror(ENOENT) + ").";
// The reason for a file the system cannot open, in the system's words.
std::string CannotOpenAsTheSystemSays(const std::string& path) {
    errno = 0;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) std::fclose(file);
    return std::string("the file cannot be opened (") + std::strerror(errno) + ").";
}
const std::string NeedsTooMuch = "the picture needs more memory than loading may take.";

// The boxes a case shows in each language.
struct Boxes {
    std::vector<std::string> english;
    std::vector<std::string> slovak;
    const std::vector<std::string>& In(TextLanguage language) const {
        return language == TextLanguage::English ? english : slovak;
    }
};
// One box, told in each language.
Boxes OneBox(std::string english, std::string slovak) { return {{std::move(english)}, {std::move(slovak)}}; }
constexpr TextLanguage BothLanguages[] = {TextLanguage::English, TextLanguage::Slovak};

GLint TexParameter(GLenum name) {
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

// OpenGL reports width 0 for a level that was never defined, which lets the tests use this to ask
// whether a mipmap level exists.
GLint LevelWidth(GLint level) {
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
    return width;
}

GLint BoundTexture() {
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    return bound;
}

// A GL context and a scratch working directory with an empty data/ folder.
class TextureLoading : public testing_support::GlTest {
protected:
    TextureLoading() { std::filesystem::create_directory("data"); }
    ~TextureLoading() override { englishText = TextLanguage::English; }

    // copy_file throws when the fixture is missing or the target already exists, so a bad setup
    // fails the test instead of passing for a refused load.
    static void Place(const std::string& name, const std::string& fixture) {
        std::filesystem::copy_file(FixturePath(fixture), "data/" + name);
    }

    ScratchDirectory scratch_;
    MessageRecorder messages_;
};

// --- Choosing the loader by extension ----------------------------------------------------

struct DispatchCase {
    const char* label;
    std::string name;     // given to LoadTexture
    const char* fixture;  // copied to data/<name>; none for a missing file
    int result;
    Boxes messages;
};

// GoogleTest finds this by argument-dependent lookup and prints the label for a failing case, not
// the raw bytes of the struct.
void PrintTo(const DispatchCase& c, std::ostream* out) { *out << c.label; }

class LoadTextureDispatch : public TextureLoading,
                            public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(LoadTextureDispatch, ChoosesTheLoaderByTheTextAfterTheFirstDot) {
    const DispatchCase& c = GetParam();
    if (c.fixture) Place(c.name, c.fixture);

    for (const TextLanguage language : BothLanguages) {
        englishText = language;
        messages_.Clear();
        glBindTexture(GL_TEXTURE_2D, 0);
        GLuint texture = Untouched;
        EXPECT_EQ(LoadTexture(c.name.c_str(), texture), c.result);
        EXPECT_EQ(messages_.Lines(), c.messages.In(language));
        if (c.result) {
            EXPECT_NE(texture, Untouched);
            EXPECT_EQ(BoundTexture(), static_cast<GLint>(texture));
            EXPECT_GT(LevelWidth(0), 0);
            glDeleteTextures(1, &texture);
        } else {
            EXPECT_EQ(texture, Untouched);
            EXPECT_EQ(BoundTexture(), 0);
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

std::vector<DispatchCase> DispatchCases() {
    const std::string longestSearched = std::string(255, 'a') + ".jpeg";  // '.' is the 256th
    const std::string beyondSearch = std::string(256, 'a') + ".jpg";      // '.' is the 257th
    return {
        {"UpperCaseExtensionKeepsThePath", "Stena.JPG", "jpeg/testorig.jpg", 1, {}},
        {"Jpeg", "x.jpeg", "jpeg/testorig.jpg", 1, {}},
        {"Bmp", "x.bmp", "textures/stripes127.bmp", 1, {}},
        {"Jpe", "x.jpe", "jpeg/testorig.jpg", 0, {}},
        {"Bmpx", "x.bmpx", "textures/stripes127.bmp", 0, {}},
        {"Jpegs", "x.jpegs", "jpeg/testorig.jpg", 0, {}},
        {"Png", "x.png", "jpeg/testorig.jpg", 0, {}},
        {"OnlyTheFirstDotCounts", "a.b.jpg", "jpeg/testorig.jpg", 0, {}},
        {"NoDot", "0", "jpeg/testorig.jpg", 0, {}},
        {"MissingJpeg", "x.jpg", nullptr, 0,
         OneBox(InEnglish("data/x.jpg", CannotOpen, "JPEG"),
                InSlovak("data/x.jpg", "Unable to load JPG File!"))},
        // The Slovak texts give no reason for a missing bitmap.
        {"MissingBmp", "x.bmp", nullptr, 0,
         OneBox(InEnglish("data/x.bmp", CannotOpen, "BMP"), InSlovak("data/x.bmp"))},
        {"BrokenBmp", "x.bmp", "bmp/suite/b/badheadersize.bmp", 0,
         OneBox(InEnglish("data/x.bmp",
                          "it is not a BMP picture (its header is of no kind the program knows).",
                          "BMP"),
                InSlovak("data/x.bmp", "Unknown DIB file format."))},
        {"BrokenJpeg", "x.jpg", "jpeg/testorig12.jpg", 0,
         OneBox(InEnglish("data/x.jpg",
                          "it cannot be decoded as a JPEG picture (the JPEG library says: "
                          "Unsupported JPEG data precision 12).",
                          "JPEG"),
                InSlovak("data/x.jpg", "Unsupported JPEG data precision 12"))},
        {"GreyscaleJpegIsRefused", "grey.jpg", "jpeg/grey.jpg", 0,
         OneBox(InEnglish("data/grey.jpg",
                          "the picture has 1 colour component; only colour (RGB) JPEG pictures "
                          "can be used.",
                          "JPEG"),
                InSlovak("data/grey.jpg"))},
        // The system's reason for a name this long (too long for a file name on Linux),
        // asked of the name alone: the cases are made before data/ exists.
        {"DotAtTheLastSearchedCharacter", longestSearched, nullptr, 0,
         OneBox(InEnglish("data/" + longestSearched, CannotOpenAsTheSystemSays(longestSearched), "JPEG"),
                InSlovak("data/" + longestSearched, "Unable to load JPG File!"))},
        {"DotBeyondTheSearch", beyondSearch, nullptr, 0, {}},
    };
}

INSTANTIATE_TEST_SUITE_P(Names, LoadTextureDispatch, ::testing::ValuesIn(DispatchCases()),
                         [](const auto& info) { return std::string(info.param.label); });

// --- Texture parameters ------------------------------------------------------------------

using Loader = int (*)(const char*, GLuint&);

struct ParameterCase {
    const char* label;
    Loader load;
    const char* fixture;  // the path is used unchanged
    GLint minFilter;
    GLint magFilter;
    GLint wrap;
    // Has to agree with minFilter: a texture with a mipmap filter but only level 0 is incomplete,
    // and OpenGL draws as if texturing were off.
    bool mipmapped;
};

void PrintTo(const ParameterCase& c, std::ostream* out) { *out << c.label; }

class TextureParameters : public TextureLoading,
                          public ::testing::WithParamInterface<ParameterCase> {};

TEST_P(TextureParameters, FiltersWrapModesAndLevelsAreTheLoaders) {
    const ParameterCase& c = GetParam();
    GLuint texture = Untouched;
    ASSERT_EQ(c.load(FixturePath(c.fixture).c_str(), texture), 1);
    EXPECT_EQ(BoundTexture(), static_cast<GLint>(texture));
    EXPECT_EQ(TexParameter(GL_TEXTURE_MIN_FILTER), c.minFilter);
    EXPECT_EQ(TexParameter(GL_TEXTURE_MAG_FILTER), c.magFilter);
    EXPECT_EQ(TexParameter(GL_TEXTURE_WRAP_S), c.wrap);
    EXPECT_EQ(TexParameter(GL_TEXTURE_WRAP_T), c.wrap);
    // Level 1 has a width only if the loader built mipmaps.
    EXPECT_EQ(LevelWidth(1) > 0, c.mipmapped);
    EXPECT_EQ(messages_.Lines(), std::vector<std::string>{});
    glDeleteTextures(1, &texture);
}

INSTANTIATE_TEST_SUITE_P(
    Loaders, TextureParameters,
    ::testing::Values(
        ParameterCase{"Jpeg", LoadJpegTexture, "jpeg/testorig.jpg", GL_LINEAR_MIPMAP_NEAREST,
                      GL_LINEAR, GL_REPEAT, true},
        ParameterCase{"Bmp", LoadBmpTexture, "textures/cells.bmp", GL_LINEAR_MIPMAP_NEAREST,
                      GL_LINEAR, GL_REPEAT, true},
        ParameterCase{"Clamped", LoadTextureClamped, "textures/cells.bmp", GL_LINEAR, GL_LINEAR,
                      GL_CLAMP, false}),
    [](const auto& info) { return std::string(info.param.label); });

// --- Rows that are not a multiple of 4 bytes ---------------------------------------------

struct OddWidthCase {
    const char* label;
    Loader load;
    const char* fixture;
    bool levelZeroIsTheImage;  // false where the mipmap builder scales to a power of two
};

void PrintTo(const OddWidthCase& c, std::ostream* out) { *out << c.label; }

class OddWidthUpload : public TextureLoading,
                       public ::testing::WithParamInterface<OddWidthCase> {};

TEST_P(OddWidthUpload, ReadsPackedRowsAndRestoresTheAlignment) {
    const OddWidthCase& c = GetParam();
    // Neither OpenGL's default of 4 nor the 1 that packed rows need, so a loader that resets the
    // alignment to a fixed value, rather than to the one it found, is caught below. A row here is
    // 127 * 3 = 381 bytes; under this alignment OpenGL would step 384 and shear the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    GLuint texture = Untouched;
    ASSERT_EQ(c.load(FixturePath(c.fixture).c_str(), texture), 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 8);

    // The mipmapped loaders stretch 127 texels to 128, so their texels no longer equal the
    // fixture's and only the alignment is checked for them.
    if (!c.levelZeroIsTheImage) return;
    ASSERT_EQ(LevelWidth(0), 127);
    std::vector<unsigned char> texels(127 * 4 * 3);
    // The buffer holds four rows of exactly 381 bytes. With the default alignment of 4 rows would
    // start 384 bytes apart, and the last would end at 3 * 384 + 381 = 1533, past the 1524 bytes
    // allocated.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    int wrong = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 127; ++x) {
            // The fixture's pattern gives each texel its own colour: at x = 10, y = 2 it is 20,
            // 120, 235. Red is even and blue odd, so swapped channels can never match, and green
            // tells the rows apart, which exposes a flipped picture.
            const unsigned char* t = &texels[(y * 127 + x) * 3];
            wrong += t[0] != 2 * x || t[1] != 60 * y || t[2] != 255 - 2 * x;
        }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Loaders, OddWidthUpload,
    ::testing::Values(OddWidthCase{"Jpeg", LoadJpegTexture, "textures/stripes127.jpg", false},
                      OddWidthCase{"Bmp", LoadBmpTexture, "textures/stripes127.bmp", false},
                      OddWidthCase{"Clamped", LoadTextureClamped, "textures/stripes127.bmp",
                                   true}),
    [](const auto& info) { return std::string(info.param.label); });

// --- The memory budget of one load ------------------------------------------------------

struct BudgetCase {
    const char* label;
    Loader load;
    std::string path;  // given to the loader; the fixture is copied there
    const char* fixture;
    int result;
    Boxes messages;
    // 4000 pixels become 4096 here, the nearest power of two, so the GL must allow textures that
    // wide.
    GLint levelWidth;  // of level 0, when a texture is made
};

void PrintTo(const BudgetCase& c, std::ostream* out) { *out << c.label; }

class LoadBudget : public TextureLoading, public ::testing::WithParamInterface<BudgetCase> {};

// A file of a few KB that declares 18000 x 18000 pixels would need 972 MB of picture and
// 3.4 GB with its mipmaps; one of a few thousand pixels a side is well within the budget.
TEST_P(LoadBudget, RefusesWhatExceedsTheBudgetAndLoadsPicturesOfUsualSizes) {
    const BudgetCase& c = GetParam();
    std::filesystem::copy_file(FixturePath(c.fixture), c.path);
    for (const TextLanguage language : BothLanguages) {
        englishText = language;
        messages_.Clear();
        glBindTexture(GL_TEXTURE_2D, 0);
        GLuint texture = Untouched;
        EXPECT_EQ(c.load(c.path.c_str(), texture), c.result);
        EXPECT_EQ(messages_.Lines(), c.messages.In(language));
        if (c.result) {
            EXPECT_EQ(LevelWidth(0), c.levelWidth);
            glDeleteTextures(1, &texture);
        } else {
            EXPECT_EQ(texture, Untouched);
            EXPECT_EQ(BoundTexture(), 0);
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// LoadTexture puts "data/" in front of the name itself, so the prefix is skipped here; a path that
// does not begin with it must not be passed. This gives LoadTexture the same signature as the
// direct loaders.
int LoadByName(const char* path, GLuint& texture) {
    return LoadTexture(path + std::strlen("data/"), texture);
}

const Boxes HugeBmp = OneBox(InEnglish("data/huge.bmp", NeedsTooMuch, "BMP"),
                            InSlovak("data/huge.bmp", "Out of memory."));

INSTANTIATE_TEST_SUITE_P(
    Files, LoadBudget,
    ::testing::Values(
        BudgetCase{"HugeRleBmpByName", LoadByName, "data/huge.bmp", "textures/declared18000.bmp",
                   0, HugeBmp, 0},
        BudgetCase{"HugeRleBmp", LoadBmpTexture, "data/huge.bmp", "textures/declared18000.bmp",
                   0, HugeBmp, 0},
        BudgetCase{"HugeRleBmpClamped", LoadTextureClamped, "data/huge.bmp",
                   "textures/declared18000.bmp", 0, HugeBmp, 0},
        BudgetCase{"HugeJpegByName", LoadByName, "data/huge.jpg", "textures/declared18000.jpg",
                   0,
                   OneBox(InEnglish("data/huge.jpg",
                                    "the picture needs more memory than loading may take (the "
                                    "JPEG library says: Insufficient memory (case 0)).",
                                    "JPEG"),
                          InSlovak("data/huge.jpg", "Insufficient memory (case 0)")),
                   0},
        BudgetCase{"LargeRleBmp", LoadByName, "data/large.bmp", "textures/declared4000x3000.bmp",
                   1, {}, 4096},
        BudgetCase{"LargeJpeg", LoadByName, "data/large.jpg", "textures/declared4000x3000.jpg",
                   1, {}, 4096}),
    [](const auto& info) { return std::string(info.param.label); });

// Pure arithmetic, so it runs without a GL context.
TEST(TextureLoadBytes, KeepsPicturesOfAFewThousandPixelsASideWithinTheBudget) {
    struct Case {
        std::uint64_t width, height;
        std::int64_t maxTextureSide;
        bool within;
    };
    // A maxTextureSide of 0 means no limit on the side. 6000 and 6200 lie on either side of 6144,
    // where GLU's rounding moves from 4096 to 8192 and the texels quadruple. At 2^31 a side the
    // picture alone takes 3 * 2^62 bytes, and a third more for mipmaps would reach 2^64, so a sum
    // that wrapped round could look small enough to pass.
    const std::vector<Case> cases = {
        {512, 512, 0, true},     {4096, 4096, 0, true},  {6000, 6000, 0, true},
        {6200, 6200, 0, false},  {8000, 8000, 0, false}, {18000, 18000, 16384, false},
        {1u << 31, 1u << 31, 0, false},
        // A long strip: GLU would make it 131072 texels wide, the GL holds it to its limit.
        {100000, 600, 0, false}, {100000, 600, 16384, true},
    };
    for (const Case& c : cases) {
        const std::uint64_t bytes = TextureLoadBytes(0, c.width, c.height, 3, c.maxTextureSide);
        EXPECT_EQ(bytes <= MaxLoadBytes, c.within)
            << c.width << " x " << c.height << " held to " << c.maxTextureSide << ": " << bytes;
    }
}

// The loads of one scene share one budget: a texture that is made keeps its levels charged, so
// a second load has only what the first left. Here the budget holds two loads of the picture
// to the byte; one byte less refuses the second.
TEST_F(TextureLoading, LoadsOfOneSceneShareTheBudgetAndTexturesKeepTheirLevelsCharged) {
    Place("a.bmp", "textures/stripes127.bmp");
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    const std::uint64_t fileBytes = std::filesystem::file_size("data/a.bmp");
    const std::uint64_t load = TextureLoadBytes(fileBytes + 1, 127, 4, 3, maxSide);
    const std::uint64_t kept = TextureKeptBytes(127, 4, maxSide);
    for (const std::uint64_t left : {kept + load, kept + load - 1}) {
        messages_.Clear();
        const LoadScope scene;
        ASSERT_TRUE(ChargeLoadBytes(MaxLoadBytes - left));
        GLuint first = Untouched;
        GLuint second = Untouched;
        EXPECT_EQ(LoadTexture("a.bmp", first), 1);
        EXPECT_EQ(LoadBytesLeft(), left - kept);
        EXPECT_EQ(LoadTexture("a.bmp", second), left == kept + load ? 1 : 0);
        const std::vector<std::string> refused = {InEnglish("data/a.bmp", NeedsTooMuch, "BMP")};
        EXPECT_EQ(messages_.Lines(), left == kept + load ? std::vector<std::string>{} : refused);
        glDeleteTextures(1, &first);
        if (second != Untouched) glDeleteTextures(1, &second);
    }
    // Outside a scene every load has the whole budget and keeps nothing charged.
    GLuint texture = Untouched;
    EXPECT_EQ(LoadTexture("a.bmp", texture), 1);
    EXPECT_EQ(LoadBytesLeft(), MaxLoadBytes);
    glDeleteTextures(1, &texture);
}

// --- ReadBmp -----------------------------------------------------------------------------

// The reason goes to the caller; only the loaders show a box.
TEST_F(TextureLoading, ReadBmpGivesNothingAndItsReasonForNoPathOrAMissingFile) {
    LoadReason why;
    EXPECT_EQ(ReadBmp(nullptr, 0, &why), nullptr);
    EXPECT_EQ(why.english, "no file is named.");
    EXPECT_EQ(ReadBmp("data/missing.bmp", 0, &why), nullptr);
    EXPECT_EQ(why.english, CannotOpen);
    EXPECT_EQ(why.slovak, "");
    EXPECT_EQ(messages_.Lines(), std::vector<std::string>{});
}

}  // namespace
