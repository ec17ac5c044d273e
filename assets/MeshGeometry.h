// The vertex streams of the procedural sphere and torus: positions, normals and texture
// coordinates computed on every call and handed, vertex by vertex, to a sink. The drawing
// functions in Meshes.cpp pass a sink that sends each vertex to OpenGL; tests pass one that
// records the stream. A sink provides
//     void Begin(MeshPrimitive);
//     void Vertex(const Vec3& normal, float s, float t, const Vec3& position);
//     void End();
//
// Nothing is kept between calls. The torus obtains a small working window (a few rings, its
// size set by the segment count alone) at the start of each call and releases it on return.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "math/Vec3.h"

enum class MeshPrimitive { TriangleStrip, Quads };

namespace mesh_detail {

constexpr float TwoPi = 6.2831855f;
constexpr float QuarterTurn = TwoPi / 4;

// Latitude 0 is the equator, longitude 0 lies on +z and a quarter turn on +x.
inline Vec3 SpherePoint(float radius, float cosLat, float sinLat, float cosLon, float sinLon) {
    return {radius * cosLat * sinLon, radius * sinLat, radius * cosLat * cosLon};
}

// Tube angle phi around the tube (major radius 2, tube radius 1), theta around the x axis.
inline Vec3 TorusPoint(float cosPhi, float sinPhi, float cosTheta, float sinTheta) {
    const float distance = 2 + sinPhi;
    return {-cosPhi, distance * cosTheta, distance * sinTheta};
}

inline float Fraction(long long part, long long whole) {
    return static_cast<float>(part) / static_cast<float>(whole);
}

inline void TorusRing(int j, int ringCount, int segmentCount, Vec3* ring) {
    const float phi = TwoPi * static_cast<float>(j) / static_cast<float>(ringCount);
    const float cosPhi = std::cos(phi);
    const float sinPhi = std::sin(phi);
    for (int k = 0; k < segmentCount; ++k) {
        const float theta = TwoPi * static_cast<float>(k) / static_cast<float>(segmentCount);
        ring[k] = TorusPoint(cosPhi, sinPhi, std::cos(theta), std::sin(theta));
    }
}

// Outward unit normals of the quads between ring a and the next ring b.
inline void TorusFaceNormals(const Vec3* a, const Vec3* b, int segmentCount, Vec3* strip) {
    for (int k = 0; k < segmentCount; ++k) {
        const int next = k + 1 < segmentCount ? k + 1 : 0;
        const Vec3 edge = a[next] - a[k];
        const Vec3 rung = b[k] - a[k];
        strip[k] = Normalized(Cross(edge, rung));
    }
}

// A ring between two strips: the mean of the four quads around each point, not renormalised.
inline void TorusInnerNormals(const Vec3* below, const Vec3* above, int segmentCount, Vec3* ring) {
    for (int k = 0; k < segmentCount; ++k) {
        const int previous = k > 0 ? k - 1 : segmentCount - 1;
        ring[k] = (below[previous] + below[k] + above[previous] + above[k]) * 0.25f;
    }
}

// A seam ring, with quads on one side only: the two quads and a fixed (0, 0, -1).
inline void TorusSeamNormals(const Vec3* strip, int segmentCount, Vec3* ring) {
    for (int k = 0; k < segmentCount; ++k) {
        const int previous = k > 0 ? k - 1 : segmentCount - 1;
        ring[k] = (strip[previous] + strip[k] + Vec3{0, 0, -1}) * 0.33333334f;
    }
}

// Quad k joins points k and k + 1 of rings a and b; the closing point 0 takes s = 0.
template <typename Sink>
inline void TorusStrip(const Vec3* a, const Vec3* b, const Vec3* normalsA, const Vec3* normalsB,
                       float tA, float tB, const float* s, int segmentCount, Sink& sink) {
    for (int k = 0; k < segmentCount; ++k) {
        const int next = k + 1 < segmentCount ? k + 1 : 0;
        const float sNext = k + 1 < segmentCount ? s[next] : 0.0f;
        sink.Vertex(normalsA[next], sNext, tA, a[next]);
        sink.Vertex(normalsB[next], sNext, tB, b[next]);
        sink.Vertex(normalsB[k], s[k], tB, b[k]);
        sink.Vertex(normalsA[k], s[k], tA, a[k]);
    }
}

template <typename T>
inline void RotateLeft(T& first, T& second) {
    T kept = first;
    first = second;
    second = kept;
}

template <typename T>
inline void RotateLeft(T& first, T& second, T& third) {
    T kept = first;
    first = second;
    second = third;
    third = kept;
}

struct FreeMemory {
    void operator()(void* memory) const { std::free(memory); }
};

}  // namespace mesh_detail

