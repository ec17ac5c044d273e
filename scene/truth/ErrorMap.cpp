#include "scene/truth/ErrorMap.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <system_error>
#include <thread>
#include <utility>

ErrorKind ClassifyErrorPixel(const TruthSample& sample, int lightCount,
                             const unsigned char* shotRgb, const unsigned char* emptyRgb,
                             double* offsetOut) {
    if (sample.kind == TruthPixel::Outside) return ErrorKind::Outside;
    if (sample.kind == TruthPixel::Edge) return ErrorKind::NotCompared;
    double offset = 0;
    const int outcome = CompareTruthPixel(sample, lightCount, shotRgb, emptyRgb, &offset);
    if (offsetOut != nullptr) *offsetOut = offset;
    if (outcome < 0) return ErrorKind::NotCompared;
    if (outcome > 0) return ErrorKind::Matches;
    // offset = n ln(shot / empty) / ln(0.2) - m: above 0 where the shot is below the level of
    // m hidden lights. At exactly 0 the shot is that level, which matches; a mismatch there
    // can only be the tolerance's, on the dark side.
    return offset >= 0 ? ErrorKind::Darker : ErrorKind::Lighter;
}

void TintPixel(ErrorKind kind, const unsigned char* rgb, unsigned char* out) {
    const ErrorTint* tint = nullptr;
    switch (kind) {
    case ErrorKind::Darker: tint = &DarkerTint; break;
    case ErrorKind::Lighter: tint = &LighterTint; break;
    case ErrorKind::NotCompared: tint = &NeutralTint; break;
    case ErrorKind::Outside:
    case ErrorKind::Matches: break;
    }
    for (int c = 0; c < 3; ++c) {
        out[c] = tint == nullptr
                     ? rgb[c]
                     : static_cast<unsigned char>(
                           (rgb[c] * tint->keepsOf256 + tint->rgb[c] * (256 - tint->keepsOf256) +
                            128) >> 8);
    }
}

ErrorFigure TintErrorMap(const ShadowTruth& truth, const unsigned char* shotRgb,
                         const unsigned char* emptyRgb, int x0, int x1, unsigned char* map) {
    ErrorFigure figure;
    x0 = std::clamp(x0, 0, truth.width);
    x1 = std::clamp(x1, x0, truth.width);
    for (int y = 0; y < truth.height; ++y) {
        for (int x = x0; x < x1; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * truth.width + x;
            const TruthSample& sample = truth.pixels[i];
            const unsigned char* shot = shotRgb + 3 * i;
            const unsigned char* empty = emptyRgb + 3 * i;
            double offset = 0;
            const ErrorKind kind =
                ClassifyErrorPixel(sample, truth.lightCount, shot, empty, &offset);
            TintPixel(kind, shot, map + 3 * i);
            if (sample.kind != TruthPixel::Interior) {
                if (kind == ErrorKind::NotCompared) ++figure.notCompared;
                continue;
            }
            TruthComparison& c = figure.comparison;
            ++c.interior;
            if (kind == ErrorKind::NotCompared) {
                ++c.dark;
                ++figure.notCompared;
                continue;
            }
            ++c.compared;
            c.worstOffset = std::max(c.worstOffset, std::fabs(offset));
            if (kind == ErrorKind::Darker) ++figure.darker;
            if (kind == ErrorKind::Lighter) ++figure.lighter;
            if (kind != ErrorKind::Matches) ++c.mismatched;
        }
    }
    return figure;
}

// --- The cast in two parts ------------------------------------------------------------------

struct TruthCast::Job {
    TruthScene scenes[Parts];
    TruthView views[Parts];
    ShadowTruth results[Parts];
    int width = 0, height = 0, split = 0, excluded = 0;
    int parts = Parts;             // 1 for a view too small to divide
    bool threads = false;
    int nextPart = 0;              // without threads: the part CastNextPart casts
    std::atomic<int> done{0};      // parts finished; their results are complete once counted

    void Cast(int part) {
        results[part] = CastShadowTruth(scenes[part], views[part]);
        done.fetch_add(1, std::memory_order_release);
    }
};

TruthCast::TruthCast() = default;
TruthCast::~TruthCast() = default;

bool TruthCast::Start(const TruthScene& scene, const TruthView& view, bool threads) {
    auto job = std::make_shared<Job>();
    job->width = std::max(view.width, 0);
    job->height = std::max(view.height, 0);
    job->excluded = std::clamp(view.topRowsExcluded, 0, job->height);
    job->split = SplitRow(job->height);
    if (job->height < 4) {
        // Too few rows to divide: the first part is the whole view, the second has nothing.
        job->parts = 1;
        job->split = job->height;
        job->scenes[0] = scene;
        job->views[0] = view;
        job->views[0].topRowsExcluded = 0;
        job->done.store(1, std::memory_order_relaxed);  // the empty second part
    } else {
        // The lower part: its rows and one more, the rows above that left out.
        job->scenes[0] = scene;
        job->views[0] = view;
        job->views[0].topRowsExcluded = job->height - (job->split + 1);
        // The upper part, upside down: its bottom row is the view's top row; its rows from the
        // top down to one below the split.
        job->scenes[1] = scene;
        job->scenes[1].up = {-scene.up.x, -scene.up.y, -scene.up.z};
        job->scenes[1].right = {-scene.right.x, -scene.right.y, -scene.right.z};
        job->views[1] = view;
        job->views[1].topRowsExcluded = job->split - 1;
    }
    job_ = job;
    job->threads = threads;
    if (!threads) return false;
    // A thread that cannot start leaves its part, and those after it, to CastNextPart.
    int started = 0;
    for (int part = 0; part < Parts; ++part) {
        if (part >= job->parts) break;
        try {
            std::thread([job, part] { job->Cast(part); }).detach();
            ++started;
        } catch (const std::system_error&) {
            break;
        }
    }
    job->nextPart = started;
    job->threads = started == job->parts;
    return job->threads;
}

bool TruthCast::CastNextPart() {
    if (!job_ || job_->threads || job_->nextPart >= job_->parts) return false;
    job_->Cast(job_->nextPart++);
    return true;
}

int TruthCast::PartsDone() const {
    return job_ ? job_->done.load(std::memory_order_acquire) : 0;
}

ShadowTruth TruthCast::Take() {
    ShadowTruth truth;
    if (!Done()) return truth;
    const std::shared_ptr<Job> job = std::move(job_);
    const int width = job->width, height = job->height;
    truth.width = width;
    truth.height = height;
    truth.lightCount = job->results[0].lightCount;
    truth.pixels.assign(static_cast<std::size_t>(width) * height, TruthSample{});
    const ShadowTruth& lower = job->results[0];
    const ShadowTruth& upper = job->results[1];
    const int compared = height - job->excluded;
    for (int y = 0; y < std::min(job->split, compared); ++y)
        for (int x = 0; x < width; ++x)
            truth.pixels[static_cast<std::size_t>(y) * width + x] = lower.At(x, y);
    if (job->parts == Parts) {
        // Pixel (x, y) of the view is pixel (width - 1 - x, height - 1 - y) upside down.
        for (int y = job->split; y < compared; ++y)
            for (int x = 0; x < width; ++x)
                truth.pixels[static_cast<std::size_t>(y) * width + x] =
                    upper.At(width - 1 - x, height - 1 - y);
    }
    return truth;
}
