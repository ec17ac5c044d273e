// Reading DXF files into FaceModel slots: the grammar, the slot rules, the normals and the
// failure messages. Every case here loads no texture (no layer names a readable file), so
// no GL context is needed; texturing and drawing are covered by the GL tests.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "assets/FaceModel.h"
#include "assets/LoadBudget.h"
#include "state/Globals.h"
#include "tests/support/TestSupport.h"

using testing_support::FixturePath;
using testing_support::MessageRecorder;
using testing_support::ScratchDirectory;

namespace {

// The model's boxes in Slovak, as "caption: text", for the file at path.
using Box = std::string (*)(const std::string& path);
std::string EarlyEnd(const std::string& path) { return "Chyba: " + path + ": Predcasny koniec suboru."; }
std::string BadStart(const std::string& path) { return "Chyba: " + path + ": Chybny zaciatok suboru"; }
std::string NoSlot(const std::string& path) { return "ERROR: " + path + ": Nie je miesto pre dalsie levely"; }
std::string Refused(const std::string& path, const std::string& why) { return "Chyba: " + path + ": " + why; }
std::vector<std::string> One(const std::string& line) { return {line}; }

// The English box: the file, what is wrong and what to do.
std::string InEnglish(const std::string& path, const std::string& why) {
    return "Model not loaded: " + path + ": " + why +
           " Put a readable DXF model there, or copy data/ again from the program's package.";
}

struct Layer {
    int slot;
    std::string name;
    std::uint32_t faceCount;
};

// Every slot not listed must be empty; no slot may keep hasTexture (no texture is loadable).
void ExpectLayers(const FaceModel& model, const std::vector<Layer>& expected) {
    for (int i = 0; i < MaxLayers; ++i) {
        const ModelLayer& layer = model.layers[i];
        Layer want{i, "", 0};
        for (const Layer& e : expected)
            if (e.slot == i) want = e;
        EXPECT_EQ(layer.name, want.name) << "slot " << i;
        EXPECT_EQ(layer.faceCount, want.faceCount) << "slot " << i;
        EXPECT_EQ(layer.faces.size(), layer.faceCount) << "slot " << i;
        EXPECT_EQ(layer.hasTexture, 0) << "slot " << i;
        EXPECT_EQ(layer.color[0] + layer.color[1] + layer.color[2] + layer.color[3], 0.0f);
    }
}

void ExpectVec(Vec3 actual, Vec3 expected, const char* what) {
    EXPECT_FLOAT_EQ(actual.x, expected.x) << what;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << what;
    EXPECT_FLOAT_EQ(actual.z, expected.z) << what;
}

void ExpectQuad(const Quad& actual, const Quad& expected) {
    ExpectVec(actual.c0, expected.c0, "c0");
    ExpectVec(actual.c1, expected.c1, "c1");
    ExpectVec(actual.c2, expected.c2, "c2");
    ExpectVec(actual.c3, expected.c3, "c3");
    ExpectVec(actual.normal, expected.normal, "normal");
}

// Runs in an empty scratch folder (no data/), with loadError down before and after, in
// Slovak unless a test says otherwise.
class FaceModelRead : public ::testing::Test {
protected:
    void SetUp() override {
        loadError = 0;
        englishText = TextLanguage::Slovak;
    }
    void TearDown() override {
        loadError = 0;
        englishText = TextLanguage::English;
    }

    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(name, std::ios::binary) << text;
        return scratch.path() + "/" + name;
    }

    ScratchDirectory scratch;
    MessageRecorder messages;
};

std::string Face(const std::string& layer) {
    return "0\n3DFACE\n8\n" + layer +
           "\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n12\n1\n22\n1\n32\n0\n13\n0\n23\n1\n33\n0\n";
}

// "L<i><suffix>", built by appending (GCC 12 warns falsely on "L" + std::to_string(i)).
std::string LayerName(int i, const char* suffix = "") {
    std::string name = "L";
    name += std::to_string(i);
    name += suffix;
    return name;
}

