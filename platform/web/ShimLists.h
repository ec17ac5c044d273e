// The browser GL layer's display lists, as plain data: every immediate-mode call the layer
// takes (GlShim.h names them) becomes one Call, which runs at once or, between glNewList and
// glEndList, is kept in the list being made, to be run again by glCallLists. Both paths go
// through the same Call, so whatever can be drawn can be recorded. No GL context is needed.
#pragma once

#include <map>
#include <vector>

namespace glshim {

struct Call {
    enum class Kind { Begin, End, Vertex, Normal, Color, TexCoord, Translate };
    Kind kind;
    unsigned mode = 0;         // of Begin
    float v[4] = {0, 0, 0, 1};  // x y z, r g b a, s t, as the kind has them

    static Call Begin(unsigned mode) { return {Kind::Begin, mode}; }
    static Call End() { return {Kind::End}; }
    static Call Vertex(float x, float y, float z) { return {Kind::Vertex, 0, {x, y, z, 1}}; }
    static Call Normal(float x, float y, float z) { return {Kind::Normal, 0, {x, y, z, 0}}; }
    static Call Color(float r, float g, float b, float a) { return {Kind::Color, 0, {r, g, b, a}}; }
    static Call TexCoord(float s, float t) { return {Kind::TexCoord, 0, {s, t, 0, 1}}; }
    static Call Translate(float x, float y, float z) { return {Kind::Translate, 0, {x, y, z, 0}}; }
};

class DisplayLists {
public:
    // The first of `range` new consecutive names, 0 for a range below 1.
    unsigned Generate(int range);
    // Starts (or restarts, emptied) the list; `execute` for GL_COMPILE_AND_EXECUTE.
    void Begin(unsigned list, bool execute);
    void End() { recording_ = 0; }
    bool recording() const { return recording_ != 0; }

    // Keeps the call in the list being made, if any. True when it is to run now as well: no
    // list is being made, or it is made with GL_COMPILE_AND_EXECUTE.
    bool Take(const Call& call);

    // The calls of `base + offset` for each offset, in order; names without a list are passed.
    template <typename Run>
    void Replay(unsigned base, const std::vector<int>& offsets, Run&& run) const {
        for (int offset : offsets) {
            const auto found = lists_.find(base + static_cast<unsigned>(offset));
            if (found == lists_.end()) continue;
            for (const Call& call : found->second) run(call);
        }
    }

    bool Exists(unsigned list) const { return lists_.count(list) != 0; }
    void Delete(unsigned list, int range);

private:
    std::map<unsigned, std::vector<Call>> lists_;
    unsigned next_ = 1;
    unsigned recording_ = 0;  // the list being made, 0 for none
    bool execute_ = false;
};

}  // namespace glshim
