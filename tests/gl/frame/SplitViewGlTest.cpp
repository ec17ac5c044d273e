// The split view (key O): a slider over one picture. Left of the divider the frame is the room
// textures' own picture, right of it the other technique's, each byte for byte as that
// technique draws the whole window; a thin line between them; each technique renders from the
// lights once a frame; and where the right half's technique cannot run, O says why and leaves
// the frame as it was.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "scene/frame/FrameInput.h"
#include "scene/frame/SplitView.h"
#include "scene/Scene.h"
#include "scene/SceneState.h"
#include "scene/techniques/room_textures/RoomTextures.h"
#include "scene/techniques/TechniqueTable.h"
#include "state/Globals.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int Width = 800, Height = 600;
// The rows from the top that carry text: the statistics, the line under them, and the labels
// on the top row or on row 5.
constexpr int TextRows = 6 * 16;

class SplitViewTest : public testing_support::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        if (HasFatalFailure()) return;
        spinEnabled = 0;
        CreateScene();
    }
    void TearDown() override {
        SceneTest::TearDown();
        RemoveAddedTechniques();
    }

    // A few frames, so that each technique has made what it keeps; the last one read back.
    std::vector<unsigned char> Frames() {
        testing_support::DrawAndReadFrame(scene);
        return testing_support::DrawAndReadFrame(scene);
    }

    testing_support::MessageRecorder messages_;
};

const unsigned char* At(const std::vector<unsigned char>& rgb, int x, int y) {
    return &rgb[(static_cast<std::size_t>(y) * Width + x) * 3];
}

// The pixels of columns x0 ... x1 - 1 below the text rows in which two pictures differ.
int Differing(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int x0,
              int x1) {
    int count = 0;
    for (int y = 0; y < Height - TextRows; ++y)
        for (int x = x0; x < x1; ++x)
            count += !std::equal(At(a, x, y), At(a, x, y) + 3, At(b, x, y));
    return count;
}

TEST_F(SplitViewTest, EachHalfIsItsTechniquesPictureInItsColumns) {
    // V's choice, and the technique the right half then shows; the room's textures in one
    // pass, and in two (as without shaders), whose multiply scissors itself where it can.
    const struct {
        TechniqueId chosen, right;
        bool onePass;
    } pairs[] = {{RoomTexturesTechnique, CubeMapsPcfTechnique, true},
                 {CubeMapsTechnique, CubeMapsTechnique, true},
                 {RoomTexturesTechnique, CubeMapsPcfTechnique, false}};
    const bool onePass = scene.roomTextures->onePass;
    for (const auto& pair : pairs) {
        scene.roomTextures->onePass = onePass && pair.onePass;
        std::string whyNot;
        if (!scene.UseTechnique(pair.right, whyNot)) {
            std::printf("left out: %s\n", whyNot.c_str());
            continue;
        }
        splitViewOn = 0;
        shadowTechnique = RoomTexturesTechnique;
        const std::vector<unsigned char> textures = Frames();
        shadowTechnique = pair.right;
        const std::vector<unsigned char> right = Frames();
        ASSERT_GT(Differing(textures, right, 0, Width), 1000) << "the techniques look alike";

        shadowTechnique = pair.chosen;
        splitViewOn = 1;
        for (const int twentieths : {SplitDividerMin, 10, 13, SplitDividerMax}) {
            SCOPED_TRACE(std::string(TechniqueLabel(pair.right, TextLanguage::English)) + ", " +
                         std::to_string(twentieths) + " twentieths" +
                         (pair.onePass ? "" : ", two passes"));
            splitDivider = twentieths;
            const std::vector<unsigned char> split = Frames();
            const int divider = DividerColumn(Width, twentieths);
            EXPECT_EQ(Differing(split, textures, 0, divider - DividerPixels), 0) << "left";
            EXPECT_EQ(Differing(split, right, divider, Width), 0) << "right";
            int line = 0;
            for (int y = 0; y < Height - TextRows; ++y)
                for (int x = divider - DividerPixels; x < divider; ++x)
                    line += At(split, x, y)[0] == 240 && At(split, x, y)[1] == 240 &&
                            At(split, x, y)[2] == 240;
            EXPECT_EQ(line, DividerPixels * (Height - TextRows)) << "the divider";
        }
    }
    scene.roomTextures->onePass = onePass;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Nothing rendered from the lights, the room unshadowed; counting both calls of each frame.
class Counting final : public ShadowTechnique {
public:
    static std::unique_ptr<ShadowTechnique> Make(SceneData&, std::string&) {
        return std::make_unique<Counting>();
    }
    ShadowReport RenderFromLights(SceneData&, const CasterDrawing&) override {
        SkipShadowRenders();
        ++renders;
        return {};
    }
    void DrawShadedRoom(SceneData& scene) override {
        scene.DrawRoom();
        glDisable(GL_LIGHTING);
        glEnable(GL_BLEND);
        ++rooms;
    }
    void Forget() override {}
    static inline int renders = 0, rooms = 0;
};

// The split frame is the two techniques' renders and one camera view each, cut to its half:
// not two whole frames.
TEST_F(SplitViewTest, EachTechniqueRendersOnceAFrame) {
    const TechniqueId counting =
        AddTechnique({"counting", "counting", "pocitanie", Counting::Make});
    shadowTechnique = counting;
    splitViewOn = 1;
    Frames();
    Counting::renders = Counting::rooms = 0;
    for (int i = 0; i < 3; ++i) scene.DrawFrame();
    EXPECT_EQ(Counting::renders, 3);
    EXPECT_EQ(Counting::rooms, 3);
    const std::vector<View> views = scene.FrameViews();
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0].technique, RoomTexturesTechnique);
    EXPECT_EQ(views[1].technique, counting);

    // A new size keeps the split and the divider's share of the width.
    scene.Resize(1000, 600);
    EXPECT_EQ(scene.FrameViews()[1].clipX, 500);
    scene.Resize(Width, Height);
}

