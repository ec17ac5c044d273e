// The overlay's preview of the room textures (key T).
#include <GL/gl.h>

#include "scene/techniques/room_textures/RoomTextures.h"
#include "scene/Scene.h"
#include "scene/SceneState.h"

// The shadow textures as an unfolded box: back wall in the middle, the others on its sides.
void Scene::DrawTexturePreview() {
    for (const ShadowedSurface& shadowed : ShadowedSurfaces) {
        glBindTexture(GL_TEXTURE_2D, roomTextures->textures[shadowed.shadowTexture]);
        glLoadIdentity();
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
