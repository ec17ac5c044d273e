// What the shadow pass leaves in a surface's texture, read back with glGetTexImage, on a
// scene built from the real data files: the darkening levels, one darkening per light
// however many casters overlap, hidden casters, outlines, the one-texel texture, the shape
// of a sphere's shadow against a ray test, the light's frustum against the surface, the
// square kept inside a small drawable, the diagnostic lines that VARONEL_TRACE=1 asks for, each
// of the four targets forced by name, and the target the scene settles on when it is built.
#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "scene/techniques/room_textures/RoomTextures.h"
#include "scene/techniques/TechniqueTable.h"
#include "scene/CasterArrays.h"
#include "scene/CasterDrawing.h"
#include "scene/Scene.h"
#include "scene/SceneState.h"
#include "scene/gl/GlCapabilities.h"
#include "scene/techniques/room_textures/ShadowFramebuffers.h"
#include "scene/ShadowFrame.h"
#include "scene/techniques/room_textures/ShadowPass.h"
#include "state/Globals.h"
#include "tests/support/TestSupport.h"

namespace {

using testing_support::MessageRecorder;
using testing_support::ScopedEnvironment;
using testing_support::ScratchDirectory;

constexpr int Sphere = 0, Torus = 6;

// The red channel of level 0 (the textures are grey), bottom row first.
struct TextureImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> red;
    int at(int i, int j) const { return red[static_cast<size_t>(j) * width + i]; }
};

TextureImage ReadTexture(GLuint texture) {
    TextureImage image;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &image.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &image.height);
    image.red.resize(static_cast<size_t>(image.width) * image.height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, image.red.data());
    return image;
}

// The levels a shaded texel takes, as bytes of the red channel: 255 x 0.2^(k/n) for k of n
// lights. The blend multiplies in eight bits, so the driver may round the product either way.
constexpr int White = 255;
constexpr int AllLights = 51;          // 0.2, in the shadow of every light
constexpr int OneOfTwoLights = 114;    // 0.4472136
constexpr int OneOfThreeLights = 149;  // 0.5848035
constexpr int TwoOfThreeLights = 87;   // 0.3419952
constexpr int ByteTolerance = 1;

// How many texels lie within ByteTolerance of each level, and how many match none.
struct LevelCount {
    std::vector<int> perLevel;
    int unmatched = 0;
    std::string firstUnmatched;  // "value at (i, j)" for the first few, for the failure message
};

LevelCount CountLevels(const TextureImage& image, const std::vector<int>& levels) {
    LevelCount count;
    count.perLevel.assign(levels.size(), 0);
    for (size_t t = 0; t < image.red.size(); ++t) {
        const int value = image.red[t];
        bool matched = false;
        for (size_t l = 0; l < levels.size() && !matched; ++l) {
            if (std::abs(value - levels[l]) <= ByteTolerance) {
                ++count.perLevel[l];
                matched = true;
            }
        }
        if (matched) continue;
        if (++count.unmatched <= 4) {
            count.firstUnmatched += std::to_string(value) + " at (" +
                                    std::to_string(t % image.width) + ", " +
                                    std::to_string(t / image.width) + ") ";
        }
    }
    return count;
}

int CountShaded(const TextureImage& image) {
    int shaded = 0;
    for (unsigned char value : image.red) shaded += value < 250;
    return shaded;
}

float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// VARONEL_TRACE is unset unless a test asks for a value; the scene reads it when it is made.
class ShadowPassTest : public testing_support::SceneTest {
protected:
    explicit ShadowPassTest(const char* trace = nullptr) : trace_("VARONEL_TRACE", trace) {}

    void SetUp() override {
        SceneTest::SetUp();
        if (HasFatalFailure()) return;
        CreateScene();
    }

    TextureImage Render(int surface) {
        scene.roomTextures->RenderOne(scene, roomSurfaces[surface], lightPositions, lightCount,
                                   scene.roomTextures->textures[0]);
        return ReadTexture(scene.roomTextures->textures[0]);
    }

    ScopedEnvironment trace_;
    MessageRecorder messages_;
};

// For the tests that read the elimination's lines.
class TracedShadowPassTest : public ShadowPassTest {
protected:
    TracedShadowPassTest() : ShadowPassTest("1") {}
};

TEST_F(ShadowPassTest, WithoutLightsEverySurfaceStaysWhite) {
    lightCount = 0;
    for (int surface = 0; surface < 5; ++surface) {
        const TextureImage image = Render(surface);
        ASSERT_EQ(image.width, 128);
        ASSERT_EQ(image.height, 128);
        EXPECT_EQ(CountLevels(image, {White}).unmatched, 0) << "surface " << surface;
    }
}

struct LevelCase {
    const char* name;
    std::vector<Vec3> lights;
    std::vector<int> levels;  // every one of them present, nothing else
};

