// The overlay's preview of the room textures (key T).
#include <GL/gl.h>

#include <algorithm>

#include "scene/Scene.h"
#include "scene/SceneState.h"
#include "scene/techniques/room_textures/RoomTextures.h"

namespace {

// The box with the margins right of it and below it, in the overlay's pixels from the view's
// top left corner.
constexpr float PreviewWidth = 550;
constexpr float PreviewHeight = 600;

}  // namespace

void Scene::DrawTexturePreview() { DrawTexturePreview(WholeView()); }

// The shadow textures as an unfolded box: back wall in the middle, the others on its sides;
// in a view too small for it, scaled down about the view's top left corner, whole.
void Scene::DrawTexturePreview(const View& view) {
    const float scale = std::min({1.0f, static_cast<float>(view.width) / PreviewWidth,
                                  static_cast<float>(view.height) / PreviewHeight});
    const GLfloat top = static_cast<GLfloat>(screenHeight);
    for (const ShadowedSurface& shadowed : ShadowedSurfaces) {
        glBindTexture(GL_TEXTURE_2D, roomTextures->textures[shadowed.shadowTexture]);
        glLoadIdentity();
        if (scale < 1) {
            glTranslatef(0, top, 0);
            glScalef(scale, scale, 1);
            glTranslatef(0, -top, 0);
        }
        glTranslatef(static_cast<GLfloat>(shadowed.previewX),
                     static_cast<GLfloat>(shadowed.previewY), 0);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2i(0, 0);
        glTexCoord2f(1, 0);
        glVertex2i(150, 0);
        glTexCoord2f(1, 1);
        glVertex2i(150, 150);
        glTexCoord2f(0, 1);
        glVertex2i(0, 150);
        glEnd();
    }
}
