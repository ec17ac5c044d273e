// Quantiles of a series of frame times, shared by the benchmark program and the program's own
// benchmark mode.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// The p-quantile (0 <= p <= 1) of samples sorted in increasing order, by linear interpolation
// between neighbouring samples; 0 for an empty series.
inline double SortedQuantile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    const double position = p * static_cast<double>(sorted.size() - 1);
    const std::size_t below = static_cast<std::size_t>(position);
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    const double fraction = position - static_cast<double>(below);
    return sorted[below] + fraction * (sorted[above] - sorted[below]);
}
