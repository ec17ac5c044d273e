// FaceModel with a real GL context: layer textures made from data/, what Draw sends (read
// back in feedback mode), the texturing state it leaves, and the textures it deletes.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "assets/FaceModel.h"
#include "assets/LoadBudget.h"
#include "state/Globals.h"
#include "tests/support/TestSupport.h"

namespace {

using testing_support::FixturePath;
using testing_support::MessageRecorder;
using testing_support::ScratchDirectory;

namespace fs = std::filesystem;

// A model's box names its file; "{model}" in an expected line stands for the file's path.
const std::string EarlyEnd = "Chyba: {model}: Predcasny koniec suboru.";
std::string ForModel(std::string line, const std::string& path) {
    const std::size_t at = line.find("{model}");
    if (at != std::string::npos) line.replace(at, std::strlen("{model}"), path);
    return line;
}

std::string Dxf(const char* name) { return FixturePath(std::string("dxf/") + name); }

// A GL context and a scratch working directory with an empty data/ folder; loadError is
// down before and after each test. The texts are Slovak unless a test says otherwise.
class FaceModelGl : public testing_support::GlTest {
protected:
    FaceModelGl() { fs::create_directory("data"); }
    void SetUp() override {
        GlTest::SetUp();
        loadError = 0;
        englishText = TextLanguage::Slovak;
    }
    void TearDown() override {
        loadError = 0;
        englishText = TextLanguage::English;
        GlTest::TearDown();
    }

