// The scene at the edges of its tables and sizes, as the frame shows them: OpenGL lights only
// the first eight of the ten lights, and each of those eight from where the table puts it; the
// shadow square's side in drawables just below, at and just above a power of two; a light
// inside a caster's bounds.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/techniques/room_textures/RoomTextures.h"
#include "scene/techniques/TechniqueTable.h"
#include "scene/Scene.h"
#include "scene/SceneState.h"
#include "scene/techniques/ShadowTechnique.h"
#include "state/Globals.h"
#include "tests/support/TestSupport.h"

namespace {

// The frame below the statistics rows (whose timings change from frame to frame), bottom-up RGB.
std::vector<unsigned char> ReadRoom(int width, int height, int topRowsLeftOut) {
    glFinish();
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * (height - topRowsLeftOut) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height - topRowsLeftOut, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

class LightBoundsTest : public testing_support::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        if (HasFatalFailure()) return;
        spinEnabled = 0;
        ShowOnly({});  // no shadows: only the lighting changes
        SetLights(std::vector<Vec3>(MaxLights, Behind));
        CreateScene();  // with OpenGL's eight lights on
        scene.DrawFrame();
    }

    std::vector<unsigned char> Frame() {
        scene.DrawFrame();
        return ReadRoom(screenWidth, screenHeight, 48);
    }

    // Both behind the camera (at z = 8, looking along -z), so that no marker shows: straight
    // behind it, the side walls are lit at a steeper angle than from far behind.
    static constexpr Vec3 Behind = {2, 2, 9};
    static constexpr Vec3 FarBehind = {2, 2, 30};
};

TEST_F(LightBoundsTest, TheFirstEightLightsLightTheRoomFromWhereTheyAreAndTheOthersDoNot) {
    // Eight lights in use, the last of them OpenGL's last; then all ten, two beyond OpenGL's.
    // The scene's OpenGL lights are those of eight either way.
    for (const int count : {OpenGlLights, MaxLights}) {
        lightCount = count;
        for (int k = 0; k < count; ++k) {
            const std::vector<unsigned char> before = Frame();
            lightPositions[k][0] = FarBehind.x;
            lightPositions[k][1] = FarBehind.y;
            lightPositions[k][2] = FarBehind.z;
            const std::vector<unsigned char> after = Frame();
            lightPositions[k][0] = Behind.x;
            lightPositions[k][1] = Behind.y;
            lightPositions[k][2] = Behind.z;
            long changed = 0;
            for (std::size_t i = 0; i < before.size(); ++i) changed += before[i] != after[i];
            if (k < OpenGlLights)
                EXPECT_GT(changed, 30000)
                    << "light " << k + 1 << " of " << count << " moved, the room's light did not";
            else
                EXPECT_EQ(changed, 0) << "light " << k + 1 << " of " << count << " lit the room";
        }
    }
}

// The pass renders into the drawable and copies from it: its side is the chosen 512 when that
// fits, else the largest power of two that fits both ways, never a smaller one.
TEST_F(LightBoundsTest, TheShadowSquareIsTheLargestPowerOfTwoInTheDrawable) {
    shadowTextureSize = 512;
    const struct {
        int width, height, side;
    } sizes[] = {{800, 255, 128}, {800, 256, 256}, {800, 257, 256}, {127, 600, 64},
                 {128, 600, 128}, {129, 600, 128}, {800, 511, 256}, {800, 512, 512}};
    for (const auto& size : sizes) {
        scene.Resize(size.width, size.height);
        scene.roomTextures->RenderOne(scene, roomSurfaces[Floor], lightPositions, lightCount,
                                  scene.roomTextures->textures[3]);
        GLint width = 0, height = 0;
        glBindTexture(GL_TEXTURE_2D, scene.roomTextures->textures[3]);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        EXPECT_EQ(width, size.side) << size.width << " x " << size.height;
        EXPECT_EQ(height, size.side) << size.width << " x " << size.height;
    }
}

// A light inside a caster's bounding sphere, off its centre so that the sphere reaches past the
// near plane: the sphere (radius 0.4, its faces at least 0.36 from its centre) surrounds the
// light, so every texel of every surface lies in its shadow, 0.2 of white with one light. The
// light lies 0.12 from the centre along each axis, beyond the near plane (0.1) towards the
// floor, the back wall and the left wall.
class LightInsideACasterTest : public testing_support::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        if (HasFatalFailure()) return;
        spinEnabled = 0;
        ShowOnly({0});  // the sphere
        Place(0, {2, 2, 2});
        SetLights({{2.12f, 2.12f, 2.12f}});
        CreateScene();
    }
};

TEST_F(LightInsideACasterTest, ShadesEverySurfaceWhole) {
    struct Target {
        const char* name;
        ShadowTextureTarget target;
    };
    // The ways that darken a square over where the casters reach.
    const Target targets[] = {
        {"back buffer, one at a time", ShadowTextureTarget::BackBufferOneAtATime},
        {"back buffer, side by side", ShadowTextureTarget::BackBufferSideBySide},
        {"framebuffer with the square", ShadowTextureTarget::FramebufferWithSquare},
    };
    for (const Target& t : targets) {
        if (UsesFramebuffers(t.target) && !UsesFramebuffers(scene.roomTextures->target)) continue;
        scene.roomTextures->RenderAll(scene, *scene.casters, t.target);
        for (int i = 0; i < RoomSurfaceCount; ++i) {
            glBindTexture(GL_TEXTURE_2D, scene.roomTextures->textures[i]);
            GLint side = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &side);
            ASSERT_EQ(side, shadowTextureSize);
            std::vector<unsigned char> red(static_cast<std::size_t>(side) * side);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, red.data());
            long unshaded = 0;
            for (const unsigned char texel : red) unshaded += texel < 50 || texel > 52;  // 255 * 0.2
            EXPECT_EQ(unshaded, 0) << t.name << ", shadow texture " << i;
        }
    }
}

}  // namespace