std::string FileOf(const std::string& entities) {
    return "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

// --- Outcomes per file: loadError, messages and the slots ----------------------------------

struct ReadCase {
    const char* label;
    const char* fixture;
    int loadError;
    std::vector<Box> messages;
    std::vector<Layer> layers;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.label; }

class FaceModelReadCases : public FaceModelRead, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(FaceModelReadCases, GivesTheSlotsAndMessages) {
    const ReadCase& c = GetParam();
    const std::string path = FixturePath(std::string("dxf/") + c.fixture);
    FaceModel model(path.c_str());
    EXPECT_EQ(loadError, c.loadError);
    std::vector<std::string> expected;
    for (const Box box : c.messages) expected.push_back(box(path));
    EXPECT_EQ(messages.Lines(), expected);
    ExpectLayers(model, c.layers);
}

INSTANTIATE_TEST_SUITE_P(
    Files, FaceModelReadCases,
    ::testing::Values(
        ReadCase{"LayerZeroHasNoTextureAndNoMessage", "layer_0.dxf", 0, {}, {{0, "0", 1}}},
        // Faces without a layer share the first slot without a name; a new name takes the
        // first slot without faces, so it never lands in the shared one.
        ReadCase{"FacesWithoutLayerShareTheFirstUnnamedSlot", "no_layer.dxf", 0, {},
                 {{0, "0", 1}, {1, "", 2}, {2, "x", 1}}},
        ReadCase{"LayerNamesAreCaseSensitive", "wall_case.dxf", 0, {},
                 {{0, "Wall", 2}, {1, "wall", 1}}},
        ReadCase{"OnlyTheFirstDotCountsForTheExtension", "two_dots.dxf", 0, {},
                 {{0, "a.b.jpg", 1}}},
        ReadCase{"PaddedCodesAndCrLfLineEnds", "crlf_padded.dxf", 0, {}, {{0, "Wall", 1}}},
        ReadCase{"CommentGroupFirstIsABadStart", "comment_first.dxf", 1, {BadStart}, {}},
        ReadCase{"SecondLineNotSectionIsABadStart", "not_section.dxf", 1, {BadStart}, {}},
        ReadCase{"EmptyFileEndsEarly", "empty.dxf", 1, {EarlyEnd}, {}},
        ReadCase{"FileEndingOnLineOneEndsEarly", "only_header.dxf", 1, {EarlyEnd}, {}},
        // The unfinished face is dropped and no texture is tried (data/wall.bmp would give a
        // message of its own here).
        ReadCase{"FileEndingInsideAFaceDropsIt", "truncated.dxf", 1, {EarlyEnd},
                 {{0, "wall_bmp", 0}}},
        // Handles 8 and 10, layers named 10 and 8, and TEXT values EOF, 3DFACE and 10, all
        // written by ezdxf: read as pairs, none of them is taken for a code or a marker.
        ReadCase{"ValuesThatReadLikeCodesAreValues", "ezdxf_handles.dxf", 0, {},
                 {{0, "10", 1}, {1, "8", 1}, {2, "0", 1}}}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return info.param.label; });

// --- Geometry: corners in file order, normal (c1 - c0) x (c2 - c1) -------------------------

struct GeometryCase {
    const char* label;
    const char* fixture;
    int slot;
    int face;
    Quad quad;
};

void PrintTo(const GeometryCase& c, std::ostream* os) { *os << c.label; }

class FaceModelGeometry : public FaceModelRead, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(FaceModelGeometry, KeepsCornersAndNormal) {
    const GeometryCase& c = GetParam();
    FaceModel model(FixturePath(std::string("dxf/") + c.fixture).c_str());
    EXPECT_EQ(loadError, 0);
    EXPECT_TRUE(messages.Lines().empty());
    ASSERT_LT(static_cast<std::size_t>(c.face), model.layers[c.slot].faces.size());
    ExpectQuad(model.layers[c.slot].faces[c.face], c.quad);
}

INSTANTIATE_TEST_SUITE_P(
    Files, FaceModelGeometry,
    ::testing::Values(
        GeometryCase{"ReversedCornersPointTheNormalBack", "reversed.dxf", 0, 0,
                     {{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, -1}}},
        GeometryCase{"CollinearCornersGiveAZeroNormal", "collinear.dxf", 0, 0,
                     {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {0, 1, 0}, {0, 0, 0}}},
        GeometryCase{"TriangleRepeatsTheThirdCorner", "triangle.dxf", 0, 0,
                     {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, 1}}},
        GeometryCase{"PaddedCodesAndCrLfLineEnds", "crlf_padded.dxf", 0, 0,
                     {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}}},
        // 1.5e2, " -.5", "+2.5E-1", "1e", "abc", "7 ", "1.5e2x", "", "\t3.", "-0", "1E+1", "0"
        GeometryCase{"ValuesReadAsDecimalReals", "exponent.dxf", 0, 0,
                     {{150, -0.5f, 0.25f}, {1, 0, 7}, {150, 0, 3}, {0, 10, 0},
                      Normalized(Cross(Vec3{-149, 0.5f, 6.75f}, Vec3{149, 0, -4}))}},
        GeometryCase{"HandleEightFace", "ezdxf_handles.dxf", 0, 0,
                     {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}}},
        GeometryCase{"HandleTenFace", "ezdxf_handles.dxf", 1, 0,
                     {{0, 0, 2}, {0, 1, 2}, {1, 1, 2}, {1, 0, 2}, {0, 0, -1}}},
        GeometryCase{"FaceAfterTextEof", "ezdxf_handles.dxf", 2, 0,
                     {{0, 0, 5}, {2, 0, 5}, {0, 3, 5}, {0, 3, 5}, {0, 0, 1}}}),
    [](const ::testing::TestParamInfo<GeometryCase>& info) { return info.param.label; });

