// Summaries of a series of frame times: the median and the 90th percentile, by linear
// interpolation between the sorted samples.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace bench {

// The p-quantile (0 <= p <= 1) of samples sorted in increasing order; 0 for an empty series.
inline double SortedQuantile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    const double position = p * static_cast<double>(sorted.size() - 1);
    const std::size_t below = static_cast<std::size_t>(position);
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    const double fraction = position - static_cast<double>(below);
    return sorted[below] + fraction * (sorted[above] - sorted[below]);
}

struct Summary {
    double median = 0;
    double p90 = 0;
};

// Sorts the series in place.
inline Summary Summarize(std::vector<double>& samples) {
    std::sort(samples.begin(), samples.end());
    return {SortedQuantile(samples, 0.5), SortedQuantile(samples, 0.9)};
}

}  // namespace bench
