/*
 * Times each slot's work between Begin and End, with a ring of GPU queries where the context has
 * them, else with glFinish and a timer. End only marks a query as pending; Collect later adds
 * finished results to the slot's sum and, once per window, turns the sums into the means that
 * Milliseconds prefers. The way of timing is settled at the first Begin and holds until Forget.
 */
#include "scene/frame/ShadowShares.h"

namespace {

constexpr GLenum TimeElapsed = 0x88BF;          // GL_TIME_ELAPSED
constexpr GLenum QueryResult = 0x8866;          // GL_QUERY_RESULT
constexpr GLenum QueryResultAvailable = 0x8867; // GL_QUERY_RESULT_AVAILABLE

}  // namespace

void ShadowShares::Begin(const GlCapabilities& gl, int slotIndex) {
    if (slotIndex < 0 || slotIndex >= Slots) return;
    if (!checked_) {
        checked_ = true;
        // The address is kept, so the capabilities must stay alive until Release or Forget. A
        // missing query function leads to the timer as well.
        if (gl.hasTimerQuery && gl.missingTimerQuery.empty()) gl_ = &gl;
    }
    Slot& slot = slots_[slotIndex];
    if (gl_ == nullptr) {
        // Earlier GL work is finished first, or its time would count towards this slot.
        glFinish();
        slot.timer.Restart();
        slot.running = 0;
        return;
    }
    // Every query of the ring still on its way: this frame goes unmeasured.
    if (slot.pending[slot.next]) return;
    if (slot.queries[slot.next] == 0) gl_->genQueries(1, &slot.queries[slot.next]);
    // GL allows one elapsed-time query at a time, so the slots' Begin and End pairs must follow
    // one another, not nest.
    gl_->beginQuery(TimeElapsed, slot.queries[slot.next]);
    slot.running = slot.next;
}

void ShadowShares::End(int slotIndex) {
    if (slotIndex < 0 || slotIndex >= Slots) return;
    Slot& slot = slots_[slotIndex];
    if (slot.running < 0) return;
    if (gl_ == nullptr) {
        glFinish();
        Add(slot, slot.timer.Elapsed() * 1000);
    } else {
        gl_->endQuery(TimeElapsed);
        slot.pending[slot.running] = true;
        slot.next = (slot.running + 1) % Ring;
    }
    slot.running = -1;
}

void ShadowShares::Add(Slot& slot, double milliseconds) {
    slot.sum += milliseconds;
    slot.count += 1;
}

void ShadowShares::Collect(double clock) {
    for (Slot& slot : slots_) {
        if (gl_ == nullptr) break;
        // Oldest first: the query after the one Begin takes next.
        for (int k = 0; k < Ring; ++k) {
            const int i = (slot.next + k) % Ring;
            if (!slot.pending[i]) continue;
            std::uint64_t available = 0;
            gl_->getQueryObjectui64v(slot.queries[i], QueryResultAvailable, &available);
            if (available == 0) break;  // and every later one
            std::uint64_t nanoseconds = 0;
            gl_->getQueryObjectui64v(slot.queries[i], QueryResult, &nanoseconds);
            slot.pending[i] = false;
            Add(slot, static_cast<double>(nanoseconds) / 1e6);
        }
    }
    // A clock that has gone back also closes the window, which would otherwise stay open until the
    // old time came round again. A slot without samples keeps its last mean.
    if (clock < windowStart_ || clock - windowStart_ >= Window) {
        windowStart_ = clock;
        for (Slot& slot : slots_) {
            if (slot.count == 0) continue;
            slot.mean = slot.sum / slot.count;
            slot.sum = 0;
            slot.count = 0;
        }
    }
}

double ShadowShares::Milliseconds(int slotIndex) const {
    if (slotIndex < 0 || slotIndex >= Slots) return -1;
    const Slot& slot = slots_[slotIndex];
    if (slot.mean >= 0) return slot.mean;
    return slot.count > 0 ? slot.sum / slot.count : -1;
}

void ShadowShares::Restart() {
    for (Slot& slot : slots_) {
        slot.sum = 0;
        slot.count = 0;
        slot.mean = -1;
    }
}

void ShadowShares::Release() {
    for (Slot& slot : slots_)
        for (GLuint& query : slot.queries)
            if (query != 0 && gl_ != nullptr) gl_->deleteQueries(1, &query);
    Forget();
}

void ShadowShares::Forget() {
    for (Slot& slot : slots_) {
        for (int i = 0; i < Ring; ++i) {
            slot.queries[i] = 0;
            slot.pending[i] = false;
        }
        slot.next = 0;
        slot.running = -1;
    }
    Restart();
    // The next Begin then examines the capabilities it is given, as a new context may differ.
    gl_ = nullptr;
    checked_ = false;
}