class ShadowLevelTest : public ShadowPassTest, public ::testing::WithParamInterface<LevelCase> {};

// Lights far enough apart that the sphere's shadows on the floor only partly overlap: the
// three lights stand on a circle of radius 0.8 round the sphere's axis, 120 degrees apart.
TEST_P(ShadowLevelTest, ShadedTexelsTakeTheLevelsOfTheirLights) {
    ShowOnly({Sphere});
    Place(Sphere, {2, 1.5f, 2});
    SetLights(GetParam().lights);
    const LevelCount count = CountLevels(Render(Floor), GetParam().levels);
    EXPECT_EQ(count.unmatched, 0);
    for (size_t l = 0; l < GetParam().levels.size(); ++l)
        EXPECT_GT(count.perLevel[l], 0) << "no texel at " << GetParam().levels[l];
}

INSTANTIATE_TEST_SUITE_P(
    Floor, ShadowLevelTest,
    ::testing::Values(
        LevelCase{"NoLight", {}, {White}},
        LevelCase{"OneLight", {{2, 3.5f, 2}}, {White, AllLights}},
        LevelCase{"TwoLights",
                  {{1.2f, 3.5f, 2}, {2.8f, 3.5f, 2}},
                  {White, OneOfTwoLights, AllLights}},
        LevelCase{"ThreeLights",
                  {{2.8f, 3.5f, 2}, {1.6f, 3.5f, 2.6928203f}, {1.6f, 3.5f, 1.3071797f}},
                  {White, OneOfThreeLights, TwoOfThreeLights, AllLights}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShadowPassTest, OverlappingCastersDarkenOnce) {
    SetLights({{2, 3.5f, 2}});
    Place(Sphere, {2, 1.5f, 2});
    Place(Torus, {2, 0.6f, 2.5f});  // partly inside the sphere's shadow
    ShowOnly({Sphere});
    const int sphereAlone = CountShaded(Render(Floor));
    ShowOnly({Sphere, Torus});
    const TextureImage both = Render(Floor);
    EXPECT_EQ(CountLevels(both, {White, AllLights}).unmatched, 0);
    EXPECT_GT(CountShaded(both), sphereAlone) << "the torus must add to the shadow";
}

TEST_F(ShadowPassTest, TheWholeDefaultSceneStaysWithinTheLightLevels) {
    // All seven casters, each face overlapping others: still one darkening per light.
    for (int surface = 0; surface < 5; ++surface) {
        const LevelCount count = CountLevels(Render(surface), {White, OneOfTwoLights, AllLights});
        EXPECT_EQ(count.unmatched, 0) << "surface " << surface << ": " << count.firstUnmatched;
    }
}

// The frame's passes (the casters from arrays, the squares side by side when they fit, the
// depth cleared by the darkening) leave exactly the textures of the
// plainest pass: each surface alone in the corner, the casters whole and in immediate mode.
struct FrameTexturesCase {
    const char* name;
    int size;
    bool wireframe;
    std::vector<Vec3> lights;
    Vec3 sphere;
    GLenum frontFace = GL_CCW;  // GL_CW turns every face around: the culled faces swap sides
};

class FrameTexturesTest : public ShadowPassTest,
                          public ::testing::WithParamInterface<FrameTexturesCase> {
protected:
    std::vector<TextureImage> ReadAll() {
        std::vector<TextureImage> images;
        for (const GLuint texture : scene.roomTextures->textures) images.push_back(ReadTexture(texture));
        return images;
    }
};

// Both ways to the textures: drawn in place through framebuffer objects (the scene's own
// choice where the context has them, as Mesa's do unless told otherwise) and drawn into the
// back buffer and copied, as on OpenGL 1.1.
TEST_P(FrameTexturesTest, EqualThoseOfEachSurfaceAloneInImmediateMode) {
    const FrameTexturesCase& c = GetParam();
    const ImmediateCasters immediate;
    for (const bool inPlace : {true, false}) {
        if (inPlace && !UsesFramebuffers(scene.roomTextures->target)) continue;  // an OpenGL 1.1 run
        SCOPED_TRACE(inPlace ? "in place" : "copied");
        shadowTextureSize = c.size;
        Place(Sphere, c.sphere);
        SetLights(c.lights);
        if (c.wireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glFrontFace(c.frontFace);
        scene.roomTextures->RenderAll(scene, *scene.casters, inPlace
                                                       ? scene.roomTextures->target
                                                       : ShadowTextureTarget::BackBufferSideBySide);
        const std::vector<TextureImage> frame = ReadAll();

        for (const ShadowedSurface& shadowed : ShadowedSurfaces)
            scene.roomTextures->RenderOne(scene, roomSurfaces[shadowed.surface], lightPositions, lightCount,
                                      scene.roomTextures->textures[shadowed.shadowTexture], immediate);
        const std::vector<TextureImage> plain = ReadAll();
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glFrontFace(GL_CCW);

        int shaded = 0;
        for (int i = 0; i < 5; ++i) {
            ASSERT_EQ(frame[i].width, c.size);
            int differing = 0;
            for (size_t t = 0; t < plain[i].red.size(); ++t)
                differing += frame[i].red[t] != plain[i].red[t];
            EXPECT_EQ(differing, 0) << "texture " << i;
            shaded += CountShaded(plain[i]);
        }
        EXPECT_GT(shaded, 0) << "nothing was shaded, so nothing was compared";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, FrameTexturesTest,
    ::testing::Values(
        FrameTexturesCase{"SideBySideInOneRow", 128, false, {{2, 3, 2}, {1, 2, 3}}, {2.5f, 3, 2}},
        FrameTexturesCase{"SideBySideInTwoRows", 256, false, {{2, 3, 2}, {3, 1.5f, 3}}, {2.5f, 3, 2}},
        FrameTexturesCase{"InTurnsInTheCorner", 512, false, {{2, 3, 2}, {3, 1.5f, 3}}, {2.5f, 3, 2}},
        FrameTexturesCase{"Wireframe", 128, true, {{2, 3, 2}, {1, 2, 3}}, {2.5f, 3, 2}},
        FrameTexturesCase{"FacesTurned", 128, false, {{2, 3, 2}, {1, 2, 3}}, {2.5f, 3, 2}, GL_CW},
        FrameTexturesCase{"LightInsideTheSphere", 128, false, {{2.1f, 2, 2}}, {2, 2, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

// The default scene turned through many spin angles, ten lights in front of the room: the
// frame's textures equal, texel for texel, those of the plain pass (every caster drawn, every
// square darkened whole by the rectangle, one surface at a time) with the same vertex arrays
// into the same kind of target: both in place, and both in the back buffer and copied.
TEST_F(ShadowPassTest, TheTurningSceneMatchesThePlainPassAtEveryAngle) {
    SetLights({{2, 2, 5}, {1, 3, 4.5f}, {3, 1, 5.5f}, {1, 1, 6}, {3, 3, 4.5f}, {0.5f, 2, 5},
               {3.5f, 2, 5.5f}, {2, 0.5f, 6}, {2, 3.5f, 4.5f}, {2.5f, 2.5f, 5}});
    shadowTextureSize = 512;
    auto readAll = [this] {
        std::vector<TextureImage> images;
        for (const GLuint texture : scene.roomTextures->textures) images.push_back(ReadTexture(texture));
        return images;
    };
    const UnculledCasters every(*scene.casters);
    for (const bool inPlace : {true, false}) {
        if (inPlace && !UsesFramebuffers(scene.roomTextures->target)) continue;  // an OpenGL 1.1 run
        SCOPED_TRACE(inPlace ? "in place" : "copied");
        int mismatches = 0;
        for (int step = 0; step < 24 && mismatches < 3; ++step) {
            spinAngleX = 10.0f * step + 3;
            spinAngleY = 17.0f * step + 5;
            scene.roomTextures->RenderAll(scene, *scene.casters,
                                       inPlace ? scene.roomTextures->target
                                               : ShadowTextureTarget::BackBufferSideBySide);
            const std::vector<TextureImage> frame = readAll();

            scene.roomTextures->RenderAll(scene, every, inPlace
                                                  ? ShadowTextureTarget::FramebufferWithSquare
                                                  : ShadowTextureTarget::BackBufferOneAtATime);
            const std::vector<TextureImage> plain = readAll();

            for (int i = 0; i < 5; ++i)
                for (size_t t = 0; t < plain[i].red.size(); ++t)
                    if (frame[i].red[t] != plain[i].red[t]) {
                        ADD_FAILURE() << "angles " << spinAngleX << ", " << spinAngleY
                                      << ": texture " << i << " texel (" << t % plain[i].width
                                      << ", " << t / plain[i].width << ") is "
                                      << int(frame[i].red[t]) << ", the plain pass has "
                                      << int(plain[i].red[t]);
                        ++mismatches;
                        break;
                    }
        }
    }
}

struct SingleTexelCase {
    const char* name;
    Vec3 sphere;
    int expected;
};

class SingleTexelTest : public ShadowPassTest,
                        public ::testing::WithParamInterface<SingleTexelCase> {};

// The one texel samples the surface's centre.
TEST_P(SingleTexelTest, SizeOneGivesOneShadeForTheWholeSurface) {
    shadowTextureSize = 1;
    ShowOnly({Sphere});
    Place(Sphere, GetParam().sphere);
    SetLights({{2, 3, 2}});
    const TextureImage image = Render(Floor);
    ASSERT_EQ(image.width, 1);
    ASSERT_EQ(image.height, 1);
    EXPECT_NEAR(image.at(0, 0), GetParam().expected, ByteTolerance);
}

INSTANTIATE_TEST_SUITE_P(Floor, SingleTexelTest,
                         ::testing::Values(SingleTexelCase{"OverTheCentre", {2, 1, 2}, AllLights},
                                           SingleTexelCase{"InACorner", {0.5f, 1, 0.5f}, White}),
                         [](const auto& info) { return std::string(info.param.name); });

struct VisibilityCase {
    const char* name;
    float visible;
    bool casts;
};

class HiddenCasterTest : public ShadowPassTest,
                         public ::testing::WithParamInterface<VisibilityCase> {};

TEST_P(HiddenCasterTest, OnlyObjectsAboveTheThresholdCast) {
    ShowOnly({});
    objectPlacements[Sphere].visible = GetParam().visible;
    Place(Sphere, {2, 1.5f, 2});
    SetLights({{2, 3.5f, 2}});
    EXPECT_EQ(CountShaded(Render(Floor)) > 0, GetParam().casts);
}

INSTANTIATE_TEST_SUITE_P(
    Sphere, HiddenCasterTest,
    ::testing::Values(VisibilityCase{"Zero", 0, false}, VisibilityCase{"ExactlyThreshold", 0.1f, false},
                      VisibilityCase{"JustAbove", std::nextafter(0.1f, 1.0f), true},
                      VisibilityCase{"One", 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A large, close sphere's outlines cover a fraction of its disc. Where lines cross or meet at
// a vertex, at the same depth, the texel is still darkened only once.
TEST_F(ShadowPassTest, WireframeCastsOutlinesDarkenedOnce) {
    shadowTextureSize = 512;
    ShowOnly({Sphere});
    Place(Sphere, {2, 2.5f, 2});
    SetLights({{2, 3.5f, 2}});
    const int filled = CountShaded(Render(Floor));
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    const TextureImage lined = Render(Floor);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    EXPECT_GT(CountShaded(lined), 0);
    EXPECT_LT(CountShaded(lined), filled / 3);
    const LevelCount count = CountLevels(lined, {White, AllLights});
    EXPECT_EQ(count.unmatched, 0) << count.firstUnmatched;
}

// A light on the floor's plane shades nothing on the floor, but the pass completes and the
// other light still casts; on the back wall both lights cast as usual.
TEST_F(ShadowPassTest, LightOnTheSurfacePlaneCastsNothingThere) {
    ShowOnly({Sphere});
    Place(Sphere, {2, 1.5f, 2});
    SetLights({{2, 0, 2}, {2, 3.5f, 2}});
    const LevelCount floor = CountLevels(Render(Floor), {White, OneOfTwoLights});
    EXPECT_EQ(floor.unmatched, 0);
    EXPECT_GT(floor.perLevel[1], 0);

    SetLights({{2, 0, 3}, {2, 3.5f, 3}});
    const LevelCount back = CountLevels(Render(BackWall), {White, OneOfTwoLights, AllLights});
    EXPECT_EQ(back.unmatched, 0);
    EXPECT_GT(back.perLevel[1] + back.perLevel[2], 0);
}

TEST_F(TracedShadowPassTest, DegenerateSurfaceReportsAndCompletes) {
    const Vec3 p = {2, 2, 2};
    const Quad point = {p, p, p, p, {0, 0, 0}};
    SetLights({{1, 1, 1}});
    ::testing::internal::CaptureStdout();
    scene.roomTextures->RenderOne(scene, point, lightPositions, lightCount, scene.roomTextures->textures[0]);
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "\nSustava rovnic nema prave jedno riesenie.");
    EXPECT_EQ(ReadTexture(scene.roomTextures->textures[0]).width, 128);
}

struct SurfaceCase {
    const char* name;
    int surface;
    std::string exchanges;  // what the elimination prints for one light
};

const SurfaceCase surfaceCases[] = {
    {"BackWall", BackWall, ""},
    {"RightWall", RightWall, "\nRiadky 1 a 3 vymenene"},
    {"LeftWall", LeftWall, "\nRiadky 1 a 3 vymenene"},
    {"Floor", Floor, "\nRiadky 2 a 3 vymenene"},
    {"Ceiling", Ceiling, "\nRiadky 2 a 3 vymenene"},
};

template <typename Base>
class SurfaceGeometry : public Base, public ::testing::WithParamInterface<SurfaceCase> {
protected:
    // Points in front of the surface, off its centre by different amounts along s and t,
    // so that a mirrored or turned image cannot pass.
    Vec3 InFront(float out, float alongS, float alongT) const {
        const SurfaceFrame f = MakeSurfaceFrame(roomSurfaces[GetParam().surface]);
        return f.centre - out * f.forward + alongS * f.right + alongT * f.up;
    }
};

// The frustum test reads the elimination's lines too; the shadow test has no use for them.
using SurfaceGeometryTest = SurfaceGeometry<TracedShadowPassTest>;
using SurfaceShadowTest = SurfaceGeometry<ShadowPassTest>;

// The light's projection x view puts c0, c1, c2, c3 on the corners of clip space.
TEST_P(SurfaceGeometryTest, FrustumCrossSectionIsTheSurface) {
    const Quad& q = roomSurfaces[GetParam().surface];
    SetLights({InFront(2.7f, -0.6f, 0.45f)});
    ::testing::internal::CaptureStdout();
    Render(GetParam().surface);
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), GetParam().exchanges);

    GLfloat projection[16], view[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, view);
    auto project = [&](Vec3 p) {
        float eye[4], clip[4];
        const float in[4] = {p.x, p.y, p.z, 1};
        for (int r = 0; r < 4; ++r) {
            eye[r] = 0;
            for (int c = 0; c < 4; ++c) eye[r] += view[c * 4 + r] * in[c];
        }
        for (int r = 0; r < 4; ++r) {
            clip[r] = 0;
            for (int c = 0; c < 4; ++c) clip[r] += projection[c * 4 + r] * eye[c];
        }
        return Vec3{clip[0] / clip[3], clip[1] / clip[3], clip[2] / clip[3]};
    };
    const Vec3 corners[4] = {q.c0, q.c1, q.c2, q.c3};
    const float expected[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
        const Vec3 ndc = project(corners[i]);
        EXPECT_NEAR(ndc.x, expected[i][0], 1e-4f) << "corner " << i;
        EXPECT_NEAR(ndc.y, expected[i][1], 1e-4f) << "corner " << i;
        EXPECT_GT(ndc.z, -1) << "corner " << i;
        EXPECT_LT(ndc.z, 1) << "corner " << i;
    }
}

// Texel (i, j) shows the surface point at s = (i + 0.5) / S, t = (j + 0.5) / S. It is in the
// shadow when the segment from it to the light passes through the sphere. The mesh is a
// faceted sphere inside the true one (18 x 36 degree patches), so texels near the rim are
// left out of the comparison.
TEST_P(SurfaceShadowTest, SphereShadowMatchesARayTest) {
    const Quad& q = roomSurfaces[GetParam().surface];
    shadowTextureSize = 256;
    ShowOnly({Sphere});
    const Vec3 centre = InFront(1.2f, 0.35f, -0.25f);
    const Vec3 light = InFront(3.0f, -0.4f, 0.3f);
    Place(Sphere, centre);
    SetLights({light});
    const TextureImage image = Render(GetParam().surface);
    ASSERT_EQ(image.width, 256);

    const float pi = 3.14159265f;
    const float margin = 0.015f;
    const float surelyInside = 0.4f * std::cos(18 * pi / 180) * std::cos(9 * pi / 180) - margin;
    const float surelyOutside = 0.4f + margin;
    int inside = 0, outside = 0, wrong = 0;
    for (int j = 0; j < image.height; ++j) {
        for (int i = 0; i < image.width; ++i) {
            const float s = (i + 0.5f) / image.width, t = (j + 0.5f) / image.height;
            const Vec3 p = q.c0 + s * (q.c1 - q.c0) + t * (q.c2 - q.c1);
            const Vec3 ray = light - p;
            float along = Dot(centre - p, ray) / Dot(ray, ray);
            along = std::fmin(1.0f, std::fmax(0.0f, along));
            const float distance = Length(p + along * ray - centre);
            const bool shaded = image.at(i, j) < 128;
            if (distance < surelyInside) {
                ++inside;
                wrong += !shaded;
            } else if (distance > surelyOutside) {
                ++outside;
                wrong += shaded;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(inside, 2000) << "the shadow must lie on the surface";
    EXPECT_GT(outside, 30000);
}

INSTANTIATE_TEST_SUITE_P(RoomSurfaces, SurfaceGeometryTest, ::testing::ValuesIn(surfaceCases),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(RoomSurfaces, SurfaceShadowTest, ::testing::ValuesIn(surfaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ReturnStateCase {
    const char* name;
    int lights;
    float darkening;  // the grey of the current colour: 0.2^(1/n), 0 without lights
};

// The literals carry seven decimals; the stored single-precision values lie within 1e-7.
constexpr float DarkeningTolerance = 1e-7f;

class ReturnStateTest : public ShadowPassTest,
                        public ::testing::WithParamInterface<ReturnStateCase> {};

TEST_P(ReturnStateTest, LeavesTheStateTheFrameExpects) {
    const int n = GetParam().lights;
    SetLights({{1, 2, 3}, {3, 2, 1}, {2, 3, 2}});
    lightCount = n;
    shadowTextureSize = 64;
    glEnable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glTranslatef(7, 0, 0);
    glBlendFunc(GL_ONE, GL_ONE);
    scene.roomTextures->RenderOne(scene, roomSurfaces[Floor], lightPositions, lightCount,
                               scene.roomTextures->textures[3]);

    GLint viewport[4], binding, depthFunc, src, dst, matrixMode;
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 64);
    EXPECT_EQ(viewport[3], 64);
    GLfloat clear[4], colour[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0], 1);
    EXPECT_EQ(clear[1], 1);
    EXPECT_EQ(clear[2], 1);
    EXPECT_EQ(clear[3], 0);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(colour[c], GetParam().darkening, DarkeningTolerance) << "component " << c;
    EXPECT_EQ(colour[3], 1);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
    EXPECT_EQ(static_cast<GLuint>(binding), scene.roomTextures->textures[3]);
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    EXPECT_EQ(depthFunc, GL_LEQUAL);
    GLint filter, wrapS, wrapT;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_LINEAR);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
    EXPECT_EQ(wrapS, GL_CLAMP_TO_EDGE);  // Mesa's contexts are all 1.2 or later
    EXPECT_EQ(wrapT, GL_CLAMP_TO_EDGE);

    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    GLfloat projection[16];
    glMatrixMode(GL_PROJECTION);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    if (n == 0) {
        EXPECT_EQ(src, GL_ONE);
        EXPECT_EQ(dst, GL_ONE);
        EXPECT_EQ(matrixMode, GL_PROJECTION);
        EXPECT_EQ(projection[12], 7);
    } else {
        EXPECT_EQ(src, GL_ZERO);
        EXPECT_EQ(dst, GL_SRC_COLOR);
        EXPECT_EQ(matrixMode, GL_MODELVIEW);
        EXPECT_EQ(projection[11], -1);  // a perspective frustum
    }
    glMatrixMode(GL_MODELVIEW);
}

INSTANTIATE_TEST_SUITE_P(Counts, ReturnStateTest,
                         ::testing::Values(ReturnStateCase{"NoLights", 0, 0},
                                           ReturnStateCase{"OneLight", 1, 0.2f},
                                           ReturnStateCase{"TwoLights", 2, 0.4472136f},
                                           ReturnStateCase{"ThreeLights", 3, 0.5848035f}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The diagnostic lines -------------------------------------------------------------------

const Quad degenerateSurface = {{2, 2, 2}, {2, 2, 2}, {2, 2, 2}, {2, 2, 2}, {0, 0, 0}};

// All five surfaces with two lights, then a surface without a frame: every line the pass can
// write.
std::string RenderEverySurfaceCapturingStdout(Scene& scene) {
    lightCount = 2;
    ::testing::internal::CaptureStdout();
    for (int surface = 0; surface < 5; ++surface)
        scene.roomTextures->RenderOne(scene, roomSurfaces[surface], lightPositions, lightCount,
                                   scene.roomTextures->textures[surface]);
    scene.roomTextures->RenderOne(scene, degenerateSurface, lightPositions, 1, scene.roomTextures->textures[0]);
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
}

// The variable is read when the scene is made: setting it later changes nothing.
TEST_F(ShadowPassTest, UntracedPassesWriteNothingToStandardOutput) {
    const ScopedEnvironment later("VARONEL_TRACE", "1");
    EXPECT_EQ(RenderEverySurfaceCapturingStdout(scene), "");
}

TEST_F(TracedShadowPassTest, TracedPassesWriteEveryExchangeForEveryLight) {
    const std::string rightOrLeft = "\nRiadky 1 a 3 vymenene\nRiadky 1 a 3 vymenene";
    const std::string floorOrCeiling = "\nRiadky 2 a 3 vymenene\nRiadky 2 a 3 vymenene";
    EXPECT_EQ(RenderEverySurfaceCapturingStdout(scene),
              rightOrLeft + rightOrLeft + floorOrCeiling + floorOrCeiling +
                  "\nSustava rovnic nema prave jedno riesenie.");
}

// --- A drawable smaller than the chosen square ----------------------------------------------

// A 640 x 480 window, also the configured size: S = 512 does not fit its height.
class SmallWindowShadowPassTest : public testing_support::SceneTest {
protected:
    SmallWindowShadowPassTest() {
        width_ = 640;
        height_ = 480;
    }
    void SetUp() override {
        SceneTest::SetUp();
        if (HasFatalFailure()) return;
        screenWidth = 640;
        screenHeight = 480;
        spinEnabled = 0;
        CreateScene();
    }
    void TearDown() override {
        SceneTest::TearDown();
        screenWidth = 800;
        screenHeight = 600;
    }

    ScopedEnvironment trace_{"VARONEL_TRACE", nullptr};
    MessageRecorder messages_;
};

// Without lights every texel must be white; a square reaching past the drawable's top came
// back with black rows there.
TEST_F(SmallWindowShadowPassTest, SquareShrinksToTheLargestPowerOfTwoThatFits) {
    lightCount = 0;
    KeyTable['9'] = 1;  // S = 512
    scene.DrawFrame();
    EXPECT_EQ(shadowTextureSize, 512);
    EXPECT_STREQ(scene.hudText, "512 0 textures") << "the statistics show the chosen size";
    for (int i = 0; i < 5; ++i) {
        const TextureImage image = ReadTexture(scene.roomTextures->textures[i]);
        EXPECT_EQ(image.width, 256) << "shadow texture " << i;
        EXPECT_EQ(image.height, 256) << "shadow texture " << i;
        EXPECT_EQ(CountShaded(image), 0) << "shadow texture " << i;
    }
}

// The drawable's size comes from the last resize, not from the configured size.
TEST_F(SmallWindowShadowPassTest, SquareFollowsTheDrawableAfterAResize) {
    shadowTextureSize = 512;
    const Quad& floor = roomSurfaces[Floor];
    const struct {
        int width, height, side;
    } sizes[] = {{300, 200, 128}, {640, 480, 256}, {100, 479, 64}};
    for (const auto& size : sizes) {
        scene.Resize(size.width, size.height);
        scene.roomTextures->RenderOne(scene, floor, lightPositions, lightCount, scene.roomTextures->textures[3]);
        EXPECT_EQ(ReadTexture(scene.roomTextures->textures[3]).width, size.side)
            << size.width << " x " << size.height;
    }
    shadowTextureSize = 128;
    scene.roomTextures->RenderOne(scene, floor, lightPositions, lightCount, scene.roomTextures->textures[3]);
    EXPECT_EQ(ReadTexture(scene.roomTextures->textures[3]).width, 64) << "128 does not fit 100 wide";
}

// --- The four ways to the textures ----------------------------------------------------------

struct TargetCase {
    const char* name;
    ShadowTextureTarget target;
};

const TargetCase targetCases[] = {
    {"FramebufferWithStencil", ShadowTextureTarget::FramebufferWithStencil},
    {"FramebufferWithSquare", ShadowTextureTarget::FramebufferWithSquare},
    {"BackBufferSideBySide", ShadowTextureTarget::BackBufferSideBySide},
    {"BackBufferOneAtATime", ShadowTextureTarget::BackBufferOneAtATime},
};

class ShadowPassTargetTest : public ShadowPassTest,
                             public ::testing::WithParamInterface<TargetCase> {
protected:
    // Whether the scene, as this context let it be built, can render into the target.
    bool CanRender(ShadowTextureTarget target) const {
        switch (target) {
        case ShadowTextureTarget::FramebufferWithStencil:
            return scene.roomTextures->framebuffers != nullptr && scene.roomTextures->framebuffers->HasStencil();
        case ShadowTextureTarget::FramebufferWithSquare: return scene.roomTextures->framebuffers != nullptr;
        default: return true;
        }
    }

    std::vector<TextureImage> ReadAll() {
        std::vector<TextureImage> images;
        for (const GLuint texture : scene.roomTextures->textures) images.push_back(ReadTexture(texture));
        return images;
    }
};

// The red channel of a side x side square of the back buffer, bottom row first; every pixel
// that is not grey (red, green and blue equal) reads as -1.
std::vector<int> ReadBackBufferSquare(int x, int y, int side) {
    std::vector<unsigned char> rgb(static_cast<size_t>(side) * side * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, side, side, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    std::vector<int> red(static_cast<size_t>(side) * side);
    for (size_t t = 0; t < red.size(); ++t) {
        const unsigned char* p = &rgb[3 * t];
        red[t] = p[0] == p[1] && p[1] == p[2] ? p[0] : -1;
    }
    return red;
}

std::vector<int> Texels(const TextureImage& image) {
    return std::vector<int>(image.red.begin(), image.red.end());
}

// Each target, forced by name, leaves the texels of the plainest pass (each surface alone in
// the corner, the casters whole and in immediate mode), every one of them at a light level,
// and draws where its name says: in the framebuffers the back buffer is left alone, side by
// side every surface's square holds its texture, one at a time the corner holds the last one.
TEST_P(ShadowPassTargetTest, GivesTheTexelsOfThePlainPassAndDrawsWhereItsNameSays) {
    const ShadowTextureTarget target = GetParam().target;
    if (!CanRender(target)) GTEST_SKIP() << "the context has no framebuffer objects for it";
    const ImmediateCasters immediate;
    const struct {
        const char* name;
        int size;
        std::vector<Vec3> lights;  // empty: the scene's start lights
        std::vector<int> levels;
    } scenes[] = {
        {"the default scene", 128, {}, {White, OneOfTwoLights, AllLights}},
        {"three lights, two rows of squares",
         256,
         {{1, 2, 4.5f}, {2.5f, 3, 5}, {3.5f, 1, 4}},
         {White, OneOfThreeLights, TwoOfThreeLights, AllLights}},
    };
    for (const auto& c : scenes) {
        SCOPED_TRACE(c.name);
        shadowTextureSize = c.size;
        if (!c.lights.empty()) SetLights(c.lights);
        for (const ShadowedSurface& shadowed : ShadowedSurfaces)
            scene.roomTextures->RenderOne(scene, roomSurfaces[shadowed.surface], lightPositions, lightCount,
                                      scene.roomTextures->textures[shadowed.shadowTexture], immediate);
        const std::vector<TextureImage> plain = ReadAll();

        glClearColor(1, 0, 0, 0);  // a colour that no shadow texel has
        glClear(GL_COLOR_BUFFER_BIT);
        scene.roomTextures->RenderAll(scene, *scene.casters, target);
        const std::vector<TextureImage> made = ReadAll();

        int shaded = 0;
        for (int i = 0; i < RoomSurfaceCount; ++i) {
            ASSERT_EQ(made[i].width, c.size) << "texture " << i;
            int differing = 0;
            for (size_t t = 0; t < plain[i].red.size(); ++t)
                differing += made[i].red[t] != plain[i].red[t];
            EXPECT_EQ(differing, 0) << "texture " << i;
            const LevelCount count = CountLevels(made[i], c.levels);
            EXPECT_EQ(count.unmatched, 0) << "texture " << i << ": " << count.firstUnmatched;
            shaded += CountShaded(made[i]);
        }
        EXPECT_GT(shaded, 1000) << "too little was shaded to compare";

        ShadowSquare squares[RoomSurfaceCount];
        ASSERT_TRUE(LayOutShadowSquares(c.size, RoomSurfaceCount, 800, 600, squares));
        const int first = ShadowedSurfaces[0].shadowTexture;
        const int last = ShadowedSurfaces[RoomSurfaceCount - 1].shadowTexture;
        ASSERT_NE(Texels(made[first]), Texels(made[last])) << "the corner must tell them apart";
        const std::vector<int> corner = ReadBackBufferSquare(0, 0, c.size);
        switch (target) {
        case ShadowTextureTarget::FramebufferWithStencil:
        case ShadowTextureTarget::FramebufferWithSquare:
            EXPECT_EQ(corner, std::vector<int>(corner.size(), -1))
                << "the back buffer was drawn in";
            break;
        case ShadowTextureTarget::BackBufferSideBySide:
            for (int i = 0; i < RoomSurfaceCount; ++i)
                EXPECT_EQ(ReadBackBufferSquare(squares[i].x, squares[i].y, c.size),
                          Texels(made[ShadowedSurfaces[i].shadowTexture]))
                    << "square " << i;
            break;
        case ShadowTextureTarget::BackBufferOneAtATime:
            EXPECT_EQ(corner, Texels(made[last]));
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryTarget, ShadowPassTargetTest, ::testing::ValuesIn(targetCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The scene settles its target when it is built, from what the context offers: Mesa's
// framebuffers take a packed depth and stencil buffer; without framebuffer objects (a context
// like OpenGL 1.1's) the back buffer. With VARONEL_TRACE=1 the choice is one line on standard
// error, and nothing is written without it.
class ShadowPassChoiceTest : public testing_support::SceneTest {
protected:
    MessageRecorder messages_;
};

TEST_F(ShadowPassChoiceTest, TheTargetIsSettledWhenTheSceneIsBuilt) {
    const bool offered = GlCapabilities::Current().hasFramebuffers;
    const ShadowTextureTarget expected = offered ? ShadowTextureTarget::FramebufferWithStencil
                                                 : ShadowTextureTarget::BackBufferSideBySide;
    const std::string line = offered ? "shadow textures: framebuffer with stencil\n"
                                     : "shadow textures: back buffer side by side\n";
    for (const char* trace : {static_cast<const char*>(nullptr), "1"}) {
        SCOPED_TRACE(trace != nullptr ? "traced" : "not traced");
        const ScopedEnvironment environment("VARONEL_TRACE", trace);
        ::testing::internal::CaptureStderr();
        scene.Create();
        const std::string written = ::testing::internal::GetCapturedStderr();
        ASSERT_EQ(loadError, 0);
        EXPECT_EQ(shadowTechnique, RoomTexturesTechnique);
        EXPECT_EQ(scene.roomTextures->target, expected) << glGetString(GL_VERSION);
        EXPECT_EQ(scene.roomTextures->framebuffers != nullptr, offered);
        EXPECT_EQ(written, trace != nullptr ? line : "");

        // The frame takes that way: framebuffers leave the back buffer as it was.
        glClearColor(1, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        ::testing::internal::CaptureStdout();  // the elimination's lines, when traced
        scene.RenderShadows(shadowTechnique, *scene.casters);
        ::testing::internal::GetCapturedStdout();
        const std::vector<int> corner = ReadBackBufferSquare(0, 0, shadowTextureSize);
        EXPECT_EQ(corner == std::vector<int>(corner.size(), -1), offered);
        scene.Destroy();
    }
}

}  // namespace
