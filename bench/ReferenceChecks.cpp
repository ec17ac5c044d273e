#include "bench/ReferenceChecks.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/ReferenceFrames.h"
#include "scene/techniques/room_textures/RoomTextures.h"
#include "scene/techniques/TechniqueTable.h"
#include "scene/CasterArrays.h"
#include "scene/Scene.h"
#include "scene/SceneState.h"
#include "state/Globals.h"

namespace bench {

namespace {

// The statistics lines take the rows from 552 up; everything below them is compared.
constexpr int ComparedRows = 544;
constexpr int ExactTries = 4;

template <typename T>
Difference Compare(const std::vector<T>& a, const std::vector<T>& b) {
    Difference d;
    d.sizesMatch = a.size() == b.size();
    d.compared = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < d.compared; ++i) {
        const double delta = std::fabs(static_cast<double>(a[i]) - static_cast<double>(b[i]));
        if (delta != 0) ++d.differing;
        d.largest = std::max(d.largest, delta);
    }
    return d;
}

std::vector<float> Feedback(const Scene& scene, const CasterDrawing& casters, bool textured,
                            bool lit) {
    std::vector<float> buffer(1 << 20);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    if (textured)
        glEnable(GL_TEXTURE_2D);
    else
        glDisable(GL_TEXTURE_2D);
    if (lit)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
    casters.Draw(scene);
    const GLint values = glRenderMode(GL_RENDER);
    buffer.resize(values > 0 ? static_cast<std::size_t>(values) : 0);
    return buffer;
}

// An empty stream (nothing drawn, or the buffer overflowed) proves nothing and fails.
Difference CompareFeedback(const Scene& scene, const CasterDrawing& a, const CasterDrawing& b,
                           bool textured, bool lit) {
    const std::vector<float> first = Feedback(scene, a, textured, lit);
    const std::vector<float> second = Feedback(scene, b, textured, lit);
    Difference d = Compare(first, second);
    if (first.empty() || second.empty()) d.sizesMatch = false;
    return d;
}

}  // namespace

// Each texture at the size it has: the pass makes it smaller than shadowTextureSize when
// that does not fit the drawable.
std::vector<std::uint8_t> ReadShadowTextures(const Scene& scene) {
    return scene.roomTextures->ReadBack();
}

std::vector<std::uint8_t> ReadPicture() {
    const int rows = std::min(ComparedRows, static_cast<int>(screenHeight));
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(screenWidth) *
                                     static_cast<std::size_t>(rows) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, screenWidth, rows, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

CheckResult CheckReferenceFrames(Scene& scene, const CasterArrays& casters) {
    CheckResult result;
    const int keptSpin = spinEnabled;
    spinEnabled = 0;

    // Casters under the camera's view, as the frame draws them.
    scene.BeginPerspective();
    scene.camera->ApplyView();
    glColor4f(1, 1, 1, 1);
    const CasterDrawing& program = *scene.casters;
    result.feedbackLit = CompareFeedback(scene, program, casters, true, true);
    glColor4f(0.5f, 0.5f, 0.5f, 1);
    result.feedbackPlain = CompareFeedback(scene, program, casters, false, false);
    glColor4f(1, 1, 1, 1);

    scene.DrawFrame();
    const std::vector<std::uint8_t> textures = ReadShadowTextures(scene);
    const std::vector<std::uint8_t> picture = ReadPicture();

    // A few tries, in case a drawing is not quite repeatable; the count is reported.
    std::vector<std::uint8_t> exactTextures;
    for (result.exactTries = 1;; ++result.exactTries) {
        FrameExactOnce(scene, casters);
        exactTextures = ReadShadowTextures(scene);
        result.exactTextures = Compare(exactTextures, textures);
        result.exactPicture = Compare(ReadPicture(), picture);
        if ((result.exactTextures.Identical() && result.exactPicture.Identical()) ||
            result.exactTries == ExactTries)
            break;
    }

    FrameWithFirstPass(scene);
    const std::vector<std::uint8_t> firstTextures = ReadShadowTextures(scene);
    result.firstPassTextures = Compare(firstTextures, exactTextures);

    // The arrays alone: the first-built frame again, its casters from arrays.
    FrameWithCasterArrays(scene, casters);
    result.arrayTextures = Compare(ReadShadowTextures(scene), firstTextures);

    // The camera view over the program's own textures again, without drawing them.
    scene.DrawFrame();
    FrameWithoutShadows(scene);
    result.noShadowPicture = Compare(ReadPicture(), picture);

    spinEnabled = keptSpin;
    return result;
}

}  // namespace bench
