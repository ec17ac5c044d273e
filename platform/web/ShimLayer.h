// The browser GL layer's state machine: every OpenGL 1.1 call of GlShim.h that keeps state or
// draws comes here, in a Layer that has no GL context of its own. What it draws goes out to a
// Sink as blocks of finished vertices (lit or not, quads split, outlines made) with the few
// state changes that the context keeps itself; the questions it has for the context (the
// modelview and projection matrices, the face culling) go to the sink as well. In the browser the sink is
// ShimContextSink over Emscripten's GL emulation; the desktop tests give it Mesa, or a sink
// that records.
//
// What it takes (GlShim.h lists the calls by name):
//   - Immediate mode: glBegin/glEnd of every primitive, glVertex, glNormal, glTexCoord (2),
//     glColor, glTranslatef, glRectf. A block goes to the sink at glEnd as one primitive of
//     vertices that each carry a colour (lit or the current one), a texture coordinate and a
//     position. GL_QUADS go out as GL_TRIANGLES, split as Mesa (the desktop program's
//     driver) splits the program's quads, since where the colour differs between the corners
//     the diagonal decides the colour inside. Mesa splits all the quads of one of its draws
//     alike: along their 0-2 diagonal when the draw lies wholly inside the view, along 1-3
//     when a vertex of it lies beyond. A glDrawArrays is one draw, and the layer splits its
//     quads so. Immediate-mode blocks Mesa gathers into one draw until the state changes,
//     which the layer cannot follow (it does not see glBindTexture, nor the blocks still to
//     come): it splits them along 1-3, as Mesa splits the program's lit immediate-mode quads,
//     the room's surfaces (the back wall shares its draw with the side walls, which reach
//     beyond the view from anywhere in the room). An unfinished primitive is left out.
//   - Display lists (ShimLists.h) of exactly the immediate-mode calls above. The blocks of one
//     glCallLists (a line of text: a quad and a glTranslatef a character) go out as one block,
//     each block's vertices moved by the translations before it in the run, and the run's
//     translation after it: the same vertices where the context places them, one draw
//     instead of one a character.
//   - Vertex arrays: positions of 2 or 3 floats, normals of 3, texture coordinates of 2, any
//     stride. Unlit and filled they go to the context as they are (Sink::DrawArrays); lit,
//     outlined or redirected (below), the layer reads them and draws them as it draws
//     immediate mode. A colour array counts for nothing under lighting; outlined unlit arrays
//     take the current colour.
//   - Redirection: while a BlockTarget is given, the finished blocks go to it instead of the
//     sink, for a pass that draws them with a shader of its own.
//   - Lighting, per vertex, as OpenGL 1.1 defines it (ShimLighting.h): GL_LIGHTING, GL_LIGHT0
//     to GL_LIGHT7, GL_NORMALIZE, the lights, the light model and the front material; normals
//     through the inverse transpose of the modelview matrix of the glBegin (or glDrawArrays),
//     light positions through the one of their glLightfv. The context never lights anything.
//   - GL_TEXTURE_2D (kept, and passed on), the capabilities WebGL has (passed on), glIsEnabled
//     of the lighting state and of GL_TEXTURE_2D; the current colour and the polygon mode
//     asked with glGetFloatv and glGetIntegerv.
//   - glPolygonMode of GL_FRONT_AND_BACK, GL_FILL or GL_LINE: while GL_LINE, the polygons of
//     immediate mode, display lists and arrays go out as GL_LINES, the edges OpenGL outlines
//     (a quad's four sides, not its diagonal). glPushAttrib/glPopAttrib of GL_POLYGON_BIT:
//     the polygon mode, and the context's face culling, culled face and front face.
//   - glShadeModel(GL_SMOOTH), the only mode WebGL interpolates.
// What it does not take is named once to Sink::LeftOut and not run: colour material, two-sided
// lighting, spot lights, attenuation, GL_RESCALE_NORMAL and every other capability, flat
// shading, the polygon mode of one face or GL_POINT, arrays of other types or sizes, calls that
// a display list cannot hold while one is being made.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "platform/web/ShimLighting.h"
#include "platform/web/ShimLists.h"

