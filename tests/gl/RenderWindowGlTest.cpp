// CreateRenderWindow and DestroyRenderWindow against the real platform layer on an X display,
// and the window-with-context sequence under them (platform/GlWindow.h). The display offers
// only its own screen size, so a fullscreen request for 640 x 480 takes the desktop's mode
// there; a display that refuses even that is a test's own (SetDisplayModeHandler).
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/RenderWindow.h"
#include "app/WindowProc.h"
#include "platform/GlWindow.h"
#include "scene/Scene.h"
#include "scene/SceneState.h"
#include "state/Globals.h"
#include "tests/support/TestSupport.h"

namespace {

using platform::MessageAnswer;
using testing_support::MessageRecorder;
using testing_support::ScratchDirectory;

// Opens, resizes and closes the program's window and checks the outcome in the globals that
// creation fills (windowHandle, renderingContext, currentScene, fullscreen) and in the message
// boxes a MessageRecorder catches. Those globals outlive a test, so the fixture sets a starting
// state before each one and takes down scene, window and video in that order afterwards.
// RefusedDisplay builds on it with a handler that turns down display modes. The GlWindow tests at
// the end go without the fixture: they keep their own window record and start or stop the video
// subsystem themselves.
class RenderWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch.CopyData();
        loadError = 0;
        ResetSceneState();
    }
    void TearDown() override {
        // The scene is deleted here, while the window and its context still exist. After a failed
        // creation the pointer is null and there is nothing to delete.
        if (currentScene) {
            currentScene->Destroy();
            delete currentScene;
            currentScene = nullptr;
        }
        DestroyRenderWindow();
        EndVideo();
        loadError = 0;
        // Undoes the 640 x 480 that the fullscreen test writes. englishText is not restored here,
        // so a test that changes it must put it back itself.
        screenWidth = 800;
        screenHeight = 600;
    }
    ScratchDirectory scratch;
};

// The Slovak wording. The reason after the colon is English in both languages.
const char* const RefusedMode =
    "Chyba pri inicializacii grafickeho rezimu: The graphics mode is not supported.";
const char* const EnglishRefusedMode =
    "The graphics mode cannot be set: The graphics mode is not supported.";
const char* const Question =
    "Chyba: Chyba pri inicializacii grafickeho rezimu. Chcete pokracovat v okne?";

TEST_F(RenderWindowTest, WindowedCreationGivesWindowContextAndScene) {
    MessageRecorder messages;
    ASSERT_TRUE(CreateRenderWindow("Varonel", 640, 480, 24, 0));
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_NE(windowHandle, nullptr);
    EXPECT_NE(renderingContext, nullptr);
    ASSERT_NE(currentScene, nullptr);
    int w = 0, h = 0;
    platform::GetClientSize(windowHandle, w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(fullscreen, 0);
}

// The display has no 640 x 480 mode: fullscreen takes the desktop's own, without a word. The
// scene draws into the whole screen; the overlay keeps the configured size's scale.
TEST_F(RenderWindowTest, ModeTheDisplayLacksGivesFullscreenAtTheDesktopsMode) {
    // Answering No makes a wrongly asked question visible: creation would then fail instead of
    // quietly going on in a window.
    MessageRecorder messages(MessageAnswer::No);
    // Set to the size passed to creation, so that the checks at the end can tell whether the
    // desktop's size was written over it.
    screenWidth = 640;
    screenHeight = 480;
    ASSERT_TRUE(CreateRenderWindow("Varonel", 640, 480, 24, 1));
    // The streamed text is evaluated on failure alone, so front() is not reached while the list is
    // empty.
    EXPECT_TRUE(messages.messages().empty()) << messages.Lines().front();
    EXPECT_EQ(fullscreen, 1);
    int desktopWidth = 0, desktopHeight = 0, desktopBits = 0;
    ASSERT_TRUE(platform::DesktopMode(desktopWidth, desktopHeight, desktopBits));
    // On a 640 x 480 desktop the configured mode and the fallback would look alike, and the checks
    // below would prove nothing.
    ASSERT_NE(std::make_pair(desktopWidth, desktopHeight), std::make_pair(640, 480))
        << "the display must lack the configured size";
    int w = 0, h = 0;
    platform::GetClientSize(windowHandle, w, h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(desktopWidth, desktopHeight));
    ASSERT_NE(currentScene, nullptr);
    EXPECT_EQ(currentScene->viewWidth, desktopWidth);
    EXPECT_EQ(currentScene->viewHeight, desktopHeight);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4),
              (std::vector<GLint>{0, 0, desktopWidth, desktopHeight}));
    EXPECT_EQ(screenWidth, 640);
    EXPECT_EQ(screenHeight, 480);
}

