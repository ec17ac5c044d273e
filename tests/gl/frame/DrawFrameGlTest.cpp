#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "camera/CameraInput.h"
#include "platform/Platform.h"
#include "platform/WinTypes.h"
#include "scene/techniques/room_textures/RoomTextures.h"
#include "scene/techniques/TechniqueTable.h"
#include "scene/CasterDrawing.h"
#include "scene/Scene.h"
#include "scene/SceneState.h"
#include "state/Globals.h"
#include "tests/support/TestSupport.h"

namespace {

struct Region {
    int x, y, width, height;  // GL window coordinates, origin at the lower left
};

// Mean of red, green and blue over a region of the back buffer, 0 to 255.
double MeanBrightness(const Region& r) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(r.width) * r.height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(r.x, r.y, r.width, r.height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    double sum = 0;
    for (unsigned char p : pixels) sum += p;
    return sum / static_cast<double>(pixels.size());
}

// Whole frames of a real scene built from a copy of data/, with spinning off so that
// consecutive frames show the same picture.
class DrawFrameTest : public testing_support::SceneTest {
protected:
    DrawFrameTest() : trace_("VARONEL_TRACE", nullptr) {}

    void SetUp() override {
        SceneTest::SetUp();
        if (HasFatalFailure()) return;
        spinEnabled = 0;
        CreateScene();
    }

    void Frame(std::initializer_list<int> keys = {}) {
        for (int key : keys) KeyTable[key] = 1;
        scene.DrawFrame();
        glFinish();
    }

    testing_support::ScopedEnvironment trace_;  // read by CreateScene
    testing_support::MessageRecorder messages_;
};

TEST_F(DrawFrameTest, TShowsTheShadowTexturePreview) {
    const Region backWallPreview{210, 210, 130, 130};
    Frame();
    const double without = MeanBrightness(backWallPreview);

    Frame({'T'});
    EXPECT_EQ(scene.texturePreviewOn, 1);
    EXPECT_EQ(KeyTable['T'], 0);
    // The shadow textures are white where nothing shades the surface.
    const double with = MeanBrightness(backWallPreview);
    EXPECT_GT(with, 150);
    EXPECT_GT(with, without + 30);

    Frame({'T'});
    EXPECT_EQ(scene.texturePreviewOn, 0);
    EXPECT_NEAR(MeanBrightness(backWallPreview), without, 2);
}

TEST_F(DrawFrameTest, HeldHDarkensThePanelToFortyPercent) {
    const Region besidePanelText{620, 101, 135, 30};  // inside the panel, right of the text
    Frame();
    const double without = MeanBrightness(besidePanelText);
    ASSERT_GT(without, 20);

    Frame({'H'});
    EXPECT_EQ(KeyTable['H'], 1);
    EXPECT_NEAR(MeanBrightness(besidePanelText), 0.4 * without, 0.05 * without + 2);

    KeyTable['H'] = 0;
    Frame();
    EXPECT_NEAR(MeanBrightness(besidePanelText), without, 2);
}

TEST_F(DrawFrameTest, KeypadPlusAndMinusChangeTheLightCount) {
    Frame({VK_ADD});
    EXPECT_EQ(lightCount, 3);
    EXPECT_EQ(KeyTable[VK_ADD], 0);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT2));

    Frame({VK_SUBTRACT});
    Frame({VK_SUBTRACT});
    EXPECT_EQ(lightCount, 1);
    EXPECT_EQ(KeyTable[VK_SUBTRACT], 0);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
}

TEST_F(DrawFrameTest, LSwitchesTheLightingButCtrlLOnlyTheLanguage) {
    Frame({VK_CONTROL, 'L'});
    EXPECT_EQ(englishText, TextLanguage::Slovak);
    EXPECT_EQ(scene.lightingOn, 1);
    EXPECT_EQ(scene.status.text, "jazyk: slovencina") << "the line says it in the new language";

    KeyTable[VK_CONTROL] = 0;
    Frame({'L'});
    EXPECT_EQ(englishText, TextLanguage::Slovak);
    EXPECT_EQ(scene.lightingOn, 0);
    EXPECT_EQ(KeyTable['L'], 0);
    englishText = TextLanguage::English;
}