// What each half's renders took comes in within a few frames, from the GL's timer queries or,
// on a context without them, from the clock with the work finished around the renders; the
// room's textures kept from the frame before take less than the cube maps that render anew.
TEST_F(SplitViewTest, EachHalfsShadowTimeComesIn) {
    std::string whyNot;
    if (!scene.UseTechnique(CubeMapsPcfTechnique, whyNot)) GTEST_SKIP() << whyNot;
    std::printf("timer queries: %s\n", scene.gl.hasTimerQuery ? "yes" : "no");
    splitViewOn = 1;
    scene.shares.Restart();
    for (int i = 0; i < 60 && (scene.shares.Milliseconds(0) < 0 ||
                               scene.shares.Milliseconds(1) < 0); ++i) {
        scene.DrawFrame();
        glFinish();
    }
    EXPECT_GE(scene.shares.Milliseconds(0), 0);
    EXPECT_GT(scene.shares.Milliseconds(1), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// As V does: one line on standard error and under the statistics, and the frame as it was.
TEST_F(SplitViewTest, OWhereTheRightHalfCannotRunSaysWhyAndChangesNothing) {
    const TechniqueId refused = AddTechnique(
        {"refused", "refused maps", "odmietnute mapy", [](SceneData&, std::string& whyNot) {
             whyNot = "this test refuses them";
             return std::unique_ptr<ShadowTechnique>();
         }});
    shadowTechnique = refused;
    FrameInput input;
    input.toggleSplit = true;
    ::testing::internal::CaptureStderr();
    scene.HandleControls(input);
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(splitViewOn, 0);
    EXPECT_EQ(shadowTechnique, refused);
    EXPECT_NE(written.find("refused maps are not available: this test refuses them"),
              std::string::npos)
        << written;
    EXPECT_EQ(scene.status.text, "refused maps are not available here: this test refuses them");

    // Where it can run, O turns the split on, and again off.
    shadowTechnique = RoomTexturesTechnique;
    std::string whyNot;
    if (!scene.UseTechnique(CubeMapsPcfTechnique, whyNot)) GTEST_SKIP() << whyNot;
    scene.HandleControls(input);
    EXPECT_EQ(splitViewOn, 1);
    scene.HandleControls(input);
    EXPECT_EQ(splitViewOn, 0);
}

}  // namespace
