// The error map (key Z) in the program's frames: the picture stays as it was when the key was
// pressed while the ray cast runs, then the map shows with its figure; the program's default
// frame matches the cast everywhere it is compared; a fault planted in one shadow texture (one
// light's shadow on the back wall moved by two texels) turns pixels on that wall, and only
// there, and makes the figure non-zero; the halves of a split view each get their own figure;
// and any change to what the map shows ends it, while the help, the preview, the language and
// the choice of object do not.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/WinTypes.h"
#include "scene/frame/FrameInput.h"
#include "scene/Scene.h"
#include "scene/SceneState.h"
#include "scene/ShadowFrame.h"
#include "scene/techniques/room_textures/RoomTextures.h"
#include "scene/techniques/TechniqueTable.h"
#include "scene/truth/ErrorMap.h"
#include "scene/truth/ShadowTruth.h"
#include "state/Globals.h"
#include "state/KeyInput.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int Width = 800, Height = 600;
// Below the statistics rows, the map's figure row and the line under it.
constexpr int Below = Height - 5 * 16;

using Phase = ErrorMapState::Phase;

std::vector<unsigned char> ReadBack() {
    glFinish();
    std::vector<unsigned char> rgb(static_cast<std::size_t>(Width) * Height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, Width, Height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

bool SameBelowTheText(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    return std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(Width) * Below * 3,
                      b.begin());
}

// How a map pixel reads: strongly magenta (the darker tint over anything) or green (the
// lighter one). Neither tint leaves more than a quarter of the pixel under it.
bool LooksDarkerTinted(const unsigned char* p) { return p[0] - p[1] > 120 && p[2] - p[1] > 60; }
bool LooksLighterTinted(const unsigned char* p) { return p[1] - p[0] > 100 && p[1] - p[2] > 70; }

class ErrorMapTest : public testing_support::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        if (HasFatalFailure()) return;
        CreateScene();
        // A few frames with the spin running, as the program starts.
        for (int i = 0; i < 3; ++i) scene.DrawFrame();
    }

    void PressZ() { KeyTable['Z'] = 1; }

    // Frames until the map shows; the last one read back.
    std::vector<unsigned char> UntilShown() {
        for (int i = 0; i < 20000 && scene.errorMap.phase == Phase::Casting; ++i) {
            scene.DrawFrame();
            glFinish();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(scene.errorMap.phase, Phase::Shown);
        scene.DrawFrame();
        return ReadBack();
    }

    // The truth of the frame as it stands, for the test's own look at which pixel is which
    // surface's.
    ShadowTruth Truth() {
        return CastShadowTruth(
            scene, ProgramTruthView(Width, Height,
                                    ShadowPassSide(shadowTextureSize, scene.viewWidth,
                                                   scene.viewHeight)));
    }

    testing_support::MessageRecorder messages_;
};

TEST_F(ErrorMapTest, TheDefaultFrameMatchesTheRayCastAndThePictureStaysMeanwhile) {
    const std::vector<unsigned char> before = testing_support::DrawAndReadFrame(scene);
    const float angle = spinAngleY;
    PressZ();
    scene.DrawFrame();
    EXPECT_EQ(spinAngleY, angle) << "the frame of the key turned the objects on";
    ASSERT_TRUE(scene.errorMap.phase == Phase::Casting || scene.errorMap.phase == Phase::Shown);
    EXPECT_TRUE(SameBelowTheText(ReadBack(), before)) << "the key's frame is not the one before";
    while (scene.errorMap.phase == Phase::Casting) {
        scene.DrawFrame();
        const std::vector<unsigned char> kept = ReadBack();
        if (scene.errorMap.phase == Phase::Casting) {
            ASSERT_TRUE(SameBelowTheText(kept, before)) << "the picture moved during the cast";
        }
    }
    const std::vector<unsigned char> map = UntilShown();
    EXPECT_EQ(spinAngleY, angle) << "the spin went on under the map";

    ASSERT_EQ(scene.errorMap.partCount, 1);
    const ErrorFigure& figure = scene.errorMap.parts[0].figure;
    EXPECT_GT(figure.comparison.compared, 50000);
    EXPECT_EQ(figure.comparison.mismatched, 0);
    EXPECT_EQ(figure.darker, 0);
    EXPECT_EQ(figure.lighter, 0);
    EXPECT_GT(figure.notCompared, 1000);
    // Every pixel is the picture's, or its neutral tint where the truth does not compare.
    int neutral = 0, other = 0;
    for (int i = 0; i < Width * Below; ++i) {
        const unsigned char* was = &before[3 * static_cast<std::size_t>(i)];
        const unsigned char* now = &map[3 * static_cast<std::size_t>(i)];
        unsigned char tinted[3];
        TintPixel(ErrorKind::NotCompared, was, tinted);
        if (std::equal(now, now + 3, tinted) && !std::equal(now, now + 3, was))
            ++neutral;
        else if (!std::equal(now, now + 3, was))
            ++other;
    }
    EXPECT_GT(neutral, 1000);
    EXPECT_EQ(other, 0);
}

