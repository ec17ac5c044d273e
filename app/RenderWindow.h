// The render window: video subsystem, optional fullscreen mode, window, GL context, and the
// scene built in it. Created and destroyed as one.
#pragma once

#include <cstdint>

#include "platform/Platform.h"
#include "state/Globals.h"  // windowHandle, which the scene reads too

struct Scene;

// The window's device context and its GL rendering context, made and released with
// windowHandle (platform/GlWindow.h); none outside a render window's life.
extern platform::DeviceContextHandle deviceContext;
extern platform::GLContextHandle renderingContext;
extern Scene* currentScene;  // the running scene, or none; made and destroyed with the window

// true when window, context and scene all exist; on failure the user has been told why and
// everything made so far is released.
bool CreateRenderWindow(const char* title, std::int32_t width, std::int32_t height,
                        std::int32_t colorDepth, std::uint8_t fullscreenFlag);
// Releases whatever exists; valid in any partial state.
void DestroyRenderWindow();
// Ends the video subsystem that the first CreateRenderWindow started; once, at program end.
void EndVideo();
