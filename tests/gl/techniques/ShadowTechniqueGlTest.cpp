// Key V in the program's frame: the shadow technique turns from the room textures to cube maps,
// cube maps with PCF and back, the cube maps made on first need and kept for the scene; the
// choice outlives a new scene; a context without what the cube maps need refuses with one
// line on standard error and leaves everything as it was. The cube-map frames are checked
// against the ray-cast truth, which shares no code with them.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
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

// Run by gl.cube_maps_without_glsl too. A technique chosen before the first frame (as
// --technique chooses it) that the context cannot run: the first frame says so in one line and
// is the shadow textures' frame, and the choice is the shadow textures from then on.
TEST_F(ShadowTechniqueTest, AChosenTechniqueThatCannotRunFallsBackToTheTextures) {
    std::string whyNot;
    if (CubeMapsOffered(whyNot)) GTEST_SKIP() << "this context has the cube maps";
    Frame();
    const std::vector<unsigned char> textures = Frame();
    const std::size_t compared = static_cast<std::size_t>(screenWidth) * (screenHeight - 48) * 3;
    for (const TechniqueId technique : {CubeMapsTechnique, CubeMapsPcfTechnique}) {
        SCOPED_TRACE(TechniqueLabel(technique, TextLanguage::English));
        shadowTechnique = technique;
        ::testing::internal::CaptureStderr();
        const std::vector<unsigned char> first = Frame();
        EXPECT_EQ(WithoutDriverLines(::testing::internal::GetCapturedStderr()),
                  std::string(TechniqueLabel(technique, TextLanguage::English)) + ": " + whyNot +
                      "; back to the shadow textures\n");
        EXPECT_EQ(shadowTechnique, RoomTexturesTechnique);
        EXPECT_EQ(scene.Technique(technique), nullptr);
        EXPECT_EQ(ThirdRow(), "128 2 textures");
        EXPECT_EQ(std::memcmp(first.data(), textures.data(), compared), 0);
        ::testing::internal::CaptureStderr();
        Frame();
        EXPECT_EQ(WithoutDriverLines(::testing::internal::GetCapturedStderr()), "") << "said again";
    }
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

// The bounds, just above what llvmpipe gives (the same at 1, 2 and 15 threads): 0.660 % hard
// at the start, 0.256 % hard with five lights at 512, 8.642 % with PCF at the start, whose
// penumbrae lie where the truth has hard edges. A shadow lost on one surface, or a level
// wrong on it, adds far more than the room left here: the smallest, the left wall's at the
// start, is about 0.9 % of the compared pixels.
constexpr double HardAtTheStartBound = 0.0072;
constexpr double HardFiveLightsBound = 0.0029;
constexpr double PcfAtTheStartBound = 0.090;

INSTANTIATE_TEST_SUITE_P(
    Frames, CubeMapTruthTest,
    ::testing::Values(
        CubeTruthCase{"HardAtTheStart", CubeMapsTechnique, 128, {}, HardAtTheStartBound},
        CubeTruthCase{"HardFiveLightsAt512",
                      CubeMapsTechnique,
                      512,
                      {{0.5f, 0.5f, 5}, {0.47f, 0.5f, 5}, {2, 3.5f, 3.5f}, {3.5f, 2.2f, 4.5f},
                       {1, 2.5f, 1.8f}},
                      HardFiveLightsBound},
        CubeTruthCase{"PcfAtTheStart", CubeMapsPcfTechnique, 128, {}, PcfAtTheStartBound}),
    [](const auto& info) { return std::string(info.param.name); });

// The penumbra of 3 x 3 PCF, worked out from the map's texel and the kernel alone: the light
// at (2, 2, 2), the cube (object 3, half side 0.3 * 0.750555, unturned) at (2, 2, 1), the back
// wall 2 from the light along the -z face's axis. A face of S texels spans 2 at unit
// distance, so a texel covers 4 / S of the wall; the camera at (2, 2, 8), 45 degrees over 600
// rows, gives the wall 300 / (8 tan 22.5) pixels a unit. The cube's shadow has straight
// vertical sides, so along a row across its right side the three taps of a kernel row leave
// the light blocked for 3, 2, 1 or 0 of them, and the nine taps alike: from the shadow's level
// 0.2 to the lit room, the levels 1 - 0.8 * 2/3 and 1 - 0.8 / 3, one texel wide each.
struct PenumbraCase {
    const char* name;
    TechniqueId technique;
    int texels;
    bool soft;  // PCF: the two steps between; hard: none
};

void PrintTo(const PenumbraCase& c, std::ostream* out) { *out << c.name; }

class CubeMapPenumbraTest : public ShadowTechniqueTest,
                            public ::testing::WithParamInterface<PenumbraCase> {};

TEST_P(CubeMapPenumbraTest, TheEdgeStepsThroughTheKernelsLevelsOneTexelEach) {
    const PenumbraCase& c = GetParam();
    std::string whyNot;
    if (!CubeMapsOffered(whyNot)) GTEST_SKIP() << "no cube maps here: " << whyNot;
    shadowTextureSize = c.texels;
    SetLights({{2, 2, 2}});
    ShowOnly({3});
    Place(3, {2, 2, 1});
    scene.InitGL();
    shadowTechnique = c.technique;  // as --technique sets it before the first frame
    Frame();
    const std::vector<unsigned char> shot = Frame();
    ASSERT_EQ(shadowTechnique, c.technique);
    ShowOnly({});
    const std::vector<unsigned char> empty = Frame();
    ShowOnly({3});

    constexpr double Pi = 3.14159265358979323846;
    const double pixelsPerUnit = 300 / (8 * std::tan(22.5 * Pi / 180));
    const double texelPixels = 4.0 / c.texels * pixelsPerUnit;
    // The shadow's right side lies near x = 2 + 2 * 0.2252 / 0.7748 = 2.58; the cube itself
    // covers the wall up to x = 2.27 in the camera's view.
    const int x0 = static_cast<int>(400 + 0.32 * pixelsPerUnit);
    const int x1 = static_cast<int>(400 + 0.95 * pixelsPerUnit);
    const double levels[4] = {1, 1 - 0.8 / 3, 1 - 0.8 * 2 / 3, 0.2};  // by shaded taps of 3
    for (int y = 290; y <= 310; y += 5) {
        SCOPED_TRACE("row " + std::to_string(y));
        int atLevel[4] = {}, between = 0, last = 3;
        bool inOrder = true;
        for (int x = x0; x < x1; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * screenWidth + x) * 3;
            const double r = (shot[i] + shot[i + 1] + shot[i + 2]) /
                             static_cast<double>(empty[i] + empty[i + 1] + empty[i + 2]);
            int level = -1;
            for (int k = 0; k < 4; ++k)
                if (std::abs(r - levels[k]) < 0.04) level = k;
            if (level < 0) {
                ++between;
                continue;
            }
            ++atLevel[level];
            inOrder = inOrder && level <= last;
            last = level;
        }
        std::printf("[ measure  ] %s, row %d: %d lit, %d at 1/3, %d at 2/3, %d shaded, %d "
                    "between (a texel is %.1f pixels)\n",
                    c.name, y, atLevel[0], atLevel[1], atLevel[2], atLevel[3], between,
                    texelPixels);
        EXPECT_TRUE(inOrder) << "the levels do not step down from the lit room to the shadow";
        EXPECT_EQ(between, 0) << "levels other than the kernel's";
        EXPECT_GT(atLevel[0], 0);
        EXPECT_GT(atLevel[3], 0);
        for (int taps = 1; taps <= 2; ++taps)
            EXPECT_NEAR(atLevel[taps], c.soft ? texelPixels : 0, 1.5) << taps << " of 3 taps shaded";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Techniques, CubeMapPenumbraTest,
    ::testing::Values(PenumbraCase{"PcfAt32", CubeMapsPcfTechnique, 32, true},
                      PenumbraCase{"PcfAt64", CubeMapsPcfTechnique, 64, true},
                      PenumbraCase{"HardAt32", CubeMapsTechnique, 32, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A caster placed where a light's cube faces meet, or close to the light, alone with that
// light: the shadow must be whole in every face it reaches.
struct CasterPlacementCase {
    const char* name;
    Vec3 light;
    Vec3 sphere;  // the sphere (radius 0.4) alone casts
};

void PrintTo(const CasterPlacementCase& c, std::ostream* out) { *out << c.name; }

class CubeMapCasterPlacementTest : public ShadowTechniqueTest,
                                   public ::testing::WithParamInterface<CasterPlacementCase> {};

// The bounds: of the compared interior pixels that the ray cast shades, the share the frame
// leaves lit or shades wrongly, and of all compared pixels the share that mismatches.
// llvmpipe gives no wrong pixel at either placement (at 1, 2 and 10 threads alike); a face
// that loses the sphere's part in it loses a crescent of the shadow, 3 % of the shaded pixels
// or more.
constexpr double LargestLostShadowShare = 0.005;
constexpr double LargestPlacementError = 0.003;

TEST_P(CubeMapCasterPlacementTest, TheShadowIsWholeInEveryFaceItReaches) {
    const CasterPlacementCase& c = GetParam();
    std::string whyNot;
    if (!CubeMapsOffered(whyNot)) GTEST_SKIP() << "no cube maps here: " << whyNot;
    shadowTextureSize = 512;
    SetLights({c.light});
    ShowOnly({0});
    Place(0, c.sphere);
    scene.InitGL();
    shadowTechnique = CubeMapsTechnique;
    Frame();
    const std::vector<unsigned char> shot = Frame();
    ASSERT_EQ(shadowTechnique, CubeMapsTechnique);
    const ShadowTruth truth =
        CastShadowTruth(scene, ProgramTruthView(screenWidth, screenHeight, shadowTextureSize));
    ShowOnly({});
    const std::vector<unsigned char> empty = Frame();
    ShowOnly({0});

    const TruthComparison comparison = CompareWithTruth(truth, shot.data(), empty.data());
    long shaded = 0, lost = 0;
    for (std::size_t i = 0; i < truth.pixels.size(); ++i) {
        const TruthSample& sample = truth.pixels[i];
        if (sample.kind != TruthPixel::Interior || sample.shaded == 0) continue;
        const int match = CompareTruthPixel(sample, truth.lightCount, &shot[3 * i], &empty[3 * i]);
        if (match < 0) continue;
        ++shaded;
        lost += match == 0;
    }
    const double lostShare = shaded > 0 ? static_cast<double>(lost) / shaded : 1;
    std::printf("[ measure  ] %s: %ld shaded compared, %ld of them wrong (%.4f %%); all: "
                "compared %ld, mismatched %ld (%.4f %%)\n",
                c.name, shaded, lost, 100 * lostShare, comparison.compared,
                comparison.mismatched, 100 * comparison.Error());
    if (const char* folder = std::getenv("VARONEL_TRUTH_MAPS"))
        WriteTruthErrorMap(std::string(folder) + "/cube-" + c.name + ".ppm", truth, shot.data(),
                           empty.data());
    EXPECT_GT(shaded, 10000) << "the shadow is not in the view: the case tests nothing";
    EXPECT_LE(lostShare, LargestLostShadowShare);
    EXPECT_LE(comparison.Error(), LargestPlacementError);
}

INSTANTIATE_TEST_SUITE_P(
    Placements, CubeMapCasterPlacementTest,
    ::testing::Values(
        // Seen from the light, the sphere's centre lies 0.5 away, 2.2 degrees off -z towards
        // +x: 0.34 from the plane between the -z and +x faces, less than its radius, so a cap
        // of it lies in the +x face, and more than 0.4 / sqrt 2 (the side plane is slanted at
        // 45 degrees to the face's axis). The cap's shadow falls on the back wall right of
        // x = 3.
        CasterPlacementCase{"AcrossTwoFaces", {2, 2, 1}, {2.019f, 2, 0.5004f}},
        // The centre 0.6 away, 40 degrees off -z towards +x: inside the -z face, its nearest
        // point 0.2 from the light, and its near side 0.06 along the face's axis, nearer than
        // the near plane (0.577 of 0.2); the rest of it lies beyond the near plane, in the face.
        CasterPlacementCase{"NearTheLight", {2, 2, 1}, {2.386f, 2, 0.5404f}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
