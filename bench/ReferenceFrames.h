// The benchmark's two reference frames: Scene::DrawFrame with one of its arguments changed, so
// that the ratio of their times to the real frame's says what that part costs:
//   - FrameWithoutShadows: the frame without its five shadow passes (the camera view reads
//     the shadow textures left by the previous frame); gives the cost of the passes.
//   - FrameWithCasterArrays: the whole frame, passes included, with the casters drawn from
//     CasterArrays instead of being generated and sent in immediate mode; gives the cost of
//     the per-vertex work on the CPU side (the project's generators and the driver's
//     immediate-mode path together).
// Both run the controls, the overlay and the statistics exactly as the real frame does.
#pragma once

struct Scene;

namespace bench {

class CasterArrays;

void FrameWithoutShadows(Scene& scene);
void FrameWithCasterArrays(Scene& scene, const CasterArrays& casters);

}  // namespace bench