TEST_F(DrawFrameTest, FSavesTheFinishedFrameOnce) {
    Frame({'F'});
    EXPECT_EQ(scene.status.text, "saved screen00.png");
    EXPECT_TRUE(scene.status.Shown(scene.clock));
    EXPECT_EQ(KeyTable['F'], 0);
    ASSERT_TRUE(std::filesystem::exists("screen00.raw"));
    EXPECT_EQ(std::filesystem::file_size("screen00.raw"), 800u * 600u * 3u);
    Frame();
    EXPECT_FALSE(std::filesystem::exists("screen01.raw"));
}

TEST_F(DrawFrameTest, WireframeLeavesTheOverlayFilled) {
    Frame({'P'});
    EXPECT_EQ(scene.wireframeOn, 1);
    GLint modes[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_FILL);
}

TEST_F(DrawFrameTest, FramesWriteNothingToStandardOutput) {
    ::testing::internal::CaptureStdout();
    Frame();
    Frame({VK_ADD});
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// Without its passes the frame shows the shadow textures that an earlier frame made.
TEST_F(DrawFrameTest, CameraViewAloneLeavesTheShadowTexturesAsTheyWere) {
    Frame();
    const std::vector<unsigned char> made = testing_support::ReadShadowTextures(scene);
    lightCount = 0;  // the passes would now make every texture plain white
    scene.DrawFrame(*scene.casters, FramePasses::CameraViewOnly);
    glFinish();
    EXPECT_TRUE(testing_support::ReadShadowTextures(scene) == made);
    Frame();
    EXPECT_FALSE(testing_support::ReadShadowTextures(scene) == made);
}

// --- The shadow textures at the room's edges ------------------------------------------------

// The back buffer's pixels, read once; means of red, green and blue at window coordinates.
struct Picture {
    std::vector<unsigned char> rgb;
    double at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * 800 + x) * 3;
        return (rgb[i] + rgb[i + 1] + rgb[i + 2]) / 3.0;
    }
};

Picture ReadPicture() {
    Picture picture;
    picture.rgb.resize(800 * 600 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 800, 600, GL_RGB, GL_UNSIGNED_BYTE, picture.rgb.data());
    return picture;
}

struct Pixel {
    int x, y;
};

// Frames of the room against the same view drawn without the shadows multiplied on, so that
// what the shadow textures do to each pixel can be seen.
class RoomEdgeTest : public DrawFrameTest {
protected:
    Picture FramePicture() {
        Frame();
        return ReadPicture();
    }

    // The frame's camera view up to the room, lit as the frame lights it, but without
    // DrawRoomShadows. Keeps the view's matrices for Project.
    Picture UnshadowedPicture() {
        SkipShadowRenders();
        scene.BeginCameraView();
        glGetDoublev(GL_MODELVIEW_MATRIX, model_);
        glGetDoublev(GL_PROJECTION_MATRIX, projection_);
        glGetIntegerv(GL_VIEWPORT, viewport_);
        glEnable(GL_LIGHTING);
        scene.DrawShadowCasters();
        scene.DrawRoom();
        glDisable(GL_LIGHTING);
        glFinish();
        return ReadPicture();
    }