// One light's shadow on the back wall drawn two texels too far along the wall: the texture
// made from the passes' own one-light masks, light 1's moved, and put in place of the back
// wall's before a frame that draws with the textures it finds (no renders of its own).
TEST_F(ErrorMapTest, AShadowMovedByTwoTexelsOnOneWallTurnsThatWallsPixels) {
    spinEnabled = 0;
    testing_support::DrawAndReadFrame(scene);
    RoomTextures& room = *scene.roomTextures;
    const int side = ShadowPassSide(shadowTextureSize, scene.viewWidth, scene.viewHeight);
    GLuint scratch = 0;
    glGenTextures(1, &scratch);
    auto mask = [&](int light) {  // 1 where the light is hidden, one-light passes
        room.RenderOne(scene, roomSurfaces[BackWall], &lightPositions[light], 1, scratch);
        std::vector<unsigned char> rgb(static_cast<std::size_t>(side) * side * 3);
        glBindTexture(GL_TEXTURE_2D, scratch);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        std::vector<int> hidden(static_cast<std::size_t>(side) * side);
        for (std::size_t i = 0; i < hidden.size(); ++i) hidden[i] = rgb[3 * i] < 128;
        return hidden;
    };
    const std::vector<int> first = mask(0), second = mask(1);
    GLint texels = 0;
    glBindTexture(GL_TEXTURE_2D, room.textures[0]);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &texels);
    ASSERT_EQ(texels, side);
    glDeleteTextures(1, &scratch);
    ASSERT_GT(std::count(second.begin(), second.end(), 1), 100) << "no shadow of light 1";
    std::vector<unsigned char> faulty(static_cast<std::size_t>(side) * side * 3);
    for (int t = 0; t < side; ++t)
        for (int s = 0; s < side; ++s) {
            const std::size_t i = static_cast<std::size_t>(t) * side + s;
            const int moved = s >= 2 ? second[i - 2] : 0;
            const double level = std::pow(0.2, (first[i] + moved) / 2.0);
            for (int c = 0; c < 3; ++c)
                faulty[3 * i + c] = static_cast<unsigned char>(std::lround(255 * level));
        }
    room.Forget();
    glBindTexture(GL_TEXTURE_2D, room.textures[0]);  // the back wall's
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, side, side, GL_RGB, GL_UNSIGNED_BYTE, faulty.data());

    PressZ();
    const FrameInput input = scene.BeginFrame();
    scene.DrawViews(input, scene.FrameViews(), *scene.casters, FramePasses::CameraViewOnly);
    const std::vector<unsigned char> map = UntilShown();

    const ErrorFigure& figure = scene.errorMap.parts[0].figure;
    EXPECT_GT(figure.comparison.mismatched, 0);
    EXPECT_GT(figure.darker, 0) << "where the shadow came";
    EXPECT_GT(figure.lighter, 0) << "where it left";
    const ShadowTruth truth = Truth();
    int onTheWall = 0, elsewhere = 0;
    for (int y = 0; y < Below; ++y)
        for (int x = 0; x < Width; ++x) {
            const TruthSample& sample = truth.At(x, y);
            if (sample.kind == TruthPixel::Outside) continue;
            const unsigned char* p = &map[(static_cast<std::size_t>(y) * Width + x) * 3];
            if (!LooksDarkerTinted(p) && !LooksLighterTinted(p)) continue;
            (sample.surface == BackWall ? onTheWall : elsewhere) += 1;
        }
    EXPECT_GT(onTheWall, 20);
    EXPECT_EQ(elsewhere, 0);
}

