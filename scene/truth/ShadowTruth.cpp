// The ray cast behind ShadowTruth.h. Plain CPU arithmetic in double precision: a camera ray
// per pixel, a segment from a room point to each light, and triangles grouped under bounding
// spheres (each caster, then runs of consecutive triangles, which the strips keep close
// together) so that a segment tests only the few triangles it may cross.
#include "scene/truth/ShadowTruth.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <memory>

#include "scene/CasterArrays.h"
#include "scene/Casters.h"
#include "scene/SceneData.h"
#include "scene/SceneState.h"

namespace {

// The program's perspective (Scene::BeginPerspective): 45 degrees vertically, near 0.1,
// far 100; the markers' side (Scene::DrawLightMarkers); the font's rows (16 units of 600).
constexpr double FieldOfViewY = 45;
constexpr double NearPlane = 0.1;
constexpr double FarPlane = 100;
constexpr double MarkerSide = 0.15;
constexpr int StatisticsRows = 3;
constexpr double TextRowUnits = 16;
constexpr double TextSpaceHeight = 600;

// How far around a pixel's centre its first hit must hold, in pixels (ShadowTruth.h says why).
constexpr double EdgePixels = 0.05;
// In wireframe, how far from a caster's outline a pixel or a shadow texel may be drawn by it:
// a line one pixel wide reaches half a pixel to each side and past its ends; one is taken.
constexpr double OutlinePixels = 1;
constexpr double OutlineTexels = 1;

constexpr double Pi = 3.14159265358979323846;

struct D3 {
    double x = 0, y = 0, z = 0;
};

D3 operator+(D3 a, D3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D3 operator-(D3 a, D3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3 operator*(double s, D3 a) { return {s * a.x, s * a.y, s * a.z}; }
double Dot(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3 Cross(D3 a, D3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
D3 Unit(D3 a) {
    const double length = std::sqrt(Dot(a, a));
    return length > 0 ? (1 / length) * a : a;
}
D3 ToD3(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 ToVec3(D3 v) { return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)}; }

// A triangle ready for the Moller-Trumbore test: one corner and the two edges from it.
struct Triangle {
    D3 origin, edge1, edge2;
};

// The a at which origin + a * dir crosses the triangle (edges included), or a negative value
// when it does not.
double Crossing(const Triangle& tri, D3 origin, D3 dir) {
    const D3 p = Cross(dir, tri.edge2);
    const double det = Dot(tri.edge1, p);
    if (det == 0) return -1;  // parallel to the triangle's plane
    const double inverse = 1 / det;
    const D3 offset = origin - tri.origin;
    const double u = Dot(offset, p) * inverse;
    if (u < 0 || u > 1) return -1;
    const D3 q = Cross(offset, tri.edge1);
    const double v = Dot(dir, q) * inverse;
    if (v < 0 || u + v > 1) return -1;
    return Dot(tri.edge2, q) * inverse;
}

struct Sphere {
    D3 centre;
    double radius = 0;
};

// Whether origin + a * dir for a from a0 to a1 comes within the sphere.
bool Reaches(const Sphere& sphere, D3 origin, D3 dir, double a0, double a1) {
    const double length2 = Dot(dir, dir);
    double a = length2 > 0 ? Dot(sphere.centre - origin, dir) / length2 : 0;
    a = std::clamp(a, a0, a1);
    const D3 closest = origin + a * dir;
    const D3 gap = closest - sphere.centre;
    return Dot(gap, gap) <= sphere.radius * sphere.radius;
}

Sphere Bound(const std::vector<D3>& points) {
    Sphere sphere;
    if (points.empty()) return sphere;
    for (const D3& p : points) sphere.centre = sphere.centre + p;
    sphere.centre = (1.0 / static_cast<double>(points.size())) * sphere.centre;
    for (const D3& p : points) {
        const D3 gap = p - sphere.centre;
        sphere.radius = std::max(sphere.radius, std::sqrt(Dot(gap, gap)));
    }
    sphere.radius *= 1 + 1e-9;
    return sphere;
}

// Consecutive triangles of one caster under one sphere.
constexpr std::size_t ClusterSize = 16;
struct Cluster {
    Sphere bound;
    std::size_t first = 0, end = 0;
};

struct Body {
    Sphere bound;
    std::vector<Triangle> triangles;
    std::vector<Cluster> clusters;
};

Body MakeBody(const std::vector<TruthTriangle>& source) {
    Body body;
    std::vector<D3> all;
    for (std::size_t first = 0; first < source.size(); first += ClusterSize) {
        Cluster cluster;
        cluster.first = body.triangles.size();
        std::vector<D3> corners;
        for (std::size_t i = first; i < std::min(first + ClusterSize, source.size()); ++i) {
            const D3 a = ToD3(source[i].a), b = ToD3(source[i].b), c = ToD3(source[i].c);
            const D3 edge1 = b - a, edge2 = c - a;
            const D3 normal = Cross(edge1, edge2);
            if (Dot(normal, normal) == 0) continue;  // covers no pixel
            body.triangles.push_back({a, edge1, edge2});
            corners.insert(corners.end(), {a, b, c});
        }
        cluster.end = body.triangles.size();
        if (cluster.end == cluster.first) continue;
        cluster.bound = Bound(corners);
        body.clusters.push_back(cluster);
        all.insert(all.end(), corners.begin(), corners.end());
    }
    body.bound = Bound(all);
    return body;
}

// A room surface as a parallelogram: corner c0, s along c0 -> c1, t along c1 -> c2.
struct Surface {
    D3 origin, sAxis, tAxis, normal;
};

Surface MakeSurface(const Quad& quad) {
    Surface surface;
    surface.origin = ToD3(quad.c0);
    surface.sAxis = ToD3(quad.c1) - ToD3(quad.c0);
    surface.tAxis = ToD3(quad.c2) - ToD3(quad.c1);
    surface.normal = Cross(surface.sAxis, surface.tAxis);
    return surface;
}

D3 PointAt(const Surface& surface, double s, double t) {
    return surface.origin + s * surface.sAxis + t * surface.tAxis;
}

// Where origin + along * dir meets the parallelogram (edges included), and its s and t there;
// false when it misses or runs parallel.
bool MeetSurface(const Surface& surface, D3 origin, D3 dir, double& along, double& s, double& t) {
    const double rate = Dot(dir, surface.normal);
    if (rate == 0) return false;
    along = Dot(surface.origin - origin, surface.normal) / rate;
    const D3 offset = origin + along * dir - surface.origin;
    s = Dot(offset, surface.sAxis) / Dot(surface.sAxis, surface.sAxis);
    t = Dot(offset, surface.tAxis) / Dot(surface.tAxis, surface.tAxis);
    return s >= 0 && s <= 1 && t >= 0 && t <= 1;
}

// What a camera ray meets first.
struct Hit {
    enum Kind { Nothing, Caster, Marker, Room } kind = Nothing;
    int surface = -1;
    double s = 0, t = 0;

    bool SameAs(const Hit& other) const { return kind == other.kind && surface == other.surface; }
};

class RayCaster {
public:
    explicit RayCaster(const TruthScene& scene) : wireframe_(scene.wireframe) {
        for (const std::vector<TruthTriangle>& caster : scene.casters) {
            Body body = MakeBody(caster);
            if (!body.triangles.empty()) bodies_.push_back(std::move(body));
        }
        for (Vec3 light : scene.lights) lights_.push_back(ToD3(light));
        lights_.resize(std::min<std::size_t>(lights_.size(), MaxTruthLights));
        for (const Quad& quad : roomSurfaces) surfaces_.push_back(MakeSurface(quad));
        const D3 R = MarkerSide * ToD3(scene.right), U = MarkerSide * ToD3(scene.up);
        for (Vec3 centre : scene.markers) {
            const D3 corner = ToD3(centre) - 0.5 * R - 0.5 * U;
            markers_.push_back({corner, R, U, Cross(R, U)});
        }
    }

    std::uint32_t Blocked(D3 point) const {
        std::uint32_t blocked = 0;
        for (std::size_t i = 0; i < lights_.size(); ++i)
            if (Crosses(point, lights_[i] - point)) blocked |= 1u << i;
        return blocked;
    }

    // The blocked set at the point, and whether the texels the linear filter may mix there
    // agree with it: those whose centres lie within one texel of the point along each axis,
    // or within one texel and TexelRounding of it (so three along an axis where the point
    // lies within TexelRounding of a centre), clamped to the surface's outermost texels as
    // clamp-to-edge wrapping reads them. Each of them must also be steady: the same set
    // within TexelRounding of its centre (TexelSteady).
    TruthSample Classify(int surface, double s, double t, int texels) const {
        const Surface& quad = surfaces_[surface];
        const std::uint32_t centre = Blocked(PointAt(quad, s, t));
        TruthSample sample;
        sample.kind = TruthPixel::Interior;
        sample.surface = static_cast<signed char>(surface);
        sample.shaded = static_cast<unsigned char>(std::popcount(centre));
        const int side = std::max(texels, 1);
        const double u = s * side - 0.5, v = t * side - 0.5;  // in texel centres
        const int i0 = static_cast<int>(std::floor(u - TexelRounding));
        const int i1 = static_cast<int>(std::floor(u + TexelRounding)) + 1;
        const int j0 = static_cast<int>(std::floor(v - TexelRounding));
        const int j1 = static_cast<int>(std::floor(v + TexelRounding)) + 1;
        // In wireframe only a point that every light reaches, far from every outline, is told.
        if (wireframe_ && centre != 0) {
            sample.kind = TruthPixel::Edge;
            return sample;
        }
        // The centres first: most edge pixels are found without the steadiness's rays.
        for (int pass = 0; pass < 2; ++pass) {
            for (int j = j0; j <= j1; ++j) {
                for (int i = i0; i <= i1; ++i) {
                    const int ci = std::clamp(i, 0, side - 1), cj = std::clamp(j, 0, side - 1);
                    const bool agrees = pass == 0   ? TexelBlocked(surface, side, ci, cj) == centre
                                        : wireframe_ ? TexelClearOfOutlines(surface, side, ci, cj)
                                                     : TexelSteady(surface, side, ci, cj);
                    if (!agrees) {
                        sample.kind = TruthPixel::Edge;
                        return sample;
                    }
                }
            }
        }
        return sample;
    }

    // The first thing along origin + a * dir between the depths near and far along
    // `forward`. Each part is drawn after the one before with a less-or-equal depth test:
    // the room wins a tie with a caster, a marker with the room.
    Hit First(D3 origin, D3 dir, D3 forward) const {
        const double perDepth = Dot(dir, forward);
        if (!(perDepth > 0)) return {};
        const double nearA = NearPlane / perDepth, farA = FarPlane / perDepth;
        Hit hit;
        double nearest = farA;
        for (const Body& body : bodies_) {
            if (!Reaches(body.bound, origin, dir, nearA, nearest)) continue;
            for (const Cluster& cluster : body.clusters) {
                if (!Reaches(cluster.bound, origin, dir, nearA, nearest)) continue;
                for (std::size_t k = cluster.first; k < cluster.end; ++k) {
                    const double a = Crossing(body.triangles[k], origin, dir);
                    if (a >= nearA && a <= nearest) {
                        nearest = a;
                        hit.kind = Hit::Caster;
                    }
                }
            }
        }
        double a = 0, s = 0, t = 0;
        for (std::size_t k = 0; k < surfaces_.size(); ++k) {
            if (MeetSurface(surfaces_[k], origin, dir, a, s, t) && a >= nearA && a <= nearest) {
                nearest = a;
                hit = {Hit::Room, static_cast<int>(k), s, t};
            }
        }
        for (const Surface& marker : markers_) {
            if (MeetSurface(marker, origin, dir, a, s, t) && a >= nearA && a <= nearest) {
                nearest = a;
                hit = {Hit::Marker, -1, 0, 0};
            }
        }
        return hit;
    }

    // In wireframe: whether the ray origin + a * dir (a > 0) passes within `pixelAngle` times
    // OutlinePixels, seen from the origin, of a caster, where the outlines drawn in the camera
    // view may cover what lies behind. The angle per pixel is the widest, at the view's centre.
    bool NearOutlinesSeen(D3 origin, D3 dir, double pixelAngle) const {
        const double angle = OutlinePixels * pixelAngle;
        return NearTriangles(origin, dir, 0, FarPlane * 10, [origin, angle](const Sphere& sphere) {
            const D3 gap = sphere.centre - origin;
            return angle * (std::sqrt(Dot(gap, gap)) + sphere.radius);
        });
    }

    bool Wireframe() const { return wireframe_; }

private:
    // The blocked set at the centre of texel (i, j) of a surface's side x side texels, each
    // found once.
    std::uint32_t TexelBlocked(int surface, int side, int i, int j) const {
        TexelCache& cache = Cache(surface, side);
        std::uint32_t& blocked = cache.blocked[static_cast<std::size_t>(j) * side + i];
        if (blocked == Unknown)
            blocked = Blocked(PointAt(surfaces_[surface], (i + 0.5) / side, (j + 0.5) / side));
        return blocked;
    }

    // Whether texel (i, j) has its centre's set at the four corners of the square of
    // TexelRounding around the centre, where the rasteriser may decide it either way. A
    // straight shadow edge that passes within TexelRounding of the centre leaves one of those
    // corners on its other side. A light whose segment from the centre passes no group of
    // triangles' bounding sphere within the corners' distance from the centre is missed from
    // the corners too; only the others are tested from the corners.
    bool TexelSteady(int surface, int side, int i, int j) const {
        TexelCache& cache = Cache(surface, side);
        signed char& steady = cache.steady[static_cast<std::size_t>(j) * side + i];
        if (steady >= 0) return steady == 1;
        const Surface& quad = surfaces_[surface];
        const std::uint32_t blocked = TexelBlocked(surface, side, i, j);
        const D3 centre = PointAt(quad, (i + 0.5) / side, (j + 0.5) / side);
        const D3 ds = (TexelRounding / side) * quad.sAxis, dt = (TexelRounding / side) * quad.tAxis;
        const double reach = std::sqrt(Dot(ds, ds)) + std::sqrt(Dot(dt, dt));
        steady = 1;
        for (std::size_t light = 0; light < lights_.size() && steady == 1; ++light) {
            if (!NearTriangles(centre, lights_[light] - centre, 0, 1,
                               [reach](const Sphere&) { return reach; }))
                continue;
            const bool hidden = (blocked >> light & 1u) != 0;
            for (const double si : {-1.0, 1.0})
                for (const double sj : {-1.0, 1.0}) {
                    const D3 corner = centre + si * ds + sj * dt;
                    if (Crosses(corner, lights_[light] - corner) != hidden) steady = 0;
                }
        }
        return steady == 1;
    }

    // In wireframe: whether the segments from every point within OutlineTexels of texel
    // (i, j)'s centre to every light pass no caster. A wireframe pass darkens the texels that
    // the outlines of the casters' triangles cross, as lines one texel wide; every outline lies
    // in the casters, so such a texel is darkened by none. Told from the groups of triangles'
    // bounding spheres, widened by the points' distance from the centre.
    bool TexelClearOfOutlines(int surface, int side, int i, int j) const {
        TexelCache& cache = Cache(surface, side);
        signed char& clear = cache.steady[static_cast<std::size_t>(j) * side + i];
        if (clear >= 0) return clear == 1;
        const Surface& quad = surfaces_[surface];
        const D3 centre = PointAt(quad, (i + 0.5) / side, (j + 0.5) / side);
        const double reach = OutlineTexels / side *
                             (std::sqrt(Dot(quad.sAxis, quad.sAxis)) + std::sqrt(Dot(quad.tAxis, quad.tAxis)));
        clear = 1;
        for (const D3& light : lights_)
            if (NearTriangles(centre, light - centre, 0, 1, [reach](const Sphere&) { return reach; }))
                clear = 0;
        return clear == 1;
    }

    // Whether from + a * dir for a from a0 to a1 passes within margin(sphere) of the bounding
    // sphere of a group of a caster's triangles (a caster's own sphere tried first).
    template <typename Margin>
    bool NearTriangles(D3 from, D3 dir, double a0, double a1, Margin margin) const {
        for (const Body& body : bodies_) {
            Sphere wider = body.bound;
            wider.radius += margin(body.bound);
            if (!Reaches(wider, from, dir, a0, a1)) continue;
            for (const Cluster& cluster : body.clusters) {
                wider = cluster.bound;
                wider.radius += margin(cluster.bound);
                if (Reaches(wider, from, dir, a0, a1)) return true;
            }
        }
        return false;
    }

    // Whether a caster triangle crosses from + a * dir for some a strictly between 0 and 1.
    bool Crosses(D3 from, D3 dir) const {
        constexpr double Gap = 1e-9;
        for (const Body& body : bodies_) {
            if (!Reaches(body.bound, from, dir, 0, 1)) continue;
            for (const Cluster& cluster : body.clusters) {
                if (!Reaches(cluster.bound, from, dir, 0, 1)) continue;
                for (std::size_t k = cluster.first; k < cluster.end; ++k) {
                    const double a = Crossing(body.triangles[k], from, dir);
                    if (a > Gap && a < 1 - Gap) return true;
                }
            }
        }
        return false;
    }

    bool wireframe_ = false;
    std::vector<Body> bodies_;
    std::vector<D3> lights_;
    std::vector<Surface> surfaces_;
    std::vector<Surface> markers_;
    // What is known of one surface's texels at one side: the blocked set at each centre
    // (Unknown until found) and whether it is steady, or in wireframe clear of the outlines
    // (-1 until found).
    struct TexelCache {
        int side = 0;
        std::vector<std::uint32_t> blocked;
        std::vector<signed char> steady;
    };
    TexelCache& Cache(int surface, int side) const {
        TexelCache& cache = texelCache_[surface];
        if (cache.side != side) {
            const std::size_t count = static_cast<std::size_t>(side) * side;
            cache.blocked.assign(count, Unknown);
            cache.steady.assign(count, -1);
            cache.side = side;
        }
        return cache;
    }

    // No blocked set has this bit: there are at most 31 lights.
    static constexpr std::uint32_t Unknown = 1u << MaxTruthLights;
    mutable TexelCache texelCache_[RoomSurfaceCount];
};

// The triangles GL makes of a captured mesh: a strip's every three consecutive vertices, a
// quad's two halves.
void AppendTriangles(const ArrayMesh& mesh, std::vector<TruthTriangle>& out) {
    auto at = [&mesh](std::size_t i) {
        const float* p = mesh.vertices[i].position;
        return Vec3{p[0], p[1], p[2]};
    };
    for (std::size_t run = 0; run < mesh.firsts.size(); ++run) {
        const std::size_t first = static_cast<std::size_t>(mesh.firsts[run]);
        const std::size_t count = static_cast<std::size_t>(mesh.counts[run]);
        if (mesh.primitive == GL_QUADS) {
            for (std::size_t q = first; q + 3 < first + count && q + 3 < mesh.vertices.size();
                 q += 4) {
                out.push_back({at(q), at(q + 1), at(q + 2)});
                out.push_back({at(q), at(q + 2), at(q + 3)});
            }
        } else {
            for (std::size_t i = first; i + 2 < first + count && i + 2 < mesh.vertices.size(); ++i)
                out.push_back({at(i), at(i + 1), at(i + 2)});
        }
    }
}

// glRotatef's turn by `degrees` about a unit axis through the origin, right-handed.
D3 Turn(D3 v, double degrees, D3 axis) {
    const double a = degrees * Pi / 180, c = std::cos(a), s = std::sin(a);
    // Rodrigues: v c + (k x v) s + k (k . v)(1 - c)
    return c * v + s * Cross(axis, v) + (Dot(axis, v) * (1 - c)) * axis;
}

}  // namespace

TruthView ProgramTruthView(int width, int height, int shadowTexels) {
    TruthView view;
    view.width = width;
    view.height = height;
    view.aspect = static_cast<double>(width) / (height == 0 ? 1 : height);
    view.topRowsExcluded = static_cast<int>(
        std::ceil(StatisticsRows * TextRowUnits * height / TextSpaceHeight));
    view.shadowTexels = shadowTexels;
    return view;
}

TruthScene ProgramTruthScene(const SceneData& scene) {
    TruthScene truth;
    if (scene.camera != nullptr) {
        truth.eye = scene.camera->position;
        truth.direction = scene.camera->direction;
        truth.up = scene.camera->up;
        truth.right = scene.camera->right;
    }
    for (const Caster& caster : CasterLayout) {
        const ObjectPlacement& object = objectPlacements[caster.object];
        if (!(object.visible > 0.1f)) continue;  // hidden: neither drawn nor casting
        std::vector<TruthTriangle> model;
        switch (caster.shape) {
        case CasterShape::Sphere: AppendTriangles(CaptureSphere(), model); break;
        case CasterShape::Torus: AppendTriangles(CaptureTorus(), model); break;
        case CasterShape::Cross:
        case CasterShape::Polyhedron: {
            const FaceModel* source = caster.shape == CasterShape::Cross
                                          ? scene.crossModel
                                          : scene.polyhedronModels[caster.polyhedron];
            for (const ArrayLayer& layer : CaptureModel(source).layers)
                AppendTriangles(layer.faces, model);
            break;
        }
        }
        // Translated, turned about x (when the caster does), about y, scaled: applied to a
        // vertex from the right, scale first.
        const D3 at = {object.x, object.y, object.z};
        auto place = [&](Vec3 v) {
            D3 p = static_cast<double>(caster.scale) * ToD3(v);
            p = Turn(p, spinAngleY, {0, 1, 0});
            if (caster.spinsAboutX) p = Turn(p, spinAngleX, {1, 0, 0});
            return ToVec3(p + at);
        };
        for (TruthTriangle& tri : model) tri = {place(tri.a), place(tri.b), place(tri.c)};
        truth.casters.push_back(std::move(model));
    }
    truth.wireframe = scene.wireframeOn == 1;
    const int count = std::clamp(lightCount, 0, MaxLights);
    for (int i = 0; i < count; ++i)
        truth.lights.push_back({lightPositions[i][0], lightPositions[i][1], lightPositions[i][2]});
    // At least one marker, the first entry's, even with no lights.
    for (int i = 0; i == 0 || i < count; ++i)
        truth.markers.push_back({lightPositions[i][0], lightPositions[i][1], lightPositions[i][2]});
    return truth;
}

std::uint32_t BlockedLights(const TruthScene& scene, Vec3 point) {
    return RayCaster(scene).Blocked(ToD3(point));
}

TruthSample ClassifySurfacePoint(const TruthScene& scene, int surface, double s, double t,
                                 int texels) {
    return RayCaster(scene).Classify(surface, s, t, texels);
}

ShadowTruth CastShadowTruth(const TruthScene& scene, const TruthView& view) {
    ShadowTruth truth;
    truth.width = std::max(view.width, 0);
    truth.height = std::max(view.height, 0);
    truth.lightCount = static_cast<int>(std::min<std::size_t>(scene.lights.size(), MaxTruthLights));
    truth.pixels.assign(static_cast<std::size_t>(truth.width) * truth.height, TruthSample{});
    if (truth.width == 0 || truth.height == 0) return truth;

    const RayCaster caster(scene);
    // gluLookAt's frame: forward, side = forward x up, and up again = side x forward.
    const D3 eye = ToD3(scene.eye);
    const D3 forward = Unit(ToD3(scene.direction));
    const D3 side = Unit(Cross(forward, ToD3(scene.up)));
    const D3 up = Cross(side, forward);
    const double halfHeight = std::tan(FieldOfViewY / 2 * Pi / 180);
    const double halfWidth = halfHeight * view.aspect;
    const double pixelAngle = 2 * halfHeight / truth.height;
    auto ray = [&](double x, double y) {  // through window point (x, y), bottom-up
        const double nx = 2 * x / truth.width - 1, ny = 2 * y / truth.height - 1;
        return forward + (nx * halfWidth) * side + (ny * halfHeight) * up;
    };

    // The first hit through every pixel's centre, then for the room's pixels the shadows. Only
    // a pixel whose neighbours' rays meet something else can change within a fraction of a
    // pixel of its centre: only those are cast again around it.
    const int rows = std::max(truth.height - std::max(view.topRowsExcluded, 0), 0);
    const int width = truth.width;
    std::vector<Hit> hits(static_cast<std::size_t>(rows) * width);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x)
            hits[static_cast<std::size_t>(y) * width + x] = caster.First(eye, ray(x + 0.5, y + 0.5), forward);
    auto hitAt = [&](int x, int y) -> const Hit& { return hits[static_cast<std::size_t>(y) * width + x]; };
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < width; ++x) {
            const Hit& hit = hitAt(x, y);
            if (hit.kind != Hit::Room) continue;
            bool alone = true;
            for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, rows - 1); ++ny)
                for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, width - 1); ++nx)
                    alone = alone && hitAt(nx, ny).SameAs(hit);
            bool steady = true;
            if (!alone) {
                for (const double dx : {-EdgePixels, EdgePixels})
                    for (const double dy : {-EdgePixels, EdgePixels})
                        steady = steady && caster.First(eye, ray(x + 0.5 + dx, y + 0.5 + dy), forward).SameAs(hit);
            }
            if (steady && caster.Wireframe())
                steady = !caster.NearOutlinesSeen(eye, ray(x + 0.5, y + 0.5), pixelAngle);
            TruthSample& sample = truth.pixels[static_cast<std::size_t>(y) * width + x];
            sample = caster.Classify(hit.surface, hit.s, hit.t, view.shadowTexels);
            if (!steady) sample.kind = TruthPixel::Edge;
        }
    }
    return truth;
}

