// A polygon mesh read from the 3DFACE entities of a DXF file, filed by layer; each named
// layer is textured from data/ by its name with '_' read as '.'.
//
// The file is read as (group code, value) pairs, so a value that happens to read "8", "10"
// or "EOF" is never taken for a code. Only 3DFACE entities are taken; everything else is
// passed over. The model holds its layer textures (shared with the other models of the same
// loading, LayerTextures.h, and let go on destruction); the file is open only while the
// constructor runs. Every failure raises loadError and shows one box that names the file and
// says what is wrong, in the language of englishText (the English one also what to do); a
// model is still a valid, possibly empty, object afterwards. A model loaded while loadError
// is already up reads its first two lines, stays empty and shows nothing.
//
// Bounds: only a regular file is read (any other name is refused like a missing file); a line
// longer than 4096 bytes refuses the model, and so do faces beyond what the load budget
// (LoadBudget.h) has left; the box names the line.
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

    // One raw line without its line end (LF, or CR LF); false at the end of the file, when it
    // cannot be read (readError then holds the reason) or when the line is too long (refusal).
    bool ReadRawLine(std::string& text);
    // Room for one more face, charged to the load budget; false (refusal) beyond it.
    bool MakeRoomForFace(std::vector<Quad>& faces);
    ModelLayer* NamedSlot(const std::string& name);
    ModelLayer* UnnamedSlot();
    // A read that failed: the refusal, the read error or the early end, reported.
    void ReportEarlyEnd();
    // The model's one box: "<file>: " and the text of the chosen language.
    void Tell(const char* slovakCaption, const std::string& slovak,
              const std::string& english) const;
    void CloseFile();
    void LoadLayerTextures();

    std::string filePath;  // named in the box of a failure
    int readError = 0;     // errno of a failed read, 0 while reads succeed
    enum class Refusal { None, LongLine, Budget };
    Refusal refusal = Refusal::None;
    std::uint64_t lineNumber = 0;  // of the line read last, from 1
    std::FILE* file = nullptr;
    std::string lineBuffer;
    std::int32_t headerCode = 0;
};
