/*
 * Turns OpenGL 1.1 calls into finished blocks of coloured vertices and hands them to a sink or a
 * redirect target. Immediate-mode calls pass through Submit, where a display list being made may
 * take them, and then Execute, which updates the current state or feeds the open block.
 * BeginBlock, TakeVertex and EndBlock must run in that order; EndBlock outlines or splits the
 * block, and Send either joins it to a glCallLists run or emits it. Vertex arrays that are lit,
 * outlined or redirected use the same three steps, so both paths share the block buffers and the
 * current normal, texture coordinate and colour.
 */
#include "platform/web/ShimLayer.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <initializer_list>

namespace glshim {

namespace {

// Pads to at least four digits; the longest 32-bit result, ten characters and the terminator, fits
// the buffer.
std::string Hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

// Points and lines answer false, so the line polygon mode leaves them as they are.
bool IsPolygonMode(unsigned mode) {
    switch (mode) {
    case GL_TRIANGLES:
    case GL_TRIANGLE_STRIP:
    case GL_TRIANGLE_FAN:
    case GL_QUADS:
    case GL_QUAD_STRIP:
    case GL_POLYGON: return true;
    default: return false;
    }
}

// Callers index the lights with cap - GL_LIGHT0, so this range check has to come first.
bool IsLight(unsigned cap) { return cap >= GL_LIGHT0 && cap < GL_LIGHT0 + LightCount; }

// What the context keeps itself: GL_TEXTURE_2D, and what WebGL has.
bool ContextHas(unsigned cap) {
    switch (cap) {
    case GL_BLEND:
    case GL_CULL_FACE:
    case GL_DEPTH_TEST:
    case GL_DITHER:
    case GL_POLYGON_OFFSET_FILL:
    case GL_SCISSOR_TEST:
    case GL_STENCIL_TEST:
    case GL_TEXTURE_2D: return true;
    default: return false;
    }
}

std::string CapabilityName(unsigned cap) {
    switch (cap) {
    case GL_COLOR_MATERIAL: return "GL_COLOR_MATERIAL";
    case 0x803A: return "GL_RESCALE_NORMAL";
    default: return Hex(cap);
    }
}

// The edges OpenGL outlines of `mode`'s polygons made of the vertices v, as pairs: a
// triangle's three sides, a quad's four, a strip's or fan's every triangle's, a polygon's loop.
void AppendOutline(unsigned mode, const std::vector<SentVertex>& v, std::vector<SentVertex>& out) {
    // The edges are appended, so the caller clears `out` first. The bounds below read i + 3 <= n
    // because n is unsigned and n - 3 would wrap for a shorter block; corners left over at the end
    // make no edges.
    const std::size_t n = v.size();
    auto loop = [&v, &out](std::initializer_list<std::size_t> corners) {
        const std::size_t* c = corners.begin();
        // Pairs each corner with the next, the remainder closing the loop: corners 0, 1, 2 give
        // the edges 0-1, 1-2 and 2-0, six vertices in all.
        for (std::size_t i = 0; i < corners.size(); ++i) {
            out.push_back(v[c[i]]);
            out.push_back(v[c[(i + 1) % corners.size()]]);
        }
    };
    switch (mode) {
    case GL_TRIANGLES:
        for (std::size_t i = 0; i + 3 <= n; i += 3) loop({i, i + 1, i + 2});
        break;
    case GL_QUADS:
        for (std::size_t i = 0; i + 4 <= n; i += 4) loop({i, i + 1, i + 2, i + 3});
        break;
    case GL_TRIANGLE_STRIP:
        // Neighbouring triangles both send the side they share: four vertices make two triangles
        // and twelve vertices, with 1-2 in each.
        for (std::size_t i = 0; i + 3 <= n; ++i) loop({i, i + 1, i + 2});
        break;
    case GL_TRIANGLE_FAN:
        // Vertex 0 is the hub of every triangle: five vertices give 0-1-2, 0-2-3 and 0-3-4.
        for (std::size_t i = 1; i + 2 <= n; ++i) loop({0, i, i + 1});
        break;
    case GL_QUAD_STRIP:
        // A strip's vertices come in pairs across it, so going round a quad swaps the last two: 0,
        // 1, 3, 2 gives the sides 0-1, 1-3, 3-2 and 2-0. Taking them in plain order would draw the
        // diagonals.
        for (std::size_t i = 0; i + 4 <= n; i += 2) loop({i, i + 1, i + 3, i + 2});
        break;
    case GL_POLYGON:
        // Two vertices would otherwise give the same edge twice, there and back.
        if (n >= 3)
            for (std::size_t i = 0; i < n; ++i) {
                out.push_back(v[i]);
                out.push_back(v[(i + 1) % n]);
            }
        break;
    default: break;
    }
}

}  // namespace

// --- Display lists ------------------------------------------------------------------------------

void Layer::NewList(unsigned list, unsigned mode) {
    // The list already being made stays open and goes on recording.
    if (lists_.recording()) {
        LeftOut("glNewList inside glNewList");
        return;
    }
    lists_.Begin(list, mode == GL_COMPILE_AND_EXECUTE);
}

void Layer::CallList(unsigned list) {
    // This is not a run: inRun_ stays false, so each translation reaches the sink at once and each
    // block is drawn by itself.
    if (OutsideList("glCallList"))
        lists_.Replay(list, {0}, [this](const Call& call) { Execute(call); });
}

void Layer::CallLists(int n, unsigned type, const void* names) {
    if (!OutsideList("glCallLists")) return;
    if (type != GL_BYTE && type != GL_UNSIGNED_BYTE) {
        LeftOut("glCallLists with names other than GL_BYTE and GL_UNSIGNED_BYTE");
        return;
    }
    // A negative count becomes zero, which leaves an empty run that draws nothing.
    std::vector<int> offsets(static_cast<std::size_t>(std::max(n, 0)));
    // The type decides the sign of a name: the byte 0xC8 is -56 as GL_BYTE and 200 as
    // GL_UNSIGNED_BYTE.
    for (std::size_t i = 0; i < offsets.size(); ++i)
        offsets[i] = type == GL_BYTE ? static_cast<const std::int8_t*>(names)[i]
                                     : static_cast<const std::uint8_t*>(names)[i];
    // Must be set before the replay, since Execute, TakeVertex and Send all look at it. With lists
    // that each draw a quad and then translate by 8 in x, the third quad's vertices are moved by
    // 16, and after three lists EndRun sends a single translation of 24.
    inRun_ = true;
    lists_.Replay(listBase_, offsets, [this](const Call& call) { Execute(call); });
    EndRun();
}

// The run's blocks drawn, and its translations given to the context.
void Layer::EndRun() {
    inRun_ = false;
    // The gathered vertices already contain the run's offsets, so they must be drawn before the
    // context's matrix takes the translation; the other order would move them twice.
    FlushRun();
    if (runOffset_[0] != 0 || runOffset_[1] != 0 || runOffset_[2] != 0)
        sink_.Translate(runOffset_[0], runOffset_[1], runOffset_[2]);
    // The next run adds up from zero again.
    std::fill(runOffset_, runOffset_ + 3, 0.0f);
}

void Layer::ListBase(unsigned base) {
    if (OutsideList("glListBase")) listBase_ = base;
}

bool Layer::OutsideList(const char* name) {
    // Besides answering, this reports the refused call, so callers only have to return on false.
    if (!lists_.recording()) return true;
    LeftOut(std::string(name) + " inside glNewList");
    return false;
}

void Layer::LeftOut(const std::string& what) {
    // The whole text is the key: the same words go out once, while another capability's name
    // counts as new.
    if (leftOut_.insert(what).second) sink_.LeftOut(what);
}

// --- Immediate mode -----------------------------------------------------------------------------

void Layer::Submit(const Call& call) {
    // Take says whether the call is to run now. A call that is only recorded leaves the current
    // colour, normal and texture coordinate untouched until its list is replayed.
    if (lists_.Take(call)) Execute(call);
}

// Runs one immediate-mode call, whether it comes from the program or from a display list.
void Layer::Execute(const Call& call) {
    const float* v = call.v;
    switch (call.kind) {
    case Call::Kind::Begin: BeginBlock(call.mode); return;
    case Call::Kind::End: EndBlock(); return;
    case Call::Kind::Vertex:
        if (insideBegin_) TakeVertex(v);  // outside glBegin/glEnd a vertex draws nothing
        return;
    // Kept as given; the normal matrix is applied when a vertex is lit.
    case Call::Kind::Normal: std::copy(v, v + 3, normal_); return;
    case Call::Kind::TexCoord: std::copy(v, v + 2, texCoord_); return;
    case Call::Kind::Color:
        // Between glBegin and glEnd the colour goes with the next vertex. Outside, it is also
        // the colour of the context's unlit arrays; while lighting is on it is kept until
        // lighting goes off.
        colour_ = {v[0], v[1], v[2], v[3]};
        if (!insideBegin_ && !lightingOn_) sink_.Colour(colour_);
        return;
    case Call::Kind::Translate:
        // Successive translations simply add up in object coordinates, so a sum can stand for them
        // until EndRun.
        if (inRun_) {
            for (int k = 0; k < 3; ++k) runOffset_[k] += v[k];
            return;
        }
        sink_.Translate(v[0], v[1], v[2]);
        return;
    }
}

void Layer::BeginBlock(unsigned mode) {
    // The open block keeps its mode and its vertices.
    if (insideBegin_) {
        LeftOut("glBegin inside glBegin");
        return;
    }
    if (lightingOn_) {
        // Read once for the whole block, and only when lit. In a run this matrix lacks the pending
        // translations, but lighting still comes out right: the positions carry the offset
        // themselves, and a translation does not affect how normals turn.
        sink_.Modelview(modelview_);
        normalMatrix_ = NormalMatrixOf(modelview_);
    }
    insideBegin_ = true;
    blockMode_ = mode;
    // Settled here for the whole block, so EndBlock goes by the polygon mode at its start.
    outlining_ = lineMode_ && IsPolygonMode(mode);
    block_.clear();
}

void Layer::TakeVertex(const float* given) {
    // In a run the translations not yet sent move the vertex instead.
    const float moved[3] = {given[0] + runOffset_[0], given[1] + runOffset_[1],
                            given[2] + runOffset_[2]};
    // Both the lighting and the vertex sent use this position, so a lit vertex in a run is lit
    // where it will appear.
    const float* position = inRun_ ? moved : given;
    SentVertex sent;
    sent.colour = lightingOn_ ? LitColour(lighting_, modelview_, normalMatrix_, position, normal_)
                              : colour_;
    sent.s = texCoord_[0];
    sent.t = texCoord_[1];
    sent.x = position[0];
    sent.y = position[1];
    sent.z = position[2];
    block_.push_back(sent);
}

void Layer::EndBlock() {
    // A glEnd without a glBegin does nothing; without this the previous block, still in block_,
    // would be drawn again.
    if (!insideBegin_) return;
    insideBegin_ = false;
    unsigned mode = blockMode_;
    // Points at whichever buffer holds the result, so a block that needs no conversion goes out
    // uncopied.
    const std::vector<SentVertex>* out = &block_;
    if (outlining_) {
        sent_.clear();
        AppendOutline(blockMode_, block_, sent_);
        mode = GL_LINES;
        out = &sent_;
    } else if (blockMode_ == GL_QUADS) {
        sent_.clear();
        // Both tables keep the quad's own winding in each triangle, so the choice of diagonal does
        // not change which face is the front.
        static constexpr std::size_t AlongOneThree[6] = {0, 1, 3, 1, 2, 3};
        static constexpr std::size_t AlongZeroTwo[6] = {0, 1, 2, 0, 2, 3};
        // The condition covers both tests, and its order matters: immediate-mode blocks settle on
        // 1-3 without asking the sink for its matrices.
        const std::size_t* corners =
            !fromArrays_ || ReachesBeyondTheView(block_) ? AlongOneThree : AlongZeroTwo;
        // Each quad becomes six vertices: ten vertices make two quads and twelve vertices, and the
        // last two are dropped.
        for (std::size_t i = 0; i + 4 <= block_.size(); i += 4)
            for (int k = 0; k < 6; ++k) sent_.push_back(block_[i + corners[k]]);
        mode = GL_TRIANGLES;
        out = &sent_;
    }
    // Conversion can leave nothing, as with a GL_QUADS block of three vertices, and the sink is
    // promised no empty block.
    if (!out->empty()) Send(mode, *out);
}

void Layer::Send(unsigned mode, const std::vector<SentVertex>& vertices) {
    // Only separate triangles and lines can be strung together; two strips or fans put end to end
    // would grow polygons between them.
    const bool joins = inRun_ && (mode == GL_TRIANGLES || mode == GL_LINES);
    // What was gathered earlier goes out before a block that cannot join it, which keeps the
    // program's drawing order.
    if (!run_.empty() && (!joins || runMode_ != mode)) FlushRun();
    if (joins) {  // separate triangles and lines join the run's
        runMode_ = mode;
        run_.insert(run_.end(), vertices.begin(), vertices.end());
    } else {
        Emit(mode, vertices);
    }
}

void Layer::FlushRun() {
    // runMode_ means something only while vertices are waiting, so an empty run must stop here.
    if (run_.empty()) return;
    Emit(runMode_, run_);
    run_.clear();
}

void Layer::Emit(unsigned mode, const std::vector<SentVertex>& vertices) {
    // The target is looked up when the block is emitted, not when it began.
    if (redirect_ != nullptr)
        redirect_->Draw(mode, vertices);
    else
        sink_.Draw(mode, vertices);
}

// Whether a vertex of the block lies outside the clip volume, under the context's matrices.
bool Layer::ReachesBeyondTheView(const std::vector<SentVertex>& vertices) {
    float m[16], p[16];
    sink_.Modelview(m);
    sink_.Projection(p);
    float pm[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float sum = 0;
            // Projection times modelview, column-major: row r of column c lies at 4 * c + r, so a
            // vertex is multiplied by the modelview first.
            for (int k = 0; k < 4; ++k) sum += p[4 * k + r] * m[4 * c + k];
            pm[4 * c + r] = sum;
        }
    for (const SentVertex& v : vertices) {
        float clip[4];
        for (int r = 0; r < 4; ++r)
            clip[r] = pm[r] * v.x + pm[4 + r] * v.y + pm[8 + r] * v.z + pm[12 + r];
        // Inside means -w <= x, y, z <= w, and a vertex exactly on a plane still counts as inside.
        // With w = 2, an x of 2 stays in and an x of 2.5 makes the whole block reach beyond.
        for (int k = 0; k < 3; ++k)
            if (clip[k] > clip[3] || clip[k] < -clip[3]) return true;
    }
    return false;
}

void Layer::Rect(float x0, float y0, float x1, float y1) {
    // Going through Submit lets a list being made record the rectangle as six ordinary calls. The
    // corners run round the edge at z = 0, as GL_QUADS needs.
    Submit(Call::Begin(GL_QUADS));
    Submit(Call::Vertex(x0, y0, 0));
    Submit(Call::Vertex(x1, y0, 0));
    Submit(Call::Vertex(x1, y1, 0));
    Submit(Call::Vertex(x0, y1, 0));
    Submit(Call::End());
}

// --- Capabilities -------------------------------------------------------------------------------

// GL_LIGHTING, the lights and GL_NORMALIZE stay with the layer: the context never lights.
void Layer::SetCapability(unsigned cap, bool on) {
    if (!OutsideList(on ? "glEnable" : "glDisable")) return;
    if (cap == GL_LIGHTING) {
        // The colour kept while lighting was on becomes the one the context's arrays take.
        if (lightingOn_ && !on && !insideBegin_) sink_.Colour(colour_);
        lightingOn_ = on;
    } else if (IsLight(cap)) {
        lighting_.lights[cap - GL_LIGHT0].on = on;
    } else if (cap == GL_NORMALIZE) {
        lighting_.normalize = on;
    } else if (ContextHas(cap)) {
        // The copy lets IsEnabled answer without asking the context.
        if (cap == GL_TEXTURE_2D) texture2D_ = on;
        sink_.Capability(cap, on);
    } else if (on) {
        // Off is where every other capability starts and stays.
        LeftOut("glEnable(" + CapabilityName(cap) + ")");
    }
}

bool Layer::IsEnabled(unsigned cap, bool& on) const {
    // When the answer is false, `on` is left as it was and the caller has to ask elsewhere.
    if (cap == GL_LIGHTING)
        on = lightingOn_;
    else if (IsLight(cap))
        on = lighting_.lights[cap - GL_LIGHT0].on;
    else if (cap == GL_NORMALIZE)
        on = lighting_.normalize;
    else if (cap == GL_TEXTURE_2D)
        on = texture2D_;
    else
        return false;
    return true;
}

int Layer::Query(unsigned name, float values[4]) const {
    // The colour is the current one as the program set it, not a lit result. Entries beyond the
    // returned count are not written.
    switch (name) {
    case GL_CURRENT_COLOR:
        values[0] = colour_.r, values[1] = colour_.g, values[2] = colour_.b, values[3] = colour_.a;
        return 4;
    case GL_POLYGON_MODE:
        values[0] = values[1] = static_cast<float>(lineMode_ ? GL_LINE : GL_FILL);
        return 2;
    default: return 0;
    }
}

// --- Lighting -----------------------------------------------------------------------------------

void Layer::Light(unsigned light, unsigned name, const float* values) {
    if (!OutsideList("glLightfv")) return;
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Only a position needs the modelview matrix, and it needs the one in force at this call;
    // other names pass the identity.
    if (name == GL_POSITION) sink_.Modelview(m);
    // A null answer means the value was taken; otherwise it is the wording to report. LightModel
    // and Material work the same way.
    if (const char* left = SetLight(lighting_, light, name, values, m)) LeftOut(left);
}

void Layer::LightModel(unsigned name, const float* values) {
    if (!OutsideList("glLightModelfv")) return;
    if (const char* left = SetLightModel(lighting_, name, values)) LeftOut(left);
}

void Layer::Material(unsigned face, unsigned name, const float* values) {
    if (!OutsideList("glMaterialfv")) return;
    if (const char* left = SetMaterial(lighting_, face, name, values)) LeftOut(left);
}

// --- Polygons -----------------------------------------------------------------------------------

// The context fills every polygon; the layer outlines them itself while the mode is GL_LINE.
// The mode is one for both faces.
void Layer::PolygonMode(unsigned face, unsigned mode) {
    if (!OutsideList("glPolygonMode")) return;
    if (face != GL_FRONT_AND_BACK) {
        LeftOut("glPolygonMode of one face");
        return;
    }
    if (mode != GL_FILL && mode != GL_LINE) {
        LeftOut("glPolygonMode other than GL_FILL and GL_LINE");
        return;
    }
    lineMode_ = mode == GL_LINE;
}

// WebGL always interpolates colours, as GL_SMOOTH does.
void Layer::ShadeModel(unsigned mode) {
    if (mode != GL_SMOOTH) LeftOut("glShadeModel(GL_FLAT)");
}

void Layer::PushAttrib(unsigned mask) {
    if (!OutsideList("glPushAttrib")) return;
    if (mask != GL_POLYGON_BIT) LeftOut("glPushAttrib of bits other than GL_POLYGON_BIT");
    // Pushed whatever the mask, because PopAttrib takes one entry off without knowing the mask;
    // skipping one would make a later pop restore the wrong state.
    polygonStack_.push_back({sink_.Cull(), lineMode_});
}

void Layer::PopAttrib() {
    if (!OutsideList("glPopAttrib") || polygonStack_.empty()) return;
    // Copied, because pop_back destroys the entry it would refer to.
    const PolygonState state = polygonStack_.back();
    polygonStack_.pop_back();
    sink_.SetCull(state.cull);
    lineMode_ = state.lineMode;
}

// --- Vertex arrays ------------------------------------------------------------------------------

const float* Layer::ClientArray::At(std::size_t i) const {
    // A stride of 0 means tightly packed: with size 3 the step is 12 bytes and element 5 starts at
    // byte 60, while a stride of 32 puts it at 160. The step assumes floats, which
    // DrawArraysThroughLayer checks before reading.
    const std::size_t step = stride != 0 ? static_cast<std::size_t>(stride)
                                         : static_cast<std::size_t>(size) * sizeof(float);
    return reinterpret_cast<const float*>(static_cast<const std::uint8_t*>(pointer) +
                                          step * i);
}

void Layer::ClientState(unsigned array, bool on) {
    switch (array) {
    case GL_VERTEX_ARRAY: vertexArray_.on = on; break;
    case GL_NORMAL_ARRAY: normalArray_.on = on; break;
    case GL_TEXTURE_COORD_ARRAY: texCoordArray_.on = on; break;
    default: break;
    }
    // Passed on for every array, even those the layer does not track, since plain draws read the
    // context's own arrays.
    sink_.ClientState(array, on);
}

void Layer::VertexPointer(int size, unsigned type, int stride, const void* pointer) {
    // Only the address is kept, so the data is read at draw time and must still be there. The on
    // flag is carried over because enabling an array and pointing it are separate calls.
    vertexArray_ = {vertexArray_.on, size, type, stride, pointer};
    sink_.Pointer(GL_VERTEX_ARRAY, size, type, stride, pointer);
}

void Layer::NormalPointer(unsigned type, int stride, const void* pointer) {
    normalArray_ = {normalArray_.on, 3, type, stride, pointer};
    sink_.Pointer(GL_NORMAL_ARRAY, 3, type, stride, pointer);
}

void Layer::TexCoordPointer(int size, unsigned type, int stride, const void* pointer) {
    texCoordArray_ = {texCoordArray_.on, size, type, stride, pointer};
    sink_.Pointer(GL_TEXTURE_COORD_ARRAY, size, type, stride, pointer);
}

void Layer::DrawArrays(unsigned mode, int first, int count) {
    // DrawArraysThroughLayer turns `first` into an unsigned index, which relies on negative values
    // being stopped here.
    if (!OutsideList("glDrawArrays") || count <= 0 || first < 0) return;
    if (lightingOn_ || (lineMode_ && IsPolygonMode(mode)) || redirect_ != nullptr)
        DrawArraysThroughLayer(mode, first, count);
    else
        sink_.DrawArrays(mode, first, count);
}

// Lit, outlined or redirected arrays, drawn as immediate mode is: each element's normal and
// texture coordinate become the current ones, as glArrayElement makes them.
void Layer::DrawArraysThroughLayer(unsigned mode, int first, int count) {
    if (!vertexArray_.on) return;
    if (vertexArray_.type != GL_FLOAT || (vertexArray_.size != 2 && vertexArray_.size != 3) ||
        (normalArray_.on && normalArray_.type != GL_FLOAT) ||
        (texCoordArray_.on && (texCoordArray_.type != GL_FLOAT || texCoordArray_.size != 2))) {
        LeftOut("lit or outlined vertex arrays other than float positions, normals and "
                "texture coordinate pairs");
        return;
    }
    // Checked here because BeginBlock would merely refuse and return: the elements would then join
    // the program's open block and EndBlock would close it early.
    if (insideBegin_) {
        LeftOut("glDrawArrays inside glBegin");
        return;
    }
    BeginBlock(mode);
    // EndBlock reads this to choose the quads' diagonal, so it is cleared only after that call.
    fromArrays_ = true;
    for (int k = 0; k < count; ++k) {
        const std::size_t i = static_cast<std::size_t>(first) + static_cast<std::size_t>(k);
        // Without an array the current normal serves every element; with one, the last element's
        // normal stays current after the draw.
        if (normalArray_.on) std::copy(normalArray_.At(i), normalArray_.At(i) + 3, normal_);
        if (texCoordArray_.on)
            std::copy(texCoordArray_.At(i), texCoordArray_.At(i) + 2, texCoord_);
        const float* v = vertexArray_.At(i);
        // Two-float positions get z = 0; reading v[2] there would run into whatever follows the
        // element.
        const float position[3] = {v[0], v[1], vertexArray_.size == 3 ? v[2] : 0};
        TakeVertex(position);
    }
    EndBlock();
    fromArrays_ = false;
}

}  // namespace glshim
