// Key V in the program's frame: the shadow technique turns from the room textures to cube maps,
// cube maps with PCF and back, the cube maps made on first need and kept for the scene; the
// choice outlives a new scene; a context without what the cube maps need refuses with one
// line on standard error and leaves everything as it was. The cube-map frames are checked
// against the ray-cast truth, which shares no code with them.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "scene/techniques/room_textures/RoomTextures.h"
#include "scene/techniques/TechniqueTable.h"
#include "scene/techniques/cube_maps/CubeMapShadows.h"
#include "scene/Scene.h"
#include "scene/SceneState.h"
#include "scene/truth/ShadowTruth.h"
#include "state/Globals.h"
#include "state/KeyInput.h"
#include "tests/support/TestSupport.h"

namespace {

// Standard error without the driver's own complaints: Mesa, told to offer a GLSL version it
// does not know, writes two lines of its own whenever the version is asked for.
std::string WithoutDriverLines(const std::string& written) {
    std::string kept;
    std::size_t start = 0;
    while (start < written.size()) {
        std::size_t end = written.find('\n', start);
        end = end == std::string::npos ? written.size() : end + 1;
        const std::string line = written.substr(start, end - start);
        if (line.rfind("Mesa ", 0) != 0 && line.rfind("Please report at ", 0) != 0) kept += line;
        start = end;
    }
    return kept;
}

class ShadowTechniqueTest : public testing_support::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        if (HasFatalFailure()) return;
        spinEnabled = 0;  // frames alike, for the truth
        CreateScene();
    }

    // Whether this context can have the cube maps at all, asked of a separate instance.
    bool CubeMapsOffered(std::string& whyNot) {
        CubeMapShadows probe;
        const bool offered = probe.Create(scene, whyNot);
        probe.Destroy();
        return offered;
    }

    std::vector<unsigned char> Frame() { return testing_support::DrawAndReadFrame(scene); }

    void PressV() { KeyTable['V'] = 1; }

    std::string ThirdRow() const { return scene.hudText; }  // the last row DrawStatistics built
};

