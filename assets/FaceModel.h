// A polygon mesh read from the 3DFACE entities of a DXF file, filed by layer; each named
// layer is textured from data/ by its name with '_' read as '.'.
//
// The file is read as (group code, value) pairs, so a value that happens to read "8", "10"
// or "EOF" is never taken for a code. Only 3DFACE entities are taken; everything else is
// passed over. The model owns its layer textures (deleted on destruction); the file is
// open only while the constructor runs. Every failure raises loadError, and a model is
// still a valid, possibly empty, object afterwards.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "math/Vec3.h"

constexpr int MaxLayers = 150;

struct ModelLayer {
    std::vector<Quad> faces;
    std::uint32_t faceCount = 0;
    std::string name;  // as read, spaces removed; after loading every '_' reads '.'
    GLuint texture = 0;  // valid only while hasTexture is set
    float color[4] = {0, 0, 0, 0};
    // The layer owns texture, made from its name after reading; Draw uses it when textured,
    // destruction deletes it.
    std::uint8_t hasTexture = 0;
    // The slot was given a name by a face's layer group (8); faces without one share the
    // first slot that has none. Set while reading; only named layers look for a texture.
    bool named = false;
};

// What a layer's faces are drawn with: its texture when it has one and texturing is asked
// for, otherwise texturing off and the layer's colour (a black colour leaves the current one).
void ApplyLayerLook(const ModelLayer& layer, bool textured);

class FaceModel {
public:
    // Loads path (used unchanged); success or failure shows only in loadError.
    explicit FaceModel(const char* path);
    ~FaceModel();
    FaceModel(const FaceModel&) = delete;
    FaceModel& operator=(const FaceModel&) = delete;

    // One two-triangle strip per face (c1, c0, c2, c3), each face carrying the whole
    // texture. With textured true, texturing is left enabled afterwards.
    void Draw(bool textured) const;

    ModelLayer layers[MaxLayers];

private:
    void Load(const char* path);
    // The next whole line of the file into lineBuffer, spaces and line end removed.
    bool ReadLine();
    // The whole first line as a decimal integer into headerCode.
    bool ReadHeaderCode();
    // The next whole line as a decimal real; 0 when it is no number or the file has ended.
    bool ReadReal(float& value);
    // One 3DFACE entity, from the pair after (0, 3DFACE) through its last coordinate.
    void ReadFace();

    // One raw line, however long, without its line end (LF, or CR LF); false at the end of
    // the file or when it cannot be read (readError then holds the reason).
    bool ReadRawLine(std::string& text);
    ModelLayer* NamedSlot(const std::string& name);
    ModelLayer* UnnamedSlot();
    void ReportEarlyEnd();
    void CloseFile();
    void LoadLayerTextures();

    std::string filePath;  // named on standard error when the file cannot be opened or read
    int readError = 0;     // errno of a failed read, 0 while reads succeed
    std::FILE* file = nullptr;
    std::string lineBuffer;
    std::int32_t headerCode = 0;
};
