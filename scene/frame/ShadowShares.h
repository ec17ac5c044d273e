// What each half of the split view costs: the time its technique's renders from the lights
// take, in the same frames. With GL timer queries (OpenGL 3.3, GL_ARB_timer_query) the GPU's
// own time, read a few frames later without waiting for it; without them the clock around the
// renders, with the GL work finished before and after (which costs those frames a wait). The
// figures shown are the mean over the frames of the last quarter second.
#pragma once

#include <GL/gl.h>

#include <cstdint>

#include "scene/gl/GlCapabilities.h"
#include "timing/FrameTimer.h"

class ShadowShares {
public:
    static constexpr int Slots = 2;  // the left half, the right half
    static constexpr double Window = 0.25;  // seconds of frames in one mean

    ShadowShares() = default;
    ShadowShares(const ShadowShares&) = delete;
    ShadowShares& operator=(const ShadowShares&) = delete;

    // Around one technique's renders of this frame. Queries are made on first use.
    void Begin(const GlCapabilities& gl, int slot);
    void End(int slot);
    // Takes the finished queries' times; at the end of each window, the means. Once a frame.
    void Collect(double clock);
    // The last mean of the slot, else the mean so far; negative before any time came in.
    double Milliseconds(int slot) const;
    // The figures start again (a new split view).
    void Restart();
    // The query names deleted; in their context.
    void Release();
    // The query names let go without deleting them (their context has gone).
    void Forget();

private:
    static constexpr int Ring = 4;  // queries per slot in flight

    struct Slot {
        GLuint queries[Ring] = {};
        bool pending[Ring] = {};
        int next = 0;     // the query Begin takes
        int running = -1; // the one between Begin and End, or -1
        double sum = 0;   // milliseconds in this window
        int count = 0;
        double mean = -1;
        FrameTimer timer;  // without queries
    };
    void Add(Slot& slot, double milliseconds);

    Slot slots_[Slots];
    const GlCapabilities* gl_ = nullptr;  // with usable queries, else null
    bool checked_ = false;
    double windowStart_ = 0;
};