// --- Cases built in the test ----------------------------------------------------------------

TEST_F(FaceModelRead, MissingFileRaisesTheFlagAndNamesItself) {
    const std::string path = scratch.path() + "/none.dxf";
    FaceModel model(path.c_str());
    EXPECT_EQ(loadError, 1);
    EXPECT_EQ(messages.Lines(),
              One(Refused(path, std::string("Súbor sa nedá otvoriť (") +
                                    std::strerror(ENOENT) + ").")));
    ExpectLayers(model, {});
}

TEST_F(FaceModelRead, ModelLoadedWhileTheFlagIsUpStaysEmpty) {
    loadError = 1;
    FaceModel model(FixturePath("dxf/layer_0.dxf").c_str());
    EXPECT_EQ(loadError, 1);
    EXPECT_TRUE(messages.Lines().empty());
    ExpectLayers(model, {});
}

TEST_F(FaceModelRead, HundredFiftyLayersFitAndTheNextFails) {
    std::string entities;
    std::vector<Layer> expected;
    for (int i = 0; i < MaxLayers; ++i) {
        const std::string name = LayerName(i);
        entities += Face(name);
        expected.push_back({i, name, 1});
    }
    {
        FaceModel model(Write("full.dxf", FileOf(entities)).c_str());
        EXPECT_EQ(loadError, 0);
        EXPECT_TRUE(messages.Lines().empty());
        ExpectLayers(model, expected);
    }
    // A 151st name fails before its face is read; the names look like textures, so a
    // texture load attempted after the failure would show in the messages.
    entities.clear();
    for (int i = 0; i <= MaxLayers; ++i) entities += Face(LayerName(i, "_bmp"));
    const std::string over = Write("over.dxf", FileOf(entities));
    FaceModel model(over.c_str());
    EXPECT_EQ(loadError, 1);
    EXPECT_EQ(messages.Lines(), One(NoSlot(over)));
    EXPECT_EQ(model.layers[MaxLayers - 1].name, "L149_bmp");
    EXPECT_EQ(model.layers[MaxLayers - 1].faceCount, 1u);
    for (const ModelLayer& layer : model.layers) EXPECT_EQ(layer.hasTexture, 0);
}

TEST_F(FaceModelRead, SlotsGivenALayerNameAreNamedAndTheSharedUnnamedOneIsNot) {
    FaceModel model(FixturePath("dxf/no_layer.dxf").c_str());
    ASSERT_EQ(loadError, 0);
    EXPECT_TRUE(model.layers[0].named) << "layer 0";
    EXPECT_FALSE(model.layers[1].named) << "the faces without a layer";
    EXPECT_TRUE(model.layers[2].named) << "layer x";
    EXPECT_FALSE(model.layers[3].named) << "an empty slot";
    for (const ModelLayer& layer : model.layers) EXPECT_EQ(layer.hasTexture, 0);
}

TEST_F(FaceModelRead, FaceWithoutLayerFailsWhenEverySlotIsNamed) {
    std::string entities;
    for (int i = 0; i < MaxLayers; ++i) entities += Face(LayerName(i));
    entities += "0\n3DFACE\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n12\n1\n22\n1\n32\n0\n"
                "13\n0\n23\n1\n33\n0\n";
    const std::string path = Write("unnamed.dxf", FileOf(entities));
    FaceModel model(path.c_str());
    EXPECT_EQ(loadError, 1);
    EXPECT_EQ(messages.Lines(), One(NoSlot(path)));
}

