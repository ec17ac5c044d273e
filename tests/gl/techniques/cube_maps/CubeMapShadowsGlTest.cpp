#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "math/Vec3.h"
#include "scene/techniques/room_textures/RoomTextures.h"
#include "scene/techniques/TechniqueTable.h"
#include "scene/techniques/cube_maps/CubeMapShadows.h"
#include "scene/gl/GlCapabilities.h"
#include "scene/Scene.h"
#include "scene/SceneState.h"
#include "tests/support/TestSupport.h"

namespace {

using Filter = CubeMapShadows::Filter;
using MapFormat = CubeMapShadows::MapFormat;

constexpr int Width = 800;
constexpr int Height = 600;
// The statistics rows at the top of the window change from frame to frame (the frame rate).
constexpr int ComparedRows = Height - 64;

struct Picture {
    std::vector<unsigned char> rgb;  // bottom row first, as glReadPixels gives it
    const unsigned char* at(int x, int y) const {
        return &rgb[(static_cast<std::size_t>(y) * Width + x) * 3];
    }
    double brightness(int x, int y) const {
        const unsigned char* p = at(x, y);
        return (p[0] + p[1] + p[2]) / 3.0;
    }
};

Picture ReadPicture() {
    Picture picture;
    picture.rgb.resize(static_cast<std::size_t>(Width) * Height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, Width, Height, GL_RGB, GL_UNSIGNED_BYTE, picture.rgb.data());
    return picture;
}

const char* FormatName(MapFormat format) {
    return format == MapFormat::DepthCompare ? "depth compare" : "float distance";
}

// The real scene from data/, spin frozen so that consecutive frames match.
class CubeMapShadowsTest : public testing_support::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        if (HasFatalFailure()) return;
        spinEnabled = 0;
        CreateScene();
    }
    void TearDown() override {
        cube.Destroy();
        SceneTest::TearDown();
    }

    void CreateCube(MapFormat format = MapFormat::Best) {
        std::string whyNot;
        ASSERT_TRUE(cube.Create(scene, whyNot, format))
            << FormatName(format) << ": " << whyNot;
        EXPECT_TRUE(cube.Usable());
    }

    // The program's frame, the shadow textures' passes and multiply included.
    Picture TexturesFrame() {
        scene.DrawFrame();
        glFinish();
        return ReadPicture();
    }

    // The program's frame with the cube maps in place of the shadow textures: the passes
    // become RenderMaps, the room and its multiply the cube maps' DrawRoom, everything else
    // as it is.
    Picture CubeFrame(Filter filter) {
        scene.BeginFrame();
        SkipShadowRenders();
        cube.RenderMaps(shadowTextureSize, lightPositions, lightCount);
        scene.BeginCameraView();
        if (scene.lightingOn == 1) glEnable(GL_LIGHTING);
        scene.DrawShadowCasters();
        cube.DrawRoom(scene, filter);
        // Where the room's point of interest lands, with the camera's matrices.
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview_);
        glGetDoublev(GL_PROJECTION_MATRIX, projection_);
        glGetIntegerv(GL_VIEWPORT, viewport_);
        scene.DrawLightMarkers();
        scene.DrawOverlay();
        glFinish();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return ReadPicture();
    }

    // A room point's pixel in the last CubeFrame.
    void Project(Vec3 p, int& x, int& y) const {
        double wx = 0, wy = 0, wz = 0;
        gluProject(p.x, p.y, p.z, modelview_, projection_, viewport_, &wx, &wy, &wz);
        x = static_cast<int>(wx);
        y = static_cast<int>(wy);
    }

    testing_support::MessageRecorder messages_;
    CubeMapShadows cube;
    double modelview_[16] = {};
    double projection_[16] = {};
    GLint viewport_[4] = {};
};

// The pixels where two pictures differ by more than tolerance in a byte, and their share of
// the compared ones.
struct Difference {
    int pixels = 0;
    int largest = 0;  // the largest difference of a byte
    double share = 0;
};