// Ten lights at 128: the room textures' half matches, the cube maps with PCF beside it do not.
TEST_F(ErrorMapTest, EachHalfOfTheSplitViewHasItsOwnFigure) {
    std::string whyNot;
    if (!scene.UseTechnique(CubeMapsPcfTechnique, whyNot)) GTEST_SKIP() << whyNot;
    UseSpreadLights(10);
    scene.InitGL();
    splitViewOn = 1;
    testing_support::DrawAndReadFrame(scene);
    PressZ();
    scene.DrawFrame();
    const std::vector<unsigned char> map = UntilShown();
    ASSERT_EQ(scene.errorMap.partCount, 2);
    const ErrorMapState::Part& left = scene.errorMap.parts[0];
    const ErrorMapState::Part& right = scene.errorMap.parts[1];
    EXPECT_EQ(left.technique, RoomTexturesTechnique);
    EXPECT_EQ(right.technique, CubeMapsPcfTechnique);
    EXPECT_EQ(left.x0, 0);
    EXPECT_EQ(left.x1, Width / 2);
    EXPECT_EQ(right.x0, Width / 2);
    EXPECT_EQ(right.x1, Width);
    EXPECT_GT(left.figure.comparison.compared, 20000);
    EXPECT_EQ(left.figure.comparison.mismatched, 0);
    EXPECT_GT(right.figure.comparison.compared, 20000);
    EXPECT_GT(right.figure.comparison.Error(), 0.01);
    int tinted[2] = {};
    for (int y = 0; y < Below; ++y)
        for (int x = 0; x < Width; ++x) {
            const unsigned char* p = &map[(static_cast<std::size_t>(y) * Width + x) * 3];
            if (LooksDarkerTinted(p) || LooksLighterTinted(p)) ++tinted[x < Width / 2 ? 0 : 1];
        }
    EXPECT_EQ(tinted[0], 0);
    EXPECT_GT(tinted[1], 500);
}

struct ChangeCase {
    const char* name;
    std::function<void(Scene&)> change;
    bool ends;
};

TEST_F(ErrorMapTest, AnyChangeToWhatItShowsEndsItAndNothingElseDoes) {
    // Where the cube maps cannot run, V changes nothing, and the map stays.
    std::string whyNot;
    const bool vTurns = scene.UseTechnique(CubeMapsTechnique, whyNot);
    const ChangeCase cases[] = {
        {"Z again", [](Scene&) { KeyTable['Z'] = 1; }, true},
        {"the camera flown", [](Scene&) { KeyTable[VK_UP] = 1; }, true},
        {"the camera reset elsewhere", [](Scene& s) { s.camera->position.x += 0.5f; }, true},
        {"an object moved", [](Scene&) { KeyTable['D'] = 1; }, true},
        {"an object hidden", [](Scene&) { KeyTable['K'] = 1; }, true},
        {"a light added", [](Scene&) { KeyTable[VK_ADD] = 1; }, true},
        {"the texture size", [](Scene&) { KeyTable['5'] = 1; }, true},
        {"the spin off", [](Scene&) { KeyTable['C'] = 1; }, true},
        {"the spin's speed", [](Scene&) { KeyTable['J'] = 1; }, true},
        {"wireframe", [](Scene&) { KeyTable['P'] = 1; }, true},
        {"lighting", [](Scene&) { KeyTable['L'] = 1; }, true},
        {"the technique", [](Scene&) { KeyTable['V'] = 1; }, vTurns},
        {"a new size", [](Scene& s) { s.Resize(640, 480); }, true},
        {"the help held", [](Scene&) { KeyTable['H'] = 1; }, false},
        {"the preview", [](Scene&) { KeyTable['T'] = 1; }, false},
        {"the language", [](Scene&) { KeyTable[VK_CONTROL] = 1, KeyTable['L'] = 1; }, false},
        {"the next object", [](Scene&) { KeyTable[VK_SPACE] = 1; }, false},
        {"a screenshot", [](Scene&) { KeyTable['F'] = 1; }, false},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearKeys();
        scene.Resize(Width, Height);
        PressZ();
        scene.DrawFrame();
        UntilShown();
        c.change(scene);
        scene.DrawFrame();
        ClearKeys();
        EXPECT_EQ(scene.errorMap.phase == Phase::Off, c.ends);
        if (scene.errorMap.Active()) {
            KeyTable['Z'] = 1;
            scene.DrawFrame();
        }
        EXPECT_EQ(scene.errorMap.phase, Phase::Off);
        ResetSceneState();
        scene.camera->Reset();
        englishText = TextLanguage::English;
        scene.texturePreviewOn = 0;
        scene.InitGL();
    }
    scene.Resize(Width, Height);
}

}  // namespace
