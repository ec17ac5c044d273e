// The benchmark's reference frames: Scene::DrawFrame with one part changed, so that the ratio
// of their times to the program's frame says what that part costs or saves:
//   - FrameWithoutShadows: the frame without its five shadow passes (the camera view reads
//     the shadow textures left by the previous frame); gives the cost of the passes.
//   - FrameWithCasterArrays: the frame as first built (below), but with the casters drawn from
//     vertex arrays: what the arrays alone give.
//   - FrameWithFirstPass: the frame as it was first built: the casters generated and sent in
//     immediate mode, each surface in turn cleared, drawn and copied, and each light's
//     darkening a second drawing of the casters that passes where its depth equals the first
//     (GL_EQUAL). That darkens a texel twice where two faces meet at equal depth and, on
//     llvmpipe, now and then misses a covered one. The speed reference.
//   - FrameExactOnce: a straightforward frame (one surface at a time, every caster drawn, every
//     square darkened whole by the rectangle), each light darkening by coverage alone, once,
//     the casters from vertex arrays, into the same kind of target as the program's frame:
//     the picture reference, which the program's frame must equal in every byte.
// All of them run the controls, the overlay and the statistics exactly as the real frame does.
#pragma once

struct Scene;
class CasterArrays;

namespace bench {

void FrameWithoutShadows(Scene& scene);
void FrameWithCasterArrays(Scene& scene, const CasterArrays& casters);
void FrameWithFirstPass(Scene& scene);
void FrameExactOnce(Scene& scene, const CasterArrays& casters);

}  // namespace bench
