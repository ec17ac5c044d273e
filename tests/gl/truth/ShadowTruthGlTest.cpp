// The program's frame against the ray-cast truth: every interior room pixel must show the
// level of the lights the casters hide from it, read from the frame and the same frame with
// every caster hidden. The truth shares no code with the shadow passes, so a fault in them,
// or in the darkening they apply, shows here.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "scene/Scene.h"
#include "scene/SceneState.h"
#include "scene/truth/ShadowTruth.h"
#include "state/Globals.h"
#include "tests/support/TestSupport.h"

namespace {

struct TruthCase {
    const char* name;
    std::vector<Vec3> lights;  // empty: the start lights
    int textureSize;
    float spinX, spinY;        // the spin angles, frozen
};

const TruthCase truthCases[] = {
    {"StartFrame", {}, 128, 0, 0},
    {"FiveLightsAt512",
     {{0.5f, 0.5f, 5}, {0.47f, 0.5f, 5}, {2, 3.5f, 3.5f}, {3.5f, 2.2f, 4.5f}, {1, 2.5f, 1.8f}},
     512, 0, 0},
    {"TurnedCastersTenLightsAt64",
     {{0.5f, 0.5f, 5}, {0.47f, 0.5f, 5}, {2, 3.5f, 3.5f}, {3.5f, 2.2f, 4.5f}, {1, 2.5f, 1.8f},
      {2, 2, 6}, {3, 3.6f, 1}, {0.4f, 3.6f, 0.6f}, {3.6f, 3.6f, 3.6f}, {2.6f, 1.8f, 3.2f}},
     64, 30, 50},
};

void PrintTo(const TruthCase& c, std::ostream* out) { *out << c.name; }

class ShadowTruthGlTest : public testing_support::SceneTest,
                          public testing::WithParamInterface<TruthCase> {
protected:
    ShadowTruthGlTest() : trace_("VARONEL_TRACE", nullptr) {}

    void SetUp() override {
        SceneTest::SetUp();
        if (HasFatalFailure()) return;
        const TruthCase& c = GetParam();
        spinEnabled = 0;  // both frames show the casters at the same angles
        spinAngleX = c.spinX;
        spinAngleY = c.spinY;
        shadowTextureSize = c.textureSize;
        if (!c.lights.empty()) SetLights(c.lights);
        CreateScene();
    }

    std::vector<unsigned char> Frame() { return testing_support::DrawAndReadFrame(scene); }

    // The empty room: the same frame with every caster hidden, then shown again.
    std::vector<unsigned char> EmptyFrame() {
        float shown[ObjectCount];
        for (int i = 0; i < ObjectCount; ++i) {
            shown[i] = objectPlacements[i].visible;
            objectPlacements[i].visible = 0;
        }
        std::vector<unsigned char> rgb = Frame();
        for (int i = 0; i < ObjectCount; ++i) objectPlacements[i].visible = shown[i];
        return rgb;
    }

    testing_support::ScopedEnvironment trace_;
};

TEST_P(ShadowTruthGlTest, EveryInteriorRoomPixelShowsTheRayCastLevel) {
    const std::vector<unsigned char> shot = Frame();
    const ShadowTruth truth =
        CastShadowTruth(scene, ProgramTruthView(screenWidth, screenHeight, shadowTextureSize));
    const std::vector<unsigned char> empty = EmptyFrame();
    ASSERT_EQ(truth.lightCount, lightCount);

    const TruthComparison comparison = CompareWithTruth(truth, shot.data(), empty.data());
    // Compared pixels at each level, so that the check is known to cover shadows.
    std::vector<long> atLevel(truth.lightCount + 1, 0);
    for (std::size_t i = 0; i < truth.pixels.size(); ++i)
        if (truth.pixels[i].kind == TruthPixel::Interior &&
            CompareTruthPixel(truth.pixels[i], truth.lightCount, &shot[3 * i], &empty[3 * i]) >= 0)
            ++atLevel[truth.pixels[i].shaded];
    std::string levels;
    for (long count : atLevel) levels.append(" ").append(std::to_string(count));
    std::printf("interior %ld, dark %ld, compared %ld, mismatched %ld (%.5f%%), worst offset "
                "%.3f levels; compared per level:%s\n",
                comparison.interior, comparison.dark, comparison.compared, comparison.mismatched,
                100 * comparison.Error(), comparison.worstOffset, levels.c_str());
    // With VARONEL_TRUTH_MAPS naming a folder, each case leaves its error map there.
    if (const char* folder = std::getenv("VARONEL_TRUTH_MAPS"))
        WriteTruthErrorMap(std::string(folder) + "/" + GetParam().name + ".ppm", truth,
                           shot.data(), empty.data());

    EXPECT_GT(comparison.compared, 100000);
    EXPECT_GT(atLevel[0], 10000);
    long shadedCompared = 0;
    for (int m = 1; m <= truth.lightCount; ++m) shadedCompared += atLevel[m];
    EXPECT_GT(shadedCompared, 10000);
    EXPECT_EQ(comparison.mismatched, 0);
}

INSTANTIATE_TEST_SUITE_P(Frames, ShadowTruthGlTest, testing::ValuesIn(truthCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
