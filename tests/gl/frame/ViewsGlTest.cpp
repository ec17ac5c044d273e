// A frame of two views side by side, each half of the drawable with the same camera and
// technique: each half shows exactly what the frame drawn alone at that size shows, in the
// states a user sees (wireframe, the preview, the help panel, turned objects, lighting off,
// the cube maps). A view that drew at the drawable's corner, took the drawable's aspect, or
// cleared another view's pixels would fail here.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "scene/frame/FrameInput.h"
#include "scene/Scene.h"
#include "scene/SceneState.h"
#include "scene/techniques/TechniqueTable.h"
#include "scene/frame/View.h"
#include "state/Globals.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int Width = 800, Height = 600;
// Rows above this carry the frame rate and the copy time, which change from frame to frame.
constexpr int BelowChangingRows = Height - 2 * 16;

std::vector<std::uint8_t> ReadRect(int x, int y, int width, int height) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

class ViewsTest : public testing_support::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        if (HasFatalFailure()) return;
        spinEnabled = 0;
        CreateScene();
    }

    // A few frames of these views (the help panel keeps its picture from the second on), the
    // last one left in the back buffer.
    void Draw(const std::vector<View>& views, bool help) {
        for (int i = 0; i < 3; ++i) {
            FrameInput input = scene.BeginFrame();
            input.help = help;
            scene.DrawViews(input, views, *scene.casters);
            glFinish();
        }
    }

    testing_support::MessageRecorder messages_;
};

struct ViewCase {
    const char* name;
    std::function<void(Scene&)> set;
    bool help = false;
    TechniqueId technique = RoomTexturesTechnique;
};

// The bytes in which two pictures differ.
int DifferingBytes(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size()) return static_cast<int>(std::max(a.size(), b.size()));
    int count = 0;
    for (std::size_t i = 0; i < a.size(); ++i) count += a[i] != b[i];
    return count;
}

// The left half is the frame alone at the drawable's corner, byte for byte; the right half is
// the same view drawn alone in its place, byte for byte, so neither view disturbs the other.
// Moved to another place the same triangles are not quite the same pixels (the viewport
// transform rounds each vertex to the raster's subpixels in floating point, so another
// offset rounds a few edges otherwise): the right half may differ from the picture at the
// corner in a few edge pixels, a thousandth of its bytes at most, where a view drawn at the
// wrong place, at the wrong aspect or over the other half would differ almost everywhere.
TEST_F(ViewsTest, EachHalfEqualsTheFrameDrawnAloneAtItsSize) {
    const ViewCase cases[] = {
        {"as it starts", [](Scene&) {}},
        {"wireframe", [](Scene& s) { s.wireframeOn = 1; }},
        {"the preview", [](Scene& s) { s.texturePreviewOn = 1; }},
        {"the help panel", [](Scene&) {}, true},
        {"turned objects", [](Scene&) { spinAngleX = 30, spinAngleY = 75; }},
        {"lighting off", [](Scene& s) { s.lightingOn = 0; }},
        {"ten lights", [](Scene& s) { UseSpreadLights(10), s.InitGL(); }},
        {"the cube maps", [](Scene&) {}, false, CubeMapsTechnique},
    };
    const int half = Width / 2;
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string whyNot;
        if (!scene.UseTechnique(c.technique, whyNot)) {
            std::printf("%s left out: %s\n", c.name, whyNot.c_str());
            continue;
        }
        ResetSceneState();
        spinEnabled = 0;
        scene.wireframeOn = scene.texturePreviewOn = 0;
        scene.lightingOn = 1;
        scene.InitGL();  // the drawable as the settings give it, and the start lights
        c.set(scene);

        scene.Resize(half, Height);
        View alone = scene.WholeView();
        alone.technique = c.technique;
        Draw({alone}, c.help);
        const std::vector<std::uint8_t> atTheCorner = ReadRect(0, 0, half, BelowChangingRows);

        scene.Resize(Width, Height);
        View left = scene.WholeView();
        left.width = half;
        left.technique = c.technique;
        View right = left;
        right.x = half;
        Draw({right}, c.help);
        const std::vector<std::uint8_t> inItsPlace = ReadRect(half, 0, half, BelowChangingRows);

        Draw({left, right}, c.help);
        EXPECT_EQ(DifferingBytes(ReadRect(0, 0, half, BelowChangingRows), atTheCorner), 0)
            << "the left half";
        EXPECT_EQ(DifferingBytes(ReadRect(half, 0, half, BelowChangingRows), inItsPlace), 0)
            << "the right half";
        EXPECT_LE(DifferingBytes(inItsPlace, atTheCorner),
                  static_cast<int>(atTheCorner.size() / 1000))
            << "the right half against the picture at the corner";
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// The program's own frame is one view over the whole drawable, and drawn as a list of that one
// view it is the same picture.
TEST_F(ViewsTest, TheProgramsFrameIsTheWholeDrawableAsOneView) {
    const View whole = scene.WholeView();
    EXPECT_EQ(whole.x, 0);
    EXPECT_EQ(whole.y, 0);
    EXPECT_EQ(whole.width, Width);
    EXPECT_EQ(whole.height, Height);
    EXPECT_EQ(whole.camera, scene.camera);
    EXPECT_EQ(whole.technique, shadowTechnique);

    for (int i = 0; i < 2; ++i) scene.DrawFrame();
    glFinish();
    const std::vector<std::uint8_t> program = ReadRect(0, 0, Width, BelowChangingRows);
    Draw({whole}, false);
    EXPECT_TRUE(ReadRect(0, 0, Width, BelowChangingRows) == program);
}

}  // namespace
