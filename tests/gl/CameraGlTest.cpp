// The camera's per-frame update in a real GL context: keys, mouse buttons and cursor motion
// against the pose they produce and the view matrix it leaves, read back with glGetFloatv
// and compared with one that gluLookAt builds directly.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "camera/Camera.h"
#include "platform/Platform.h"
#include "state/Globals.h"
#include "state/KeyInput.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int CentreX = 400, CentreY = 300;

// Wraps the array so that a matrix can be returned by value; elements are in OpenGL's
// column-by-column order.
struct Matrix {
    GLfloat m[16];
};

Matrix Modelview() {
    Matrix matrix;
    glGetFloatv(GL_MODELVIEW_MATRIX, matrix.m);
    return matrix;
}

// Builds the reference in the current GL matrix and overwrites it, so a matrix under test must be
// read before this call. GL_MODELVIEW must be the current matrix mode, which SetUp arranges.
Matrix LookAt(Vec3 eye, Vec3 centre, Vec3 up) {
    glLoadIdentity();
    gluLookAt(eye.x, eye.y, eye.z, centre.x, centre.y, centre.z, up.x, up.y, up.z);
    return Modelview();
}

// EXPECT_FLOAT_EQ allows 4 units in the last place, far tighter than the fixed tolerance of
// ExpectVec.
void ExpectSameMatrix(const Matrix& actual, const Matrix& expected) {
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(actual.m[i], expected.m[i]) << "element " << i;
}

void ExpectVec(Vec3 actual, Vec3 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The start direction turned right by the angle whose tangent is given.
Vec3 Yawed(float tangent) {
    // A tangent of 0.5 gives an angle of about 0.464 radians and the direction (0.447, 0, -0.894).
    const float a = std::atan(tangent);
    return {std::sin(a), 0, -std::cos(a)};
}

// The start direction pitched up by the angle whose tangent is given.
Vec3 Pitched(float tangent) { return Normalized({0, tangent, -1}); }

// Runs the camera against a simulated cursor and the global key table, both put back after each
// test so that no held key or dangling callback reaches the next one.
class CameraUpdate : public testing_support::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        ClearKeys();
        // The first function reports the simulated position; the second stores the position the
        // camera asks for and logs it. A warp therefore changes what the next frame reads, as with
        // a real pointer.
        platform::SetCursorSource({[this](int& x, int& y) { x = cursor.first, y = cursor.second; },
                                   [this](int x, int y) {
                                       cursor = {x, y};
                                       warps.emplace_back(x, y);
                                   }});
        glMatrixMode(GL_MODELVIEW);
    }
    void TearDown() override {
        // The installed functions capture this, so they must be removed before the fixture is
        // destroyed.
        platform::SetCursorSource({});
        ClearKeys();
        GlTest::TearDown();
    }

    // Only sets entries: keys pressed earlier stay down until ClearKeys or a direct write releases
    // them.
    static void Press(const std::vector<int>& keys) {
        for (int key : keys) KeyTable[key] = 1;
    }

    // The update must leave exactly the view of the pose it reached.
    void ExpectViewOf(const Camera& camera) {
        // Read first, because LookAt below replaces the matrix that the update left.
        const Matrix applied = Modelview();
        const Vec3 centre = camera.position + camera.direction;
        ExpectSameMatrix(applied, LookAt(camera.position, centre, camera.up));
    }

    std::pair<int, int> cursor{0, 0};
    // Positions the camera set, in order, including the one set by its constructor.
    std::vector<std::pair<int, int>> warps;
};

TEST_F(CameraUpdate, StartViewIsTheLookAtFromTheRoomsOpenSide) {
    const Camera camera;
    // The simulated cursor starts at (0, 0), so only the constructor can have centred it.
    EXPECT_EQ(cursor, std::make_pair(CentreX, CentreY));
    glTranslatef(5, 6, 7);  // ApplyView replaces whatever the matrix held
    camera.ApplyView();
    const Matrix applied = Modelview();
    ExpectSameMatrix(applied, LookAt({2, 2, 8}, {2, 2, 7}, {0, 1, 0}));
}

// One frame's input and the pose expected after it. The defaults are the start pose, so a row
// stops at the last field it changes; position and direction are results, not starting values.
struct UpdateCase {
    const char* name;
    std::vector<int> keys;
    int dx = 0, dy = 0;  // cursor motion since the last frame, in pixels
    float fps = 50;
    int mode = 0;
    Vec3 position{2, 2, 8};
    Vec3 direction{0, 0, -1};
    bool startDisplaced = false;  // begin away from the start pose
};


