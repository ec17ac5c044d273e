// The frame keeps the room's shadow textures while nothing the passes read has changed, and
// multiplies only the part of each surface that its darkened texels can reach.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "scene/techniques/room_textures/RoomTextures.h"
#include "scene/techniques/TechniqueTable.h"
#include "scene/CasterDrawing.h"
#include "scene/Scene.h"
#include "scene/SceneState.h"
#include "state/Globals.h"
#include "tests/support/TestSupport.h"

namespace {

// The picture below the statistics lines.
std::vector<unsigned char> Picture() {
    std::vector<unsigned char> rgb(800 * 544 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 800, 544, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

// A texel no pass makes (the passes make greys), written behind the scene's back into the
// lower left texel of every shadow texture: it survives exactly as long as no pass runs.
void MarkTextures(const Scene& scene) {
    const unsigned char marker[3] = {7, 99, 201};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (GLuint texture : scene.roomTextures->textures) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, marker);
    }
}

bool Marked(const std::vector<unsigned char>& textures) {
    return textures.size() >= 3 && textures[0] == 7 && textures[1] == 99 && textures[2] == 201;
}

class ShadowReuseTest : public testing_support::SceneTest {
protected:
    ShadowReuseTest() : trace_("VARONEL_TRACE", nullptr) {}

    void SetUp() override {
        SceneTest::SetUp();
        if (HasFatalFailure()) return;
        spinEnabled = 0;  // the frames turn nothing by themselves
        CreateScene();
    }

    void Frame(const CasterDrawing* drawing = nullptr) {
        ::testing::internal::CaptureStdout();  // the elimination's lines, when traced
        scene.DrawFrame(drawing != nullptr ? *drawing : *scene.casters, FramePasses::All);
        glFinish();
        ::testing::internal::GetCapturedStdout();
    }

