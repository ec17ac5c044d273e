// The shadow pass's geometry without GL: the frame of each room surface, the elimination
// that expresses a light in it, the frustum fit's refusals, the darkening factor and the
// side of the square that fits the drawable.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "scene/SceneState.h"
#include "scene/ShadowFrame.h"

namespace {

float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-6f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

struct SurfaceCase {
    const char* name;
    int index;  // into roomSurfaces
    std::vector<RowExchange> exchanges;
    Vec3 right, up, forward, centre;  // the frame the texture axes give, as read off the room
};

const SurfaceCase surfaceCases[] = {
    {"BackWall", 0, {}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {2, 2, 0}},
    {"RightWall", 1, {{0, 2}}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {4, 2, 2}},
    {"LeftWall", 2, {{0, 2}}, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0}, {0, 2, 2}},
    {"Floor", 3, {{1, 2}}, {1, 0, 0}, {0, 0, -1}, {0, -1, 0}, {2, 0, 2}},
    {"Ceiling", 4, {{1, 2}}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {2, 4, 2}},
};

// Inside the room, outside it, behind a wall, and asymmetric in every axis.
const Vec3 lights[] = {{0.5f, 0.5f, 5}, {1.3f, 2.7f, 0.9f}, {3.9f, 0.2f, 2.2f}, {-2, 7, -3}};

class SurfaceFrameTest : public ::testing::TestWithParam<SurfaceCase> {};

TEST_P(SurfaceFrameTest, RightAndUpFollowTheTextureAxes) {
    const SurfaceCase& c = GetParam();
    const SurfaceFrame frame = MakeSurfaceFrame(roomSurfaces[c.index]);
    ExpectNear(frame.right, c.right);
    ExpectNear(frame.up, c.up);
    ExpectNear(frame.forward, c.forward);
    ExpectNear(frame.centre, c.centre);
    EXPECT_FLOAT_EQ(frame.halfWidth, 2);
    EXPECT_FLOAT_EQ(frame.halfHeight, 2);
}

TEST_P(SurfaceFrameTest, EliminationExchangesTheSameRowsForEveryLight) {
    const SurfaceFrame frame = MakeSurfaceFrame(roomSurfaces[GetParam().index]);
    const std::vector<RowExchange>& expected = GetParam().exchanges;
    for (const Vec3& light : lights) {
        const Elimination e = LightInSurfaceFrame(frame, light).elimination;
        EXPECT_TRUE(e.solved);
        ASSERT_EQ(e.exchangeCount, static_cast<int>(expected.size()));
        for (int i = 0; i < e.exchangeCount; ++i) {
            EXPECT_EQ(e.exchanges[i].first, expected[i].first);
            EXPECT_EQ(e.exchanges[i].second, expected[i].second);
        }
    }
}

TEST_P(SurfaceFrameTest, OffsetsAreTheProjectionsOntoTheFrameAxes) {
    const SurfaceCase& c = GetParam();
    const SurfaceFrame frame = MakeSurfaceFrame(roomSurfaces[c.index]);
    for (const Vec3& light : lights) {
        const Vec3 fromCentre = light - c.centre;
        const LightOffset o = LightInSurfaceFrame(frame, light);
        EXPECT_NEAR(o.u, Dot(fromCentre, c.right), 1e-5f);
        EXPECT_NEAR(o.v, Dot(fromCentre, c.up), 1e-5f);
        EXPECT_NEAR(o.w, Dot(fromCentre, c.forward), 1e-5f);
    }
}