TEST_F(ShadowTechniqueTest, VTurnsThroughTheTechniquesAndRoundAgain) {
    std::string whyNot;
    if (!CubeMapsOffered(whyNot)) GTEST_SKIP() << "no cube maps here: " << whyNot;
    Frame();
    EXPECT_EQ(shadowTechnique, RoomTexturesTechnique);
    EXPECT_EQ(scene.Technique(CubeMapsTechnique), nullptr) << "made before they are needed";
    EXPECT_EQ(ThirdRow(), "128 2 textures");

    const struct {
        TechniqueId technique;
        const char* row;
    } steps[] = {
        {CubeMapsTechnique, "128 2 cube maps"},
        {CubeMapsPcfTechnique, "128 2 cube maps PCF"},
        {RoomTexturesTechnique, "128 2 textures"},
        {CubeMapsTechnique, "128 2 cube maps"},
    };
    ::testing::internal::CaptureStderr();
    const ShadowTechnique* made = nullptr;
    for (const auto& step : steps) {
        PressV();
        Frame();
        EXPECT_EQ(shadowTechnique, step.technique);
        EXPECT_EQ(KeyTable['V'], 0) << "V acts once";
        EXPECT_EQ(ThirdRow(), step.row);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        ASSERT_NE(scene.Technique(CubeMapsTechnique), nullptr);
        if (made == nullptr) made = scene.Technique(CubeMapsTechnique);
        EXPECT_EQ(scene.Technique(CubeMapsTechnique), made) << "made once for the scene";
        // A held V does not turn further.
        Frame();
        EXPECT_EQ(shadowTechnique, step.technique);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// The room textures' frame is the same picture before and after a round of V.
TEST_F(ShadowTechniqueTest, BackAtTheTexturesTheFrameIsTodaysPicture) {
    std::string whyNot;
    if (!CubeMapsOffered(whyNot)) GTEST_SKIP() << "no cube maps here: " << whyNot;
    Frame();
    const std::vector<unsigned char> before = Frame();
    PressV();
    const std::vector<unsigned char> cubeMaps = Frame();
    for (int i = 0; i < 2; ++i) {
        PressV();
        Frame();
    }
    const std::vector<unsigned char> after = Frame();
    ASSERT_EQ(shadowTechnique, RoomTexturesTechnique);
    // Below the statistics rows (the frame rate changes).
    const std::size_t compared = static_cast<std::size_t>(screenWidth) * (screenHeight - 48) * 3;
    EXPECT_EQ(std::memcmp(before.data(), after.data(), compared), 0);
    EXPECT_NE(std::memcmp(before.data(), cubeMaps.data(), compared), 0)
        << "the cube maps drew the textures' picture";
}

TEST_F(ShadowTechniqueTest, TheChoiceOutlivesANewScene) {
    std::string whyNot;
    if (!CubeMapsOffered(whyNot)) GTEST_SKIP() << "no cube maps here: " << whyNot;
    PressV();
    Frame();
    PressV();
    Frame();
    ASSERT_EQ(shadowTechnique, CubeMapsPcfTechnique);

    scene.Destroy();  // as F1 does
    EXPECT_EQ(scene.Technique(CubeMapsPcfTechnique), nullptr);
    scene.Create();
    ASSERT_EQ(loadError, 0);
    EXPECT_EQ(scene.Technique(CubeMapsPcfTechnique), nullptr);
    EXPECT_EQ(shadowTechnique, CubeMapsPcfTechnique);
    ::testing::internal::CaptureStderr();
    Frame();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(scene.Technique(CubeMapsPcfTechnique), nullptr) << "the new scene's first frame makes them";
    EXPECT_EQ(ThirdRow(), "128 2 cube maps PCF");
}

// Run by gl.cube_maps_without_glsl, on a context that Mesa is told to give GLSL 1.10 only.
TEST_F(ShadowTechniqueTest, VIsRefusedWithoutGlsl120) {
    std::string whyNot;
    if (CubeMapsOffered(whyNot)) GTEST_SKIP() << "this context has the cube maps";
    Frame();
    const std::vector<unsigned char> before = Frame();
    ::testing::internal::CaptureStderr();
    PressV();
    const std::vector<unsigned char> after = Frame();
    const std::string written = WithoutDriverLines(::testing::internal::GetCapturedStderr());
    EXPECT_EQ(written, "cube maps are not available: " + whyNot + "\n");
    EXPECT_EQ(shadowTechnique, RoomTexturesTechnique);
    EXPECT_EQ(scene.Technique(CubeMapsTechnique), nullptr);
    EXPECT_EQ(KeyTable['V'], 0);
    EXPECT_EQ(ThirdRow(), "128 2 textures");
    // The line under the statistics says why; below it the picture is as it was.
    EXPECT_EQ(scene.status.text, "cube maps are not available here: " + whyNot);
    EXPECT_TRUE(scene.status.Shown(scene.clock));
    const std::size_t compared = static_cast<std::size_t>(screenWidth) * (screenHeight - 64) * 3;
    EXPECT_EQ(std::memcmp(before.data(), after.data(), compared), 0);
    // Again: one line each time, nothing else.
    ::testing::internal::CaptureStderr();
    PressV();
    Frame();
    EXPECT_EQ(WithoutDriverLines(::testing::internal::GetCapturedStderr()),
              "cube maps are not available: " + whyNot + "\n");
}

struct CubeTruthCase {
    const char* name;
    TechniqueId technique;
    int textureSize;
    std::vector<Vec3> lights;  // empty: the start lights
    double largestError;       // share of compared interior pixels
};

class CubeMapTruthTest : public ShadowTechniqueTest,
                         public ::testing::WithParamInterface<CubeTruthCase> {};

// The cube maps' frame through V shows the ray cast's levels away from the shadows' edges. The
// truth's interior margin is the reach of the shadow textures' filter, one texel; a cube texel
// lands wider on the room (a face spreads its side over 90 degrees), so a thin band along each
// edge that the truth counts as interior may fall otherwise: the bound allows that band, not a
// shadow or a level that is wrong, which would cover a large share.
TEST_P(CubeMapTruthTest, InteriorPixelsShowTheRayCastLevel) {
    const CubeTruthCase& c = GetParam();
    std::string whyNot;
    if (!CubeMapsOffered(whyNot)) GTEST_SKIP() << "no cube maps here: " << whyNot;
    shadowTextureSize = c.textureSize;
    if (!c.lights.empty()) SetLights(c.lights);
    scene.InitGL();
    while (shadowTechnique != c.technique) {
        PressV();
        Frame();
    }
    const std::vector<unsigned char> shot = Frame();
    const ShadowTruth truth =
        CastShadowTruth(scene, ProgramTruthView(screenWidth, screenHeight, shadowTextureSize));
    for (ObjectPlacement& o : objectPlacements) o.visible = -o.visible;
    const std::vector<unsigned char> empty = Frame();
    for (ObjectPlacement& o : objectPlacements) o.visible = -o.visible;

    const TruthComparison comparison = CompareWithTruth(truth, shot.data(), empty.data());
    std::printf("[ measure  ] %s: compared %ld, mismatched %ld (%.4f %%)\n", c.name,
                comparison.compared, comparison.mismatched, 100 * comparison.Error());
    EXPECT_GT(comparison.compared, 100000);
    EXPECT_LE(comparison.Error(), c.largestError);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, CubeMapTruthTest,
    ::testing::Values(
        CubeTruthCase{"HardAtTheStart", CubeMapsTechnique, 128, {}, 0.01},
        CubeTruthCase{"HardFiveLightsAt512",
                      CubeMapsTechnique,
                      512,
                      {{0.5f, 0.5f, 5}, {0.47f, 0.5f, 5}, {2, 3.5f, 3.5f}, {3.5f, 2.2f, 4.5f},
                       {1, 2.5f, 1.8f}},
                      0.01},
        CubeTruthCase{"PcfAtTheStart", CubeMapsPcfTechnique, 128, {}, 0.12}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