TEST_F(FaceModelRead, LongLayerNamesAreKeptWhole) {
    const std::string name40(40, 'n');
    const std::string name150 = std::string(120, 'm') + " with spaces" + std::string(30, 'k');
    FaceModel model(Write("long.dxf", FileOf(Face(name40) + Face(name150) + Face(name40))).c_str());
    EXPECT_EQ(loadError, 0);
    EXPECT_TRUE(messages.Lines().empty());
    ExpectLayers(model, {{0, name40, 2}, {1, std::string(120, 'm') + "withspaces" + std::string(30, 'k'), 1}});
}

TEST_F(FaceModelRead, LongTextValueDoesNotShiftThePairs) {
    // A TEXT entity whose value is longer than a line piece, and whose pieces would read
    // as codes and values.
    const std::string entities = "0\nTEXT\n1\n" + std::string(99, 'x') + "0\n" + Face("0");
    FaceModel model(Write("text.dxf", FileOf(entities)).c_str());
    EXPECT_EQ(loadError, 0);
    EXPECT_TRUE(messages.Lines().empty());
    ExpectLayers(model, {{0, "0", 1}});
}

// --- Long lines: every value is read from its whole line -----------------------------------

std::string FaceWith(const std::string& layerLine, const std::string& x0Line) {
    return "0\n3DFACE\n8\n" + layerLine + "\n10\n" + x0Line +
           "\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n12\n1\n22\n1\n32\n0\n13\n0\n23\n1\n33\n0\n";
}

TEST_F(FaceModelRead, LongLinesAreReadWhole) {
    struct Case {
        const char* label;
        std::string layerLine;
        std::string x0Line;
        std::string layer;
        float x0;
    };
    const std::string zeros40(40, '0');
    const std::vector<Case> cases = {
        {"31 characters with an exponent", "0", "-1.234567890123456789012345e+02", "0", -123.456789f},
        {"a fraction whose digits come late", "0", "0." + std::string(30, '0') + "125", "0", 1.25e-31f},
        {"digits beyond 28 characters", "0", "1" + zeros40 + "e-40", "0", 1.0f},
        {"an exponent beyond 28 characters", "0", "2.5" + std::string(30, '0') + "e1", "0", 25.0f},
        {"leading spaces beyond 28 characters", "0", std::string(30, ' ') + "2.5", "0", 2.5f},
        {"a value of 4096 characters, the longest line", "0", "3." + std::string(4093, '0') + "7", "0", 3.0f},
        {"4096 characters and CR LF", "0", "3." + std::string(4093, '0') + "7\r", "0", 3.0f},
        {"CR LF after a long value", "0", "-0." + std::string(30, '0') + "5e31\r", "0", -5.0f},
        {"a layer name line of 300 characters", std::string(150, 'a') + std::string(150, ' ') + "b",
         "4", std::string(150, 'a') + "b", 4.0f},
    };
    for (const Case& c : cases) {
        loadError = 0;
        messages.Clear();
        const FaceModel model(Write("long.dxf", FileOf(FaceWith(c.layerLine, c.x0Line))).c_str());
        EXPECT_EQ(loadError, 0) << c.label;
        EXPECT_TRUE(messages.Lines().empty()) << c.label;
        EXPECT_EQ(model.layers[0].name, c.layer) << c.label;
        ASSERT_EQ(model.layers[0].faces.size(), 1u) << c.label;
        const Quad& face = model.layers[0].faces[0];
        EXPECT_FLOAT_EQ(face.c0.x, c.x0) << c.label;
        // The values after it keep their places.
        ExpectVec(face.c1, {1, 0, 0}, c.label);
        ExpectVec(face.c3, {0, 1, 0}, c.label);
    }
}

// The largest float is kept; a value beyond it, even one that would round to it, reads as 0.
TEST_F(FaceModelRead, ValuesBeyondTheRangeOfFloatReadAsZero) {
    struct Case {
        const char* line;
        float x0;
    };
    const std::vector<Case> cases = {
        {"3.4028234663852886e38", 3.40282347e38f},
        {"-3.4028234663852886e38", -3.40282347e38f},
        {"3.4028235e38", 0.0f},
        {"-1e39", 0.0f},
    };
    for (const Case& c : cases) {
        loadError = 0;
        const FaceModel model(Write("range.dxf", FileOf(FaceWith("0", c.line))).c_str());
        EXPECT_EQ(loadError, 0) << c.line;
        ASSERT_EQ(model.layers[0].faces.size(), 1u) << c.line;
        EXPECT_FLOAT_EQ(model.layers[0].faces[0].c0.x, c.x0) << c.line;
    }
}

