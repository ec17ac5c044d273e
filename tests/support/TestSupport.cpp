/*
 * Sets up and takes down what the GL tests stand on: a window, a scratch working folder with its
 * own copy of the data, and the program's globals at known values. The scene fixture builds on the
 * window fixture and undoes its work in reverse, so the scene goes before the window that its
 * textures belong to. Placements, lights and screen size live in globals shared with the program,
 * which is why they are reset both before and after a test. A message recorder and a scoped
 * environment variable cover the process-wide hooks, and free functions read textures and pixels
 * back for comparison.
 */
#include "tests/support/TestSupport.h"

#include "scene/techniques/room_textures/RoomTextures.h"
#include "scene/techniques/TechniqueTable.h"
#include "scene/SceneState.h"
#include "state/Globals.h"
#include "state/KeyInput.h"

#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <utility>

#ifndef VARONEL_SOURCE_DIR
#error "VARONEL_SOURCE_DIR must be defined by the build"
#endif

namespace testing_support {

// The macro has to hold an absolute path, because the scratch directory changes the current folder
// before the data is copied from the source tree.
std::string FixturePath(const std::string& relative) {
    return std::string(VARONEL_SOURCE_DIR) + "/tests/fixtures/" + relative;
}

std::string DataPath(const std::string& relative) {
    return std::string(VARONEL_SOURCE_DIR) + "/data/" + relative;
}

// The handler captures this object's address, so the recorder must stay where it is while
// installed. Queued answers go out first in, first out: with two queued, the third message gets
// the default.
MessageRecorder::MessageRecorder(platform::MessageAnswer answer) : defaultAnswer_(answer) {
    platform::SetMessageHandler([this](const platform::MessageRequest& request) {
        messages_.push_back(request);
        if (!answers_.empty()) {
            const platform::MessageAnswer a = answers_.front();
            answers_.erase(answers_.begin());
            return a;
        }
        return defaultAnswer_;
    });
}

MessageRecorder::~MessageRecorder() { platform::SetMessageHandler(nullptr); }

// Replaces whatever is still queued rather than adding to it.
void MessageRecorder::QueueAnswers(std::vector<platform::MessageAnswer> answers) {
    answers_ = std::move(answers);
}

std::vector<std::string> MessageRecorder::Lines() const {
    std::vector<std::string> lines;
    for (const auto& m : messages_)
        lines.push_back(platform::Cp1250ToUtf8(m.caption) + ": " + platform::Cp1250ToUtf8(m.text));
    return lines;
}

void GlTest::SetUp() {
    ASSERT_TRUE(platform::VideoInit()) << "no display: GL tests need an X server (xvfb-run)";
    platform::PixelFormat format;
    format.colorBits = 24;
    const platform::GlWindowStep failed =
        platform::OpenGlWindow(gl_, "Varonel test", width_, height_, false, format);
    ASSERT_EQ(failed, platform::GlWindowStep::None)
        << "no GL window: " << platform::GlWindowStepName(failed) << " failed";
}

void GlTest::TearDown() {
    platform::CloseGlWindow(gl_);
    platform::VideoQuit();
}

void SceneTest::SetUp() {
    GlTest::SetUp();
    // A failed ASSERT in GlTest::SetUp returns only from that function, so without this check the
    // scene would be prepared with no GL window.
    if (HasFatalFailure()) return;
    scratch.CopyData();
    ResetSceneState();
    ClearKeys();
    screenWidth = 800;
    screenHeight = 600;
    fullscreen = 1;
    englishText = TextLanguage::English;
    loadError = 0;
    // Reports the cursor at the window's centre and ignores attempts to move it, so the real mouse
    // has no say in a test. The size is read at each call and follows later changes to the
    // globals.
    platform::SetCursorSource({[](int& x, int& y) {
                                   x = screenWidth / 2;
                                   y = screenHeight / 2;
                               },
                               [](int, int) {}});
}

void SceneTest::TearDown() {
    scene.Destroy();
    platform::SetCursorSource({});
    ClearKeys();
    ResetSceneState();
    loadError = 0;
    GlTest::TearDown();
}

// Everything is hidden first, so an empty list leaves no object visible.
void SceneTest::ShowOnly(std::initializer_list<int> objects) {
    for (ObjectPlacement& object : objectPlacements) object.visible = 0;
    for (int i : objects) objectPlacements[i].visible = 1;
}

void SceneTest::Place(int object, Vec3 position) {
    objectPlacements[object].x = position.x;
    objectPlacements[object].y = position.y;
    objectPlacements[object].z = position.z;
}

void SceneTest::SetLights(const std::vector<Vec3>& lights) {
    lightCount = 0;
    for (Vec3 p : lights) {
        lightPositions[lightCount][0] = p.x;
        lightPositions[lightCount][1] = p.y;
        lightPositions[lightCount][2] = p.z;
        ++lightCount;
    }
}

// The assertion ends only this function; a caller that must not go on without the data has to
// check HasFatalFailure itself.
void SceneTest::CreateScene() {
    scene.Create();
    ASSERT_EQ(loadError, 0) << "the scene needs the data files";
}

ScratchDirectory::ScratchDirectory() {
    namespace fs = std::filesystem;
    previous_ = fs::current_path().string();
#ifndef _WIN32
    std::string pattern = (fs::temp_directory_path() / "varonel-test-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    path_ = made ? made : pattern;
#else
    // No mkdtemp in msvcrt: a random name, taken only if create_directory made it new.
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate =
            fs::temp_directory_path() / ("varonel-test-" + std::to_string(random() % 1000000000));
        std::error_code ec;
        if (fs::create_directory(candidate, ec)) {
            path_ = candidate.string();
            break;
        }
    }
#endif
    fs::current_path(path_);
}

ScratchDirectory::~ScratchDirectory() {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Leaves the folder before removing it, since Windows will not delete a process's current
    // directory. The error codes keep both calls from throwing out of the destructor.
    fs::current_path(previous_, ec);
    fs::remove_all(path_, ec);
}

void ScratchDirectory::CopyData() {
    namespace fs = std::filesystem;
    // File by file, each one in place of what was there: the Windows libstdc++'s recursive
    // fs::copy refuses a folder that exists already, overwrite_existing or not.
    const fs::path from = std::string(VARONEL_SOURCE_DIR) + "/data";
    const fs::path to = fs::path(path_) / "data";
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(from)) {
        // The path below the source folder is kept: data/a/b becomes a/b under the target. The
        // iterator yields a folder before its contents, so the target folder exists by the time
        // its files are copied.
        const fs::path target = to / entry.path().lexically_relative(from);
        if (entry.is_directory()) {
            fs::create_directories(target);
        } else {
            // Without options copy_file fails on an existing target; removing one that is not
            // there is no error.
            fs::remove(target);
            fs::copy_file(entry.path(), target);
        }
    }
}