ShadowTruth CastShadowTruth(const SceneData& scene, const TruthView& view) {
    return CastShadowTruth(ProgramTruthScene(scene), view);
}

double TruthLevel(int shaded, int lightCount) {
    if (lightCount <= 0) return 1;
    return std::pow(0.2, static_cast<double>(shaded) / lightCount);
}

int DarkestComparable(int lightCount) {
    const int n = std::max(lightCount, 1);
    // Half the step between the two darkest levels must hold the tolerance.
    const double halfStep = 0.5 * 0.2 * (std::pow(0.2, -1.0 / n) - 1);
    for (int v = 40; v <= 255; ++v)
        if (halfStep * v >= LevelToleranceCodes + LevelToleranceShare * v) return v;
    return 256;
}

int CompareTruthPixel(const TruthSample& truth, int lightCount, const unsigned char* shotRgb,
                      const unsigned char* emptyRgb, double* offset) {
    int channel = 0;
    for (int c = 1; c < 3; ++c)
        if (emptyRgb[c] > emptyRgb[channel]) channel = c;
    const double empty = emptyRgb[channel], shot = shotRgb[channel];
    if (empty < DarkestComparable(lightCount)) return -1;
    const int n = std::max(lightCount, 1);
    const double level = n * std::log(std::max(shot, 0.5) / empty) / std::log(0.2);
    if (offset != nullptr) *offset = level - truth.shaded;
    const long recovered = std::lround(level);
    const double expected = empty * TruthLevel(truth.shaded, n);
    const bool close = std::fabs(shot - expected) <= LevelToleranceCodes + LevelToleranceShare * empty;
    return recovered == truth.shaded && close ? 1 : 0;
}

