// The frame keeps the room's shadow textures while nothing the passes read has changed, and
// multiplies only the part of each surface that its darkened texels can reach.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/WinTypes.h"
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

// A texel no pass makes here (a grey below every level of these lights), written behind the
// scene's back into the lower left texel of every shadow texture: it survives exactly as long
// as no pass runs.
void MarkTextures(const Scene& scene) {
    const unsigned char marker[3] = {7, 7, 7};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (GLuint texture : scene.roomTextures->textures) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, marker);
    }
}

bool Marked(const std::vector<unsigned char>& textures) {
    return textures.size() >= 3 && textures[0] == 7 && textures[1] == 7 && textures[2] == 7;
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
        // The last entry of the table, by the keypad's keys.
        {"nine lights", [](Scene&) { lightCount = 9; }},
        {"the tenth light added", [](Scene&) { KeyTable[VK_ADD] = 1; }},
        {"the tenth light removed", [](Scene&) { KeyTable[VK_SUBTRACT] = 1; }},
        {"two lights again", [](Scene&) { lightCount = 2; }},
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
// where one texel spreads over many pixels. The multiply is a pass of its own where the
// room is drawn in two.
TEST_F(ShadowReuseTest, TheScissoredMultiplyGivesTheWholeMultiplysPicture) {
    scene.roomTextures->onePass = false;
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

// Frame after frame while the objects turn and the lights move, the passes reuse the depth
// and stencil buffer that the passes before them left: the textures must be
// those that passes over freshly cleared buffers render from the same inputs, through more
// frames than the stencil values take to come round, at sizes that change between them.
TEST_F(ShadowReuseTest, TexturesRenderedOverTheLastOnesAreFreshOnes) {
    struct Step {
        int size;
        int lights;
    };
    const Step steps[] = {{128, 2}, {128, 2}, {128, 3}, {128, 10}, {128, 10}, {128, 1},
                          {512, 2}, {512, 2}, {512, 10}, {16, 2},  {128, 2},  {128, 0},
                          {128, 2}, {128, 5}, {128, 5}, {128, 2}};
    int frame = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE("frame " + std::to_string(frame++));
        shadowTextureSize = step.size;
        SetLights({{1, 3.5f, 3}, {3, 3.5f, 3}, {2, 3.8f, 1}, {0.5f, 2, 3.5f}, {3.5f, 2, 3.5f},
                   {2, 1, 3.8f}, {1, 3.8f, 1}, {3, 3.8f, 1}, {2, 2, 3.9f}, {2, 3.9f, 3}});
        lightCount = step.lights;
        spinAngleY += 23;
        spinAngleX += 7;
        Frame();
        const std::vector<unsigned char> kept = testing_support::ReadShadowTextures(scene);
        // A fresh render, over buffers cleared whole; then the frames go on as they would
        // have, from what they knew (the stencil values the fresh one wrote are those of a
        // generation that comes round only after a clear).
        RoomTextures& room = *scene.roomTextures;
        const ShadowTextureRecord record = room.record;
        const ShadowPassBuffers buffers = room.passBuffers;
        room.Forget();
        room.RenderAll(scene, *scene.casters);
        const std::vector<unsigned char> fresh = testing_support::ReadShadowTextures(scene);
        room.record = record;
        room.passBuffers = buffers;
        ASSERT_EQ(kept.size(), fresh.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < kept.size(); ++i) differing += kept[i] != fresh[i];
        EXPECT_EQ(differing, 0u) << "S = " << step.size << ", " << step.lights << " lights";
    }
}

}  // namespace
