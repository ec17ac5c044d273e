// The seven casters as separate triangles, positions only, placed in the room by the CPU: for
// drawings that send many casters under one matrix (the cube shadow maps' faces; in the
// browser, the shadow passes' silhouettes, CasterBatch.h), so that a draw needs no matrix of
// its caster's own and neighbours in the buffer go in one draw. The triangles are those of
// the captured vertex arrays (CasterArrays.h), every strip and quad split as GL splits it.
#pragma once

#include <vector>

#include "scene/SceneState.h"

struct SceneData;

// In their own coordinates one after the other in CasterLayout's order, and placed in the room.
class PlacedCasters {
public:
    struct Range {
        int first = 0;    // vertex
        int count = 0;    // vertices
        float radius = 0;  // about the placement, scaled
    };

    // From the scene's sphere and torus generators and its five models (a model the scene has
    // not loaded gives no triangles).
    void Capture(const SceneData& scene);
    // Every visible caster's triangles placed as the scene places it now (objectPlacements,
    // spinAngleX, spinAngleY) into RoomPositions; hidden ones keep what they had.
    void PlaceInRoom();

    const std::vector<float>& RoomPositions() const { return roomPositions_; }
    const Range& operator[](int caster) const { return ranges_[caster]; }

private:
    std::vector<float> modelPositions_;
    std::vector<float> roomPositions_;
    Range ranges_[ObjectCount];  // by CasterLayout entry
};