Difference Compare(const Picture& a, const Picture& b, int tolerance = 0) {
    Difference d;
    for (int y = 0; y < ComparedRows; ++y)
        for (int x = 0; x < Width; ++x) {
            int largest = 0;
            for (int c = 0; c < 3; ++c)
                largest = std::max(largest, std::abs(a.at(x, y)[c] - b.at(x, y)[c]));
            if (largest > tolerance) ++d.pixels;
            d.largest = std::max(d.largest, largest);
        }
    d.share = static_cast<double>(d.pixels) / (static_cast<double>(Width) * ComparedRows);
    return d;
}

// The widest run of differing pixels (by more than tolerance): the largest w such that some
// w x w square of the compared rows differs in every pixel. Differences along edges stay
// thin; a shadow that one picture lacks, or a level that differs, makes a wide patch.
int WidestPatch(const Picture& a, const Picture& b, int tolerance) {
    // Summed counts of differing pixels, one row and column of zeros first.
    const int w = Width + 1;
    std::vector<int> sums(static_cast<std::size_t>(w) * (ComparedRows + 1), 0);
    for (int y = 0; y < ComparedRows; ++y)
        for (int x = 0; x < Width; ++x) {
            bool differs = false;
            for (int c = 0; c < 3; ++c)
                differs = differs || std::abs(a.at(x, y)[c] - b.at(x, y)[c]) > tolerance;
            sums[(y + 1) * w + x + 1] = (differs ? 1 : 0) + sums[y * w + x + 1] +
                                        sums[(y + 1) * w + x] - sums[y * w + x];
        }
    auto whole = [&](int side) {
        for (int y = side; y <= ComparedRows; ++y)
            for (int x = side; x <= Width; ++x)
                if (sums[y * w + x] - sums[(y - side) * w + x] - sums[y * w + x - side] +
                        sums[(y - side) * w + x - side] ==
                    side * side)
                    return true;
        return false;
    };
    int side = 0;
    while (side < ComparedRows && whole(side + 1)) ++side;
    return side;
}

// The shadow textures' levels, 0.2^(k/n) in eight bits, built up one darkening at a time.
TEST(CubeMapShadowLevelTest, LevelsAreThoseOfTheShadowTextures) {
    EXPECT_EQ(CubeMapShadows::ShadowLevel(0, 0), 255);
    EXPECT_EQ(CubeMapShadows::ShadowLevel(0, 2), 255);
    EXPECT_EQ(CubeMapShadows::ShadowLevel(1, 1), 51);   // 0.2
    EXPECT_EQ(CubeMapShadows::ShadowLevel(1, 2), 114);  // 0.447 of 255
    EXPECT_EQ(CubeMapShadows::ShadowLevel(2, 2), 51);
    for (int n = 1; n <= MaxLights; ++n)
        EXPECT_NEAR(CubeMapShadows::ShadowLevel(n, n), 51, n / 2 + 1) << n << " lights";
}

struct PictureCase {
    MapFormat format;
    Filter filter;
    int lights;      // the default scene's first lights, or the benchmark's spread
    int mapSize;
    double share;    // the largest share of differing pixels
    int patch;       // the widest patch of them (WidestPatch)
};

class CubeMapPictureTest : public CubeMapShadowsTest,
                           public ::testing::WithParamInterface<PictureCase> {};

