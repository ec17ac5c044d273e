// A polygon mesh read from the 3DFACE entities of a DXF file, filed by layer; each named
// layer is textured from data/ by its name with '_' read as '.'.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "camera/Vec3.h"

constexpr int MaxLayers = 150;

struct ModelLayer {
    std::vector<Quad> faces;
    std::uint32_t faceCount = 0;
    std::string name;
    GLuint texture = 0;
    float color[4] = {0, 0, 0, 0};
    std::uint8_t hasTexture = 0;
};

class FaceModel {
public:
    // Loads path (used unchanged); success or failure shows only in loadError.
    explicit FaceModel(const char* path);
    ~FaceModel();
    FaceModel(const FaceModel&) = delete;
    FaceModel& operator=(const FaceModel&) = delete;

    void Draw(bool textured) const;

    ModelLayer layers[MaxLayers];
};