TEST_F(FaceModelRead, FirstLineIsReadWholeAsTheHeaderCode) {
    struct Case {
        std::string line;
        bool goodStart;
    };
    const std::vector<Case> cases = {
        {"0", true},
        {std::string(12, ' ') + "0", true},
        {std::string(20, '0'), true},
        {std::string("0").append(20, ' '), true},
        {std::string(8, ' ') + "1", false},
        {"000000001", false},
        {"99999999999999999999", false},
        {"-00000000004294967296", false},
    };
    const std::string start = "0\nSECTION\n";
    const std::string afterStart = FileOf(Face("0")).substr(start.size());
    for (const Case& c : cases) {
        loadError = 0;
        messages.Clear();
        std::string text = c.line;  // appended: GCC 12 warns falsely on a + chain here
        text += "\nSECTION\n";
        text += afterStart;
        const std::string path = Write("header.dxf", text);
        const FaceModel model(path.c_str());
        EXPECT_EQ(loadError, c.goodStart ? 0 : 1) << "'" << c.line << "'";
        EXPECT_EQ(messages.Lines(), c.goodStart ? std::vector<std::string>{} : One(BadStart(path)))
            << "'" << c.line << "'";
    }
}

// --- A model file that cannot be had names itself in its box ------------------------------

TEST_F(FaceModelRead, FileThatCannotBeOpenedIsNamedInItsBoxAndNowhereElse) {
    std::filesystem::create_directory("folder.dxf");
    struct Case {
        std::string path;
        std::string why;  // after the path
    };
    const std::string cannotOpen = "Súbor sa nedá otvoriť (";
    const std::string notRegular = "Nie je to obyčajný súbor.";
    const std::string folder = scratch.path() + "/folder.dxf";
    const std::vector<Case> cases = {
        {scratch.path() + "/none.dxf", cannotOpen + std::strerror(ENOENT) + ")."},
#ifdef _WIN32
        // Windows will not open a folder as a file at all.
        {folder, cannotOpen + std::strerror(EACCES) + ")."},
#else
        // Names that are no regular file are not even read: a FIFO without a writer would
        // hold the open, /dev/zero would be one endless line.
        {folder, notRegular},
        {scratch.path() + "/fifo.dxf", notRegular},
        {scratch.path() + "/zero.dxf", notRegular},
#endif
    };
#ifndef _WIN32
    ASSERT_EQ(mkfifo("fifo.dxf", 0600), 0);
    std::filesystem::create_symlink("/dev/zero", "zero.dxf");
#endif
    for (const Case& c : cases) {
        loadError = 0;
        messages.Clear();
        ::testing::internal::CaptureStderr();
        { const FaceModel model(c.path.c_str()); }
        const std::string written = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(loadError, 1) << c.path;
        EXPECT_EQ(messages.Lines(), One(Refused(c.path, c.why))) << c.path;
        EXPECT_EQ(written, Refused(c.path, c.why) + "\n") << "only the box's own line";
    }
}

// A line longer than 4096 bytes (its line end aside) refuses the model: its box names the file
// and the line, and no texture is loaded.
TEST_F(FaceModelRead, LineLongerThan4096BytesRefusesTheModelNamingFileAndLine) {
    struct Case {
        const char* label;
        std::string text;
        std::uint64_t line;
    };
    const std::string longLine(4097, '1');
    const std::vector<Case> cases = {
        {"the first line", longLine + "\nSECTION\n", 1},
        {"a value in a face", FileOf(Face("a_bmp") + FaceWith("b_bmp", longLine)), 4 + 28 + 6},
        {"a layer name", FileOf(FaceWith(std::string(4097, 'n'), "0")), 8},
        {"a line that never ends", "0\nSECTION\n" + std::string(100000, ' '), 3},
    };
    for (const Case& c : cases) {
        loadError = 0;
        messages.Clear();
        const std::string path = Write("long.dxf", c.text);
        { const FaceModel model(path.c_str()); }
        EXPECT_EQ(loadError, 1) << c.label;
        EXPECT_EQ(messages.Lines(),
                  One(Refused(path, "Riadok " + std::to_string(c.line) + " je dlhsi ako 4096 bajtov.")))
            << c.label;
    }
}

