// The highest resident size of this process so far.
#pragma once

#include <cstdint>

namespace testing_support {

std::uint64_t PeakResidentBytes();

}  // namespace testing_support
