// Shared helpers for the tests: a recorder for message boxes, a real GL context in a hidden
// window, and the paths of the fixture and data folders.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "math/Vec3.h"
#include "platform/GlWindow.h"
#include "platform/Platform.h"
#include "scene/Scene.h"
#include "scene/SceneState.h"

namespace testing_support {

std::string FixturePath(const std::string& relative);  // tests/fixtures/<relative>
std::string DataPath(const std::string& relative);     // data/<relative>

// Records every message box and answers it. Installed for its lifetime.
class MessageRecorder {
public:
    explicit MessageRecorder(platform::MessageAnswer answer = platform::MessageAnswer::Ok);
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    // Answers for the coming questions, in order; after them the default answer is used.
    void QueueAnswers(std::vector<platform::MessageAnswer> answers);

    const std::vector<platform::MessageRequest>& messages() const { return messages_; }
    // "caption: text" per box, converted to UTF-8, for readable comparisons.
    std::vector<std::string> Lines() const;
    void Clear() { messages_.clear(); }

private:
    std::vector<platform::MessageRequest> messages_;
    std::vector<platform::MessageAnswer> answers_;
    platform::MessageAnswer defaultAnswer_;
};

// A test fixture with a current GL context in a hidden width x height window.
class GlTest : public ::testing::Test {
protected:
    explicit GlTest(int width = 800, int height = 600) : width_(width), height_(height) {}
    void SetUp() override;
    void TearDown() override;

    int width_;
    int height_;
    platform::GlWindow gl_;                         // the window with its current GL context
    platform::WindowHandle& window_ = gl_.window;  // the window alone, for tests that hand it on
};

// The working directory is changed to a fresh scratch folder for the object's lifetime.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    const std::string& path() const { return path_; }
    // Copies data/ of the source tree into the scratch folder.
    void CopyData();
private:
    std::string path_;
    std::string previous_;
};

// A GL context with the scene's surroundings: the working directory is a scratch folder with a
// copy of data/, the scene state and the key table are at their start values, the settings say
// 800 x 600 fullscreen (so the scene sizes its view from them), and the cursor rests at the
// centre so that the camera never turns. CreateScene builds `scene` and requires it complete;
// `scene` is destroyed after the test whether or not it was built.
class SceneTest : public GlTest {
protected:
    // Only the listed objects (indexes into objectPlacements) are shown.
    static void ShowOnly(std::initializer_list<int> objects);
    static void Place(int object, Vec3 position);
    // The light table holds exactly these lights, in order.
    static void SetLights(const std::vector<Vec3>& lights);

    void SetUp() override;
    void TearDown() override;
    void CreateScene();

    ScratchDirectory scratch;
    Scene scene;
};

// Sets an environment variable (or, for a null value, removes it) for the object's lifetime;
// the previous state comes back afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    static void Set(const char* name, const char* value);
    std::string name_;
    std::string previous_;
    bool hadValue_ = false;
};

// The five shadow textures as the driver holds them, RGB, one after the other.
std::vector<unsigned char> ReadShadowTextures(const Scene& scene);

// The scene's frame drawn and finished, and the whole back buffer read back (RGB, bottom row
// first), screenWidth x screenHeight.
std::vector<unsigned char> DrawAndReadFrame(Scene& scene);

// The lower left 800 x 600 pixels of the back buffer, RGB, bottom row first.
std::vector<unsigned char> ReadFrame();
// A picture over those pixels that no two neighbouring pixels share, so that text drawn over
// it shows any sample that changes a pixel it should leave. Leaves the matrices at identity,
// depth test and blending off, texturing on.
void DrawPattern();

}  // namespace testing_support