std::vector<UpdateCase> UpdateCases() {
    const Vec3 start{2, 2, 8};
    // The tangent of the turn, 0.3 * 5 / 50 = 0.03; with Shift a fifth of it, 0.006.
    const float turn = 0.3f * 5 / 50;  // keyboard turning per frame at 50 fps
    // 100 pixels right and down: level steering yaws first, then pitches about the new up;
    // free steering does both at once.
    const Vec3 levelDiagonal = Normalized({0.4472136f, -0.5f, -0.8944272f});
    // Both offsets are added to the start direction before normalizing, giving about (0.408,
    // -0.408, -0.816); the level case gives (0.4, -0.447, -0.8).
    const Vec3 freeDiagonal = Normalized({0.5f, -0.5f, -1});
    // Key movement is expected at 5 units a second: 0.1 at 50 fps, 0.25 at 20 fps, and 0.02 at 50
    // fps with Shift. Mouse turning is expected to depend on neither frame rate nor Shift: 100
    // pixels give a tangent of 0.5.
    return {
        {"AtRest", {}},
        {"UpArrow", {VK_UP}, 0, 0, 50, 0, {2, 2, 7.9f}},
        {"UpArrowWithShift", {VK_UP, VK_SHIFT}, 0, 0, 50, 0, {2, 2, 7.98f}},
        {"UpArrowAtTwentyFps", {VK_UP}, 0, 0, 20, 0, {2, 2, 7.75f}},
        {"DownArrow", {VK_DOWN}, 0, 0, 50, 0, {2, 2, 8.1f}},
        {"LeftButton", {VK_LBUTTON}, 0, 0, 50, 0, {2, 2, 7.9f}},
        {"RightButton", {VK_RBUTTON}, 0, 0, 50, 0, {2, 2, 8.1f}},
        {"UpArrowAndLeftButton", {VK_UP, VK_LBUTTON}, 0, 0, 50, 0, {2, 2, 7.9f}},
        {"Home", {VK_HOME}, 0, 0, 50, 0, {2, 2.1f, 8}},
        {"End", {VK_END}, 0, 0, 50, 0, {2, 1.9f, 8}},
        {"Insert", {VK_INSERT}, 0, 0, 50, 0, {2.1f, 2, 8}},
        {"Delete", {VK_DELETE}, 0, 0, 50, 0, {1.9f, 2, 8}},
        {"UpAndDownArrowsCancel", {VK_UP, VK_DOWN}},
        {"BothButtonsCancel", {VK_LBUTTON, VK_RBUTTON}},
        {"HomeAndEndCancel", {VK_HOME, VK_END}},
        {"InsertAndDeleteCancel", {VK_INSERT, VK_DELETE}},
        {"MouseRight", {}, 100, 0, 50, 0, start, Yawed(0.5f)},
        {"MouseRightWithShiftAtTenFps", {VK_SHIFT}, 100, 0, 10, 0, start, Yawed(0.5f)},
        {"MouseLeft", {}, -100, 0, 50, 0, start, Yawed(-0.5f)},
        {"MouseDown", {}, 0, 100, 50, 0, start, Pitched(-0.5f)},
        {"MouseUp", {}, 0, -100, 50, 0, start, Pitched(0.5f)},
        {"PageDownTurnsUp", {VK_NEXT}, 0, 0, 50, 0, start, Pitched(turn)},
        {"PageUpTurnsDown", {VK_PRIOR}, 0, 0, 50, 0, start, Pitched(-turn)},
        {"PageDownWinsOverPageUp", {VK_NEXT, VK_PRIOR}, 0, 0, 50, 0, start, Pitched(turn)},
        {"RightArrow", {VK_RIGHT}, 0, 0, 50, 0, start, Yawed(turn)},
        {"LeftArrow", {VK_LEFT}, 0, 0, 50, 0, start, Yawed(-turn)},
        {"RightArrowWinsOverLeft", {VK_RIGHT, VK_LEFT}, 0, 0, 50, 0, start, Yawed(turn)},
        {"RightArrowWithShift", {VK_RIGHT, VK_SHIFT}, 0, 0, 50, 0, start, Yawed(turn / 5)},
        {"MouseAndArrowAdd", {VK_LEFT}, 100, 0, 50, 0, start, Yawed(0.5f - turn)},
        {"MoveBeforeTurn", {VK_UP, VK_RIGHT}, 0, 0, 50, 0, {2, 2, 7.9f}, Yawed(turn)},
        {"LevelDiagonal", {}, 100, 100, 50, 0, start, levelDiagonal},
        {"LevelDiagonalInModeOne", {}, 100, 100, 50, 1, start, levelDiagonal},
        {"FreeDiagonalInModeTwo", {}, 100, 100, 50, 2, start, freeDiagonal},
        {"FreeDiagonalInModeMinusOne", {}, 100, 100, 50, -1, start, freeDiagonal},
        {"ResetBeforeMoving", {'R', VK_UP}, 0, 0, 50, 0, {2, 2, 7.9f}, {0, 0, -1}, true},
        {"ResetThenMouse", {'R'}, 100, 0, 50, 0, start, Yawed(0.5f), true},
    };
}

