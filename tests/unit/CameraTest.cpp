// Steering of the camera without a GL context: the start pose, flying along the camera's own
// axes, level steering with its pole clamp, free steering and the cursor centring at
// construction. The per-frame update and the view it applies are tested in a GL context.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "camera/Camera.h"
#include "platform/Platform.h"
#include "state/Globals.h"

namespace {

// Compares each component separately, so a failure shows which axis is off. A tolerance of 0
// demands exact equality.
void ExpectVec(Vec3 actual, Vec3 expected, float tolerance = 1e-6f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Records where the camera puts the cursor.
class CameraSteering : public ::testing::Test {
protected:
    // Must run before a test builds its camera, because the constructor already moves the cursor
    // through this source. The first callback hands out the cursor field, the second appends every
    // requested position to warps.
    void SetUp() override {
        platform::SetCursorSource({[this](int& x, int& y) { x = cursor.first, y = cursor.second; },
                                   [this](int x, int y) { warps.emplace_back(x, y); }});
    }
    void TearDown() override {
        // The callbacks capture this fixture, which is destroyed after the test, so they must not
        // stay installed.
        platform::SetCursorSource({});
        // The screen size is global and outlives the test, so a test that changes it would
        // otherwise affect later ones.
        screenWidth = 800;
        screenHeight = 600;
    }

    // The camera looking up at the given angle above the horizon, towards -z.
    static Camera LookingUp(float elevation) {
        Camera camera;
        camera.direction = {0, std::sin(elevation), -std::cos(elevation)};
        // The start pose's right, (1, 0, 0), stays valid because the direction remains in the
        // plane x = 0. Only up has to be rebuilt: the cross product gives (0, cos, sin) of the
        // elevation.
        camera.up = Normalized(Cross(camera.right, camera.direction));
        return camera;
    }

    std::pair<int, int> cursor{0, 0};
    std::vector<std::pair<int, int>> warps;
};

TEST_F(CameraSteering, ConstructionSetsTheStartPoseAndCentresTheCursor) {
    // The odd size pins the rounding: 1025 / 2 and 769 / 2 are cut down to 512 and 384.
    const struct {
        int width, height, x, y;
    } screens[] = {{800, 600, 400, 300}, {1025, 769, 512, 384}};
    for (const auto& screen : screens) {
        // Leaves only this round's entries, so the size check below counts the moves of one
        // construction.
        warps.clear();
        screenWidth = screen.width;
        screenHeight = screen.height;
        const Camera camera;
        ExpectVec(camera.position, {2, 2, 8}, 0);
        ExpectVec(camera.direction, {0, 0, -1}, 0);
        ExpectVec(camera.up, {0, 1, 0}, 0);
        ExpectVec(camera.right, {1, 0, 0}, 0);
        // Asserts rather than expects, since the next line reads warps[0].
        ASSERT_EQ(warps.size(), 1u);
        EXPECT_EQ(warps[0], std::make_pair(screen.x, screen.y));
    }
}

TEST_F(CameraSteering, ResetReturnsToTheStartPose) {
    Camera camera;
    // Yaw and pitch together disturb all three axes and the move shifts the position, so Reset has
    // every part of the pose to restore.
    camera.RotateLevel(0.7f, 0.4f, 0);
    camera.Move(1, 2, 3);
    camera.Reset();
    ExpectVec(camera.position, {2, 2, 8}, 0);
    ExpectVec(camera.direction, {0, 0, -1}, 0);
    ExpectVec(camera.up, {0, 1, 0}, 0);
    ExpectVec(camera.right, {1, 0, 0}, 0);
}

TEST_F(CameraSteering, MoveFliesAlongTheCamerasOwnAxes) {
    Camera camera;
    // The arguments run right, up, forward. Forward is -z here, so 2 takes z from 8 to 6.
    camera.Move(0.5f, 0.25f, 2);
    ExpectVec(camera.position, {2.5f, 2.25f, 6});

    // Looking 45 degrees up, forward climbs and "up" leans back towards +z.
    Camera tilted = LookingUp(std::atan(1.0f));
    // The direction is (0, 0.707, -0.707), so a step of sqrt(2) adds (0, 1, -1). The same step
    // along up, (0, 0.707, 0.707), then adds (0, 1, 1).
    tilted.Move(0, 0, std::sqrt(2.0f));
    ExpectVec(tilted.position, {2, 3, 7}, 1e-5f);
    tilted.Move(0, std::sqrt(2.0f), 0);
    ExpectVec(tilted.position, {2, 4, 8}, 1e-5f);
}

TEST_F(CameraSteering, LevelYawTurnsRightByTheArctangentAboutTheVertical) {
    Camera camera;
    // The amount is the tangent of the angle, not the angle: 0.5 turns by about 26.6 degrees,
    // giving the direction (0.447, 0, -0.894).
    camera.RotateLevel(0.5f, 0, 0);
    const float a = std::atan(0.5f);
    ExpectVec(camera.direction, {std::sin(a), 0, -std::cos(a)});
    ExpectVec(camera.right, {std::cos(a), 0, std::sin(a)});
    ExpectVec(camera.up, {0, 1, 0});
}

TEST_F(CameraSteering, LevelPitchTurnsUpByTheArctangent) {
    Camera camera;
    camera.RotateLevel(0, 0.5f, 0);
    ExpectVec(camera.direction, Normalized({0, 0.5f, -1}));
    ExpectVec(camera.up, Normalized({0, 1, 0.5f}));
    ExpectVec(camera.right, {1, 0, 0});
}

// A pitch that would carry the view past the pole it heads for stops exactly there; the same
// pitch away from the pole, or one too short to reach it, is not clamped.
struct PoleCase {
    // Becomes part of the test's name, so it must be unique and hold only characters gtest accepts
    // there.
    const char* name;
    Vec3 start;  // the view direction before the pitch, in the plane x = 0
    float pitch;
    bool clamped;
    // Read only when clamped is true; the other cases leave it empty.
    Vec3 pole;
};

class PoleClamp : public CameraSteering, public ::testing::WithParamInterface<PoleCase> {};

TEST_P(PoleClamp, StopsExactlyAtThePoleItWouldPass) {
    const PoleCase c = GetParam();
    Camera camera;
    camera.direction = Normalized(c.start);
    camera.up = Normalized(Cross(camera.right, camera.direction));
    const Vec3 before = camera.direction;
    camera.RotateLevel(0, c.pitch, 0);
    if (c.clamped) {
        // Compared without tolerance: the clamp has to land on the pole itself, not merely close
        // to it.
        EXPECT_EQ(camera.direction.x, c.pole.x);
        EXPECT_EQ(camera.direction.y, c.pole.y);
        EXPECT_EQ(camera.direction.z, c.pole.z);
        EXPECT_EQ(camera.up.y, 0.0f) << "up is horizontal at a pole";
    } else {
        EXPECT_LT(std::fabs(camera.direction.y), 1.0f);
        // The smallest unclamped pitch, 0.01, gives a dot product of about 0.99995, which is still
        // below this limit.
        EXPECT_LT(Dot(camera.direction, before), 1 - 1e-5f) << "the view turned";
    }
    EXPECT_EQ(camera.right.y, 0.0f);
    EXPECT_NEAR(Length(camera.up), 1, 1e-6f);
}

// 84 degrees above or below the horizon: sin and cos of 84 degrees.
constexpr Vec3 NearTop{0, 0.9945219f, -0.10452846f};
constexpr Vec3 NearBottom{0, -0.9945219f, -0.10452846f};

// From 84 degrees the pole is 6 degrees away, a pitch of about 0.105. So 0.5 (26.6 degrees) would
// pass it, while 0.05 (2.9 degrees) stops short. A pitch of -5 turns back by 78.7 degrees and ends
// about 5 degrees above the horizon.
INSTANTIATE_TEST_SUITE_P(
    Cases, PoleClamp,
    ::testing::Values(PoleCase{"UpPastTheTop", NearTop, 0.5f, true, {0, 1, 0}},
                      PoleCase{"DownPastTheBottom", NearBottom, -0.5f, true, {0, -1, 0}},
                      PoleCase{"FurtherUpAtTheTop", {0, 1, 0}, 0.01f, true, {0, 1, 0}},
                      PoleCase{"FurtherDownAtTheBottom", {0, -1, 0}, -0.01f, true, {0, -1, 0}},
                      PoleCase{"ShortOfTheTop", NearTop, 0.05f, false, {}},
                      PoleCase{"AwayFromTheTop", NearTop, -5, false, {}},
                      PoleCase{"AwayFromTheBottom", NearBottom, 5, false, {}},
                      PoleCase{"DownFromTheTop", {0, 1, 0}, -0.01f, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraSteering, StraightUpStaysExactlyUpAndADownwardPitchLeavesIt) {
    Camera camera;
    // Three steps reach about 79.7 degrees and the fourth hits the clamp; the remaining ones check
    // that pushing on changes nothing.
    for (int frame = 0; frame < 20; ++frame) camera.RotateLevel(0, 0.5f, 0);
    EXPECT_EQ(camera.direction.x, 0.0f);
    EXPECT_EQ(camera.direction.y, 1.0f);
    EXPECT_EQ(camera.direction.z, 0.0f);
    ExpectVec(camera.up, {0, 0, 1});  // horizontal, the view has not flipped

    camera.RotateLevel(0, -0.1f, 0);
    // Up is (0, 0, 1) at the pole, so a pitch of -0.1 tips the view back towards -z, the side it
    // came from.
    ExpectVec(camera.direction, Normalized({0, 1, -0.1f}));
    EXPECT_NEAR(Dot(camera.up, camera.direction), 0, 1e-6f);
}

TEST_F(CameraSteering, YawAtThePoleSpinsTheViewAboutTheVertical) {
    Camera camera;
    for (int frame = 0; frame < 20; ++frame) camera.RotateLevel(0, 0.5f, 0);
    // The vertical direction cannot show a heading, so the yaw is visible only in right and up.
    camera.RotateLevel(0.5f, 0, 0);
    const float a = std::atan(0.5f);
    EXPECT_EQ(camera.direction.x, 0.0f);
    EXPECT_EQ(camera.direction.y, 1.0f);
    EXPECT_EQ(camera.direction.z, 0.0f);
    ExpectVec(camera.right, {std::cos(a), 0, std::sin(a)});
    ExpectVec(camera.up, {-std::sin(a), 0, std::cos(a)});
}

TEST_F(CameraSteering, LevelRollLeansUpTowardsTheRightOfBeforeTheYaw) {
    Camera camera;
    // The roll adds half of the old right, (1, 0, 0), to up, so up gets no z component although
    // the view has already turned.
    camera.RotateLevel(1, 0, 0.5f);  // a 45 degree yaw, then the roll
    const Vec3 upAfterRoll = Normalized({0.5f, 1, 0});
    ExpectVec(camera.up, upAfterRoll);
    // Up is not perpendicular to the yawed direction here, so the cross product is shorter than 1
    // and needs normalising.
    ExpectVec(camera.right, Normalized(Cross(camera.direction, upAfterRoll)));
    ExpectVec(camera.direction, Normalized({1, 0, -1}));
}

TEST_F(CameraSteering, FreeSteeringTurnsOverThePoleAndTiltsTheHorizon) {
    Camera overPole;
    // Eight steps of 26.6 degrees; level steering would have stopped at 90.
    for (int frame = 0; frame < 8; ++frame) overPole.RotateFree(0, 0.5f, 0);  // 212 degrees
    EXPECT_LT(overPole.up.y, 0) << "upside down after more than a half turn";
    EXPECT_GT(overPole.direction.z, 0);

    Camera diagonal;
    diagonal.RotateFree(0.5f, 0.5f, 0);
    ExpectVec(diagonal.direction, Normalized({0.5f, 0.5f, -1}));
    // Level steering keeps right.y at 0, so a clear y component shows that the horizon has tilted.
    EXPECT_GT(std::fabs(diagonal.right.y), 0.1f);
    EXPECT_NEAR(Dot(diagonal.right, diagonal.direction), 0, 1e-6f);
    EXPECT_NEAR(Dot(diagonal.up, diagonal.direction), 0, 1e-6f);
}

// Builds no camera, so it needs no cursor source. The suite has its own name because gtest does
// not allow TEST and TEST_F to share one.
TEST(CameraSteeringMode, ModesZeroAndOneSteerLevelAndEveryOtherFree) {
    const std::pair<int, Steering> cases[] = {
        {0, Steering::Level}, {1, Steering::Level}, {2, Steering::Free}, {-1, Steering::Free}};
    for (const auto& [mode, steering] : cases)
        EXPECT_EQ(SteeringOf(mode), steering) << "mode " << mode;
}

}  // namespace
