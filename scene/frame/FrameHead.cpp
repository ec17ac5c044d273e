// The frame's head: the one place where a frame reads the clock and the input. Everything
// the frame draws afterwards (Frame.cpp) acts on what the head read.
#include <vector>

#include "scene/frame/FrameInput.h"
#include "scene/Scene.h"
#include "scene/frame/View.h"
#include "state/Globals.h"

void Scene::DrawFrame() { DrawFrame(*casters, FramePasses::All); }

void Scene::DrawFrame(const CasterDrawing& drawing, FramePasses passes, FrameMarks* marks) {
    const FrameInput input = BeginFrame();
    const std::vector<View> views = FrameViews();
    DrawViews(input, views, drawing, passes, marks);
}

FrameInput Scene::BeginFrame() {
    UpdateFrameRate();  // the time since the last frame's head
    const FrameInput input = ReadFrameInput();
    ApplyInput(input);
    return input;
}

void Scene::ApplyInput(const FrameInput& input) {
    HandleControls(input);
    camera->Fly(input.camera, fps, 0);
    // The error map lasts while nothing it shows changes, the drawable's size included: what
    // it shows is what the frame that asked for it saw after its own controls.
    if (errorMap.phase == ErrorMapState::Phase::Asked) {
        errorMap.watched = WatchedByErrorMap();
    } else if (errorMap.Active() &&
               (!(WatchedByErrorMap() == errorMap.watched) || viewWidth != errorMap.width ||
                viewHeight != errorMap.height)) {
        EndErrorMap();
    }
    StepErrorMap();
    // The pointer's capture changes with M, a click, or another window taking the focus.
    if (pointerCaptured != pointerWasCaptured) {
        pointerWasCaptured = pointerCaptured;
        if (pointerCaptured != 0)
            Say("pointer captured (M releases it)", "mys zachytena (M ju uvolni)");
        else
            Say("pointer released (a click or M captures it)",
                "mys uvolnena (klik alebo M ju zachyti)");
    }
}
