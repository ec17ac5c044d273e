// The browser GL layer's sink over a real OpenGL 1.1 context: Emscripten's legacy GL emulation
// in the browser, Mesa in the desktop tests. Each block of the layer goes out through the
// context's immediate mode, every vertex as colour, texture coordinate and position (the one
// layout the emulation reads a block in: it takes each attribute call into one stream and
// reads the stream as vertices laid out like the first). Normals never reach the context:
// the layer's lighting is the only thing that uses them.
//
// The calls are written (glName)(...), which the browser build's macros (GlShim.h) leave
// alone, so that they reach the context's own functions there as on the desktop.
#pragma once

#include "platform/web/ShimLayer.h"

namespace glshim {

class ContextSink final : public Sink {
public:
    // The emulation keeps a vertex colour as bytes, truncating c * 255; `truncatedBytes` sends
    // colours that this truncation makes the nearest byte. Mesa keeps them as floats.
    explicit ContextSink(bool truncatedBytes) : truncatedBytes_(truncatedBytes) {}

    void Draw(unsigned mode, const std::vector<SentVertex>& vertices) override;
    void DrawArrays(unsigned mode, int first, int count) override;
    void Colour(const Rgba& colour) override;
    void Translate(float x, float y, float z) override;
    void Capability(unsigned cap, bool on) override;
    void ClientState(unsigned array, bool on) override;
    void Pointer(unsigned array, int size, unsigned type, int stride,
                 const void* pointer) override;
    CullState Cull() override;
    void SetCull(const CullState& state) override;
    void Modelview(float matrix[16]) override;
    void Projection(float matrix[16]) override;
    // One line on standard error (the page's console error).
    void LeftOut(const std::string& what) override;

private:
    bool truncatedBytes_;
};

}  // namespace glshim
