// The ways to the room textures (RoomTextures.h): where the passes render and how each light
// darkens what it shades.
#pragma once

// Where and how the textures are rendered. Every target gives the same texels; they differ in
// what the context must offer and in what they cost.
enum class ShadowTextureTarget {
    // Straight into the textures, each the colour buffer of its own framebuffer object
    // (ShadowFramebuffers), nothing copied; the casters darken as they are drawn, the stencil
    // buffer letting each light through once per texel (Darkening::Stencil). Needs
    // framebuffer objects with a packed depth and stencil buffer, and glBlendColor.
    FramebufferWithStencil,
    // Into the framebuffers as above, each light's coverage then darkened by one square at
    // the far depth (Darkening::Square). Needs framebuffer objects with a depth buffer.
    FramebufferWithSquare,
    // Into the back buffer, all five squares side by side, then each copied into its texture
    // (OpenGL 1.1). A frame whose squares do not all fit the drawable at this size renders
    // them one surface at a time instead (BackBufferOneAtATime): the arrangement follows the
    // size and the drawable, the target does not change.
    BackBufferSideBySide,
    // Into the back buffer's lower left corner, one surface after the other, each copied
    // before the next is drawn (RoomTextures::RenderOne, five times).
    BackBufferOneAtATime,
};

// "framebuffer with stencil", "framebuffer with the square", "back buffer side by side",
// "back buffer one surface at a time".
const char* ShadowTextureTargetName(ShadowTextureTarget target);

// Whether the target renders through the framebuffer objects.
constexpr bool UsesFramebuffers(ShadowTextureTarget target) {
    return target == ShadowTextureTarget::FramebufferWithStencil ||
           target == ShadowTextureTarget::FramebufferWithSquare;
}
