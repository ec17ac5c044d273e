// The memory that loading may hold: one budget for everything a scene loads (its pictures,
// the textures made of them, its models), checked before memory is taken.
//
// While a LoadScope exists, what each finished load keeps (a texture's levels in the driver,
// a model's faces) stays charged until the outermost scope ends, and a load in progress may
// take only what is left. The scene opens one for its whole loading; the readers, the
// texture loaders and the model open their own, which join an open one, so a load outside
// any scope has the whole budget to itself and keeps nothing charged afterwards.
#pragma once

#include <cstdint>

constexpr std::uint64_t MaxLoadBytes = std::uint64_t{512} << 20;

class LoadScope {
public:
    LoadScope();
    ~LoadScope();
    LoadScope(const LoadScope&) = delete;
    LoadScope& operator=(const LoadScope&) = delete;
};

// What the loads of the open scope have not yet been charged; MaxLoadBytes outside a scope.
std::uint64_t LoadBytesLeft();

// Charges bytes that a load keeps: false, and nothing charged, when fewer are left. Outside
// a scope nothing stays charged.
bool ChargeLoadBytes(std::uint64_t bytes);

// Gives back bytes charged before (memory a load has let go of again).
void ReturnLoadBytes(std::uint64_t bytes);

// A number that stays the same for the loads of one outermost scope and differs from that of
// every earlier one: what the loads of one scene share is kept apart from another's.
std::uint64_t LoadScopeSerial();
