// What the frame benchmark and the cube-map program share: the benchmark's lights, the window
// and context they open (800 x 600, windowed, as the program's render window makes them), the
// event drain that keeps every key out of the key table, and the timing of one frame.
#pragma once

#include <GL/gl.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>

#include "platform/GlWindow.h"
#include "platform/Platform.h"
#include "app/RenderWindow.h"
#include "scene/CasterArrays.h"
#include "scene/Scene.h"
#include "scene/SceneState.h"
#include "state/Globals.h"

namespace bench {

// Spread in front of the open side of the room; n lights use the first n entries. Every
// entry lies on the room side of all five surfaces' planes.
constexpr float BenchLights[MaxLights][3] = {
    {2.0f, 2.0f, 5.0f}, {1.0f, 3.0f, 4.5f}, {3.0f, 1.0f, 5.5f}, {1.0f, 1.0f, 6.0f},
    {3.0f, 3.0f, 4.5f}, {0.5f, 2.0f, 5.0f}, {3.5f, 2.0f, 5.5f}, {2.0f, 0.5f, 6.0f},
    {2.0f, 3.5f, 4.5f}, {2.5f, 2.5f, 5.0f},
};

constexpr int WindowWidth = 800;
constexpr int WindowHeight = 600;

class BenchWindow {
public:
    explicit BenchWindow(const char* title) : title_(title) {}
    bool Open() {
        if (!platform::VideoInit()) return false;
        platform::PixelFormat format;
        format.colorBits = 24;
        const platform::GlWindowStep failed =
            platform::OpenGlWindow(gl_, title_, WindowWidth, WindowHeight, false, format);
        if (failed != platform::GlWindowStep::None) {
            std::fprintf(stderr, "opening the GL window failed at %s\n",
                         platform::GlWindowStepName(failed));
            return false;
        }
        platform::ShowWindow(gl_.window);
        return true;
    }
    ~BenchWindow() {
        platform::CloseGlWindow(gl_);
        platform::VideoQuit();
    }
    BenchWindow(const BenchWindow&) = delete;
    BenchWindow& operator=(const BenchWindow&) = delete;
    void Swap() const { platform::SwapWindow(gl_.window); }

private:
    const char* title_;
    platform::GlWindow gl_;
};

// The events are taken and dropped, so no key reaches the key table.
inline void DrainEvents() {
    Message message;
    while (platform::PeekMessage(message)) {
    }
}

// n lights at the benchmark's positions, with OpenGL's lights set up as a fresh scene does.
inline void UseLights(Scene& scene, int n) {
    lightCount = n;
    for (int i = 0; i < MaxLights; ++i) {
        for (int c = 0; c < 3; ++c) lightPositions[i][c] = BenchLights[i][c];
        lightPositions[i][3] = 1;
    }
    for (int i = 1; i < 8; ++i) glDisable(GL_LIGHT0 + i);
    scene.InitGL();
}

// One frame and its swap, in milliseconds; glFinish makes sure that nothing of it is left
// for the next frame to pay.
inline double TimeFrame(const std::function<void()>& frame, const BenchWindow& window) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    frame();
    window.Swap();
    glFinish();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// What both programs do first: standard output goes to /dev/null, since the shadow pass
// writes its row-exchange lines there when VARONEL_TRACE=1, and the returned stream is the
// real one (null, with a line on standard error, when that fails); message boxes are answered
// OK at once (their line on standard error says it all); the cursor stays at the centre; the
// configured screen is the window's size, fullscreen so that InitGL takes it without asking
// the window; the key table is empty and the scene state fresh.
inline std::FILE* SetUpProcess() {
    std::FILE* out = fdopen(dup(STDOUT_FILENO), "w");
    if (out == nullptr || std::freopen("/dev/null", "w", stdout) == nullptr) {
        std::fprintf(stderr, "cannot set up the output streams\n");
        return nullptr;
    }
    platform::SetMessageHandler(
        [](const platform::MessageRequest&) { return platform::MessageAnswer::Ok; });
    platform::SetCursorSource({[](int& x, int& y) {
                                   x = screenWidth / 2;
                                   y = screenHeight / 2;
                               },
                               [](int, int) {}});
    screenWidth = WindowWidth;
    screenHeight = WindowHeight;
    fullscreen = 1;
    windowActive = 1;
    std::memset(KeyTable, 0, sizeof KeyTable);
    ResetSceneState();
    return out;
}

// Opens the window and builds the real scene in it (run from the repository root, which holds
// data/); it becomes the current scene. False, with a line on standard error, when either
// fails.
inline bool OpenWindowAndScene(BenchWindow& window, Scene& scene) {
    loadError = 0;
    if (!window.Open()) {
        std::fprintf(stderr, "no GL window: run under an X display (xvfb-run -a)\n");
        return false;
    }
    scene.Create();
    if (loadError != 0) {
        std::fprintf(stderr, "the scene did not load: run from the repository root (data/)\n");
        scene.Destroy();
        return false;
    }
    currentScene = &scene;
    return true;
}

// The whole run of either program around its work: the process set up, the window and the
// scene opened, the casters' arrays made, body(out, window, scene, casters) run for the exit
// status, everything closed again. 1 when the set-up fails.
template <typename Body>
int RunWithScene(const char* title, Body&& body) {
    std::FILE* out = SetUpProcess();
    if (out == nullptr) return 1;
    BenchWindow window(title);
    Scene scene;
    if (!OpenWindowAndScene(window, scene)) return 1;
    int status = 0;
    {
        const CasterArrays casters(scene);
        status = body(out, window, scene, casters);
    }
    currentScene = nullptr;
    scene.Destroy();
    std::fclose(out);
    return status;
}

}  // namespace bench