    // The pixel that shows a room point, if it lies on screen below the statistics lines.
    bool Project(Vec3 p, Pixel& pixel) const {
        double x, y, z;
        gluProject(p.x, p.y, p.z, model_, projection_, viewport_, &x, &y, &z);
        pixel = {static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))};
        return z > 0 && z < 1 && pixel.x >= 0 && pixel.x < 800 && pixel.y >= 0 &&
               pixel.y < BelowStatistics;
    }

    // Pixels on the twelve edges of the room's box, every 5 % of each edge's length.
    std::vector<Pixel> EdgePixels() const {
        std::vector<Pixel> pixels;
        for (int axis = 0; axis < 3; ++axis)
            for (int corner = 0; corner < 4; ++corner) {
                float start[3] = {};
                start[(axis + 1) % 3] = corner & 1 ? 4.0f : 0.0f;
                start[(axis + 2) % 3] = corner & 2 ? 4.0f : 0.0f;
                for (int step = 1; step < 20; ++step) {
                    float p[3] = {start[0], start[1], start[2]};
                    p[axis] = 4.0f * step / 20;
                    Pixel pixel;
                    if (Project({p[0], p[1], p[2]}, pixel)) pixels.push_back(pixel);
                }
            }
        return pixels;
    }

    static constexpr int BelowStatistics = 544;  // the text lines take the rows above
    GLdouble model_[16] = {};
    GLdouble projection_[16] = {};
    GLint viewport_[4] = {};
};

int CountDiffering(const Picture& a, const Picture& b, const std::vector<Pixel>& pixels) {
    int differing = 0;
    for (const Pixel& p : pixels) differing += std::fabs(a.at(p.x, p.y) - b.at(p.x, p.y)) > 1;
    return differing;
}

// The sphere's shadow lies in the middle of the back wall, far from every edge. White shadow
// texels must leave the surface as it is without shadows, right up to its edges.
TEST_F(RoomEdgeTest, EdgesAreNotDarkenedWhereNothingCastsAShadow) {
    SetLights({{1.9f, 2, 3.5f}, {2.1f, 2, 3.5f}});
    Place(0, {2, 2, 2});
    ShowOnly({0});
    const Picture withSphere = FramePicture();
    ShowOnly({});
    const Picture allHidden = FramePicture();
    const Picture unshadowed = UnshadowedPicture();

    const std::vector<Pixel> edges = EdgePixels();
    ASSERT_GT(edges.size(), 100u);
    EXPECT_EQ(CountDiffering(withSphere, allHidden, edges), 0);
    EXPECT_EQ(CountDiffering(allHidden, unshadowed, edges), 0) << "of " << edges.size();

    // The shadow itself is there.
    Pixel centre;
    ASSERT_TRUE(Project({2, 2, 0}, centre));
    const Pixel beside = {centre.x, centre.y + 60};  // on the wall above the sphere
    EXPECT_LT(withSphere.at(beside.x, beside.y), 0.6 * unshadowed.at(beside.x, beside.y));
}

// With S = 1 each surface gets one shade: the floor's texel lies in the sphere's shadow of the
// one light (0.2 of its brightness), the others in none (1). Points 1 % in from each corner
// must be shaded as much as the centre.
TEST_F(RoomEdgeTest, SizeOneShadesEachSurfaceEvenlyToItsCorners) {
    shadowTextureSize = 1;
    SetLights({{2, 3, 2}});
    Place(0, {2, 1, 2});
    ShowOnly({0});
    const Picture frame = FramePicture();
    const Picture unshadowed = UnshadowedPicture();

    const double shades[5] = {1, 1, 1, 0.2, 1};  // back, right, left, floor, ceiling
    // The multiply rounds each channel to a byte, which the driver may do either way.
    constexpr double CentreTolerance = 1;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("surface " + std::to_string(i));
        const Quad& q = roomSurfaces[i];
        const Vec3 s = q.c1 - q.c0, t = q.c2 - q.c1;
        Pixel centre;
        ASSERT_TRUE(Project(q.c0 + 0.5f * s + 0.5f * t, centre));
        const double litCentre = unshadowed.at(centre.x, centre.y);
        ASSERT_GT(litCentre, 30);
        EXPECT_NEAR(frame.at(centre.x, centre.y), shades[i] * litCentre, CentreTolerance)
            << "the surface's one texel";
        const double shade = frame.at(centre.x, centre.y) / litCentre;
        int corners = 0;
        for (float cs : {0.01f, 0.99f})
            for (float ct : {0.01f, 0.99f}) {
                Pixel corner;
                if (!Project(q.c0 + cs * s + ct * t, corner)) continue;
                ++corners;
                const double lit = unshadowed.at(corner.x, corner.y);
                EXPECT_NEAR(frame.at(corner.x, corner.y), shade * lit, 1.5 + 0.02 * lit)
                    << "corner at s " << cs << ", t " << ct;
            }
        EXPECT_GE(corners, 2);
    }
}