// When even the desktop's mode is refused, the question comes, in the language of the texts,
// after the refused mode's own message where the result has one.
struct RefusalCase {
    // Becomes the test name's suffix, so it must be unique among the cases and made of characters
    // gtest accepts in a name.
    const char* name;
    // Given for each mode asked for, the configured one and the desktop's alike.
    platform::DisplayChange result;
    TextLanguage language;
    MessageAnswer answer;
    // The complete list of boxes in the order shown; one too many or too few fails the comparison.
    std::vector<std::string> lines;
};

const char* const EnglishQuestion =
    "Error: The graphics mode cannot be set. Would you like to continue in a window?";
const char* const ClosingMessage = "ERROR: Program se uzavrie.";
const char* const EnglishClosingMessage = "ERROR: The program will close.";

// Runs each RefusalCase with a display that turns down every mode, recording what was asked for.
class RefusedDisplay : public RenderWindowTest,
                       public ::testing::WithParamInterface<RefusalCase> {
protected:
    void SetUp() override {
        RenderWindowTest::SetUp();
        platform::SetDisplayModeHandler(
            [this](int width, int height, int bits) {
                asked.push_back({width, height, bits});
                return GetParam().result;
            });
    }
    void TearDown() override {
        // The handler captures this fixture, so it has to be gone before the fixture is destroyed.
        platform::SetDisplayModeHandler({});
        englishText = TextLanguage::English;
        RenderWindowTest::TearDown();
    }
    // One {width, height, bits} entry per request, in the order they came.
    std::vector<std::vector<int>> asked;
};

TEST_P(RefusedDisplay, AsksWhetherToGoOnInAWindow) {
    const RefusalCase& c = GetParam();
    englishText = c.language;
    MessageRecorder messages(c.answer);
    const bool created = CreateRenderWindow("Varonel", 640, 480, 24, 1);
    EXPECT_EQ(messages.Lines(), c.lines);
    int desktopWidth = 0, desktopHeight = 0, desktopBits = 0;
    ASSERT_TRUE(platform::DesktopMode(desktopWidth, desktopHeight, desktopBits));
    // The whole list is compared, so going on in a window after Yes must not ask for a third mode.
    EXPECT_EQ(asked, (std::vector<std::vector<int>>{
                         {640, 480, 24}, {desktopWidth, desktopHeight, desktopBits}}))
        << "the configured mode, then the desktop's";
    // The refused mode's message and the closing message are not Yes/No boxes and are passed over:
    // three lines in the English No case still count as one question.
    int questions = 0;
    for (const platform::MessageRequest& request : messages.messages()) {
        if (request.buttons != platform::MessageButtons::YesNo) continue;
        ++questions;
        EXPECT_EQ(request.icon, platform::MessageIcon::Warning);
    }
    EXPECT_EQ(questions, 1);
    // Yes gives a window of the configured size with fullscreen back at 0, although 1 was
    // requested; No leaves neither window nor scene.
    if (c.answer == MessageAnswer::Yes) {
        ASSERT_TRUE(created);
        EXPECT_EQ(fullscreen, 0);
        int w = 0, h = 0;
        platform::GetClientSize(windowHandle, w, h);
        EXPECT_EQ(std::make_pair(w, h), std::make_pair(640, 480));
        EXPECT_NE(currentScene, nullptr);
    } else {
        EXPECT_FALSE(created);
        EXPECT_EQ(windowHandle, nullptr);
        EXPECT_EQ(currentScene, nullptr);
    }
}