TruthComparison CompareWithTruth(const ShadowTruth& truth, const unsigned char* shotRgb,
                                 const unsigned char* emptyRgb) {
    TruthComparison result;
    for (std::size_t i = 0; i < truth.pixels.size(); ++i) {
        const TruthSample& sample = truth.pixels[i];
        if (sample.kind != TruthPixel::Interior) continue;
        ++result.interior;
        double offset = 0;
        const int outcome =
            CompareTruthPixel(sample, truth.lightCount, shotRgb + 3 * i, emptyRgb + 3 * i, &offset);
        if (outcome < 0) {
            ++result.dark;
            continue;
        }
        ++result.compared;
        if (outcome == 0) ++result.mismatched;
        if (sample.shaded > 0) {
            ++result.shadowed;
            if (outcome == 0) ++result.shadowedMismatched;
        }
        result.worstOffset = std::max(result.worstOffset, std::fabs(offset));
    }
    return result;
}

TruthComparison& TruthComparison::operator+=(const TruthComparison& other) {
    interior += other.interior;
    dark += other.dark;
    compared += other.compared;
    mismatched += other.mismatched;
    shadowed += other.shadowed;
    shadowedMismatched += other.shadowedMismatched;
    worstOffset = std::max(worstOffset, other.worstOffset);
    return *this;
}

