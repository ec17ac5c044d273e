#include "app/WinMain.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/BenchmarkMode.h"
#include "app/CommandLine.h"
#include "app/RenderWindow.h"
#include "app/Settings.h"
#include "app/WindowProc.h"
#include "platform/Platform.h"
#include "scene/Scene.h"
#include "scene/SceneState.h"
#include "state/Globals.h"
#include "state/KeyInput.h"

namespace {

const char* const WindowTitle = "Varonel";

// Everything the program reads (settings, textures, models, font) is in data/ under the
// working directory. Without that folder nothing can start, and the boxes about each missing
// file would not say why: one box says it, naming the folder looked in. False after the box.
bool FindDataFolder() {
    std::error_code error;
    if (std::filesystem::is_directory("data", error)) return true;
    const std::filesystem::path here = std::filesystem::current_path(error);
    const std::string text = "The folder \"data\" is missing from " +
                             (error ? std::string("the working directory") : here.string()) +
                             ". Start Varonel in the folder that holds its data folder.";
    platform::ShowMessage(text.c_str(), WindowTitle, platform::MessageButtons::Ok,
                          platform::MessageIcon::Error);
    return false;
}

// The command line over the settings file's values, and the start state it sets.
void ApplyCommandLine(const CommandLine& commandLine, bool& ask) {
    if (commandLine.width) screenWidth = *commandLine.width > 0 ? *commandLine.width : 800;
    if (commandLine.height) screenHeight = *commandLine.height > 0 ? *commandLine.height : 600;
    if (commandLine.fullscreen) {
        ask = *commandLine.fullscreen == 'm';
        if (!ask) fullscreen = *commandLine.fullscreen == 'y' ? 1 : 0;
    }
    if (commandLine.language)
        englishText = *commandLine.language == 0 ? TextLanguage::English : TextLanguage::Slovak;
    if (!commandLine.lights.empty()) UseSpreadLights(commandLine.lights.front());
    if (!commandLine.sizes.empty()) shadowTextureSize = commandLine.sizes.front();
    // Made ready by the first frame, which says so and keeps the room textures when the
    // context lacks it.
    if (!commandLine.techniques.empty())
        shadowTechnique = commandLine.techniques.front();
}

void DestroyCurrentScene() {
    if (currentScene) {
        currentScene->Destroy();
        delete currentScene;
        currentScene = nullptr;
    }
}

}  // namespace

int WinMain(int argc, const char* const* argv) {
    platform::CatchTerminationSignals();
    // 0 is a normal end (Escape, the close button, Alt+F4, a termination signal); every end by
    // failure, already reported to the user, is 1; a benchmark gives its own (RunBenchmark).
    constexpr int FailedEnd = 1;
    CommandLine commandLine;
    std::string error;
    if (!ParseCommandLine(argc, argv, commandLine, error)) {
        std::fprintf(stderr, "varonel: %s\n%s", error.c_str(), CommandLineUsage());
        return FailedEnd;
    }
    if (commandLine.help) {
        std::fputs(CommandLineUsage(), stdout);
        return 0;
    }
    // A benchmark that a signal ends before it has measured its cells has not done its work.
    if (commandLine.bench) platform::SetTerminationExitCode(BenchmarkNotCompleteExit);
    if (!FindDataFolder()) return FailedEnd;
    bool ask = ReadSettings() == 1;
    ApplyCommandLine(commandLine, ask);
    if (commandLine.bench) {
        // No questions: a window of the configured size.
        ask = false;
        fullscreen = 0;
    }
    if (ask) {
        const bool english = englishText == TextLanguage::English;
        const platform::MessageAnswer answer = platform::ShowMessage(
            english ? "Would You Like To Run In Fullscreen Mode?" : "Cela obrazovka?",
            english ? "Start FullScreen?" : "Nastavenie obrazovky (pocas behu pomocou F1)",
            platform::MessageButtons::YesNo, platform::MessageIcon::Question);
        fullscreen = answer == platform::MessageAnswer::Yes ? 1 : 0;
    }

    if (!CreateRenderWindow(WindowTitle, screenWidth, screenHeight, colorBits, fullscreen)) {
        EndVideo();
        return FailedEnd;
    }

    if (commandLine.bench) {
        platform::SetTerminationDeferred(true);
        const int benchmarked = RunBenchmark(*currentScene, commandLine);
        DestroyCurrentScene();
        DestroyRenderWindow();
        EndVideo();
        return benchmarked;
    }

    int exitCode = 0;
    bool quitRequested = false;
    platform::SetTerminationDeferred(true);
    for (;;) {
        Message message;
        if (platform::PeekMessage(message)) {
            if (message.message == WM_QUIT) {
                exitCode = static_cast<int>(message.wParam);
                break;
            }
            WindowProc(message);
            continue;
        }

        if (windowActive == 1 && currentScene) currentScene->DrawFrame();

        if (TakeKey(VK_ESCAPE)) {
            quitRequested = true;
        } else {
            platform::SwapWindow(windowHandle);
        }

        if (TakeKey(VK_F1)) {
            platform::SetTerminationDeferred(false);
            DestroyCurrentScene();
            DestroyRenderWindow();
            fullscreen = fullscreen ? 0 : 1;
            if (!CreateRenderWindow(WindowTitle, screenWidth, screenHeight, colorBits, fullscreen)) {
                EndVideo();
                return FailedEnd;
            }
            platform::SetTerminationDeferred(true);
        }

        if (quitRequested) break;
    }

    DestroyCurrentScene();
    DestroyRenderWindow();
    EndVideo();
    return exitCode;
}