// The same lights, casters and room: the cube maps' picture is the shadow textures' picture
// except along the shadows' edges, where each technique's texels fall otherwise. The cube
// maps shade the room in one pass, the textures in two (the room, then the multiply), so a
// shadowed pixel may round one level apart: that is no difference here.
TEST_P(CubeMapPictureTest, EqualsTheShadowTexturesExceptAtShadowEdges) {
    const PictureCase& c = GetParam();
    CreateCube(c.format);
    if (HasFatalFailure()) return;
    if (c.lights != 2) {
        // Spread in front of the open side, as the benchmark puts them.
        const std::vector<Vec3> spread = {{2, 2, 5}, {1, 3, 4.5f}, {3, 1, 5.5f}, {1, 1, 6},
                                          {3, 3, 4.5f}, {0.5f, 2, 5}, {3.5f, 2, 5.5f},
                                          {2, 0.5f, 6}, {2, 3.5f, 4.5f}, {2.5f, 2.5f, 5}};
        SetLights(std::vector<Vec3>(spread.begin(), spread.begin() + c.lights));
    }
    shadowTextureSize = c.mapSize;
    TexturesFrame();
    const Picture textures = TexturesFrame();
    CubeFrame(c.filter);
    const Picture cubeMaps = CubeFrame(c.filter);
    const Difference d = Compare(textures, cubeMaps, 1);
    const int patch = WidestPatch(textures, cubeMaps, 1);
    std::printf("[ measure  ] %s, %s, %d lights, %d texels: %d pixels differ (%.3f %%), "
                "by at most %d, in patches up to %d pixels wide\n",
                FormatName(c.format), c.filter == Filter::Hard ? "hard" : "3x3 PCF", c.lights,
                c.mapSize, d.pixels, 100 * d.share, d.largest, patch);
    EXPECT_LE(d.share, c.share);
    EXPECT_LE(patch, c.patch);
    // Some pixels do differ: the edges fall otherwise, and PCF softens them.
    EXPECT_GT(d.pixels, 0);
}

// The bounds are what this machine's llvmpipe gives, with a little room. The pictures differ
// only in bands along the edges, about a cube texel wide where it lands on the room (a cube
// face spreads its texels over 90 degrees, a shadow texture over one surface), and wider with
// PCF, whose penumbra the textures do not have; ten lights make ten times the edges.
INSTANTIATE_TEST_SUITE_P(
    Cases, CubeMapPictureTest,
    ::testing::Values(PictureCase{MapFormat::DepthCompare, Filter::Hard, 2, 128, 0.035, 12},
                      PictureCase{MapFormat::DepthCompare, Filter::Pcf3x3, 2, 128, 0.12, 30},
                      PictureCase{MapFormat::DepthCompare, Filter::Hard, 2, 512, 0.012, 5},
                      PictureCase{MapFormat::DepthCompare, Filter::Hard, 10, 128, 0.12, 14},
                      PictureCase{MapFormat::DepthCompare, Filter::Pcf3x3, 10, 512, 0.12, 13},
                      PictureCase{MapFormat::FloatDistance, Filter::Hard, 2, 128, 0.035, 12},
                      PictureCase{MapFormat::FloatDistance, Filter::Pcf3x3, 10, 128, 0.30, 34}));

}  // namespace

