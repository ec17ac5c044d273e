// The budget's state: the nesting depth of the open scopes and the bytes charged in the
// outermost one. Loading runs on one thread (the one whose GL context is current).
#include "assets/LoadBudget.h"

namespace {

int openScopes = 0;
std::uint64_t charged = 0;
std::uint64_t serial = 0;

}  // namespace

LoadScope::LoadScope() {
    if (openScopes++ == 0) {
        charged = 0;
        ++serial;
    }
}

LoadScope::~LoadScope() {
    if (--openScopes == 0) charged = 0;
}

std::uint64_t LoadBytesLeft() { return charged < MaxLoadBytes ? MaxLoadBytes - charged : 0; }

bool ChargeLoadBytes(std::uint64_t bytes) {
    if (bytes > LoadBytesLeft()) return false;
    if (openScopes > 0) charged += bytes;
    return true;
}

void ReturnLoadBytes(std::uint64_t bytes) { charged = bytes < charged ? charged - bytes : 0; }

std::uint64_t LoadScopeSerial() { return serial; }
