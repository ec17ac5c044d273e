// A third technique added through the technique table alone, as a new one would be: a room
// with no shadows at all, known to this file only. Key V turns to it and round again, the
// statistics row and the help panel name it, --technique takes its name, and its frames are
// the room as its own drawing makes it.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "scene/frame/FrameInput.h"
#include "scene/Scene.h"
#include "scene/SceneState.h"
#include "scene/techniques/TechniqueTable.h"
#include "scene/techniques/room_textures/RoomTextures.h"
#include "state/Globals.h"
#include "tests/support/TestSupport.h"

namespace {

// Nothing rendered from the lights; the room drawn as it is, unshadowed.
class NoShadows final : public ShadowTechnique {
public:
    static std::unique_ptr<ShadowTechnique> Make(SceneData&, std::string&) {
        return std::make_unique<NoShadows>();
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
    }
    void Forget() override {}
    static inline int renders = 0;
};

const TechniqueEntry NoShadowsEntry = {"none", "no shadows", "bez tienov", NoShadows::Make};

class AddedTechniqueTest : public testing_support::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        if (HasFatalFailure()) return;
        spinEnabled = 0;
        added_ = AddTechnique(NoShadowsEntry);
        CreateScene();
    }
    void TearDown() override {
        SceneTest::TearDown();
        RemoveAddedTechniques();
    }

    std::vector<unsigned char> Frame() { return testing_support::DrawAndReadFrame(scene); }

    TechniqueId added_ = 0;
    testing_support::MessageRecorder messages_;
};

TEST_F(AddedTechniqueTest, VTurnsToItAndRoundWithTheStatisticsNamingIt) {
    EXPECT_EQ(added_, TechniqueCount() - 1);
    std::vector<TechniqueId> seen;
    std::vector<std::string> rows;
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < TechniqueCount(); ++i) {
        KeyTable['V'] = 1;
        Frame();
        seen.push_back(shadowTechnique);
        rows.push_back(scene.hudText);
    }
    const std::string written = ::testing::internal::GetCapturedStderr();
    // Where the cube maps cannot run, V passes over them with a line each.
    ASSERT_EQ(seen.back(), RoomTexturesTechnique) << written;
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[seen.size() - 2], added_);
    EXPECT_EQ(rows[rows.size() - 2], "128 2 no shadows");
    EXPECT_EQ(rows.back(), "128 2 textures");

    englishText = TextLanguage::Slovak;
    shadowTechnique = added_;
    Frame();
    EXPECT_EQ(std::string(scene.hudText), "128 2 bez tienov");
    englishText = TextLanguage::English;
}

// Its frames: nothing rendered from the lights, the room as its DrawShadedRoom draws it. With
// no light the room textures' frame is that same unshadowed room; with lights it is not.
TEST_F(AddedTechniqueTest, ItsFramesAreTheRoomItDraws) {
    const int below = 600 - 3 * 16;  // below the statistics rows, which name the technique
    auto compared = [below](const std::vector<unsigned char>& picture) {
        return std::vector<unsigned char>(picture.begin(), picture.begin() + 800 * below * 3);
    };
    shadowTechnique = added_;
    NoShadows::renders = 0;
    const std::vector<unsigned char> unshadowed = compared(Frame());
    EXPECT_EQ(NoShadows::renders, 1);
    EXPECT_EQ(scene.copyTime, 0);
    shadowTechnique = RoomTexturesTechnique;
    EXPECT_FALSE(compared(Frame()) == unshadowed) << "two lights cast shadows";

    UseSpreadLights(0);
    scene.InitGL();
    shadowTechnique = added_;
    const std::vector<unsigned char> dark = compared(Frame());
    shadowTechnique = RoomTexturesTechnique;
    // Multiplied by white textures in a pass of their own, the room is the room to the byte;
    // in one pass, where the shader rounds the lit, textured colour once and the fixed-function
    // modulate otherwise, within one level.
    scene.roomTextures->onePass = false;
    EXPECT_TRUE(compared(Frame()) == dark);
    scene.roomTextures->onePass = true;
    const std::vector<unsigned char> onePass = compared(Frame());
    ASSERT_EQ(onePass.size(), dark.size());
    for (std::size_t i = 0; i < dark.size(); ++i)
        ASSERT_LE(std::abs(onePass[i] - dark[i]), 1) << "byte " << i;
}

TEST_F(AddedTechniqueTest, TheHelpRowAndTheCommandLineTakeIt) {
    EXPECT_EQ(TechniqueHelpRow(TextLanguage::English),
              "V - shadows: textures, cube maps, cube maps PCF, no shadows");
    EXPECT_EQ(TechniqueHelpRow(TextLanguage::Slovak),
              "V - tiene: textury, kubicke mapy, kubicke mapy PCF, bez tienov");

    // The panel shows the longer row: the frame with H held differs from the one without it
    // in the row's own place alone.
    const auto panel = [this] {
        KeyTable['H'] = 1;
        std::vector<unsigned char> picture = Frame();
        KeyTable['H'] = 0;
        return picture;
    };
    const std::vector<unsigned char> with = panel();
    RemoveAddedTechniques();
    scene.helpPicture = HelpPicture();  // the kept picture is of the longer row
    const std::vector<unsigned char> without = panel();
    EXPECT_FALSE(with == without);
    AddTechnique(NoShadowsEntry);

    const char* argv[] = {"varonel", "--technique", "none"};
    CommandLine line;
    std::string error;
    ASSERT_TRUE(ParseCommandLine(3, argv, line, error)) << error;
    EXPECT_EQ(line.techniques, std::vector<TechniqueId>{added_});
    EXPECT_NE(std::string(CommandLineUsage()).find("--technique textures|cube|cube-pcf|none"),
              std::string::npos);
    const char* wrong[] = {"varonel", "--technique", "nothing"};
    EXPECT_FALSE(ParseCommandLine(3, wrong, line, error));
    EXPECT_NE(error.find("textures, cube, cube-pcf or none"), std::string::npos) << error;
}

}  // namespace
