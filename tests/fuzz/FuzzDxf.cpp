// Fuzz target: the DXF reader on whatever bytes the file holds. Named layers ask for their
// textures through LoadTexture; this target defines its own, which makes none, so no GL
// context is needed and the library's texture loader is never linked in. Every layer must
// afterwards hold at least faceCount faces, all with finite corners.
#include <GL/gl.h>

#include <cmath>
#include <cstdlib>

#include "FuzzSupport.h"
#include "assets/FaceModel.h"
#include "state/Globals.h"

int LoadTexture(const char*, GLuint&) { return 0; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_support::SilenceMessages();
    return 0;
}

namespace {

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz_support::WriteInput("input.dxf", data, size);
    loadError = 0;
    FaceModel model(path.c_str());
    for (const ModelLayer& layer : model.layers) {
        if (layer.faceCount > layer.faces.size() || layer.hasTexture) std::abort();
        for (std::uint32_t i = 0; i < layer.faceCount; ++i) {
            const Quad& q = layer.faces[i];
            if (!Finite(q.c0) || !Finite(q.c1) || !Finite(q.c2) || !Finite(q.c3)) std::abort();
        }
    }
    return 0;
}
