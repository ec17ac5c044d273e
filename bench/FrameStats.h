// Figures from series of frame times: the median and the 90th percentile (linear
// interpolation between the sorted samples), and a least-squares fit of how the medians
// grow with the grid's parameters.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "timing/Quantile.h"

namespace bench {

// The quantiles the program's benchmark mode reports too (timing/Quantile.h).
using ::SortedQuantile;

struct Summary {
    double median = 0;
    double p90 = 0;
};

// Sorts the series in place.
inline Summary Summarize(std::vector<double>& samples) {
    std::sort(samples.begin(), samples.end());
    return {SortedQuantile(samples, 0.5), SortedQuantile(samples, 0.9)};
}

// Least-squares coefficients c of y ~ sum_j c[j] * x[i][j], by the normal equations solved
// with partial pivoting. All zeros when the columns are linearly dependent.
template <std::size_t N>
std::array<double, N> LeastSquares(const std::vector<std::array<double, N>>& x,
                                   const std::vector<double>& y) {
    double m[N][N + 1] = {};
    for (std::size_t i = 0; i < x.size() && i < y.size(); ++i)
        for (std::size_t r = 0; r < N; ++r) {
            for (std::size_t c = 0; c < N; ++c) m[r][c] += x[i][r] * x[i][c];
            m[r][N] += x[i][r] * y[i];
        }
    std::array<double, N> result{};
    for (std::size_t k = 0; k < N; ++k) {
        std::size_t pivot = k;
        for (std::size_t r = k + 1; r < N; ++r)
            if (std::fabs(m[r][k]) > std::fabs(m[pivot][k])) pivot = r;
        if (std::fabs(m[pivot][k]) < 1e-12) return {};
        for (std::size_t c = 0; c <= N; ++c) std::swap(m[k][c], m[pivot][c]);
        for (std::size_t r = 0; r < N; ++r) {
            if (r == k) continue;
            const double f = m[r][k] / m[k][k];
            for (std::size_t c = k; c <= N; ++c) m[r][c] -= f * m[k][c];
        }
    }
    for (std::size_t k = 0; k < N; ++k) result[k] = m[k][N] / m[k][k];
    return result;
}

}  // namespace bench
