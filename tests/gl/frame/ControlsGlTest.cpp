/*
 * Checks how one frame of key input changes the scene, its global state and the OpenGL light and
 * polygon modes. The fixture puts the globals, the key table and the GL state at known values,
 * then Press marks keys as down and runs Scene::HandleControls once at a fixed 100 frames per
 * second. Most key behaviour is held in a table of cases that arrange the state, press keys and
 * check the result; a second table covers the light count against the GL lights. The state under
 * test is largely global, so each test depends on the reset in SetUp and undoes its own changes in
 * TearDown.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "camera/Camera.h"
#include "platform/Platform.h"
#include "platform/WinTypes.h"
#include "scene/frame/FrameInput.h"
#include "scene/Scene.h"
#include "scene/SceneState.h"
#include "state/Globals.h"
#include "state/KeyInput.h"
#include "tests/support/TestSupport.h"

namespace {

// The OpenGL light state that a new scene sets up for a light count, whatever the lights were
// before: the first m = count limited to 1..8 lights enabled, all eight with the diffuse
// colour 1/m.
void ApplyLightStateFor(int count) {
    // GL_LIGHT0 is left out because one light stays enabled even for a count of 0. The others go
    // off first so that lights enabled by an earlier, larger count do not remain in the expected
    // state.
    for (int i = 1; i < OpenGlLights; ++i) glDisable(GL_LIGHT0 + i);
    SetUpOpenGlLights(count);
}

struct LightState {
    std::array<bool, 8> enabled;
    std::array<std::array<GLfloat, 4>, 8> diffuse;
    // The comparison is exact, floats included, so two states match only if the same diffuse
    // values were set and not merely close ones.
    bool operator==(const LightState&) const = default;
};

LightState ReadLightState() {
    LightState state{};
    for (int i = 0; i < 8; ++i) {
        state.enabled[i] = glIsEnabled(GL_LIGHT0 + i) == GL_TRUE;
        glGetLightfv(GL_LIGHT0 + i, GL_DIFFUSE, state.diffuse[i].data());
    }
    return state;
}

// A scene record without Create: HandleControls needs only the camera and the GL lights.
class ControlsTest : public testing_support::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be tested here
        // before any GL call is made.
        if (HasFatalFailure()) return;
        // The pointer is fixed at the origin and moving it does nothing, so the real mouse cannot
        // affect ReadFrameInput.
        platform::SetCursorSource({[](int& x, int& y) { x = y = 0; }, [](int, int) {}});
        ResetSceneState();
        ClearKeys();
        englishText = TextLanguage::English;
        scene_.camera = new Camera();
        // One frame thus lasts 0.01 s: a speed of 90 degrees per second turns 0.9 degrees, and a
        // move of one unit per second goes 0.01.
        scene_.fps = 100;
        // Reads lightCount, so it must come after ResetSceneState; the GL lights then agree with
        // the count before a key changes it.
        ApplyLightStateFor(lightCount);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
    void TearDown() override {
        delete scene_.camera;
        // scene_ is destroyed after TearDown, so it must not keep a pointer to the deleted camera.
        scene_.camera = nullptr;
        ClearKeys();
        englishText = TextLanguage::English;
        ResetSceneState();
        platform::SetCursorSource({});
        GlTest::TearDown();
    }

    // Keys set here add to those still down from an earlier call. A key that HandleControls sets
    // back to 0 acts once, while one it leaves at 1 counts as held in the next call too.
    void Press(const std::vector<int>& keys) {
        for (int key : keys) KeyTable[key] = 1;
        scene_.HandleControls(ReadFrameInput());
    }

    Scene scene_;
};

GLint FrontPolygonMode() {
    // GL_POLYGON_MODE returns two values, front and back, so the buffer needs room for both
    // although one is used.
    GLint modes[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    return modes[0];
}

// --- The keys and the state they change -----------------------------------------------------

struct KeyCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits and underscores.
    std::string name;
    // May be null when the state after SetUp is the one wanted; check, in contrast, is called
    // without a test and must be set.
    std::function<void(Scene&)> arrange;
    std::vector<int> keys;
    std::function<void(const Scene&)> check;
};

ObjectPlacement& Torus() { return objectPlacements[6]; }

// The lambdas capture nothing, since the table is built before any fixture exists; they reach the
// state through globals and the scene passed in. Values that a case does not arrange come from
// SetUp: the torus (6) selected, two lights, the Y spin on at 90 degrees per second and the X spin
// at 0.
const KeyCase keyCases[] = {
    {"CtrlLSwitchesTheLanguageAndConsumesL", nullptr, {VK_CONTROL, 'L'},
     [](const Scene&) {
         EXPECT_EQ(englishText, TextLanguage::Slovak);
         // The L is used up by the language switch, so it cannot switch the lighting as well; Ctrl
         // stays down.
         EXPECT_EQ(KeyTable['L'], 0);
         EXPECT_EQ(KeyTable[VK_CONTROL], 1);
     }},
    {"CtrlLSwitchesBackToEnglish", [](Scene&) { englishText = TextLanguage::Slovak; }, {VK_CONTROL, 'L'},
     [](const Scene&) { EXPECT_EQ(englishText, TextLanguage::English); }},
    {"LAloneSwitchesLightingNotTheLanguage", nullptr, {'L'},
     [](const Scene& scene) {
         EXPECT_EQ(englishText, TextLanguage::English);
         EXPECT_EQ(KeyTable['L'], 0);
         EXPECT_EQ(scene.lightingOn, 0);
     }},
    {"CSwitchesSpinOffBeforeThisFramesTurn", [](Scene&) { spinAngleY = 10; }, {'C'},
     [](const Scene&) {
         EXPECT_EQ(spinEnabled, 0);
         EXPECT_EQ(KeyTable['C'], 0);
         // The switch acts before the turn; the other order would give 10.9.
         EXPECT_EQ(spinAngleY, 10);
     }},
    {"CSwitchesSpinOnAgain", [](Scene&) { spinEnabled = 0; }, {'C'},
     [](const Scene&) {
         EXPECT_EQ(spinEnabled, 1);
         EXPECT_FLOAT_EQ(spinAngleY, 0.9f);
     }},
    {"SpaceFromTheTorusSelectsTheSphere", nullptr, {VK_SPACE},
     [](const Scene&) {
         // Index 6 is the last object, so the selection wraps round to 0.
         EXPECT_EQ(currentObject, 0);
         EXPECT_EQ(KeyTable[VK_SPACE], 0);
     }},
    {"SpaceSelectsTheNextObject", [](Scene&) { currentObject = 3; }, {VK_SPACE},
     [](const Scene&) { EXPECT_EQ(currentObject, 4); }},
    {"KHidesAVisibleObject", [](Scene&) { Torus().visible = 0.2f; }, {'K'},
     [](const Scene&) {
         // A value of 0.2 counts as visible and is hidden. The next case fixes the edge: 0.1
         // itself counts as hidden, so K sets it to 1.
         EXPECT_EQ(Torus().visible, 0);
         EXPECT_EQ(KeyTable['K'], 0);
     }},
    {"KShowsAnObjectAtTheThreshold", [](Scene&) { Torus().visible = 0.1f; }, {'K'},
     [](const Scene&) { EXPECT_EQ(Torus().visible, 1); }},
    {"KShowsAHiddenObject", [](Scene&) { Torus().visible = 0; }, {'K'},
     [](const Scene&) { EXPECT_EQ(Torus().visible, 1); }},
    {"SpeedKeysChangeThirtyDegreesPerSecond", nullptr, {'Y', 'J'},
     [](const Scene&) {
         // A held key changes the speed by 30 x 0.01 = 0.3 in a frame, and the new speed already
         // drives this frame's turn: 90.3 x 0.01 = 0.903.
         EXPECT_FLOAT_EQ(spinSpeedX, -0.3f);
         EXPECT_FLOAT_EQ(spinSpeedY, 90.3f);
         EXPECT_NEAR(spinAngleX, 360 - 0.003f, 1e-4);  // one turn up from -0.003
         EXPECT_FLOAT_EQ(spinAngleY, 0.903f);
     }},
    {"BAndGTurnTheOtherWay", nullptr, {'B', 'G'},
     [](const Scene&) {
         EXPECT_FLOAT_EQ(spinSpeedX, 0.3f);
         EXPECT_FLOAT_EQ(spinSpeedY, 89.7f);
     }},
    {"ShiftHalvesTheSpeedChangeButNotTheTurn", nullptr, {VK_SHIFT, 'Y', 'J'},
     [](const Scene&) {
         EXPECT_FLOAT_EQ(spinSpeedX, -0.15f);
         EXPECT_FLOAT_EQ(spinSpeedY, 90.15f);
         // Shift halves the step to 0.15, but the turn is the full 90.15 x 0.01; a halved turn
         // would give about 0.45.
         EXPECT_FLOAT_EQ(spinAngleY, 0.9015f);
     }},
    {"YAndBStopXAndResetItsAngle",
     [](Scene&) {
         spinSpeedX = 20;
         spinAngleX = 50;
     },
     {'Y', 'B'},
     [](const Scene&) {
         EXPECT_EQ(spinSpeedX, 0);
         // Stopping X also returns its angle to 0, unlike Y in the next case, which stops at the
         // angle it has.
         EXPECT_EQ(spinAngleX, 0);
         EXPECT_FLOAT_EQ(spinAngleY, 0.9f);
     }},
    {"GAndJStopYButKeepItsAngle", [](Scene&) { spinAngleY = 50; }, {'G', 'J'},
     [](const Scene&) {
         EXPECT_EQ(spinSpeedY, 0);
         EXPECT_EQ(spinAngleY, 50);
     }},
    {"SpinOffKeepsSpeedsAndAngles",
     [](Scene&) {
         spinEnabled = 0;
         spinSpeedX = 20;
         spinAngleX = 5;
         spinAngleY = 7;
     },
     {'Y', 'B', 'G', 'J'},
     [](const Scene&) {
         EXPECT_EQ(spinSpeedX, 20);
         EXPECT_EQ(spinSpeedY, 90);
         EXPECT_EQ(spinAngleX, 5);
         EXPECT_EQ(spinAngleY, 7);
     }},
    {"AngleWrapsOnceAbove360", [](Scene&) { spinAngleY = 359.5f; }, {},
     [](const Scene&) { EXPECT_NEAR(spinAngleY, 0.4f, 1e-4); }},
    {"AngleOfExactly360IsNotWrapped",
     [](Scene&) {
         // 358 + 200 x 0.01 is exactly 360, which stays: only an angle above 360 is taken down a
         // turn.
         spinAngleY = 358;
         spinSpeedY = 200;
     },
     {}, [](const Scene&) { EXPECT_EQ(spinAngleY, 360); }},
    {"AngleWrapsOnceBelowZero",
     [](Scene&) {
         // 0.5 - 0.9 = -0.4, and one turn up gives 359.6.
         spinAngleY = 0.5f;
         spinSpeedY = -90;
     },
     {}, [](const Scene&) { EXPECT_NEAR(spinAngleY, 359.6f, 1e-4); }},
    {"AngleOfExactlyZeroIsNotWrapped",
     [](Scene&) {
         spinAngleY = 0.9f;
         spinSpeedY = -90;
     },
     {}, [](const Scene&) { EXPECT_EQ(spinAngleY, 0); }},
    {"XAngleWrapsBelowZeroToo", [](Scene&) { spinSpeedX = -30; }, {},
     [](const Scene&) { EXPECT_NEAR(spinAngleX, 359.7f, 1e-4); }},
    {"AngleLeftBelowZeroComesBackWithinOneTurn",
     [](Scene&) {
         // -10 - 0.9 = -10.9, which one added turn brings to 349.1.
         spinAngleY = -10;
         spinSpeedY = -90;
     },
     {}, [](const Scene&) { EXPECT_NEAR(spinAngleY, 349.1f, 1e-4); }},
    {"MoveKeysMoveOneUnitPerSecond", nullptr, {'D', 'W', 'E'},
     [](const Scene&) {
         EXPECT_FLOAT_EQ(Torus().x, 0.51f);
         EXPECT_FLOAT_EQ(Torus().y, 1.01f);
         EXPECT_FLOAT_EQ(Torus().z, 3.49f);
     }},
    {"ShiftHalvesTheMove", nullptr, {VK_SHIFT, 'A', 'S', 'X'},
     [](const Scene&) {
         EXPECT_FLOAT_EQ(Torus().x, 0.495f);
         EXPECT_FLOAT_EQ(Torus().y, 0.995f);
         EXPECT_FLOAT_EQ(Torus().z, 3.505f);
         // Move keys are not used up, so a held key goes on moving the object in later frames.
         EXPECT_EQ(KeyTable['A'], 1);
     }},
    {"MoveAppliesToTheObjectSelectedInTheSameFrame", nullptr, {VK_SPACE, 'D'},
     [](const Scene&) {
         EXPECT_FLOAT_EQ(objectPlacements[0].x, 2.51f);
         // Space is handled before the move, so the torus, selected until this frame, must not
         // move at all.
         EXPECT_EQ(Torus().x, 0.5f);
     }},
    {"OppositeMoveKeysCancel", nullptr, {'A', 'D'},
     [](const Scene&) { EXPECT_FLOAT_EQ(Torus().x, 0.5f); }},
    {"LowerDigitWins", nullptr, {'5', '3'},
     [](const Scene&) {
         // A digit n gives the size 2 to the power n: 3 gives 8, where 5 would have given 32.
         EXPECT_EQ(shadowTextureSize, 8);
         EXPECT_EQ(KeyTable['3'], 1);
         EXPECT_EQ(KeyTable['5'], 1);
     }},
    {"NineBeatsZero", nullptr, {'0', '9'},
     [](const Scene&) { EXPECT_EQ(shadowTextureSize, 512); }},
    {"ZeroAloneGivesOne", nullptr, {'0'}, [](const Scene&) { EXPECT_EQ(shadowTextureSize, 1); }},
    {"NoDigitKeepsTheSize", nullptr, {}, [](const Scene&) { EXPECT_EQ(shadowTextureSize, 128); }},
    {"PeriodMovesTheDividerATwentiethRight", [](Scene&) { splitViewOn = 1; }, {VK_OEM_PERIOD},
     [](const Scene&) {
         // The divider counts twentieths of the width: it starts at 10, the middle, and may go
         // from 2 to 18.
         EXPECT_EQ(splitDivider, 11);
         EXPECT_EQ(KeyTable[VK_OEM_PERIOD], 0);
     }},
    {"CommaMovesItLeft", [](Scene&) { splitViewOn = 1; }, {VK_OEM_COMMA},
     [](const Scene&) { EXPECT_EQ(splitDivider, 9); }},
    {"CommaAndPeriodTogetherLeaveIt", [](Scene&) { splitViewOn = 1; },
     {VK_OEM_COMMA, VK_OEM_PERIOD}, [](const Scene&) { EXPECT_EQ(splitDivider, 10); }},
    {"TheDividerStopsAtNineTenths",
     [](Scene&) {
         splitViewOn = 1;
         splitDivider = 18;
     },
     {VK_OEM_PERIOD}, [](const Scene&) { EXPECT_EQ(splitDivider, 18); }},
    {"TheDividerStopsAtOneTenth",
     [](Scene&) {
         splitViewOn = 1;
         splitDivider = 2;
     },
     {VK_OEM_COMMA}, [](const Scene&) { EXPECT_EQ(splitDivider, 2); }},
    {"WithoutTheSplitTheDividerStays", nullptr, {VK_OEM_PERIOD},
     [](const Scene&) {
         EXPECT_EQ(splitDivider, 10);
         EXPECT_EQ(splitViewOn, 0);
     }},
    {"ZAsksForTheErrorMapAndHoldsTheSpinFromThisFrame",
     [](Scene& scene) {
         scene.viewWidth = 800;
         scene.viewHeight = 600;
         spinAngleY = 10;
     },
     {'Z'},
     [](const Scene& scene) {
         EXPECT_EQ(scene.errorMap.phase, ErrorMapState::Phase::Asked);
         // The request already stops the turn in the frame of the key press; otherwise the angle
         // would be 10.9.
         EXPECT_EQ(spinAngleY, 10);
         EXPECT_EQ(KeyTable['Z'], 0);
     }},
    {"ZAgainEndsItAndTheSpinGoesOn",
     [](Scene& scene) {
         scene.viewWidth = 800;
         scene.viewHeight = 600;
         // Asks for the error map first, so that the Z press is the second toggle and ends it.
         scene.ToggleErrorMap();
     },
     {'Z'},
     [](const Scene& scene) {
         EXPECT_EQ(scene.errorMap.phase, ErrorMapState::Phase::Off);
         EXPECT_FLOAT_EQ(spinAngleY, 0.9f);
     }},
    {"PSwitchesWireframeOn", nullptr, {'P'},
     [](const Scene& scene) {
         EXPECT_EQ(scene.wireframeOn, 1);
         EXPECT_EQ(KeyTable['P'], 0);
         EXPECT_EQ(FrontPolygonMode(), GL_LINE);
     }},
    {"PolygonModeFollowsWireframeEveryFrame", [](Scene& scene) { scene.wireframeOn = 1; }, {},
     [](const Scene&) { EXPECT_EQ(FrontPolygonMode(), GL_LINE); }},
    {"PSwitchesWireframeOff",
     [](Scene& scene) {
         scene.wireframeOn = 1;
         // GL starts in line mode too, so the check for GL_FILL fails unless the key press really
         // resets it.
         glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
     },
     {'P'},
     [](const Scene& scene) {
         EXPECT_EQ(scene.wireframeOn, 0);
         EXPECT_EQ(FrontPolygonMode(), GL_FILL);
     }},
};

class KeyTest : public ControlsTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTest, ChangesTheSceneState) {
    // Calling an empty std::function throws, hence the test for cases without an arrange step.
    if (GetParam().arrange) GetParam().arrange(scene_);
    Press(GetParam().keys);
    GetParam().check(scene_);
}

INSTANTIATE_TEST_SUITE_P(Controls, KeyTest, ::testing::ValuesIn(keyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) {
                             return info.param.name;
                         });

// --- Adding and removing lights -------------------------------------------------------------

struct LightCase {
    int start;
    int key;
    int count;
    // Stops at 8 while count goes on to 10, and stays at 1 when count is 0.
    int enabledLights;  // GL_LIGHT0 onwards
    // The share of each light, 1 / enabledLights, expected on all eight lights, the disabled ones
    // included.
    float diffuse;
};

std::string KeyName(int key) { return key == VK_ADD ? "Plus" : "Minus"; }

// The rows cover both ends: 10 plus one stays 10, and 0 minus one stays 0. From 8 to 9 the count
// grows but GL keeps eight lights at 1/8.
const LightCase lightCases[] = {
    {2, VK_ADD, 3, 3, 1.0f / 3},      {0, VK_ADD, 1, 1, 1},
    {1, VK_ADD, 2, 2, 0.5f},          {7, VK_ADD, 8, 8, 1.0f / 8},
    {8, VK_ADD, 9, 8, 1.0f / 8},      {9, VK_ADD, 10, 8, 1.0f / 8},
    {10, VK_ADD, 10, 8, 1.0f / 8},    {3, VK_SUBTRACT, 2, 2, 0.5f},
    {2, VK_SUBTRACT, 1, 1, 1},        {8, VK_SUBTRACT, 7, 7, 1.0f / 7},
    {9, VK_SUBTRACT, 8, 8, 1.0f / 8}, {10, VK_SUBTRACT, 9, 8, 1.0f / 8},
    {1, VK_SUBTRACT, 0, 1, 1},        {0, VK_SUBTRACT, 0, 1, 1},
};

class LightKeyTest : public ControlsTest, public ::testing::WithParamInterface<LightCase> {};

TEST_P(LightKeyTest, KeepsTheOpenGlLightsInStep) {
    const LightCase& c = GetParam();
    lightCount = c.start;
    // SetUp prepared GL for its own count, so GL has to be brought in line with the new start
    // before the key press.
    ApplyLightStateFor(c.start);

    Press({c.key});

    EXPECT_EQ(lightCount, c.count);
    EXPECT_EQ(KeyTable[c.key], 0);
    const LightState state = ReadLightState();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(state.enabled[i], i < c.enabledLights) << "GL_LIGHT" << i;
        EXPECT_FLOAT_EQ(state.diffuse[i][0], c.diffuse) << "GL_LIGHT" << i;
        EXPECT_FLOAT_EQ(state.diffuse[i][1], c.diffuse) << "GL_LIGHT" << i;
        EXPECT_FLOAT_EQ(state.diffuse[i][2], c.diffuse) << "GL_LIGHT" << i;
        EXPECT_EQ(state.diffuse[i][3], 1) << "GL_LIGHT" << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Lights, LightKeyTest, ::testing::ValuesIn(lightCases),
                         [](const ::testing::TestParamInfo<LightCase>& info) {
                             // Gives names such as PlusFrom2, unique as long as no key and start
                             // pair appears twice in the table.
                             return KeyName(info.param.key) + "From" +
                                    std::to_string(info.param.start);
                         });

TEST_F(ControlsTest, PlusThenMinusRestoresTheOpenGlLights) {
    for (int start = 0; start <= MaxLights; ++start) {
        SCOPED_TRACE("from " + std::to_string(start) + " lights");
        lightCount = start;
        ApplyLightStateFor(start);
        const LightState before = ReadLightState();
        Press({VK_ADD});
        Press({VK_SUBTRACT});
        // From ten lights plus does nothing, so minus leaves nine. The GL state still matches,
        // because nine and ten both come to eight lights at 1/8.
        EXPECT_EQ(lightCount, start == MaxLights ? MaxLights - 1 : start);
        EXPECT_TRUE(ReadLightState() == before);
    }
}

TEST_F(ControlsTest, PlusPutsTheNewLightAtTheCamera) {
    scene_.camera->position = {1.5f, 2.5f, 3.5f};
    Press({VK_ADD});
    ASSERT_EQ(lightCount, 3);
    // The count was 2, so the new light takes entry 2, the first one not in use.
    EXPECT_EQ(lightPositions[2][0], 1.5f);
    EXPECT_EQ(lightPositions[2][1], 2.5f);
    EXPECT_EQ(lightPositions[2][2], 3.5f);
    // A w of 1 makes it a light at a point rather than a direction.
    EXPECT_EQ(lightPositions[2][3], 1);
    EXPECT_EQ(lightPositions[3][0], 0.25f);  // the next entry is untouched
}

TEST_F(ControlsTest, MinusKeepsTheRemovedPosition) {
    Press({VK_SUBTRACT});
    ASSERT_EQ(lightCount, 1);
    // Removing lowers the count and leaves the entry's coordinates in place.
    EXPECT_EQ(lightPositions[1][0], 0.47f);
    EXPECT_EQ(lightPositions[1][2], 5);
}

TEST_F(ControlsTest, PlusAtTenLightsChangesNoEntry) {
    // The camera is moved away first, so that a position written by mistake would differ from the
    // stored ones.
    scene_.camera->position = {1.5f, 2.5f, 3.5f};
    lightCount = MaxLights;
    ApplyLightStateFor(MaxLights);
    float before[MaxLights][4];
    std::memcpy(before, lightPositions, sizeof before);
    Press({VK_ADD});
    EXPECT_EQ(lightCount, MaxLights);
    EXPECT_EQ(std::memcmp(before, lightPositions, sizeof before), 0);
}

TEST_F(ControlsTest, PlusAndMinusInOneFrameAddThenRemove) {
    scene_.camera->position = {1.5f, 2.5f, 3.5f};
    Press({VK_ADD, VK_SUBTRACT});
    EXPECT_EQ(lightCount, 2);
    // The count is 2 in either order; the camera position in entry 2 shows that the add came
    // first. Removing first would have put it in entry 1.
    EXPECT_EQ(lightPositions[2][0], 1.5f);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT2));
}

}  // namespace