    testing_support::ScopedEnvironment trace_;
    testing_support::MessageRecorder messages_;
};

// A still frame keeps the textures, copy time included, and shows the same picture as the
// frame that rendered them.
TEST_F(ShadowReuseTest, AStillFrameKeepsTheTexturesAndThePicture) {
    Frame();
    const std::vector<unsigned char> made = testing_support::ReadShadowTextures(scene);
    const std::vector<unsigned char> picture = Picture();
    const float copied = scene.copyTime;
    Frame();
    EXPECT_TRUE(testing_support::ReadShadowTextures(scene) == made);
    EXPECT_TRUE(Picture() == picture);
    EXPECT_EQ(scene.copyTime, copied);

    MarkTextures(scene);
    Frame();
    EXPECT_TRUE(Marked(testing_support::ReadShadowTextures(scene))) << "a still frame rendered the textures again";
}

// Without lights every texel is white whatever the objects do: a frame in which they move or
// spin keeps the textures; the first light renders them again.
TEST_F(ShadowReuseTest, WithoutLightsMovingObjectsKeepTheTextures) {
    lightCount = 0;
    Frame();
    MarkTextures(scene);
    spinAngleY += 10;
    spinAngleX += 10;
    objectPlacements[0].y += 0.3f;
    objectPlacements[1].visible = 0;
    Frame();
    EXPECT_TRUE(Marked(testing_support::ReadShadowTextures(scene))) << "the frame rendered white again";
    lightCount = 1;
    Frame();
    EXPECT_FALSE(Marked(testing_support::ReadShadowTextures(scene)));
}

struct InputChange {
    const char* name;
    std::function<void(Scene&)> apply;
};

// Each input of the passes in turn: after the change the next frame renders the textures
// again, and they are what a scene that knows nothing of its textures renders.
TEST_F(ShadowReuseTest, AnyChangeTheTexturesDependOnRendersThemAgain) {
    static const ImmediateCasters immediate;
    const InputChange changes[] = {
        {"a light moved", [](Scene&) { lightPositions[0][0] += 0.25f; }},
        {"a light added", [](Scene&) { lightCount = 3; }},
        {"a light removed", [](Scene&) { lightCount = 1; }},
        {"an object moved", [](Scene&) { objectPlacements[0].y += 0.3f; }},
        {"an object hidden", [](Scene&) { objectPlacements[1].visible = 0; }},
        {"an object shown", [](Scene&) { objectPlacements[1].visible = 1; }},
        {"spin about x", [](Scene&) { spinAngleX += 10; }},
        {"spin about y", [](Scene&) { spinAngleY += 10; }},
        {"texture size", [](Scene&) { shadowTextureSize = 64; }},
        {"wireframe", [](Scene&) { KeyTable['P'] = 1; }},
        {"drawable size", [](Scene& s) { s.Resize(700, 500); }},
        {"drawable size back", [](Scene& s) { s.Resize(800, 600); }},
        {"target", [](Scene& s) { s.roomTextures->target = ShadowTextureTarget::BackBufferOneAtATime; }},
        {"traced", [](Scene& s) { s.roomTextures->trace = true; }},
    };
    for (const InputChange& change : changes) {
        SCOPED_TRACE(change.name);
        Frame();
        MarkTextures(scene);
        change.apply(scene);
        Frame();
        const std::vector<unsigned char> rendered = testing_support::ReadShadowTextures(scene);
        EXPECT_FALSE(Marked(rendered)) << "the frame kept the textures";
        scene.roomTextures->Forget();
        Frame();
        EXPECT_TRUE(testing_support::ReadShadowTextures(scene) == rendered) << "not what a fresh render gives";
    }

    // Another caster drawing, and a render by someone else in between.
    scene.roomTextures->trace = false;
    Frame();
    MarkTextures(scene);
    Frame(&immediate);
    EXPECT_FALSE(Marked(testing_support::ReadShadowTextures(scene))) << "another drawing";
    Frame();
    const UnculledCasters every(*scene.casters);
    scene.roomTextures->RenderAll(scene, every);
    MarkTextures(scene);
    Frame();
    EXPECT_FALSE(Marked(testing_support::ReadShadowTextures(scene))) << "after RenderShadowTextures";
}

// The multiply scissored to the darkened texels' reach gives exactly the picture of the
// multiply over every surface whole, with the shadows crossing surface edges and at sizes
// where one texel spreads over many pixels.
TEST_F(ShadowReuseTest, TheScissoredMultiplyGivesTheWholeMultiplysPicture) {
    struct Case {
        const char* name;
        int size;
        std::vector<Vec3> lights;
        Vec3 sphere;
    };
    const Case cases[] = {
        // Near the back wall's lower left corner: the shadow reaches the left wall and the
        // floor too.
        {"corner, S = 128", 128, {{2, 2, 3.5f}}, {0.45f, 0.45f, 0.45f}},
        {"corner, S = 16", 16, {{2, 2, 3.5f}, {3, 3, 3}}, {0.45f, 0.45f, 0.45f}},
        {"corner, S = 4", 4, {{2, 2, 3.5f}}, {0.45f, 0.45f, 0.45f}},
        // Against the ceiling's front edge, close to the camera.
        {"ceiling front, S = 32", 32, {{2, 2, 3}}, {2, 3.55f, 3.6f}},
        // A small shadow in the middle of the floor.
        {"floor, S = 512", 512, {{2, 3.8f, 2}}, {2, 0.6f, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shadowTextureSize = c.size;
        SetLights(c.lights);
        ShowOnly({0});
        Place(0, c.sphere);
        Frame();
        const std::vector<unsigned char> scissored = Picture();
        int partial = 0;
        for (const ShadowTextureRecord::Darkened& d : scene.roomTextures->record.darkened) {
            ASSERT_TRUE(d.known);
            const PixelRect bounds = d.texels.Bounds();
            partial += !bounds.Empty() && (bounds.x0 > 0 || bounds.y0 > 0 ||
                                           bounds.x1 < d.side || bounds.y1 < d.side);
        }
        EXPECT_GT(partial, 0) << "no surface is scissored: the case tests nothing";

        // The same textures, nothing known of them: every surface multiplied whole.
        scene.roomTextures->Forget();
        scene.DrawFrame(*scene.casters, FramePasses::CameraViewOnly);
        glFinish();
        const std::vector<unsigned char> whole = Picture();
        std::size_t differing = 0;
        for (std::size_t i = 0; i < whole.size(); ++i) differing += whole[i] != scissored[i];
        EXPECT_EQ(differing, 0u);
    }
}

}  // namespace