    ScratchDirectory scratch;
    MessageRecorder messages;
};

// --- Layer textures ------------------------------------------------------------------------

struct Placed {
    const char* fixture;  // under tests/fixtures/dxf/
    const char* path;     // relative to the scratch folder
};

struct Layer {
    int slot;
    std::string name;
    std::uint32_t faceCount;
    bool textured;
};

struct TextureCase {
    const char* label;
    const char* dxf;
    std::vector<Placed> files;
    int loadError;
    std::vector<std::string> messages;
    std::vector<Layer> layers;
};

void PrintTo(const TextureCase& c, std::ostream* os) { *os << c.label; }

class FaceModelTextures : public FaceModelGl, public ::testing::WithParamInterface<TextureCase> {};

TEST_P(FaceModelTextures, LoadsTheTexturesItsLayersName) {
    const TextureCase& c = GetParam();
    for (const Placed& file : c.files) {
        const fs::path folder = fs::path(file.path).parent_path();
        if (!folder.empty()) fs::create_directories(folder);
#ifdef _WIN32
        // `\` separates folders here too: data/sub\x.bmp is data/sub/x.bmp, copied already.
        if (fs::exists(file.path)) continue;
#endif
        fs::copy_file(Dxf(file.fixture), file.path);
    }
    FaceModel model(Dxf(c.dxf).c_str());
    EXPECT_EQ(loadError, c.loadError);
    std::vector<std::string> expected;
    for (const std::string& line : c.messages) expected.push_back(ForModel(line, Dxf(c.dxf)));
    EXPECT_EQ(messages.Lines(), expected);
    for (int i = 0; i < MaxLayers; ++i) {
        const ModelLayer& layer = model.layers[i];
        Layer want{i, "", 0, false};
        for (const Layer& e : c.layers)
            if (e.slot == i) want = e;
        EXPECT_EQ(layer.name, want.name) << "slot " << i;
        EXPECT_EQ(layer.faceCount, want.faceCount) << "slot " << i;
        EXPECT_EQ(layer.hasTexture != 0, want.textured) << "slot " << i;
        if (want.textured) {
            EXPECT_TRUE(glIsTexture(layer.texture)) << "slot " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, FaceModelTextures,
    ::testing::Values(
        TextureCase{"WallBmpLayerIsTexturedFromDataWallBmp", "one_face.dxf",
                    {{"wall.bmp", "data/wall.bmp"}}, 0, {}, {{0, "wall.bmp", 1, true}}},
        TextureCase{"SpacesLeaveTheLayerName", "spaced_name.dxf",
                    {{"tile.jpg", "data/mywall.jpg"}}, 0, {}, {{0, "mywall.jpg", 1, true}}},
        // A missing texture clears the flag and the faces draw untextured; the texture
        // loader's own message is all the user sees, the model adds none.
        TextureCase{"MissingTextureFileLeavesTheLayerUntextured", "one_face.dxf", {}, 0,
                    {"data/wall.bmp: Chyba načítania obrázka."},
                    {{0, "wall.bmp", 1, false}}},
        TextureCase{"FileWithoutEofKeepsFacesAndLoadsTextures", "no_eof.dxf",
                    {{"wall.bmp", "data/wall.bmp"}}, 1, {EarlyEnd}, {{0, "wall.bmp", 1, true}}},
        TextureCase{"FileEndingInsideAFaceLoadsNoTexture", "truncated.dxf",
                    {{"wall.bmp", "data/wall.bmp"}}, 1, {EarlyEnd}, {{0, "wall_bmp", 0, false}}},
        // Every file the names could reach exists; only the plain name inside data/ is used.
        TextureCase{"LayerNamesNeverLeaveData", "escape.dxf",
                    {{"wall.bmp", "data/x.bmp"},
                     {"wall.bmp", "x.bmp"},
                     {"wall.bmp", "data/sub/x.bmp"},
                     {"wall.bmp", "data/sub\\x.bmp"}},
                    0, {},
                    {{0, "x.bmp", 1, true},
                     {1, "../x.bmp", 1, false},
                     {2, "sub/x.bmp", 1, false},
                     {3, "sub\\x.bmp", 1, false},
                     {4, "..", 1, false}}}),
    [](const ::testing::TestParamInfo<TextureCase>& info) { return info.param.label; });

TEST_F(FaceModelGl, ModelLoadedWhileTheFlagIsUpMakesNoTexture) {
    fs::copy_file(Dxf("wall.bmp"), "data/wall.bmp");
    loadError = 1;
    FaceModel model(Dxf("one_face.dxf").c_str());
    EXPECT_EQ(loadError, 1);
    EXPECT_TRUE(messages.Lines().empty());
    for (const ModelLayer& layer : model.layers) {
        EXPECT_EQ(layer.faceCount, 0u);
        EXPECT_EQ(layer.hasTexture, 0);
    }
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
}

TEST_F(FaceModelGl, DestructionDeletesTheLayerTextures) {
    fs::copy_file(Dxf("wall.bmp"), "data/wall.bmp");
    GLuint texture = 0;
    {
        FaceModel model(Dxf("one_face.dxf").c_str());
        ASSERT_TRUE(model.layers[0].hasTexture);
        texture = model.layers[0].texture;
        ASSERT_TRUE(glIsTexture(texture));
    }
    EXPECT_FALSE(glIsTexture(texture));
}

// The models of one loading (one LoadScope, as the scene opens) share a picture they name:
// it is read once, they hold one texture, and it lives until the last of them is gone.
// Models loaded apart read it each for itself.
TEST_F(FaceModelGl, ModelsOfOneLoadingShareALayerTextureReadOnce) {
    fs::copy_file(Dxf("wall.bmp"), "data/wall.bmp");
    GLuint shared = 0;
    {
        const LoadScope scene;
        auto first = std::make_unique<FaceModel>(Dxf("one_face.dxf").c_str());
        const FaceModel second(Dxf("one_face.dxf").c_str());
        ASSERT_TRUE(first->layers[0].hasTexture && second.layers[0].hasTexture);
        shared = second.layers[0].texture;
        EXPECT_EQ(first->layers[0].texture, shared);
        first.reset();
        EXPECT_TRUE(glIsTexture(shared));
    }
    EXPECT_FALSE(glIsTexture(shared));

    const FaceModel apart(Dxf("one_face.dxf").c_str());
    const FaceModel other(Dxf("one_face.dxf").c_str());
    ASSERT_TRUE(apart.layers[0].hasTexture && other.layers[0].hasTexture);
    EXPECT_NE(apart.layers[0].texture, other.layers[0].texture);
    EXPECT_EQ(loadError, 0);
}

// A picture that cannot be read is tried once in one loading: its box comes once.
TEST_F(FaceModelGl, UnreadableLayerPictureOfOneLoadingIsReportedOnce) {
    std::ofstream("data/wall.bmp").close();  // empty
    const std::vector<std::string> once = {
        "data/wall.bmp: Chyba na\xc4\x8d\xc3\xadtania obr\xc3\xa1zka. Failed to open DIB file "
        "data/wall.bmp."};
    {
        const LoadScope scene;
        const FaceModel first(Dxf("one_face.dxf").c_str());
        const FaceModel second(Dxf("one_face.dxf").c_str());
        EXPECT_FALSE(first.layers[0].hasTexture || second.layers[0].hasTexture);
        EXPECT_EQ(messages.Lines(), once);
    }
    messages.Clear();
    { const FaceModel again(Dxf("one_face.dxf").c_str()); }  // a later loading tries again
    EXPECT_EQ(messages.Lines(), once);
    EXPECT_EQ(loadError, 0);
}

// A layer name reaches the messages converted once: written in UTF-8 or in Windows-1250, the
// path shows as it was written; a name that is neither shows its bytes. In either language.
TEST_F(FaceModelGl, LayerNamesInMessagesShowAsWritten) {
    struct Case {
        std::string layer;  // as the DXF file holds it
        std::string path;   // as standard error shows it
    };
    const std::vector<Case> cases = {
        {"\xc5\xbelt\xc3\xbd_bmp", "data/\xc5\xbelt\xc3\xbd.bmp"},  // UTF-8
        {"\x9elt\xfd_bmp", "data/\xc5\xbelt\xc3\xbd.bmp"},            // Windows-1250
        {"plain_bmp", "data/plain.bmp"},
    };
    const std::string cannotOpen =
        std::string(": the file cannot be opened (") + std::strerror(ENOENT) +
        "). Put a readable BMP image there, or copy data/ again from the program's package.";
    for (const TextLanguage language : {TextLanguage::Slovak, TextLanguage::English}) {
        englishText = language;
        for (const Case& c : cases) {
            messages.Clear();
            std::ofstream("layer.dxf", std::ios::binary)
                << "0\nSECTION\n2\nENTITIES\n0\n3DFACE\n8\n" << c.layer
                << "\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n12\n1\n22\n1\n32\n0\n13\n0\n23\n1\n33\n0\n"
                   "0\nENDSEC\n0\nEOF\n";
            { const FaceModel model("layer.dxf"); }
            const std::string line =
                language == TextLanguage::English
                    ? "Picture not loaded: " + c.path + cannotOpen
                    : c.path + ": Chyba na\xc4\x8d\xc3\xadtania obr\xc3\xa1zka.";
            EXPECT_EQ(messages.Lines(), std::vector<std::string>{line}) << c.layer;
        }
    }
}

// --- Drawing -------------------------------------------------------------------------------

struct FedVertex {
    float x, y, s, t;
};
using Polygon = std::vector<FedVertex>;

std::ostream& operator<<(std::ostream& out, const FedVertex& v) {
    return out << "(" << v.x << ", " << v.y << "; " << v.s << ", " << v.t << ")";
}

// Feedback values are computed by the GL in float: window coordinates through the modelview,
// projection and viewport transforms, texture coordinates through the texture matrix. They
// may miss the exact value by a few units in the last place (about 1e-5 at 100 pixels); a
// thousandth of a pixel, or of the texture, allows for that and no real fault hides in it.
constexpr float FeedbackTolerance = 1e-3f;

bool Near(const FedVertex& a, const FedVertex& b) {
    return std::fabs(a.x - b.x) <= FeedbackTolerance && std::fabs(a.y - b.y) <= FeedbackTolerance &&
           std::fabs(a.s - b.s) <= FeedbackTolerance && std::fabs(a.t - b.t) <= FeedbackTolerance;
}

// Draws in feedback mode under an orthographic projection of model units to pixels x 100,
// and returns the polygons with window x, y and texture s, t per vertex.
std::vector<Polygon> Feedback(const FaceModel& model, bool textured) {
    std::vector<GLfloat> buffer(4096);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 800, 0, 600, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScalef(100, 100, 100);
    model.Draw(textured);
    const GLint count = glRenderMode(GL_RENDER);

    std::vector<Polygon> polygons;
    constexpr int VertexFloats = 3 + 4 + 4;  // window x, y, z; colour; texture s, t, r, q
    for (GLint i = 0; i < count;) {
        const GLint token = static_cast<GLint>(buffer[i++]);
        if (token != GL_POLYGON_TOKEN) {
            ADD_FAILURE() << "unexpected feedback token " << token;
            break;
        }
        const GLint n = static_cast<GLint>(buffer[i++]);
        Polygon polygon;
        for (GLint v = 0; v < n; ++v, i += VertexFloats)
            polygon.push_back({buffer[i], buffer[i + 1], buffer[i + 7], buffer[i + 8]});
        polygons.push_back(polygon);
    }
    return polygons;
}

// Whether the polygon has the expected corners in any order, each within FeedbackTolerance.
::testing::AssertionResult SameCorners(const Polygon& actual, const Polygon& expected) {
    std::vector<bool> used(actual.size(), false);
    bool same = actual.size() == expected.size();
    for (const FedVertex& want : expected) {
        std::size_t i = 0;
        while (i < actual.size() && (used[i] || !Near(actual[i], want))) ++i;
        if (i == actual.size()) {
            same = false;
            break;
        }
        used[i] = true;
    }
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "corners " << ::testing::PrintToString(actual)
                                         << ", expected " << ::testing::PrintToString(expected);
}

TEST_F(FaceModelGl, FaceIsTwoTrianglesSplitAlongC0C2CarryingTheWholeTexture) {
    FaceModel model(Dxf("layer_0.dxf").c_str());  // corners (0,0,0) (1,0,0) (1,1,0) (0,1,0)
    const std::vector<Polygon> polygons = Feedback(model, true);
    const FedVertex c0{0, 0, 0, 0}, c1{100, 0, 1, 0}, c2{100, 100, 1, 1}, c3{0, 100, 0, 1};
    ASSERT_EQ(polygons.size(), 2u);
    EXPECT_TRUE(SameCorners(polygons[0], {c1, c0, c2}));
    EXPECT_TRUE(SameCorners(polygons[1], {c0, c2, c3}));
}

TEST_F(FaceModelGl, TriangleWithRepeatedCornerDrawsOneRealAndOneDegenerateTriangle) {
    FaceModel model(Dxf("triangle.dxf").c_str());  // (0,0,0) (1,0,0) (0,1,0) (0,1,0)
    const std::vector<Polygon> polygons = Feedback(model, false);
    ASSERT_EQ(polygons.size(), 2u);
    EXPECT_TRUE(SameCorners(polygons[0], {{100, 0, 1, 0}, {0, 0, 0, 0}, {0, 100, 1, 1}}));
    // The second triangle has two corners at c2 = c3 and no area.
    EXPECT_TRUE(SameCorners(polygons[1], {{0, 0, 0, 0}, {0, 100, 1, 1}, {0, 100, 0, 1}}));
}

TEST_F(FaceModelGl, TexturedDrawBindsTheLayerTextureAndLeavesTexturingOn) {
    fs::copy_file(Dxf("wall.bmp"), "data/wall.bmp");
    FaceModel model(Dxf("one_face.dxf").c_str());
    ASSERT_TRUE(model.layers[0].hasTexture);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    model.Draw(true);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), model.layers[0].texture);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    // The face's normal (0, 0, 1), computed by the model and read back as stored.
    constexpr float NormalTolerance = 1e-6f;
    GLfloat normal[3];
    glGetFloatv(GL_CURRENT_NORMAL, normal);
    EXPECT_NEAR(normal[0], 0.0f, NormalTolerance);
    EXPECT_NEAR(normal[1], 0.0f, NormalTolerance);
    EXPECT_NEAR(normal[2], 1.0f, NormalTolerance);

    model.Draw(false);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(FaceModelGl, UntexturedLayersKeepTheCurrentColourAndTexturedDrawEndsTexturingOn) {
    FaceModel model(Dxf("no_layer.dxf").c_str());
    glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
    glEnable(GL_TEXTURE_2D);
    model.Draw(true);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.25f);
    EXPECT_FLOAT_EQ(colour[1], 0.5f);
    EXPECT_FLOAT_EQ(colour[2], 0.75f);
}

TEST_F(FaceModelGl, EmptyModelDrawsNothingAndLeavesTexturingAsItWas) {
    loadError = 1;
    FaceModel model(Dxf("one_face.dxf").c_str());
    glEnable(GL_TEXTURE_2D);
    EXPECT_TRUE(Feedback(model, false).empty());
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
}

// --- The models of data/ ----------------------------------------------------------------

struct DataModel {
    const char* file;
    std::uint32_t faces;
};

class DataModels : public FaceModelGl, public ::testing::WithParamInterface<DataModel> {
protected:
    DataModels() { scratch.CopyData(); }
};

// The centre of a face's corners; a triangle (c3 = c2) counts c2 once.
Vec3 Centre(const Quad& q) {
    const bool triangle = q.c3.x == q.c2.x && q.c3.y == q.c2.y && q.c3.z == q.c2.z;
    return triangle ? (1.0f / 3) * (q.c0 + q.c1 + q.c2) : 0.25f * (q.c0 + q.c1 + q.c2 + q.c3);
}

TEST_P(DataModels, LoadCleanlyWithOutwardNormalsAndTheirTextures) {
    const DataModel& m = GetParam();
    FaceModel model((std::string("data/") + m.file).c_str());
    EXPECT_EQ(loadError, 0);
    EXPECT_TRUE(messages.Lines().empty());

    std::uint32_t faces = 0;
    Vec3 sum;
    for (const ModelLayer& layer : model.layers) {
        faces += layer.faceCount;
        for (const Quad& q : layer.faces) sum += Centre(q);
        // Every layer but 0 names a texture of data/, and it was found.
        if (layer.faceCount > 0 && layer.name != "0") {
            EXPECT_TRUE(layer.hasTexture) << m.file << " layer " << layer.name;
        }
    }
    EXPECT_EQ(faces, m.faces);
    const Vec3 centre = (1.0f / static_cast<float>(faces)) * sum;
    for (const ModelLayer& layer : model.layers) {
        for (const Quad& q : layer.faces) {
            const Vec3 out = Centre(q) - centre;
            EXPECT_NEAR(Length(q.normal), 1.0f, 1e-5f) << m.file;
            EXPECT_GT(q.normal.x * out.x + q.normal.y * out.y + q.normal.z * out.z, 0.0f) << m.file;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Data, DataModels,
                         ::testing::Values(DataModel{"6kriz.dxf", 30},
                                           DataModel{"Tetrahedron_4.dxf", 4},
                                           DataModel{"Hexahedron_6.dxf", 6},
                                           DataModel{"Octahedron_8.dxf", 8},
                                           DataModel{"Icosahedron_20.dxf", 20}),
                         [](const ::testing::TestParamInfo<DataModel>& info) {
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
