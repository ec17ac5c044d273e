// The textures of the models' layers, shared: while one scene loads (one LoadScope), a
// picture that several models name is read once and all of them draw with one texture, which
// is deleted when the last of them lets it go. A picture that could not be read is not tried
// again in the same scene, so its messages come once.
#pragma once

#include <GL/gl.h>

// As LoadTexture (TextureLoader.h): 1 and the texture in texture, or 0. Every 1 is to be
// answered by one ReleaseLayerTexture.
int AcquireLayerTexture(const char* name, GLuint& texture);
void ReleaseLayerTexture(GLuint texture);
