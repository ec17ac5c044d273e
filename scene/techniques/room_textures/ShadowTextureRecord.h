// What the frames know about the room's shadow textures once their passes have run: which
// texels each pass darkened, so that the camera view multiplies only the part of a surface
// that can differ from white (RoomTextures::DrawRoomShadows), and everything the passes read, so
// that a frame whose inputs are all as they were keeps the textures instead of rendering them
// again (RoomTextures::RenderFromLights).
//
// The passes fill it in (ShadowPass.cpp); whatever else writes into the shadow textures must
// call RoomTextures::Forget first, which the scene's own writers outside the passes
// (CopyShadowSquare and the public one-surface and five-surface renders) do themselves.
#pragma once

#include <cstring>

#include "scene/SceneState.h"
#include "scene/ShadowFrame.h"
#include "scene/techniques/room_textures/ShadowTextureTarget.h"

class CasterDrawing;

// Everything a frame's five passes depend on, compared bit for bit: the same inputs give the
// same texels. Plain bytes, zeroed before they are filled, so that memcmp compares them.
struct ShadowPassInputs {
    const CasterDrawing* drawing;
    ShadowTextureTarget target;
    int side;  // of the squares, after ShadowPassSide
    int viewWidth, viewHeight;
    int wireframe;
    int lights;  // the count the passes use, 0 to MaxLights
    float lightPositions[MaxLights][4];  // the first `lights` entries; the rest zero
    ObjectPlacement placements[ObjectCount];
    float spinAngleX, spinAngleY;

    bool operator==(const ShadowPassInputs& other) const {
        return std::memcmp(this, &other, sizeof *this) == 0;
    }
};

struct ShadowTextureRecord {
    // Per shadow texture: the texels (of its side x side image) that its pass may have made
    // other than white, in a few rectangles; every texel outside them is exactly white.
    // known false: nothing is known, any texel may be dark.
    struct Darkened {
        bool known = false;
        int side = 0;
        PixelRects texels;
    };
    Darkened darkened[RoomSurfaceCount];

    // Whether the textures hold what the passes make of `inputs`, and nothing has written
    // into them since.
    bool current = false;
    ShadowPassInputs inputs = {};
};
