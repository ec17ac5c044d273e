// The ray-cast truth on scenes small enough to work out by hand: one triangle between a light
// and the back wall, whose shadow is the triangle blown up from the light; the edge band
// around that shadow; the camera's rays; the program's casters as the truth places them; and
// the reading of levels from a pair of pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "scene/Scene.h"
#include "scene/SceneState.h"
#include "scene/truth/ShadowTruth.h"

namespace {

// A triangle in the plane z = 2 and a light at z = 3 before it: on the back wall (z = 0),
// three times as far from the light, the shadow is the triangle (0.5, 0.5), (3.5, 0.5),
// (2, 3.5). Light 0 sits behind the back wall, where the triangle never comes between; the
// one in front is light 1.
const Vec3 LightBehind = {2, 2, -1};
const Vec3 LightInFront = {2, 2, 3};

TruthScene OneTriangle() {
    TruthScene scene;
    scene.casters.push_back({{{1.5f, 1.5f, 2}, {2.5f, 1.5f, 2}, {2, 2.5f, 2}}});
    scene.lights = {LightBehind, LightInFront};
    return scene;
}

struct PointCase {
    const char* name;
    Vec3 point;
    std::uint32_t blocked;
};

const PointCase pointCases[] = {
    {"ShadowCentre", {2, 2, 0}, 2},
    {"InsideNearTheApex", {2, 3.4f, 0}, 2},
    {"JustBeyondTheApex", {2, 3.6f, 0}, 0},
    {"JustBelowTheBase", {2, 0.45f, 0}, 0},
    {"BesideTheSlantedEdge", {0.6f, 0.8f, 0}, 0},  // the edge is at x = 0.65 there
    {"InsideTheSlantedEdge", {0.7f, 0.8f, 0}, 2},
    {"LeftWallOutOfReach", {0, 2, 2}, 0},
    // From the floor at z = 3 the segment to the light behind the wall meets z = 2 at
    // y = 0.5, below the triangle.
    {"FloorTowardsTheLightBehind", {2, 0, 3}, 0},
};

void PrintTo(const PointCase& c, std::ostream* out) { *out << c.name; }

class TruthBlockedLightsTest : public testing::TestWithParam<PointCase> {};

TEST_P(TruthBlockedLightsTest, CountsTheLightsTheTriangleHides) {
    const PointCase& c = GetParam();
    EXPECT_EQ(BlockedLights(OneTriangle(), c.point), c.blocked);
}

INSTANTIATE_TEST_SUITE_P(Points, TruthBlockedLightsTest, testing::ValuesIn(pointCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TruthBlockedLightsTest, ACasterBeyondTheLightHidesNothing) {
    TruthScene scene = OneTriangle();
    scene.lights = {{2, 2, 1}};  // between the wall and the triangle
    EXPECT_EQ(BlockedLights(scene, {2, 2, 0}), 0u);
}

// The back wall's texture coordinates are x / 4 and y / 4; the shadow's lower edge lies at
// y = 0.5, t = 0.125, between texels 15 and 16 of 128 (their centres at 15.5 and 16.5 texels).
// A point is interior when the texels the filter mixes there (the two along each axis whose
// centres lie within a texel of it, three where it lies within TexelRounding of a centre) are
// on its side.
struct EdgeCase {
    const char* name;
    double t;
    int texels;
    TruthPixel kind;
    int shaded;
};

const EdgeCase edgeCases[] = {
    {"TwoTexelsInside", 0.125 + 2.0 / 128, 128, TruthPixel::Interior, 1},  // texels 17, 18
    {"OneTexelInside", 0.125 + 1.0 / 128, 128, TruthPixel::Interior, 1},   // 16, 17
    {"OnTheFirstInsideCentre", 0.125 + 0.5 / 128, 128, TruthPixel::Edge, 1},  // 15 to 17
    {"JustPastTheFirstInsideCentre", 0.125 + 0.6 / 128, 128, TruthPixel::Interior, 1},
    {"BetweenTheEdgeAndTheFirstCentre", 0.125 + 0.3 / 128, 128, TruthPixel::Edge, 1},  // 15, 16
    {"HalfATexelOutside", 0.125 - 0.5 / 128, 128, TruthPixel::Edge, 0},  // 14 to 16
    {"OneTexelOutside", 0.125 - 1.0 / 128, 128, TruthPixel::Interior, 0},  // 14, 15
    // Texels 1 and 2 of 16, the lower of them (its centre at y = 0.375) outside the shadow.
    {"TwoFineTexelsAreACoarseQuarter", 0.125 + 2.0 / 128, 16, TruthPixel::Edge, 1},
    {"ACoarseTexelInside", 0.125 + 1.0 / 16, 16, TruthPixel::Interior, 1},  // 2, 3
};

void PrintTo(const EdgeCase& c, std::ostream* out) { *out << c.name; }

class TruthSurfacePointTest : public testing::TestWithParam<EdgeCase> {};

TEST_P(TruthSurfacePointTest, IsInteriorOnlyWellAwayFromTheShadowsEdge) {
    const EdgeCase& c = GetParam();
    TruthScene scene = OneTriangle();
    scene.lights = {LightInFront};
    const TruthSample sample = ClassifySurfacePoint(scene, BackWall, 0.5, c.t, c.texels);
    EXPECT_EQ(sample.kind, c.kind);
    EXPECT_EQ(sample.shaded, c.shaded);
    EXPECT_EQ(sample.surface, BackWall);
}

INSTANTIATE_TEST_SUITE_P(Edges, TruthSurfacePointTest, testing::ValuesIn(edgeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Near the surface's border the filter reads the outermost texels, whose centres lie half a
// texel in: a shadow nearer the border than that is not seen there.
TEST(TruthSurfacePointTest, TheBorderReadsTheOutermostTexelCentres) {
    TruthScene scene;
    // A band at z = 1 with its top edge at y = 1.01, halfway to a light at (2, 2, 2): it shades
    // the strip y < 0.02 along the bottom of the back wall.
    scene.casters.push_back({{{-10, -1, 1}, {14, -1, 1}, {14, 1.01f, 1}},
                             {{-10, -1, 1}, {14, 1.01f, 1}, {-10, 1.01f, 1}}});
    scene.lights = {{2, 2, 2}};
    ASSERT_EQ(BlockedLights(scene, {2, 0.01f, 0}), 1u);
    ASSERT_EQ(BlockedLights(scene, {2, 0.03f, 0}), 0u);
    // At 16 texels the point at y = 0.1 reads texels -1 and 0, and texel -1 is texel 0, whose
    // centre is at y = 0.125, clear of the strip.
    EXPECT_EQ(ClassifySurfacePoint(scene, BackWall, 0.5, 0.1 / 4, 16).kind, TruthPixel::Interior);
    // At 128 texel 0's centre is at y = 0.016, inside it: from y = 0.05 the texels read are
    // 1 and 2 (the lower centre at y = 0.047), from y = 0.03 they are 0 and 1.
    EXPECT_EQ(ClassifySurfacePoint(scene, BackWall, 0.5, 0.05 / 4, 128).kind, TruthPixel::Interior);
    EXPECT_EQ(ClassifySurfacePoint(scene, BackWall, 0.5, 0.03 / 4, 128).kind, TruthPixel::Edge);
}

// A texel whose centre lies within TexelRounding of a shadow's edge may come out either way:
// a point that mixes it is an edge point although every centre it mixes is on its side.
TEST(TruthSurfacePointTest, ATexelCentreNextToAnEdgeIsNotTrusted) {
    // The triangle's base raised so that the shadow's lower edge lies at y = 0.51625, 16.52
    // texels of 128 up the back wall: 0.02 texels above texel 16's centre.
    TruthScene scene = OneTriangle();
    scene.lights = {LightInFront};
    const float base = 2 + (0.51625f - 2) / 3;
    scene.casters = {{{{1.5f, base, 2}, {2.5f, base, 2}, {2, 2.5f, 2}}}};
    ASSERT_EQ(BlockedLights(scene, {2, 16.5f / 32, 0}), 0u);  // texel 16's centre
    ASSERT_EQ(BlockedLights(scene, {2, 16.55f / 32, 0}), 1u);
    // From y = 0.5 (16 texels up) the filter mixes texels 15 and 16, both lit at their centres.
    const TruthSample below = ClassifySurfacePoint(scene, BackWall, 0.5, 0.125, 128);
    EXPECT_EQ(below.shaded, 0);
    EXPECT_EQ(below.kind, TruthPixel::Edge);
    // Two texels lower, texels 13 and 14 are clear of it.
    EXPECT_EQ(ClassifySurfacePoint(scene, BackWall, 0.5, 0.125 - 2.0 / 128, 128).kind,
              TruthPixel::Interior);
}

// In wireframe the shadow passes darken the outlines of the casters' triangles: only a point
// that no outline can reach is told, at level 0.
TEST(TruthSurfacePointTest, InWireframeOnlyPointsClearOfTheOutlinesAreTold) {
    TruthScene scene = OneTriangle();
    scene.lights = {LightInFront};
    TruthScene wireframe = scene;
    wireframe.wireframe = true;
    const struct {
        const char* name;
        double s, t;
        TruthPixel filled, outlined;
    } cases[] = {
        {"InTheShadow", 0.5, 0.5, TruthPixel::Interior, TruthPixel::Edge},
        // 0.1 units (3 texels) beyond the shadow's apex, within reach of the triangle's group.
        {"JustBeyondTheApex", 0.5, 3.6 / 4, TruthPixel::Interior, TruthPixel::Edge},
        {"FarFromIt", 0.05, 0.95, TruthPixel::Interior, TruthPixel::Interior},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClassifySurfacePoint(scene, BackWall, c.s, c.t, 128).kind, c.filled);
        const TruthSample outlined = ClassifySurfacePoint(wireframe, BackWall, c.s, c.t, 128);
        EXPECT_EQ(outlined.kind, c.outlined);
        if (outlined.kind == TruthPixel::Interior) {
            EXPECT_EQ(outlined.shaded, 0);
        }
    }
}

// The camera at its start, (2, 2, 8) looking along -z, over an 80 x 60 view.
class TruthCastTest : public testing::Test {
protected:
    static TruthView View(int excluded = 0) {
        TruthView view;
        view.width = 80;
        view.height = 60;
        view.aspect = 80.0 / 60.0;
        view.topRowsExcluded = excluded;
        view.shadowTexels = 128;
        return view;
    }
};

TEST_F(TruthCastTest, SortsThePixelsByWhatTheirRaysMeet) {
    TruthScene scene = OneTriangle();
    scene.lights = {LightInFront};
    const ShadowTruth truth = CastShadowTruth(scene, View());
    ASSERT_EQ(truth.width, 80);
    ASSERT_EQ(truth.height, 60);
    EXPECT_EQ(truth.lightCount, 1);
    // The middle looks at the triangle itself.
    EXPECT_EQ(truth.At(40, 30).kind, TruthPixel::Outside);
    // Pixel (29, 19) looks at the back wall near (0.82, 0.82): in the shadow, past the
    // triangle's left.
    EXPECT_EQ(truth.At(29, 19).kind, TruthPixel::Interior);
    EXPECT_EQ(truth.At(29, 19).surface, BackWall);
    EXPECT_EQ(truth.At(29, 19).shaded, 1);
    // Pixel (10, 30) looks at the left wall, which the triangle does not shade.
    EXPECT_EQ(truth.At(10, 30).surface, LeftWall);
    EXPECT_EQ(truth.At(10, 30).kind, TruthPixel::Interior);
    EXPECT_EQ(truth.At(10, 30).shaded, 0);
    // The lowest pixel of the middle column meets the floor, the top one the ceiling, and the
    // lower left corner passes beside the open room.
    EXPECT_EQ(truth.At(40, 0).surface, Floor);
    EXPECT_EQ(truth.At(40, 59).surface, Ceiling);
    EXPECT_EQ(truth.At(0, 0).kind, TruthPixel::Outside);
}

TEST_F(TruthCastTest, LeavesOutTheStatisticsRowsAndTheMarkers) {
    TruthScene scene;
    scene.lights = {{2, 2, 6}};
    scene.markers = {{2, 2, 6}};
    const ShadowTruth truth = CastShadowTruth(scene, View(10));
    EXPECT_EQ(truth.At(40, 30).kind, TruthPixel::Outside);  // the marker
    EXPECT_EQ(truth.At(40, 33).kind, TruthPixel::Interior);  // above it
    EXPECT_EQ(truth.At(40, 49).kind, TruthPixel::Interior);
    EXPECT_EQ(truth.At(40, 50).kind, TruthPixel::Outside);  // the rows of text
    EXPECT_EQ(truth.At(40, 59).kind, TruthPixel::Outside);
}

// In wireframe the camera view draws the casters' outlines, lines a pixel wide, over what lies
// just beside them: no room pixel next to the triangle is told. (The light behind the wall is
// never hidden, so that no pixel is left out for the shadows.)
TEST_F(TruthCastTest, InWireframeNoPixelBesideACasterIsTold) {
    TruthScene scene = OneTriangle();
    scene.lights = {LightBehind};
    const ShadowTruth filled = CastShadowTruth(scene, View());
    TruthScene bare = scene;
    bare.casters.clear();
    const ShadowTruth room = CastShadowTruth(bare, View());
    scene.wireframe = true;
    const ShadowTruth outlined = CastShadowTruth(scene, View());
    // The triangle's pixels: the room's without it, not with it.
    auto triangle = [&](int x, int y) {
        return filled.At(x, y).kind == TruthPixel::Outside && room.At(x, y).kind != TruthPixel::Outside;
    };
    ASSERT_TRUE(triangle(40, 30));
    long told = 0, beside = 0;
    for (int y = 1; y + 1 < 60; ++y) {
        for (int x = 1; x + 1 < 80; ++x) {
            bool near = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) near = near || triangle(x + dx, y + dy);
            if (near && !triangle(x, y) && filled.At(x, y).kind == TruthPixel::Interior) ++beside;
            if (outlined.At(x, y).kind != TruthPixel::Interior) continue;
            ++told;
            EXPECT_EQ(outlined.At(x, y).shaded, 0) << x << ", " << y;
            EXPECT_FALSE(near) << x << ", " << y;
        }
    }
    EXPECT_GT(beside, 10);  // which the filled truth tells
    EXPECT_GT(told, 1000);
    EXPECT_EQ(outlined.At(10, 30).kind, TruthPixel::Interior);  // the left wall, far from it
}

TEST_F(TruthCastTest, MarksPixelsAtTheRoomsCornersAsEdges) {
    // 63 rows: the floor meets the back wall at y = 0 straight ahead, 0.25 / tan(22.5 degrees)
    // of the half height below the middle, 12.488 pixels up: 0.012 from the centre of row 12.
    TruthView view = View();
    view.height = 63;
    view.aspect = 80.0 / 63.0;
    const ShadowTruth truth = CastShadowTruth(TruthScene{}, view);
    EXPECT_EQ(truth.At(40, 11).surface, Floor);
    EXPECT_EQ(truth.At(40, 11).kind, TruthPixel::Interior);
    EXPECT_EQ(truth.At(40, 12).kind, TruthPixel::Edge);
    EXPECT_EQ(truth.At(40, 13).surface, BackWall);
    EXPECT_EQ(truth.At(40, 13).kind, TruthPixel::Interior);
}

TEST(ProgramTruthViewTest, ExcludesTheThreeRowsOfText) {
    EXPECT_EQ(ProgramTruthView(800, 600, 128).topRowsExcluded, 48);
    EXPECT_EQ(ProgramTruthView(400, 300, 64).topRowsExcluded, 24);
    EXPECT_EQ(ProgramTruthView(640, 480, 64).topRowsExcluded, 39);  // 38.4 rounded up
    EXPECT_DOUBLE_EQ(ProgramTruthView(640, 480, 64).aspect, 640.0 / 480.0);
}

// The torus alone (major radius 2, tube 1 about the x axis, ten rings: the tube's widest is
// 2 + sin 72 degrees), scaled by 0.15 at its placement and turned by the spin.
struct SpinCase {
    const char* name;
    float angleX, angleY;
    Vec3 halfExtent;
};

constexpr float Thin = 0.15f;
const float Wide = 0.15f * (2 + std::sin(72 * 3.14159265f / 180));

const SpinCase spinCases[] = {
    {"Still", 0, 0, {Thin, Wide, Wide}},
    {"AboutY", 0, 90, {Wide, Wide, Thin}},
    // About y first, then about x: the thin axis ends up along y. The other order leaves it
    // along z.
    {"AboutYThenX", 90, 90, {Wide, Thin, Wide}},
};

void PrintTo(const SpinCase& c, std::ostream* out) { *out << c.name; }

// The program-wide tables at their start values, and back there afterwards.
class TruthProgramSceneTest : public testing::Test {
protected:
    void SetUp() override { ResetSceneState(); }
    void TearDown() override { ResetSceneState(); }
};

class TruthProgramSpinTest : public TruthProgramSceneTest,
                             public testing::WithParamInterface<SpinCase> {};

TEST_P(TruthProgramSpinTest, PlacesTheCastersAsTheProgramDoes) {
    const SpinCase& c = GetParam();
    for (ObjectPlacement& object : objectPlacements) object.visible = 0;
    objectPlacements[6].visible = 1;  // the torus, at (0.5, 1, 3.5)
    spinAngleX = c.angleX;
    spinAngleY = c.angleY;
    const Scene scene;  // no models, no camera: neither is needed for the torus
    const TruthScene truth = ProgramTruthScene(scene);
    ASSERT_EQ(truth.casters.size(), 1u);
    Vec3 low = {1e9f, 1e9f, 1e9f}, high = {-1e9f, -1e9f, -1e9f};
    for (const TruthTriangle& tri : truth.casters[0]) {
        for (Vec3 v : {tri.a, tri.b, tri.c}) {
            low = {std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
            high = {std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
        }
    }
    constexpr float tolerance = 1e-4f;
    EXPECT_NEAR((low.x + high.x) / 2, 0.5f, tolerance);
    EXPECT_NEAR((low.y + high.y) / 2, 1.0f, tolerance);
    EXPECT_NEAR((low.z + high.z) / 2, 3.5f, tolerance);
    EXPECT_NEAR((high.x - low.x) / 2, c.halfExtent.x, tolerance);
    EXPECT_NEAR((high.y - low.y) / 2, c.halfExtent.y, tolerance);
    EXPECT_NEAR((high.z - low.z) / 2, c.halfExtent.z, tolerance);
}

INSTANTIATE_TEST_SUITE_P(Spins, TruthProgramSpinTest, testing::ValuesIn(spinCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TruthProgramSceneTest, TakesTheLightsAndMarkersAndLeavesHiddenCastersOut) {
    objectPlacements[1].visible = 0.1f;  // hidden: shown only above 0.1
    const Scene scene;
    const TruthScene truth = ProgramTruthScene(scene);
    // Seven casters less the hidden one; the models are missing and give none, which
    // leaves the sphere and the torus.
    EXPECT_EQ(truth.casters.size(), 6u);
    EXPECT_EQ(std::count_if(truth.casters.begin(), truth.casters.end(),
                            [](const auto& triangles) { return !triangles.empty(); }),
              2);
    ASSERT_EQ(truth.lights.size(), 2u);
    EXPECT_FLOAT_EQ(truth.lights[1].x, 0.47f);
    EXPECT_EQ(truth.markers.size(), 2u);

    lightCount = 0;
    const TruthScene dark = ProgramTruthScene(scene);
    EXPECT_TRUE(dark.lights.empty());
    EXPECT_EQ(dark.markers.size(), 1u);  // the first entry's marker is always drawn
}

// The level a pixel pair shows, against the truth's m of n.
struct LevelCase {
    const char* name;
    int shaded, lights;
    unsigned char empty, shot;
    int outcome;  // 1 matched, 0 mismatched, -1 too dark to tell
};

const LevelCase levelCases[] = {
    {"Unshaded", 0, 2, 200, 200, 1},
    {"OneOfTwo", 1, 2, 200, 89, 1},  // 200 * 0.2^(1/2) = 89.4
    {"BothOfTwo", 2, 2, 200, 40, 1},
    {"OneOfTwoShownAsNone", 1, 2, 200, 200, 0},
    {"OneOfTwoShownAsBoth", 1, 2, 200, 40, 0},
    // 0.25^(1/2) = 0.5: the count rounds right, the brightness is 10 levels off.
    {"OneOfTwoAtAQuarter", 1, 2, 200, 100, 0},
    {"BothOfTwoAtAQuarter", 2, 2, 200, 50, 0},
    {"TooDark", 1, 2, 39, 17, -1},
    {"DarkestCompared", 1, 2, 40, 18, 1},
    {"ThreeOfFive", 3, 5, 250, 95, 1},  // 250 * 0.2^(3/5) = 95.2
    {"ThreeOfFiveShownAsTwo", 3, 5, 250, 131, 0},
    {"NothingShownBlack", 0, 1, 255, 0, 0},
};

void PrintTo(const LevelCase& c, std::ostream* out) { *out << c.name; }

class TruthLevelTest : public testing::TestWithParam<LevelCase> {};

TEST_P(TruthLevelTest, ReadsTheLevelFromTheBrightestChannel) {
    const LevelCase& c = GetParam();
    TruthSample truth;
    truth.kind = TruthPixel::Interior;
    truth.shaded = static_cast<unsigned char>(c.shaded);
    // Green is the brightest channel; the others would read otherwise.
    const unsigned char empty[3] = {static_cast<unsigned char>(c.empty / 2), c.empty, 3};
    const unsigned char shot[3] = {static_cast<unsigned char>(c.empty / 2), c.shot, 3};
    EXPECT_EQ(CompareTruthPixel(truth, c.lights, shot, empty), c.outcome);
}

INSTANTIATE_TEST_SUITE_P(Levels, TruthLevelTest, testing::ValuesIn(levelCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TruthLevelTest, TheLevelsAreFifthPowers) {
    EXPECT_DOUBLE_EQ(TruthLevel(0, 3), 1);
    EXPECT_DOUBLE_EQ(TruthLevel(3, 3), 0.2);
    EXPECT_NEAR(TruthLevel(1, 2), 0.4472136, 1e-7);
    EXPECT_EQ(DarkestComparable(1), 40);
    EXPECT_EQ(DarkestComparable(2), 40);
    EXPECT_EQ(DarkestComparable(5), 45);
    EXPECT_EQ(DarkestComparable(10), 111);
}

TEST(TruthErrorTest, CountsOnlyInteriorPixelsBrightEnoughToTell) {
    ShadowTruth truth;
    truth.width = 4;
    truth.height = 1;
    truth.lightCount = 1;
    truth.width = 5;
    truth.pixels.resize(5);
    truth.pixels[0] = {TruthPixel::Interior, BackWall, 1};
    truth.pixels[1] = {TruthPixel::Interior, BackWall, 0};
    truth.pixels[2] = {TruthPixel::Edge, BackWall, 0};
    truth.pixels[3] = {TruthPixel::Interior, Floor, 0};
    truth.pixels[4] = {TruthPixel::Interior, Floor, 1};
    const unsigned char empty[15] = {100, 100, 100, 100, 100, 100, 100, 100,
                                     100, 10,  10,  10,  100, 100, 100};
    const unsigned char shot[15] = {20, 20, 20, 20, 20, 20, 0, 0, 0, 10, 10, 10, 90, 90, 90};
    const TruthComparison comparison = CompareWithTruth(truth, shot, empty);
    EXPECT_EQ(comparison.interior, 4);
    EXPECT_EQ(comparison.dark, 1);
    EXPECT_EQ(comparison.compared, 3);
    // The second, lit but shown shaded, and the last, shaded but shown lit.
    EXPECT_EQ(comparison.mismatched, 2);
    EXPECT_EQ(comparison.shadowed, 2);  // the first and the last
    EXPECT_EQ(comparison.shadowedMismatched, 1);
    EXPECT_DOUBLE_EQ(TruthError(truth, shot, empty), 2.0 / 3);
    EXPECT_DOUBLE_EQ(comparison.ShadowedError(), 0.5);

    // Two frames' comparisons as one.
    TruthComparison sum = comparison;
    sum += comparison;
    EXPECT_EQ(sum.interior, 8);
    EXPECT_EQ(sum.dark, 2);
    EXPECT_EQ(sum.compared, 6);
    EXPECT_EQ(sum.mismatched, 4);
    EXPECT_EQ(sum.shadowed, 4);
    EXPECT_EQ(sum.shadowedMismatched, 2);
    EXPECT_DOUBLE_EQ(sum.worstOffset, comparison.worstOffset);
    EXPECT_DOUBLE_EQ(TruthComparison().ShadowedError(), 0);
}

// The map is top-down, as PPM has it: the truth's top row comes first.
TEST(TruthErrorTest, TheErrorMapShowsEachPixelsOutcomeTopRowFirst) {
    ShadowTruth truth;
    truth.width = 2;
    truth.height = 2;
    truth.lightCount = 2;
    truth.pixels.resize(4);
    truth.pixels[0] = {TruthPixel::Interior, Floor, 1};  // lower left: matches
    truth.pixels[1] = {TruthPixel::Interior, Floor, 0};  // lower right: shown shaded
    truth.pixels[2] = {TruthPixel::Edge, BackWall, 0};   // upper left
    truth.pixels[3] = {TruthPixel::Interior, BackWall, 0};  // upper right: too dark
    const unsigned char empty[12] = {200, 200, 200, 200, 200, 200, 200, 200, 200, 20, 20, 20};
    const unsigned char shot[12] = {89, 89, 89, 89, 89, 89, 200, 200, 200, 20, 20, 20};
    const std::string path = testing::TempDir() + "truth-map.ppm";
    ASSERT_TRUE(WriteTruthErrorMap(path, truth, shot, empty));
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::vector<unsigned char> bytes(64);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    std::remove(path.c_str());
    const std::string header = "P6\n2 2\n255\n";
    ASSERT_EQ(bytes.size(), header.size() + 12);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + header.size()), header);
    const std::vector<unsigned char> pixels(bytes.begin() + header.size(), bytes.end());
    // Edge dark blue, dark olive; then the matched level 0.2^(1/2) in grey, the mismatch red.
    EXPECT_EQ(pixels, (std::vector<unsigned char>{0, 0, 96, 64, 64, 0, 114, 114, 114, 255, 0, 0}));
}

}  // namespace