// 2 x hemisphereBands triangle strips of latitude bands from the bottom pole up, each with
// longitudeSteps + 1 columns of a lower and an upper vertex (the last column repeats the
// first at 360 degrees). Nothing when hemisphereBands <= 0; longitudeSteps <= 0 leaves only
// the longitude-0 column.
template <typename Sink>
inline void EmitSphere(float radius, int hemisphereBands, int longitudeSteps, Sink& sink) {
    using namespace mesh_detail;
    if (hemisphereBands <= 0) return;
    const long long halfBands = hemisphereBands;
    const long long bands = 2 * halfBands;
    const long long columns = longitudeSteps > 0 ? longitudeSteps : 0;
    const float bandAngle = QuarterTurn / static_cast<float>(halfBands);

    for (long long b = 0; b < bands; ++b) {
        const float lat0 = static_cast<float>(b - halfBands) * QuarterTurn /
                           static_cast<float>(halfBands);
        const float lat1 = lat0 + bandAngle;
        const float cosLat0 = std::cos(lat0), sinLat0 = std::sin(lat0);
        const float cosLat1 = std::cos(lat1), sinLat1 = std::sin(lat1);
        const float t0 = Fraction(b, bands);
        const float t1 = Fraction(b + 1, bands);

        sink.Begin(MeshPrimitive::TriangleStrip);
        for (long long j = 0; j <= columns; ++j) {
            const float s = columns > 0 ? Fraction(j, columns) : 0.0f;
            const float lon =
                columns > 0 ? TwoPi * static_cast<float>(j) / static_cast<float>(columns) : 0.0f;
            const float cosLon = std::cos(lon), sinLon = std::sin(lon);
            const Vec3 lower = SpherePoint(radius, cosLat0, sinLat0, cosLon, sinLon);
            const Vec3 upper = SpherePoint(radius, cosLat1, sinLat1, cosLon, sinLon);
            sink.Vertex(Normalized(lower), s, t0, lower);
            sink.Vertex(Normalized(upper), s, t1, upper);
        }
        sink.End();
    }
}

// One Quads batch of ringCount x segmentCount quads: strip j joins ring j and ring j + 1 of
// the tube, ring ringCount being computed at a full turn. Works through a rolling window of
// three position rings, two face-normal strips and two vertex-normal rings. Emits nothing and
// returns false when either count is below 2 or the window cannot be obtained.
template <typename Sink>
inline bool EmitTorus(int ringCount, int segmentCount, Sink& sink) {
    using namespace mesh_detail;
    if (ringCount < 2 || segmentCount < 2) return false;

    const std::size_t n = static_cast<std::size_t>(segmentCount);
    constexpr std::size_t BytesPerPoint = 7 * sizeof(Vec3) + sizeof(float);
    if (n > SIZE_MAX / BytesPerPoint) return false;
    const std::unique_ptr<void, FreeMemory> storage(std::malloc(n * BytesPerPoint));
    if (!storage) return false;

    unsigned char* const bytes = static_cast<unsigned char*>(storage.get());
    Vec3* next = reinterpret_cast<Vec3*>(bytes);
    auto take = [&next, n] {
        Vec3* ring = next;
        next += n;
        return ring;
    };
    Vec3* position[3] = {take(), take(), take()};  // rings j, j + 1, j + 2
    Vec3* face[2] = {take(), take()};              // strips j, j + 1
    Vec3* normal[2] = {take(), take()};            // rings j, j + 1
    float* const s = reinterpret_cast<float*>(bytes + 7 * n * sizeof(Vec3));

    for (int k = 0; k < segmentCount; ++k) s[k] = 1.0f - Fraction(k, segmentCount);
    auto t = [ringCount](int j) { return 1.0f - Fraction(j, ringCount); };

    TorusRing(0, ringCount, segmentCount, position[0]);
    TorusRing(1, ringCount, segmentCount, position[1]);
    TorusRing(2, ringCount, segmentCount, position[2]);
    TorusFaceNormals(position[0], position[1], segmentCount, face[0]);
    TorusFaceNormals(position[1], position[2], segmentCount, face[1]);
    TorusSeamNormals(face[0], segmentCount, normal[0]);
    TorusInnerNormals(face[0], face[1], segmentCount, normal[1]);

    sink.Begin(MeshPrimitive::Quads);
    TorusStrip(position[0], position[1], normal[0], normal[1], t(0), t(1), s, segmentCount, sink);

    for (int j = 1; j <= ringCount - 2; ++j) {
        RotateLeft(position[0], position[1], position[2]);
        RotateLeft(face[0], face[1]);
        RotateLeft(normal[0], normal[1]);
        TorusRing(j + 2, ringCount, segmentCount, position[2]);
        TorusFaceNormals(position[1], position[2], segmentCount, face[1]);
        TorusInnerNormals(face[0], face[1], segmentCount, normal[1]);
        TorusStrip(position[0], position[1], normal[0], normal[1], t(j), t(j + 1), s,
                   segmentCount, sink);
    }

    // The window now holds rings R - 2, R - 1, R and strips R - 2, R - 1; ring R's normals
    // take the place of ring R - 2's.
    TorusSeamNormals(face[1], segmentCount, normal[0]);
    TorusStrip(position[1], position[2], normal[1], normal[0], t(ringCount - 1), t(ringCount), s,
               segmentCount, sink);
    sink.End();
    return true;
}
