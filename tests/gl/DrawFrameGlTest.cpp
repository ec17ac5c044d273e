/*
 * Drives a real scene through whole frames by pressing keys in the shared key table, then checks
 * the scene's flags, the GL state, a saved file or the brightness of a screen region. Each test
 * builds its scene first, then calls the frame helper once per step and reads the result
 * afterwards. The key table is global and carries over between frames, so what a frame leaves in
 * it decides what the next one sees. Brightness tests compare against a frame drawn earlier in the
 * same test.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "app/Globals.h"
#include "platform/Platform.h"
#include "platform/WinTypes.h"
#include "scene/Scene.h"
#include "scene/SceneState.h"
#include "tests/support/TestSupport.h"

namespace {

struct Region {
    int x, y, width, height;  // GL window coordinates, origin at the lower left
};

// Mean of red, green and blue over a region of the back buffer, 0 to 255.
double MeanBrightness(const Region& r) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(r.width) * r.height * 3);
    // Rows must be packed without padding: a region 130 wide has 390 bytes a row, which the
    // default alignment of 4 would pad to 392 and so write past the vector.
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
    void SetUp() override {
        SceneTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the scene would be built regardless.
        if (HasFatalFailure()) return;
        spinEnabled = 0;
        CreateScene();
    }

    void Frame(std::initializer_list<int> keys = {}) {
        // Keys are only pressed here, never released; one that DrawFrame does not clear stays down
        // for the next call.
        for (int key : keys) KeyTable[key] = 1;
        scene.DrawFrame();
        glFinish();
    }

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
    // Keeps the dimming measurable: at 20 the dimmed panel is expected at 8, give or take 3, well
    // apart from an unchanged 20.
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

    // Two frames take the count from 3 to 1, one light each.
    Frame({VK_SUBTRACT});
    Frame({VK_SUBTRACT});
    EXPECT_EQ(lightCount, 1);
    EXPECT_EQ(KeyTable[VK_SUBTRACT], 0);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
}

TEST_F(DrawFrameTest, LSwitchesTheLightingButCtrlLOnlyTheLanguage) {
    Frame({VK_CONTROL, 'L'});
    EXPECT_EQ(englishText, 0);
    EXPECT_EQ(scene.lightingOn, 1);

    // Ctrl is still down from the frame before and would make this L a language switch again.
    KeyTable[VK_CONTROL] = 0;
    Frame({'L'});
    EXPECT_EQ(englishText, 0);
    EXPECT_EQ(scene.lightingOn, 0);
    EXPECT_EQ(KeyTable['L'], 0);
    englishText = 1;
}

TEST_F(DrawFrameTest, FSavesTheFinishedFrameOnce) {
    Frame({'F'});
    EXPECT_EQ(KeyTable['F'], 0);
    ASSERT_TRUE(std::filesystem::exists("screen00.raw"));
    // 800 x 600 pixels of 3 bytes, 1440000 in all, leaves no room for a header.
    EXPECT_EQ(std::filesystem::file_size("screen00.raw"), 800u * 600u * 3u);
    Frame();
    EXPECT_FALSE(std::filesystem::exists("screen01.raw"));
}

TEST_F(DrawFrameTest, WireframeLeavesTheOverlayFilled) {
    Frame({'P'});
    EXPECT_EQ(scene.wireframeOn, 1);
    // GL returns two modes, front and back, so the array needs two elements.
    GLint modes[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_FILL);
}

}  // namespace
