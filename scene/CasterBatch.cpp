#include "scene/CasterBatch.h"

#include <new>

#include "scene/CasterArrays.h"

#ifdef __EMSCRIPTEN__

#include <GL/gl.h>

#include <cstring>

#include "platform/web/WebGlDirect.h"
#include "scene/PlacedCasters.h"
#include "scene/SceneData.h"
#include "scene/SceneState.h"

namespace {

// GLSL ES 1.00, which WebGL 1 and 2 both take.
const char* const SilhouetteVertexShader = "uniform mat4 transform;\n"
                                           "attribute vec3 position;\n"
                                           "void main() {\n"
                                           "    gl_Position = transform * vec4(position, 1.0);\n"
                                           "}\n";
const char* const SilhouetteFragmentShader = "precision mediump float;\n"
                                             "uniform vec4 colour;\n"
                                             "void main() { gl_FragColor = colour; }\n";

// A column-major 4 x 4 product a * b.
void Multiply(const float a[16], const float b[16], float out[16]) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[4 * k + r] * b[4 * c + k];
            out[4 * c + r] = sum;
        }
}

class CasterBatch final : public CasterDrawing {
public:
    // Takes the arrays, for what the batch leaves to them.
    CasterBatch(const SceneData& scene, CasterArrays* arrays) : arrays_(arrays) {
        casters_.Capture(scene);
    }
    ~CasterBatch() override {
        varonel_webgl_delete(program_);
        varonel_webgl_delete(buffer_);
        delete arrays_;
    }
    CasterBatch(const CasterBatch&) = delete;
    CasterBatch& operator=(const CasterBatch&) = delete;

    void Draw(const SceneData& scene, const ViewVolume* view = nullptr) const override;
    bool Bounds(const ViewVolume& view, DrawnCasters& drawn) const override {
        return arrays_->Bounds(view, drawn);
    }

private:
    // What the casters were placed from; zeroed before it is filled, for memcmp.
    struct Placement {
        ObjectPlacement placements[ObjectCount];
        float spinAngleX, spinAngleY;
    };
    bool MakeProgram() const;
    void PlaceAsTheSceneStands() const;  // between varonel_webgl_begin and _end

    CasterArrays* arrays_;
    // A cache of what the scene's state makes, kept across the const draws.
    mutable PlacedCasters casters_;
    mutable int program_ = 0, transform_ = 0, colour_ = 0, buffer_ = 0;
    mutable bool failed_ = false;
    mutable Placement placed_ = {};
    mutable bool placedKnown_ = false;
};

bool CasterBatch::MakeProgram() const {
    if (program_ != 0 || failed_) return program_ != 0;
    std::string error;
    program_ = webgl::Program(SilhouetteVertexShader, SilhouetteFragmentShader, error);
    if (program_ == 0) {
        failed_ = true;  // the arrays draw everything, as without the batch
        return false;
    }
    transform_ = varonel_webgl_uniform(program_, "transform");
    colour_ = varonel_webgl_uniform(program_, "colour");
    buffer_ = varonel_webgl_buffer();
    return true;
}

void CasterBatch::PlaceAsTheSceneStands() const {
    Placement now;
    std::memset(&now, 0, sizeof now);
    for (int i = 0; i < ObjectCount; ++i) now.placements[i] = objectPlacements[i];
    now.spinAngleX = spinAngleX;
    now.spinAngleY = spinAngleY;
    if (placedKnown_ && std::memcmp(&now, &placed_, sizeof now) == 0) return;
    casters_.PlaceInRoom();
    const std::vector<float>& room = casters_.RoomPositions();
    varonel_webgl_buffer_data(buffer_, room.data(), static_cast<int>(room.size() * sizeof(float)));
    placed_ = now;
    placedKnown_ = true;
}

void CasterBatch::Draw(const SceneData& scene, const ViewVolume* view) const {
    // The layer answers these three without asking WebGL.
    GLint polygonMode[2] = {GL_FILL, GL_FILL};
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    if (glIsEnabled(GL_TEXTURE_2D) || glIsEnabled(GL_LIGHTING) || polygonMode[0] != GL_FILL ||
        !MakeProgram()) {
        arrays_->Draw(scene, view);
        return;
    }
    // The casters the arrays would send, in runs of neighbours.
    int firsts[ObjectCount], counts[ObjectCount];
    int runs = 0;
    for (int i = 0; i < ObjectCount; ++i) {
        const ObjectPlacement& o = objectPlacements[CasterLayout[i].object];
        const PlacedCasters::Range& range = casters_[i];
        if (!IsVisible(o) || range.count == 0) continue;
        if (view != nullptr && !view->MayContain({o.x, o.y, o.z}, range.radius)) continue;
        if (runs > 0 && firsts[runs - 1] + counts[runs - 1] == range.first) {
            counts[runs - 1] += range.count;
        } else {
            firsts[runs] = range.first;
            counts[runs] = range.count;
            ++runs;
        }
    }
    if (runs == 0) return;
    float modelview[16], projection[16], transform[16], colour[4];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    Multiply(projection, modelview, transform);

    // The casters are closed and wound alike: their back faces alone cover what all their
    // faces cover (as the cube maps' hard filter draws them), from half the fragments.
    const bool culling = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
    if (!culling) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
    }
    const webgl::DirectPass direct;
    PlaceAsTheSceneStands();
    varonel_webgl_use(program_);
    varonel_webgl_uniform_matrix(transform_, transform);
    varonel_webgl_uniform_floats(colour_, 4, 1, colour);
    varonel_webgl_attribute(0, buffer_, 3, 0, 0);
    for (int k = 0; k < runs; ++k) varonel_webgl_draw(GL_TRIANGLES, firsts[k], counts[k]);
    if (!culling) {
        glCullFace(GL_BACK);
        glDisable(GL_CULL_FACE);
    }
}

}  // namespace

#endif  // __EMSCRIPTEN__

CasterDrawing* NewSceneCasters(const SceneData& scene) {
    CasterArrays* arrays = new (std::nothrow) CasterArrays(scene);
#ifdef __EMSCRIPTEN__
    if (arrays != nullptr) {
        if (CasterDrawing* batch = new (std::nothrow) CasterBatch(scene, arrays)) return batch;
    }
#endif
    return arrays;
}