// The faces are charged to the load budget as their arrays grow (4 faces, then doubling; while
// an array moves, the old and the new one count): a model whose faces need more than is left
// is refused at the face that would not fit, naming the file and the line.
TEST_F(FaceModelRead, FacesBeyondWhatTheLoadBudgetHasLeftRefuseTheModel) {
    std::string entities;
    for (int i = 0; i < 5; ++i) entities += Face("0");
    const std::string path = Write("five.dxf", FileOf(entities));
    // The fifth face grows the array from 4 to 8 faces while the 4 are still held.
    const std::uint64_t needed = (4 + 8) * sizeof(Quad);
    for (const std::uint64_t left : {needed, needed - 1}) {
        loadError = 0;
        const LoadScope scene;
        ASSERT_TRUE(ChargeLoadBytes(MaxLoadBytes - left));
        messages.Clear();
        const FaceModel model(path.c_str());
        if (left == needed) {
            EXPECT_EQ(loadError, 0);
            EXPECT_TRUE(messages.Lines().empty());
            EXPECT_EQ(model.layers[0].faceCount, 5u);
            // What the faces keep stays charged for the rest of the scene's loading.
            EXPECT_EQ(LoadBytesLeft(), left - 8 * sizeof(Quad));
        } else {
            EXPECT_EQ(loadError, 1);
            EXPECT_EQ(messages.Lines(),
                      One(Refused(path, "Riadok " + std::to_string(4 + 5 * 28) +
                                            ": model potrebuje viac pamate, nez smie nacitanie zabrat.")));
            EXPECT_EQ(model.layers[0].faceCount, 4u);
        }
    }
}

TEST_F(FaceModelRead, ReadableFileWritesNothingToStandardError) {
    ::testing::internal::CaptureStderr();
    { const FaceModel model(FixturePath("dxf/layer_0.dxf").c_str()); }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(loadError, 0);
}

TEST_F(FaceModelRead, FileEndingBetweenEntitiesKeepsItsFaces) {
    const std::string path = Write("open.dxf", "0\nSECTION\n2\nENTITIES\n" + Face("0") + Face("1") + "0\n");
    FaceModel model(path.c_str());
    EXPECT_EQ(loadError, 1);
    EXPECT_EQ(messages.Lines(), One(EarlyEnd(path)));
    ExpectLayers(model, {{0, "0", 1}, {1, "1", 1}});
}

TEST_F(FaceModelRead, FacesAfterEofAreNotRead) {
    FaceModel model(Write("after.dxf", FileOf(Face("0")) + Face("1")).c_str());
    EXPECT_EQ(loadError, 0);
    ExpectLayers(model, {{0, "0", 1}});
}

TEST_F(FaceModelRead, AFailureLeavesTheFlagUpForLaterModels) {
    FaceModel failed(FixturePath("dxf/empty.dxf").c_str());
    FaceModel later(FixturePath("dxf/layer_0.dxf").c_str());
    EXPECT_EQ(loadError, 1);
    EXPECT_EQ(messages.Lines(), One(EarlyEnd(FixturePath("dxf/empty.dxf"))));
    ExpectLayers(later, {});
}

// In English every failure is one box too: the file, what is wrong, what to do.
TEST_F(FaceModelRead, EveryFailureInEnglishIsOneBoxWithTheFileTheFaultAndTheRemedy) {
    englishText = TextLanguage::English;
    std::string layers;
    for (int i = 0; i <= MaxLayers; ++i) layers += Face(LayerName(i));
    struct Case {
        const char* label;
        std::optional<std::string> text;  // none: the file does not exist
        std::string why;
    };
    const std::vector<Case> cases = {
        {"missing", std::nullopt, std::string("the file cannot be opened (") + std::strerror(ENOENT) + ")."},
        {"empty", "", "the file is empty."},
        {"ends on line one", "0\n", "the file ends too early, after line 1."},
        {"no EOF", "0\nSECTION\n2\nENTITIES\n" + Face("0"), "the file ends too early, after line 32."},
        {"bad start", "999\nnote\n0\nSECTION\n", "it does not begin as a DXF file does (a line 0, then SECTION)."},
        {"151 layers", FileOf(layers), "it has more than 150 layers."},
        {"long line", std::string(4097, '0') + "\nSECTION\n", "line 1 is longer than 4096 bytes."},
    };
    for (const Case& c : cases) {
        loadError = 0;
        messages.Clear();
        const std::string path = c.text ? Write("model.dxf", *c.text) : scratch.path() + "/none.dxf";
        { const FaceModel model(path.c_str()); }
        EXPECT_EQ(loadError, 1) << c.label;
        EXPECT_EQ(messages.Lines(), One(InEnglish(path, c.why))) << c.label;
    }
}

}  // namespace