namespace glshim {

// A vertex as the layer hands it on: its final colour, its texture coordinate, its position
// in object coordinates (the context's matrices place it).
struct SentVertex {
    Rgba colour;
    float s = 0, t = 0;
    float x = 0, y = 0, z = 0;
};

// The context's share of the polygon attributes: face culling, the culled face, the winding of
// the front face.
struct CullState {
    bool cull = false;
    unsigned cullFace = 0x0405;   // GL_BACK
    unsigned frontFace = 0x0901;  // GL_CCW
};

class Sink {
public:
    virtual ~Sink() = default;

    // One primitive's vertices: GL_POINTS, GL_LINES, GL_LINE_STRIP, GL_LINE_LOOP,
    // GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, GL_QUAD_STRIP or GL_POLYGON (never
    // GL_QUADS); never empty.
    virtual void Draw(unsigned mode, const std::vector<SentVertex>& vertices) = 0;
    // The context's own arrays, as they are: unlit, filled.
    virtual void DrawArrays(unsigned mode, int first, int count) = 0;
    // The colour the context gives the vertices of its own arrays.
    virtual void Colour(const Rgba& colour) = 0;
    virtual void Translate(float x, float y, float z) = 0;
    // A capability the context keeps itself: GL_TEXTURE_2D and what WebGL has.
    virtual void Capability(unsigned cap, bool on) = 0;
    // The client arrays, as the program sets them.
    virtual void ClientState(unsigned array, bool on) = 0;
    virtual void Pointer(unsigned array, int size, unsigned type, int stride,
                         const void* pointer) = 0;
    virtual CullState Cull() = 0;
    virtual void SetCull(const CullState& state) = 0;
    // The current modelview and projection matrices, column-major.
    virtual void Modelview(float matrix[16]) = 0;
    virtual void Projection(float matrix[16]) = 0;
    // What the layer leaves out, in a few words; once for each kind.
    virtual void LeftOut(const std::string& what) = 0;
};

// Takes the finished blocks in place of the sink while the layer is redirected to it
// (Layer::RedirectBlocks): a pass of the page's own that draws them with a shader of its own
// (the cube shadow maps' lit room), the layer's lighting and all.
class BlockTarget {
public:
    virtual ~BlockTarget() = default;
    // As Sink::Draw.
    virtual void Draw(unsigned mode, const std::vector<SentVertex>& vertices) = 0;
};

class Layer {
public:
    explicit Layer(Sink& sink) : sink_(sink) {}
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    // Display lists.
    unsigned GenLists(int range) { return lists_.Generate(range); }
    void NewList(unsigned list, unsigned mode);
    void EndList() { lists_.End(); }
    void CallList(unsigned list);
    void CallLists(int n, unsigned type, const void* names);
    void ListBase(unsigned base);
    void DeleteLists(unsigned list, int range) { lists_.Delete(list, range); }
    bool IsList(unsigned list) const { return lists_.Exists(list); }

    // Immediate mode.
    void Begin(unsigned mode) { Submit(Call::Begin(mode)); }
    void End() { Submit(Call::End()); }
    void Vertex(float x, float y, float z) { Submit(Call::Vertex(x, y, z)); }
    void Normal(float x, float y, float z) { Submit(Call::Normal(x, y, z)); }
    void TexCoord(float s, float t) { Submit(Call::TexCoord(s, t)); }
    void Colour(float r, float g, float b, float a) { Submit(Call::Color(r, g, b, a)); }
    void Translate(float x, float y, float z) { Submit(Call::Translate(x, y, z)); }
    void Rect(float x0, float y0, float x1, float y1);

