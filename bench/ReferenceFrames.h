// The benchmark's two reference frames, each a copy of Scene::DrawFrame's sequence that
// differs from it in one respect only, so that the ratio of their times to the real frame's
// says what that respect costs:
//   - FrameWithoutShadows: the frame without its five shadow passes (the camera view reads
//     the shadow textures left by the previous frame); gives the cost of the passes.
//   - FrameWithCasterArrays: the whole frame, passes included, with the casters drawn from
//     CasterArrays instead of being generated and sent in immediate mode; gives the cost of
//     the per-vertex work on the CPU side (the project's generators and the driver's
//     immediate-mode path together).
// Both run the controls, the overlay and the statistics exactly as the real frame does.
#pragma once

#include <functional>

#include "math/Vec3.h"

struct Scene;

namespace bench {

class CasterArrays;

using CasterDraw = std::function<void()>;

// Scene::RenderShadowTexture with the casters drawn by drawCasters.
void RenderShadowTextureWith(Scene& scene, const Quad& surface, const float (*lights)[4],
                             int count, unsigned texture, const CasterDraw& drawCasters);

// The frame from the camera view on (everything after the shadow passes).
void DrawCameraView(Scene& scene, const CasterDraw& drawCasters);

void FrameWithoutShadows(Scene& scene);
void FrameWithCasterArrays(Scene& scene, const CasterArrays& casters);

}  // namespace bench