INSTANTIATE_TEST_SUITE_P(RoomSurfaces, SurfaceFrameTest, ::testing::ValuesIn(surfaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GaussJordan, SolvesAGeneralSystem) {
    // 2a + b - c = 8, -3a - b + 2c = -11, -2a + b + 2c = -3: (2, 3, -1)
    float m[3][4] = {{2, 1, -1, 8}, {-3, -1, 2, -11}, {-2, 1, 2, -3}};
    const Elimination e = EliminateGaussJordan(m);
    EXPECT_TRUE(e.solved);
    EXPECT_EQ(e.exchangeCount, 0);
    EXPECT_NEAR(m[0][3], 2, 1e-5f);
    EXPECT_NEAR(m[1][3], 3, 1e-5f);
    EXPECT_NEAR(m[2][3], -1, 1e-5f);
}

TEST(GaussJordan, ExchangesWithTheFirstNonZeroRowBelow) {
    // Column 0 is zero in rows 0 and 1: row 0 trades with row 2, not with row 1.
    float m[3][4] = {{0, 1, 1, 5}, {0, 2, 1, 7}, {3, 0, 1, 6}};  // (1, 2, 3)
    const Elimination e = EliminateGaussJordan(m);
    EXPECT_TRUE(e.solved);
    ASSERT_EQ(e.exchangeCount, 1);
    EXPECT_EQ(e.exchanges[0].first, 0);
    EXPECT_EQ(e.exchanges[0].second, 2);
    EXPECT_NEAR(m[0][3], 1, 1e-5f);
    EXPECT_NEAR(m[1][3], 2, 1e-5f);
    EXPECT_NEAR(m[2][3], 3, 1e-5f);
}

TEST(GaussJordan, KeepsASmallNonZeroPivot) {
    float m[3][4] = {{1e-3f, 1, 0, 1}, {1, 0, 0, 2}, {0, 0, 1, 3}};  // (2, 0.998, 3)
    const Elimination e = EliminateGaussJordan(m);
    EXPECT_TRUE(e.solved);
    EXPECT_EQ(e.exchangeCount, 0);
    EXPECT_NEAR(m[0][3], 2, 1e-3f);
    EXPECT_NEAR(m[1][3], 0.998f, 1e-3f);
    EXPECT_NEAR(m[2][3], 3, 1e-5f);
}

TEST(GaussJordan, ReportsAColumnWithoutPivot) {
    float m[3][4] = {{1, 2, 0, 1}, {2, 4, 0, 2}, {0, 0, 1, 3}};
    EXPECT_FALSE(EliminateGaussJordan(m).solved);
}

TEST(LightInSurfaceFrame, DegenerateSurfaceFallsBackToRoomAxes) {
    const Vec3 p = {1, 1, 1};
    const Quad point = {p, p, p, p, {0, 0, 0}};
    const LightOffset o = LightInSurfaceFrame(MakeSurfaceFrame(point), {2, 4, -1});
    EXPECT_FALSE(o.elimination.solved);
    EXPECT_FLOAT_EQ(o.u, 1);
    EXPECT_FLOAT_EQ(o.v, 3);
    EXPECT_FLOAT_EQ(o.w, -2);
}

TEST(FitShadowFrustum, RefusesALightOnOrAlmostOnThePlane) {
    const SurfaceFrame frame = MakeSurfaceFrame(roomSurfaces[3]);
    ShadowFrustum f = {9, 9, 9, 9};
    LightOffset onPlane = {0.5f, 0.5f, 0.0f, {}};
    EXPECT_FALSE(FitShadowFrustum(frame, onPlane, f));
    LightOffset negativeZero = {-2.0f, 2.0f, -0.0f, {}};  // u = -halfWidth: 0 / 0
    EXPECT_FALSE(FitShadowFrustum(frame, negativeZero, f));
    LightOffset grazing = {0.5f, 0.5f, -1e-40f, {}};  // bounds overflow single precision
    EXPECT_FALSE(FitShadowFrustum(frame, grazing, f));
    EXPECT_EQ(f.left, 9);  // untouched when refused

    LightOffset inRoom = {0.5f, -1.0f, -2.0f, {}};
    ASSERT_TRUE(FitShadowFrustum(frame, inRoom, f));
    // Scaled from distance 2 down to the near plane at 0.1: a factor of 1/20.
    EXPECT_FLOAT_EQ(f.left, -2.5f / 20);
    EXPECT_FLOAT_EQ(f.right, 1.5f / 20);
    EXPECT_FLOAT_EQ(f.bottom, -1.0f / 20);
    EXPECT_FLOAT_EQ(f.top, 3.0f / 20);
}

// 0.2^(1/n) worked out in double and stored as a float: each literal's nearest float is that
// value, so the comparisons are exact.
TEST(DarkeningFactor, AllLightsTogetherLeaveOneFifth) {
    EXPECT_EQ(DarkeningFactor(0), 0.0f);
    EXPECT_EQ(DarkeningFactor(1), 0.2f);
    EXPECT_EQ(DarkeningFactor(2), 0.4472136f);
    EXPECT_EQ(DarkeningFactor(3), 0.5848035f);
    EXPECT_EQ(DarkeningFactor(10), 0.85133994f);
    for (int n = 1; n <= MaxLights; ++n)
        EXPECT_NEAR(std::pow(DarkeningFactor(n), n), 0.2, 1e-6) << n << " lights";
}

struct SideCase {
    const char* name;
    int chosen, width, height;
    int side;
};

class ShadowPassSideTest : public ::testing::TestWithParam<SideCase> {};

TEST_P(ShadowPassSideTest, IsTheChosenSizeOrTheLargestPowerOfTwoThatFits) {
    const SideCase& c = GetParam();
    EXPECT_EQ(ShadowPassSide(c.chosen, c.width, c.height), c.side);
}

INSTANTIATE_TEST_SUITE_P(
    Drawables, ShadowPassSideTest,
    ::testing::Values(SideCase{"FitsTheDefaultWindow", 512, 800, 600, 512},
                      SideCase{"ExactlyAsHighAsTheDrawable", 512, 800, 512, 512},
                      SideCase{"TooHighFor640x480", 512, 640, 480, 256},
                      SideCase{"TooWideForAPortraitWindow", 256, 200, 900, 128},
                      SideCase{"JustBelowAPowerOfTwoHigh", 512, 800, 255, 128},
                      SideCase{"APowerOfTwoHigh", 512, 800, 256, 256},
                      SideCase{"JustAboveAPowerOfTwoHigh", 512, 800, 257, 256},
                      SideCase{"JustBelowAPowerOfTwoWide", 512, 127, 600, 64},
                      SideCase{"APowerOfTwoWide", 512, 128, 600, 128},
                      SideCase{"JustAboveAPowerOfTwoWide", 512, 129, 600, 128},
                      SideCase{"TwoRowsHigh", 128, 800, 2, 2},
                      SideCase{"ThreeRowsHigh", 128, 800, 3, 2},
                      SideCase{"SmallSizeInASmallWindow", 4, 5, 5, 4},
                      SideCase{"OneRowHigh", 128, 800, 1, 1},
                      SideCase{"EmptyDrawable", 128, 640, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// What a light 3 above the floor's centre sees of the floor (4 x 4 at y = 0): the pyramid
// down to it, beyond the near plane. A sphere is dropped only when no part of it is inside.
TEST(ViewVolume, HoldsWhatTheLightCanSeeOfTheSurface) {
    const SurfaceFrame floor = MakeSurfaceFrame(roomSurfaces[Floor]);
    const ViewVolume view = MakeViewVolume(floor, {2, 3, 2});
    struct Case {
        const char* name;
        Vec3 centre;
        float radius;
        bool seen;
    };
    const Case cases[] = {
        {"under the light", {2, 1, 2}, 0.4f, true},
        {"in a corner of the floor", {0.1f, 0.1f, 0.1f}, 0.05f, true},
        {"above the light", {2, 3.5f, 2}, 0.4f, false},
        {"reaching down past the near plane", {2, 3.5f, 2}, 0.65f, true},
        {"beside the pyramid", {4.5f, 2.5f, 2}, 0.3f, false},
        {"beside it but reaching in", {4.5f, 2.5f, 2}, 2, true},
        {"behind the floor's far edge", {2, 0.5f, 6}, 0.5f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(view.MayContain(c.centre, c.radius), c.seen) << c.name;
}

}  // namespace

// Whatever is added, every pixel of it stays inside the rectangles, which never number more
// than Max; while there is room, rectangles apart stay apart.
TEST(PixelRects, HoldEveryPixelAddedInAtMostMaxRectangles) {
    auto inside = [](const PixelRects& rects, int x, int y) {
        for (int k = 0; k < rects.count; ++k) {
            const PixelRect& r = rects.rects[k];
            if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1) return true;
        }
        return false;
    };
    PixelRects rects;
    rects.Add({3, 3, 3, 9});  // empty: adds nothing
    EXPECT_EQ(rects.count, 0);
    EXPECT_TRUE(rects.Bounds().Empty());

    rects.Add({0, 0, 4, 4});
    rects.Add({1, 1, 2, 2});  // inside the first
    rects.Add({10, 10, 12, 12});
    EXPECT_EQ(rects.count, 2);
    rects.Add({-1, -1, 5, 5});  // holds the first
    EXPECT_EQ(rects.count, 2);
    EXPECT_EQ(rects.Bounds().x0, -1);
    EXPECT_EQ(rects.Bounds().y1, 12);

    std::vector<PixelRect> added = {{-1, -1, 5, 5}, {10, 10, 12, 12}};
    for (int i = 0; i < 20; ++i) {
        const PixelRect r = {(i * 37) % 60, (i * 23) % 50, (i * 37) % 60 + 1 + i % 4,
                             (i * 23) % 50 + 2};
        rects.Add(r);
        added.push_back(r);
        ASSERT_LE(rects.count, PixelRects::Max);
        for (const PixelRect& a : added)
            for (int x = a.x0; x < a.x1; ++x)
                for (int y = a.y0; y < a.y1; ++y)
                    ASSERT_TRUE(inside(rects, x, y)) << "pixel " << x << ", " << y << " lost";
    }
    EXPECT_EQ(rects.count, PixelRects::Max);
}
