// The room and its shadows in one pass, where the context has shaders, against the two
// passes a GL 1.1 context draws: the same picture within one level in every byte, in the
// states a user sees; and the two passes on a context without GLSL 1.20.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "scene/Scene.h"
#include "scene/SceneState.h"
#include "scene/techniques/room_textures/RoomTextures.h"
#include "state/Globals.h"
#include "tests/support/TestSupport.h"

namespace {

class OnePassRoomTest : public testing_support::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        if (HasFatalFailure()) return;
        CreateScene();
    }

    std::vector<unsigned char> Frame(bool onePass) {
        scene.roomTextures->onePass = onePass;
        return testing_support::DrawAndReadFrame(scene);
    }
};

TEST_F(OnePassRoomTest, IsWithinOneLevelOfTheTwoPassesInEveryByte) {
    ASSERT_NE(scene.roomTextures->onePassProgram, 0u) << "Mesa offers GLSL 1.20 here";
    struct Case {
        const char* name;
        int lights;
        int size;
        bool wireframe;
        bool lighting;
        int spinFrames;  // frames drawn spinning first, so the objects stand elsewhere
    };
    const Case cases[] = {
        {"as it starts", 2, 128, false, true, 0},
        {"turned", 2, 128, false, true, 7},
        {"no lights", 0, 128, false, true, 0},
        {"one light, S = 1", 1, 1, false, true, 0},
        {"ten lights, S = 512, turned", 10, 512, false, true, 3},
        {"five lights, S = 16", 5, 16, false, true, 0},
        {"wireframe", 2, 128, true, true, 2},
        {"lighting off", 2, 128, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Vec3> lights;
        for (int i = 0; i < c.lights; ++i)
            lights.push_back({0.4f + 0.35f * i, 3.6f - 0.1f * i, 3.5f - 0.25f * (i % 3)});
        if (c.lights != 2) SetLights(lights);
        shadowTextureSize = c.size;
        scene.wireframeOn = c.wireframe ? 1 : 0;
        scene.lightingOn = c.lighting ? 1 : 0;
        spinEnabled = 1;
        for (int i = 0; i < c.spinFrames; ++i) Frame(true);
        spinEnabled = 0;
        Frame(true);  // the textures of the held placements
        const std::vector<unsigned char> one = Frame(true);
        const std::vector<unsigned char> two = Frame(false);
        ASSERT_EQ(one.size(), two.size());
        int largest = 0;
        std::size_t differing = 0;
        // The statistics rows at the top hold the frame rate, which differs frame to frame.
        const std::size_t below = one.size() - static_cast<std::size_t>(screenWidth) * 48 * 3;
        for (std::size_t i = 0; i < below; ++i) {
            const int d = std::abs(one[i] - two[i]);
            largest = std::max(largest, d);
            differing += d != 0;
        }
        EXPECT_LE(largest, 1) << differing << " bytes differ";
        // With lights the multiply rounds: the two ways really were drawn apart. Without
        // them every texture is white, and a surface whose texture is white is drawn as the
        // room draws it, to the byte.
        if (c.lights > 0) {
            EXPECT_GT(differing, 0u);
        } else {
            EXPECT_EQ(differing, 0u);
        }
    }
}

// On a context without GLSL 1.20 (this test's own process runs under such a context) the
// program is not made and the passes stay apart.
TEST_F(OnePassRoomTest, WithoutGlsl120TheRoomIsDrawnInTwoPasses) {
    const char* version = std::getenv("MESA_GLSL_VERSION_OVERRIDE");
    if (version == nullptr || std::string(version) != "110")
        GTEST_SKIP() << "run by gl.cube_maps_without_glsl";
    EXPECT_EQ(scene.roomTextures->onePassProgram, 0u);
    EXPECT_FALSE(scene.roomTextures->onePass);
    const std::vector<unsigned char> picture = Frame(true);
    EXPECT_FALSE(picture.empty());
}

}  // namespace