    // Capabilities: true from IsEnabled when the layer keeps the capability, with its state.
    void Enable(unsigned cap) { SetCapability(cap, true); }
    void Disable(unsigned cap) { SetCapability(cap, false); }
    bool IsEnabled(unsigned cap, bool& on) const;
    // The state queries it answers itself (glGetFloatv, glGetIntegerv): GL_CURRENT_COLOR
    // (four values) and GL_POLYGON_MODE (two, GL_FILL or GL_LINE). The number of values it
    // wrote, 0 for any other name.
    int Query(unsigned name, float values[4]) const;

    // Lighting: glLightfv, glLightModelfv, glMaterialfv.
    void Light(unsigned light, unsigned name, const float* values);
    void LightModel(unsigned name, const float* values);
    void Material(unsigned face, unsigned name, const float* values);

    // Polygons.
    void PolygonMode(unsigned face, unsigned mode);
    void ShadeModel(unsigned mode);
    void PushAttrib(unsigned mask);
    void PopAttrib();

    // Vertex arrays.
    void ClientState(unsigned array, bool on);
    void VertexPointer(int size, unsigned type, int stride, const void* pointer);
    void NormalPointer(unsigned type, int stride, const void* pointer);
    void TexCoordPointer(int size, unsigned type, int stride, const void* pointer);
    void DrawArrays(unsigned mode, int first, int count);

    // While a target is given, every block the layer finishes, vertex arrays included (read
    // by the layer then, as lit ones are), goes to it and not to the sink; null goes back to
    // the sink.
    void RedirectBlocks(BlockTarget* target) { redirect_ = target; }

    // A call that the layer passes on without keeping anything of it (textures, hints,
    // reading pixels): true when it is to run; while a display list is being made it is left
    // out, and named.
    bool OutsideList(const char* name);
    // Names what is left out, once for each kind.
    void LeftOut(const std::string& what);

    const Lighting& lighting() const { return lighting_; }

private:
    struct ClientArray {
        bool on = false;
        int size = 0;
        unsigned type = 0;
        int stride = 0;
        const void* pointer = nullptr;
        const float* At(std::size_t i) const;  // the floats of element i
    };

    void Submit(const Call& call);
    void Execute(const Call& call);
    void BeginBlock(unsigned mode);
    void TakeVertex(const float* position);
    void EndBlock();
    void Send(unsigned mode, const std::vector<SentVertex>& vertices);
    void FlushRun();
    void EndRun();
    void Emit(unsigned mode, const std::vector<SentVertex>& vertices);
    bool ReachesBeyondTheView(const std::vector<SentVertex>& vertices);
    void SetCapability(unsigned cap, bool on);
    void DrawArraysThroughLayer(unsigned mode, int first, int count);

    Sink& sink_;
    BlockTarget* redirect_ = nullptr;
    DisplayLists lists_;
    unsigned listBase_ = 0;
    std::set<std::string> leftOut_;

    Lighting lighting_;
    bool lightingOn_ = false;
    bool texture2D_ = false;  // of texture unit 0, the only one the program uses

    Rgba colour_{1, 1, 1, 1};
    float texCoord_[2] = {0, 0};
    float normal_[3] = {0, 0, 1};

    // The block between glBegin and glEnd: its mode, the matrices it is lit under (taken at
    // glBegin; they cannot change before glEnd), its vertices so far.
    bool insideBegin_ = false;
    unsigned blockMode_ = 0;
    bool outlining_ = false;
    bool fromArrays_ = false;  // the block is a glDrawArrays
    float modelview_[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    NormalMatrix normalMatrix_;
    std::vector<SentVertex> block_;
    std::vector<SentVertex> sent_;

    // A glCallLists being run: the translations so far, not yet sent (added to the
    // positions instead), and the blocks so far of one mode, not yet drawn.
    bool inRun_ = false;
    float runOffset_[3] = {0, 0, 0};
    unsigned runMode_ = 0;
    std::vector<SentVertex> run_;

    bool lineMode_ = false;  // glPolygonMode(GL_FRONT_AND_BACK, GL_LINE)
    struct PolygonState {
        CullState cull;
        bool lineMode;
    };
    std::vector<PolygonState> polygonStack_;

    ClientArray vertexArray_, normalArray_, texCoordArray_;
};

}  // namespace glshim