// BadMode has a message of its own, so Yes gives two lines and No three, with the closing message
// last. NotUpdated has none, so No gives two.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedDisplay,
    ::testing::Values(
        RefusalCase{"EnglishYesGoesOnInAWindow", platform::DisplayChange::BadMode,
                    TextLanguage::English, MessageAnswer::Yes, {EnglishRefusedMode, EnglishQuestion}},
        RefusalCase{"EnglishNoEndsWithoutAWindow", platform::DisplayChange::BadMode,
                    TextLanguage::English, MessageAnswer::No,
                    {EnglishRefusedMode, EnglishQuestion, EnglishClosingMessage}},
        RefusalCase{"SlovakAsksInSlovak", platform::DisplayChange::BadMode,
                    TextLanguage::Slovak, MessageAnswer::No,
                    {RefusedMode, Question, ClosingMessage}},
        RefusalCase{"ResultWithoutAMessageOfItsOwnAsksOnly", platform::DisplayChange::NotUpdated,
                    TextLanguage::English, MessageAnswer::No,
                    {EnglishQuestion, EnglishClosingMessage}}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

// A data file that cannot be used names itself in one box, and the window adds none.
TEST_F(RenderWindowTest, MissingTextureEndsWithItsOwnBoxAndTheWindowGone) {
    std::filesystem::remove("data/earth.jpg");
    // Taken from strerror at run time, since the wording for ENOENT belongs to the C library.
    const std::string noSuchFile = std::string("(") + std::strerror(ENOENT) + ").";
    for (const TextLanguage language : {TextLanguage::English, TextLanguage::Slovak}) {
        englishText = language;
        // Cleared on each pass, so that the failure in English cannot carry over into the Slovak
        // attempt. The recorder is new on each pass too, and must hold exactly one box.
        loadError = 0;
        MessageRecorder messages;
        EXPECT_FALSE(CreateRenderWindow("Varonel", 640, 480, 24, 0));
        EXPECT_EQ(messages.Lines(),
                  std::vector<std::string>{
                      language == TextLanguage::English
                          ? "Picture not loaded: data/earth.jpg: the file cannot be opened " +
                                noSuchFile +
                                " Put a readable JPEG image there, or copy data/ again from "
                                "the program's package."
                          : "data/earth.jpg: Chyba na\u010d\u00edtania obr\u00e1zka. Unable to "
                            "load JPG File!"});
        // The failed creation has to clean up after itself: nothing has been destroyed by the test
        // at this point.
        EXPECT_EQ(windowHandle, nullptr);
        EXPECT_EQ(renderingContext, nullptr);
        EXPECT_EQ(currentScene, nullptr);
    }
    // Reached even when a check above fails, because they are all EXPECTs, which do not leave the
    // test.
    englishText = TextLanguage::English;
}

TEST_F(RenderWindowTest, MissingModelShowsOnlyItsOwnBox) {
    std::filesystem::remove("data/Octahedron_8.dxf");
    MessageRecorder messages;
    EXPECT_FALSE(CreateRenderWindow("Varonel", 640, 480, 24, 0));
    // The text expected is the English one, so this relies on englishText being English on entry.
    EXPECT_EQ(messages.Lines(),
              std::vector<std::string>{
                  "Model not loaded: data/Octahedron_8.dxf: the file cannot be opened (" +
                  std::string(std::strerror(ENOENT)) +
                  "). Put a readable DXF model there, or copy data/ again from the program's "
                  "package."});
}

TEST_F(RenderWindowTest, ResizingTheWindowResizesTheScene) {
    MessageRecorder messages;
    ASSERT_TRUE(CreateRenderWindow("Varonel", 640, 480, 24, 0));
    platform::SetClientSize(windowHandle, 720, 400);
    // The new size comes back from the X server as an event; the message loop's part is
    // played here.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls until the new width arrives or ten seconds have passed; a lost event then shows as a
    // failed check below instead of a hang.
    while (currentScene->viewWidth != 720 && std::chrono::steady_clock::now() < deadline) {
        Message message;
        while (platform::PeekMessage(message)) WindowProc(message);
    }
    EXPECT_EQ(currentScene->viewWidth, 720);
    EXPECT_EQ(currentScene->viewHeight, 400);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, 720, 400}));
    currentScene->BeginPerspective();
    GLfloat projection[16] = {};
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    // A perspective matrix holds f / aspect in element 0 and f in element 5, so their quotient is
    // the aspect: 720 / 400 = 1.8. A scene still at 640 x 480 would give 1.33.
    EXPECT_NEAR(projection[5] / projection[0], 720.0f / 400.0f, 1e-4f);  // the aspect ratio
}