namespace {

struct FullShadowCase {
    const char* name;
    std::vector<Vec3> lights;
    Vec3 point;    // on a wall or the floor
    double level;  // what the point keeps of its brightness
    Vec3 sphere = {2.5f, 3, 2};  // where the sphere is
};

class CubeMapFullShadowTest : public CubeMapShadowsTest,
                              public ::testing::WithParamInterface<FullShadowCase> {};

// The sphere alone (radius 0.4 at (2.5, 3, 2)): a light on the line through its centre and a
// wall point hides the point; 0.2 for all n lights, 0.2^(1/2) for one of two. The points are
// chosen so that the camera at (2, 2, 8) sees them past the sphere, and each other light sees
// them past it too (its line passes the centre 0.9 or more away).
TEST_P(CubeMapFullShadowTest, APointBehindTheSphereKeepsItsLevel) {
    const FullShadowCase& c = GetParam();
    CreateCube();
    if (HasFatalFailure()) return;
    SetLights(c.lights);
    Place(0, c.sphere);
    for (Filter filter : {Filter::Hard, Filter::Pcf3x3}) {
        ShowOnly({});
        CubeFrame(filter);
        const Picture lit = CubeFrame(filter);
        int x = 0, y = 0;
        Project(c.point, x, y);
        ASSERT_TRUE(x >= 1 && x < Width - 1 && y >= 1 && y < ComparedRows - 1) << x << ", " << y;
        ShowOnly({0});
        const Picture shadowed = CubeFrame(filter);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const double before = lit.brightness(x + dx, y + dy);
                ASSERT_GT(before, 40);
                EXPECT_NEAR(shadowed.brightness(x + dx, y + dy) / before, c.level, 0.02)
                    << c.name << (filter == Filter::Hard ? ", hard" : ", PCF") << " at " << x + dx
                    << ", " << y + dy;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CubeMapFullShadowTest,
    ::testing::Values(
        // From (0.5, 3, 4) through the centre the line meets the right wall at (4, 3, 0.5).
        FullShadowCase{"one light", {{0.5f, 3, 4}}, {4, 3, 0.5f}, 0.2},
        FullShadowCase{"two lights in line", {{0.5f, 3, 4}, {1.5f, 3, 3}}, {4, 3, 0.5f}, 0.2},
        // From (3.5, 3, 4) it meets the back wall at (1.5, 3, 0).
        FullShadowCase{"one of two", {{0.5f, 3, 4}, {3.5f, 3, 4}}, {4, 3, 0.5f}, 0.4472},
        FullShadowCase{"the other of two", {{0.5f, 3, 4}, {3.5f, 3, 4}}, {1.5f, 3, 0}, 0.4472},
        // The sphere resting on the floor under the light: the shadow reaches the contact,
        // which no depth bias holds off (0.2 from the contact; the shadow is 0.45 wide).
        FullShadowCase{"at the contact", {{2, 3.5f, 2}}, {2, 0, 2.2f}, 0.2, {2, 0.4f, 2}}));

// Only the faces that a caster's bounding sphere reaches are drawn; a face that empties is
// cleared once and then left alone, and shows no shadow.
TEST_F(CubeMapShadowsTest, EmptyFacesAreClearedOnceThenSkipped) {
    CreateCube();
    if (HasFatalFailure()) return;
    CubeFrame(Filter::Hard);
    const CubeMapShadows::MapStatistics first = cube.LastStatistics();
    // Two lights in front of the open side: every caster lies in the -z faces' direction.
    EXPECT_GT(first.facesDrawn, 0);
    EXPECT_LT(first.facesDrawn, 2 * 6);
    EXPECT_EQ(first.facesDrawn + first.facesCleared + first.facesSkipped, 2 * 6);
    EXPECT_LT(first.casterDraws, 2 * 6 * ObjectCount);
    EXPECT_EQ(first.framebufferChanges, first.facesDrawn + first.facesCleared);

    cube.Forget();  // rendered again from the same inputs: the empty faces stay alone
    CubeFrame(Filter::Hard);
    EXPECT_EQ(cube.LastStatistics().facesCleared, 0);
    EXPECT_EQ(cube.LastStatistics().facesSkipped, 2 * 6 - first.facesDrawn);

    ShowOnly({});
    CubeFrame(Filter::Hard);
    EXPECT_EQ(cube.LastStatistics().facesCleared, first.facesDrawn);
    EXPECT_EQ(cube.LastStatistics().casterDraws, 0);
    cube.Forget();
    const Picture empty = CubeFrame(Filter::Hard);
    EXPECT_EQ(cube.LastStatistics().facesSkipped, 2 * 6);
    EXPECT_EQ(cube.LastStatistics().framebufferChanges, 0);
    // With nothing to cast, the room is as with no lights at all.
    cube.RenderMaps(shadowTextureSize, lightPositions, 0);
    const int kept = lightCount;
    Picture none;
    {
        scene.BeginFrame();
        SkipShadowRenders();
        scene.BeginCameraView();
        glEnable(GL_LIGHTING);
        scene.DrawShadowCasters();
        cube.DrawRoom(scene, Filter::Hard);
        scene.DrawLightMarkers();
        scene.DrawOverlay();
        glFinish();
        none = ReadPicture();
    }
    EXPECT_EQ(lightCount, kept);
    EXPECT_EQ(Compare(empty, none).pixels, 0);
}

// A light's maps are kept while it and everything the maps are rendered from stay as they
// were, and the kept maps give the picture that rendering them again gives.
TEST_F(CubeMapShadowsTest, MapsAreKeptWhileNothingTheyShowMoves) {
    CreateCube();
    if (HasFatalFailure()) return;
    const Picture rendered = CubeFrame(Filter::Hard);
    EXPECT_EQ(cube.LastStatistics().lightsKept, 0);
    const Picture kept = CubeFrame(Filter::Hard);
    EXPECT_EQ(cube.LastStatistics().lightsKept, 2);
    EXPECT_EQ(cube.LastStatistics().framebufferChanges, 0);
    EXPECT_EQ(Compare(kept, rendered).pixels, 0);

    struct Change {
        const char* name;
        std::function<void()> apply;
        int lightsKept;
    };
    const Change changes[] = {
        {"the second light moved", [] { lightPositions[1][0] += 0.25f; }, 1},
        {"an object moved", [] { objectPlacements[2].y += 0.2f; }, 0},
        {"an object hidden", [] { objectPlacements[3].visible = 0; }, 0},
        {"the spin", [] { spinAngleY += 5; }, 0},
        {"the map size", [] { shadowTextureSize = 64; }, 0},
        {"wireframe", [] { KeyTable['P'] = 1; }, 0},
        {"forgotten", [this] { cube.Forget(); }, 0},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        change.apply();
        const Picture after = CubeFrame(Filter::Hard);
        EXPECT_EQ(cube.LastStatistics().lightsKept, change.lightsKept);
        // The same inputs rendered from nothing known give the same picture.
        cube.Forget();
        EXPECT_EQ(Compare(CubeFrame(Filter::Hard), after).pixels, 0);
    }
}

// On a context without GLSL 1.20 (Mesa told to offer OpenGL 2.0 and GLSL 1.10: see the
// ctest entry gl.cube_maps_without_glsl), Create says why, RenderMaps draws nothing and
// DrawRoom draws the room unshadowed.
TEST_F(CubeMapShadowsTest, RefusesAContextWithoutGlsl120) {
    const GlCapabilities context = GlCapabilities::Current();
    if (context.GlslAtLeast(1, 20))
        GTEST_SKIP() << "the context offers GLSL " << context.glslVersionText;
    std::string whyNot;
    EXPECT_FALSE(cube.Create(scene, whyNot));
    EXPECT_FALSE(cube.Usable());
    EXPECT_NE(whyNot, "");
    EXPECT_EQ(whyNot.find('\n'), std::string::npos);
    std::printf("[ reason   ] %s\n", whyNot.c_str());

    scene.DrawFrame();
    const Picture before = ReadPicture();
    cube.RenderMaps(128, lightPositions, lightCount);
    glFinish();
    EXPECT_EQ(Compare(before, ReadPicture()).pixels, 0);
    auto beginRoom = [&] {  // as the camera view starts the room
        scene.BeginCameraView();
        glDisable(GL_BLEND);
        glEnable(GL_LIGHTING);
    };
    beginRoom();
    scene.DrawRoom();
    glFinish();
    const Picture roomOnly = ReadPicture();
    for (Filter filter : {Filter::Hard, Filter::Pcf3x3}) {
        beginRoom();
        cube.DrawRoom(scene, filter);
        glFinish();
        EXPECT_EQ(Compare(roomOnly, ReadPicture()).pixels, 0);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace

namespace {

// A new map size makes new maps: the frame is then the one a fresh technique draws at that
// size, empty faces included (they are cleared again, not taken as empty from before).
TEST_F(CubeMapShadowsTest, ANewMapSizeDrawsAsAFreshTechnique) {
    CreateCube();
    if (HasFatalFailure()) return;
    shadowTextureSize = 128;
    CubeFrame(Filter::Hard);
    CubeFrame(Filter::Hard);
    shadowTextureSize = 512;
    const Picture resized = CubeFrame(Filter::Hard);
    EXPECT_EQ(cube.LastStatistics().facesSkipped, 0);
    EXPECT_EQ(cube.LastStatistics().facesDrawn + cube.LastStatistics().facesCleared, 2 * 6);

    cube.Destroy();
    CreateCube();
    if (HasFatalFailure()) return;
    const Picture fresh = CubeFrame(Filter::Hard);
    EXPECT_EQ(Compare(resized, fresh).pixels, 0);
    shadowTextureSize = 128;
    EXPECT_GT(Compare(fresh, CubeFrame(Filter::Hard)).pixels, 0);
}

}  // namespace