double TruthError(const ShadowTruth& truth, const unsigned char* shotRgb,
                  const unsigned char* emptyRgb) {
    return CompareWithTruth(truth, shotRgb, emptyRgb).Error();
}

bool WriteTruthErrorMap(const std::string& path, const ShadowTruth& truth,
                        const unsigned char* shotRgb, const unsigned char* emptyRgb) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                         &std::fclose);
    if (!file) return false;
    std::fprintf(file.get(), "P6\n%d %d\n255\n", truth.width, truth.height);
    std::vector<unsigned char> row(static_cast<std::size_t>(truth.width) * 3);
    for (int y = truth.height - 1; y >= 0; --y) {
        for (int x = 0; x < truth.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * truth.width + x;
            const TruthSample& sample = truth.pixels[i];
            unsigned char colour[3] = {0, 0, 0};
            if (sample.kind == TruthPixel::Edge) {
                colour[2] = 96;
            } else if (sample.kind == TruthPixel::Interior) {
                const int outcome = CompareTruthPixel(sample, truth.lightCount, shotRgb + 3 * i,
                                                      emptyRgb + 3 * i);
                if (outcome < 0) {
                    colour[0] = colour[1] = 64;
                } else if (outcome == 0) {
                    colour[0] = 255;
                } else {
                    const auto grey = static_cast<unsigned char>(
                        std::lround(255 * TruthLevel(sample.shaded, truth.lightCount)));
                    colour[0] = colour[1] = colour[2] = grey;
                }
            }
            std::copy(colour, colour + 3, row.begin() + 3 * x);
        }
        if (std::fwrite(row.data(), 1, row.size(), file.get()) != row.size()) return false;
    }
    return std::fflush(file.get()) == 0;
}
