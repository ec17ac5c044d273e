// Summaries of a series of frame times: the median and the 90th percentile, by linear
// interpolation between the sorted samples. Takes the samples by value and sorts its copy.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace bench {

// The p-quantile (0 <= p <= 1) of the samples; 0 for an empty series.
inline double Quantile(std::vector<double> samples, double p) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    const double position = p * static_cast<double>(samples.size() - 1);
    const std::size_t below = static_cast<std::size_t>(position);
    const std::size_t above = std::min(below + 1, samples.size() - 1);
    const double fraction = position - static_cast<double>(below);
    return samples[below] + fraction * (samples[above] - samples[below]);
}

inline double Median(const std::vector<double>& samples) { return Quantile(samples, 0.5); }
inline double Percentile90(const std::vector<double>& samples) { return Quantile(samples, 0.9); }

}  // namespace bench