// All cases in one context: each starts from a fresh camera and key table.
TEST_F(CameraUpdate, CasesGiveThePoseAndTheAppliedView) {
    for (const UpdateCase& c : UpdateCases()) {
        SCOPED_TRACE(c.name);
        ClearKeys();
        Camera camera;
        // Moves and turns the camera away, so the expected pose is reached only if R resets before
        // the same frame's movement or mouse turn is applied.
        if (c.startDisplaced) {
            camera.Move(1, 1, 1);
            camera.RotateLevel(0.3f, 0.2f, 0);
        }
        Press(c.keys);
        // Must follow the camera's construction, which centres the cursor and would wipe out this
        // motion. The log is cleared for the same reason: the constructor's warp would make the
        // count below 2.
        cursor = {CentreX + c.dx, CentreY + c.dy};
        warps.clear();

        camera.Update(c.fps, c.mode);

        ExpectVec(camera.position, c.position);
        ExpectVec(camera.direction, c.direction);
        // The rows give no expected up vector; unit length and a right angle to the direction are
        // checked instead.
        EXPECT_NEAR(Length(camera.up), 1, 1e-6f);
        EXPECT_NEAR(Dot(camera.up, camera.direction), 0, 1e-6f);
        ASSERT_EQ(warps.size(), 1u) << "the cursor is put back once per frame";
        EXPECT_EQ(warps[0], std::make_pair(CentreX, CentreY));
        ExpectViewOf(camera);
    }
}


TEST_F(CameraUpdate, LevelSteeringKeepsRightHorizontalAndFreeSteeringTiltsIt) {
    for (int mode : {0, 1, 2}) {
        Camera camera;
        // Motion on both axes is needed: from the start pose, a turn about a single axis leaves
        // right horizontal in either kind of steering.
        cursor = {CentreX + 100, CentreY + 100};
        camera.Update(50, mode);
        if (mode == 2)
            EXPECT_GT(std::fabs(camera.right.y), 0.1f);
        else
            EXPECT_EQ(camera.right.y, 0.0f) << "mode " << mode;
    }
}

TEST_F(CameraUpdate, RResetsOncePerKeyDown) {
    Camera camera;
    camera.Move(1, 0, 0);
    KeyTable['R'] = 1;
    camera.Update(50, 0);
    // Zero tolerance: the reset must restore the start values exactly, not approach them.
    ExpectVec(camera.position, {2, 2, 8}, 0);
    EXPECT_EQ(KeyTable['R'], 0) << "the key-down is used up";

    // Still physically held, but no new key-down arrived: no second reset.
    camera.Move(1, 0, 0);
    camera.Update(50, 0);
    // The start x of 2 plus the move of 1; a second reset would have given 2 again.
    ExpectVec(camera.position, {3, 2, 8});
    ExpectViewOf(camera);
}

// One camera runs through all 2000 frames, so rounding errors can build up. R is not among the
// keys, since a reset would discard them.
TEST_F(CameraUpdate, RandomInputKeepsTheFrameLevelAndOrthonormal) {
    const int keys[] = {VK_UP, VK_DOWN, VK_HOME, VK_END, VK_INSERT, VK_DELETE, VK_NEXT,
                        VK_PRIOR, VK_RIGHT, VK_LEFT, VK_SHIFT, VK_LBUTTON, VK_RBUTTON};
    std::mt19937 random(1234);
    // By the scale of 0.5 per 100 pixels, 300 pixels is a tangent of 1.5, a turn of about 56
    // degrees in one frame.
    std::uniform_int_distribution<int> pixels(-300, 300);
    std::uniform_real_distribution<float> fps(5, 200);
    Camera camera;
    for (int frame = 0; frame < 2000; ++frame) {
        // Each key is down in about a third of the frames, so opposing keys also meet.
        for (int key : keys) KeyTable[key] = random() % 3 == 0;
        cursor = {CentreX + pixels(random), CentreY + pixels(random)};
        // Picks mode 0 or 1, the two level ones; free steering tilts right and would fail the next
        // check.
        camera.Update(fps(random), int(random() % 2));
        ASSERT_EQ(camera.right.y, 0.0f) << "frame " << frame;
        ASSERT_NEAR(Length(camera.direction), 1, 1e-5f) << "frame " << frame;
        ASSERT_NEAR(Length(camera.up), 1, 1e-5f) << "frame " << frame;
        ASSERT_NEAR(Dot(camera.up, camera.direction), 0, 1e-5f) << "frame " << frame;
        // An up vector pointing below the horizon would mean the pitch had passed straight up or
        // down; the small slack covers rounding there.
        ASSERT_GE(camera.up.y, -1e-6f) << "the view never turns over, frame " << frame;
    }
}

}  // namespace