TEST_F(RenderWindowTest, DestroyTwiceAndRecreate) {
    MessageRecorder messages;
    ASSERT_TRUE(CreateRenderWindow("Varonel", 320, 240, 24, 0));
    // Same order as TearDown: the scene first, then the window. TearDown later deals with the
    // second scene and window.
    currentScene->Destroy();
    delete currentScene;
    currentScene = nullptr;
    DestroyRenderWindow();
    // The second call finds no window and must leave things fit for another creation.
    DestroyRenderWindow();
    EXPECT_EQ(windowHandle, nullptr);
    ASSERT_TRUE(CreateRenderWindow("Varonel", 320, 240, 24, 0));
    EXPECT_TRUE(messages.messages().empty());
}

TEST(GlWindow, OpensWithItsContextCurrentAndClosesToAnEmptyRecord) {
    // No fixture starts the video subsystem here, so the test does, and ends it on its last line.
    ASSERT_TRUE(platform::VideoInit());
    platform::PixelFormat format;
    format.colorBits = 24;
    platform::GlWindow gl;
    ASSERT_EQ(platform::OpenGlWindow(gl, "Varonel test", 320, 240, false, format),
              platform::GlWindowStep::None);
    EXPECT_NE(gl.window, nullptr);
    EXPECT_NE(gl.deviceContext, nullptr);
    EXPECT_NE(gl.context, nullptr);
    EXPECT_NE(glGetString(GL_VERSION), nullptr) << "the context is current";

    std::vector<platform::GlWindowStep> failures;
    // Called with a step of the closing that fails; an orderly close leaves the list empty.
    const auto record = [&failures](platform::GlWindowStep step) { failures.push_back(step); };
    platform::CloseGlWindow(gl, record);
    platform::CloseGlWindow(gl, record);  // an empty record: nothing to release
    EXPECT_TRUE(failures.empty());
    // Closing sets the handles back to null, which is what makes the second call above find
    // nothing to release.
    EXPECT_EQ(gl.window, nullptr);
    EXPECT_EQ(gl.deviceContext, nullptr);
    EXPECT_EQ(gl.context, nullptr);
    platform::VideoQuit();
}

TEST(GlWindow, WithoutTheVideoSubsystemTheWindowIsTheStepThatFails) {
    // Stops the subsystem first, so that the result does not depend on which test ran before.
    platform::VideoQuit();
    platform::GlWindow gl;
    EXPECT_EQ(platform::OpenGlWindow(gl, "Varonel test", 320, 240, false, {}),
              platform::GlWindowStep::CreateWindow);
    // A failed opening leaves the record empty, so no CloseGlWindow is needed here.
    EXPECT_EQ(gl.window, nullptr);
    EXPECT_EQ(gl.context, nullptr);
    EXPECT_STREQ(platform::GlWindowStepName(platform::GlWindowStep::CreateWindow),
                 "CreateWindow");
}

}  // namespace
