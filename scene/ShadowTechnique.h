// How the scene makes its shadows: a program-wide choice (shadowTechnique in SceneState.h,
// the room textures at the start), switched by key V (Scene::CycleShadowTechnique) and read
// by every frame, which calls the chosen path by name (Frame.cpp, ShadowPass.cpp).
//
// A technique is the whole of it: what is rendered from the lights before the camera view
// (Scene::RenderShadows), and how the room is drawn with its shadows in the camera view
// (Scene::DrawShadedRoom). Each enumerator has its own two halves in those two switches.
#pragma once

enum class ShadowTechnique {
    // Five shadow textures, one per room surface, rendered from every light each frame
    // (Scene::RenderShadowTextures) and multiplied onto the room (Scene::DrawRoomShadows).
    RoomTextures,
    // One cube shadow map per light (CubeMapShadows.h) in place of the five passes, and one
    // lit pass over the room reading them all in place of the room and the textures'
    // multiply: each room pixel compared once with each light's map (hard edges) ...
    CubeMaps,
    // ... or with a 3 x 3 block of its texels (percentage-closer filtering, softened edges).
    CubeMapsPcf,
};

constexpr int ShadowTechniqueCount = 3;

// The technique that key V turns to: room textures, cube maps, cube maps with PCF, and round.
constexpr ShadowTechnique NextShadowTechnique(ShadowTechnique technique) {
    return static_cast<ShadowTechnique>((static_cast<int>(technique) + 1) % ShadowTechniqueCount);
}

constexpr bool UsesCubeMaps(ShadowTechnique technique) {
    return technique == ShadowTechnique::CubeMaps || technique == ShadowTechnique::CubeMapsPcf;
}

// How the statistics row names a technique, in ASCII: "" for the room textures (the default
// goes unnamed), "cube maps" / "kubicke mapy", "cube maps PCF" / "kubicke mapy PCF".
const char* ShadowTechniqueLabel(ShadowTechnique technique, bool english);

// Where and how the room textures are rendered. Every target gives the same texels; they
// differ in what the context must offer and in what they cost.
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
    // before the next is drawn (Scene::RenderShadowTexture, five times).
    BackBufferOneAtATime,
};

// "framebuffer with stencil", "framebuffer with the square", "back buffer side by side",
// "back buffer one surface at a time".
const char* ShadowTextureTargetName(ShadowTextureTarget target);

// Whether the target renders through the scene's framebuffer objects.
constexpr bool UsesFramebuffers(ShadowTextureTarget target) {
    return target == ShadowTextureTarget::FramebufferWithStencil ||
           target == ShadowTextureTarget::FramebufferWithSquare;
}
