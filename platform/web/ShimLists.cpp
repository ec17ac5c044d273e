/*
 * Hands out list names by counting up from 1, which leaves 0 free to mean that nothing is being
 * recorded, and files each call under the name given to Begin.
 */
#include "platform/web/ShimLists.h"

namespace glshim {

unsigned DisplayLists::Generate(int range) {
    if (range <= 0) return 0;
    const unsigned first = next_;
    next_ += static_cast<unsigned>(range);
    return first;
}

void DisplayLists::Begin(unsigned list, bool execute) {
    recording_ = list;
    execute_ = execute;
    // Indexing creates the entry, so a list begun and left empty exists, while a name merely
    // generated does not.
    lists_[list].clear();
}

bool DisplayLists::Take(const Call& call) {
    if (recording_ == 0) return true;
    lists_[recording_].push_back(call);
    return execute_;
}

void DisplayLists::Delete(unsigned list, int range) {
    for (int i = 0; i < range; ++i) lists_.erase(list + static_cast<unsigned>(i));
}

}  // namespace glshim
