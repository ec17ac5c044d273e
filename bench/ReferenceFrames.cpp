#include "bench/ReferenceFrames.h"

#include "bench/CasterArrays.h"
#include "scene/Scene.h"

namespace bench {

void FrameWithoutShadows(Scene& scene) {
    scene.DrawFrame([&scene] { scene.DrawShadowCasters(); }, FramePasses::CameraViewOnly);
}

void FrameWithCasterArrays(Scene& scene, const CasterArrays& casters) {
    scene.DrawFrame([&scene, &casters] { casters.Draw(scene); }, FramePasses::All);
}

}  // namespace bench
