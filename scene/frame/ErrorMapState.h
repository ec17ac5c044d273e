// What a scene keeps of its error map (key Z, ErrorMap.h) from the frame that asks for it to
// the one that ends it. The frame that asks reads back its picture and draws the same frame
// again with every caster hidden (the empty frame the truth compares with); from then on the
// frames show that picture, kept in a texture, while the ray cast of that frame's placements
// runs, and then the map in its place, until anything changes or Z is pressed again. The
// scene's frames hold the spin meanwhile (Scene::HandleControls), so that nothing moves.
//
// The map's parts are the views it was taken of: one over the drawable, or the two halves of
// the split view, each with its technique and its own figure.
#pragma once

#include <GL/gl.h>

#include <cstring>
#include <vector>

#include "scene/SceneState.h"
#include "scene/techniques/ShadowTechnique.h"
#include "scene/truth/ErrorMap.h"

// Everything in the scene that the map's pictures depend on beyond the drawable's size: the
// frame's head ends the map when any of it changes. Plain bytes, zeroed before they are
// filled (Scene::ErrorMapInputs), so that memcmp compares them.
struct ErrorMapInputs {
    float camera[12];  // position, direction, up, right
    ObjectPlacement placements[ObjectCount];
    float lights[MaxLights][4];
    int lightCount;
    int textureSize;
    TechniqueId technique;
    int split, divider;
    int wireframe, lighting;
    int spin;
    float spinSpeedX, spinSpeedY, spinAngleX, spinAngleY;

    bool operator==(const ErrorMapInputs& other) const {
        return std::memcmp(this, &other, sizeof *this) == 0;
    }
};

struct ErrorMapState {
    enum class Phase {
        Off,
        Asked,    // Z was pressed: this frame's camera views take the pictures
        Casting,  // the kept picture shows while the cast runs
        Shown,    // the map shows
    };
    Phase phase = Phase::Off;
    int width = 0, height = 0;  // the drawable the pictures are of
    // The scene as the frame that asked saw it; the map ends when it changes.
    ErrorMapInputs watched = {};
    // The frame and the empty frame, bottom-up RGB of width x height; freed once the map is made.
    std::vector<unsigned char> shot, empty;
    TruthCast cast;
    double castStarted = 0;  // the scene's clock when the cast began

    static constexpr int MaxParts = 2;
    struct Part {
        int x0 = 0, x1 = 0;  // the columns
        TechniqueId technique = 0;
        ErrorFigure figure;
    };
    Part parts[MaxParts];
    int partCount = 0;

    // The picture the frames show: the frame, then the map. Owned; released with the scene.
    GLuint texture = 0;
    int textureWidth = 0, textureHeight = 0;

    bool Active() const { return phase != Phase::Off; }
    // Off, with nothing kept; the texture name let go (Scene::Destroy deletes it first).
    void Reset() {
        cast.Abandon();
        phase = Phase::Off;
        width = height = 0;
        std::vector<unsigned char>().swap(shot);
        std::vector<unsigned char>().swap(empty);
        partCount = 0;
        texture = 0;
        textureWidth = textureHeight = 0;
    }
    bool ShowsPicture() const { return phase == Phase::Casting || phase == Phase::Shown; }
};