// The preview shows the room textures alone: under the cube maps T says there are none to
// show, and no square of the preview is drawn over the room.
TEST_F(DrawFrameTest, TUnderTheCubeMapsSaysThereAreNoRoomTexturesToShow) {
    std::string whyNot;
    if (!scene.UseTechnique(CubeMapsTechnique, whyNot)) GTEST_SKIP() << whyNot;
    const Region backWallPreview{210, 210, 130, 130};
    shadowTechnique = CubeMapsTechnique;
    Frame();
    const double without = MeanBrightness(backWallPreview);
    Frame({'T'});
    EXPECT_EQ(scene.texturePreviewOn, 1);
    EXPECT_EQ(scene.status.text, "cube maps: no room textures to show");
    EXPECT_NEAR(MeanBrightness(backWallPreview), without, 2);

    KeyTable['V'] = 1;  // to the PCF maps: the line says it again
    scene.status = StatusLine();
    Frame();
    EXPECT_EQ(scene.status.text, "cube maps PCF: no room textures to show");
    shadowTechnique = RoomTexturesTechnique;
    Frame();
    EXPECT_GT(MeanBrightness(backWallPreview), without + 30) << "the textures' preview";
}

// In a window smaller than the preview, the five squares are scaled down about the top left
// corner and all of them show: at 320 x 240 by 0.4, the floor's square (150 pixels, 400 from
// the top at full size) now 60 pixels, 160 from the top.
TEST_F(DrawFrameTest, ThePreviewFitsASmallWindowWhole) {
    scene.Resize(320, 240);
    Frame();
    const Region floorSquare{80 + 5, 240 - 220 + 5, 50, 50};  // x 80..140, 160..220 from the top
    const Region backSquare{80 + 5, 240 - 160 + 5, 50, 50};   // 40..100 from the top
    const Region beside{262, 0, 58, 240};  // right of 80 + 3 x 60: the room alone
    const double floorWithout = MeanBrightness(floorSquare);
    const double backWithout = MeanBrightness(backSquare);
    const double besideWithout = MeanBrightness(beside);
    Frame({'T'});
    EXPECT_GT(MeanBrightness(floorSquare), floorWithout + 30) << "the floor's square";
    EXPECT_GT(MeanBrightness(backSquare), backWithout + 30) << "the back wall's square";
    EXPECT_NEAR(MeanBrightness(beside), besideWithout, 1) << "the preview reaches too far";
}

// The line under the statistics says when the pointer is captured or given back.
TEST_F(DrawFrameTest, TheLineSaysWhenThePointerIsCapturedOrReleased) {
    CapturePointer(true);
    Frame();
    scene.status = StatusLine();
    Frame({'M'});
    EXPECT_EQ(pointerCaptured, 0);
    EXPECT_EQ(scene.status.text, "pointer released (a click or M captures it)");
    englishText = TextLanguage::Slovak;
    Frame({'M'});
    EXPECT_EQ(pointerCaptured, 1);
    EXPECT_EQ(scene.status.text, "mys zachytena (M ju uvolni)");
    englishText = TextLanguage::English;
    CapturePointer(false);
    Frame();
    EXPECT_EQ(scene.status.text, "pointer released (a click or M captures it)")
        << "given back elsewhere (another window took the focus)";
}

}  // namespace
