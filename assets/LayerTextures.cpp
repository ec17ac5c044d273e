// Kept apart from TextureLoader.cpp: the DXF fuzz target links the model with a LoadTexture
// of its own and without the texture loader.
#include "assets/LayerTextures.h"

#include <cstdint>
#include <string>
#include <vector>

#include "assets/LoadBudget.h"
#include "assets/TextureLoader.h"

namespace {

struct SharedTexture {
    std::string name;
    std::uint64_t scope;  // LoadScopeSerial of the loading that read it
    GLuint texture;
    int users;            // 0 for a picture that could not be read
};

std::vector<SharedTexture> shared;

}  // namespace

int AcquireLayerTexture(const char* name, GLuint& texture) {
    const std::uint64_t scope = LoadScopeSerial();
    // Failures of earlier loadings are forgotten: the file may have been mended since.
    std::erase_if(shared, [&](const SharedTexture& s) { return s.users == 0 && s.scope != scope; });
    for (SharedTexture& s : shared) {
        if (s.scope != scope || s.name != name) continue;
        if (s.users == 0) return 0;
        ++s.users;
        texture = s.texture;
        return 1;
    }
    GLuint made = 0;
    const int loaded = LoadTexture(name, made);
    shared.push_back({name, scope, made, loaded ? 1 : 0});
    if (loaded) texture = made;
    return loaded;
}

void ReleaseLayerTexture(GLuint texture) {
    for (auto s = shared.begin(); s != shared.end(); ++s) {
        if (s->users == 0 || s->texture != texture) continue;
        if (--s->users == 0) {
            glDeleteTextures(1, &texture);
            shared.erase(s);
        }
        return;
    }
    glDeleteTextures(1, &texture);
}