ScopedEnvironment::ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* previous = std::getenv(name)) {
        // Tells a variable that was unset from one that was set but empty. The text is copied
        // because setting the variable may invalidate getenv's pointer.
        hadValue_ = true;
        previous_ = previous;
    }
    Set(name, value);
}

ScopedEnvironment::~ScopedEnvironment() { Set(name_.c_str(), hadValue_ ? previous_.c_str() : nullptr); }

void ScopedEnvironment::Set(const char* name, const char* value) {
#ifndef _WIN32
    if (value != nullptr)
        setenv(name, value, 1);
    else
        unsetenv(name);
#else
    // An empty value removes the variable in msvcrt.
    _putenv_s(name, value != nullptr ? value : "");
#endif
}

std::vector<unsigned char> ReadShadowTextures(const Scene& scene) {
    return scene.roomTextures->ReadBack();
}

std::vector<unsigned char> DrawAndReadFrame(Scene& scene) {
    scene.DrawFrame();
    glFinish();
    std::vector<unsigned char> rgb(static_cast<std::size_t>(screenWidth) * screenHeight * 3);
    // By default GL pads rows to four bytes: a width of 801 gives 2403 bytes, padded to 2404,
    // which would overrun the tightly sized buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, screenWidth, screenHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

// Draws nothing itself and reads a fixed 800 by 600, the size SceneTest::SetUp gives the screen.
std::vector<unsigned char> ReadFrame() {
    std::vector<unsigned char> pixels(800 * 600 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 800, 600, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

void DrawPattern() {
    std::vector<unsigned char> pattern(800 * 600 * 3);
    // A row is 2400 bytes, so i / 2400 is the row number. Byte 0 is 0, byte 1 is 37, and the
    // second row starts at (88800 + 11) % 251 = 208, so neighbouring rows differ and a shifted
    // image shows.
    for (std::size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<unsigned char>((i * 37 + (i / 2400) * 11) % 251);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Texturing, depth testing and blending also act on glDrawPixels' fragments and could alter
    // the bytes. Only texturing is switched on again below; the other two stay off and both
    // matrices stay identity.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The raster position passes through the matrices, so with both at identity (-1, -1) is the
    // viewport's lower left corner.
    glRasterPos2f(-1, -1);
    glDrawPixels(800, 600, GL_RGB, GL_UNSIGNED_BYTE, pattern.data());
    glEnable(GL_TEXTURE_2D);
}

}  // namespace testing_support
