/*
 * Runs the generators of MeshGeometry.h with a sink that passes each vertex straight to OpenGL, so
 * a context must be current.
 */
#include "assets/Meshes.h"

#include <GL/gl.h>

#include "assets/MeshGeometry.h"

namespace {

// Sends the generated stream to OpenGL in immediate mode; touches no other state.
struct GlSink {
    void Begin(MeshPrimitive primitive) {
        glBegin(primitive == MeshPrimitive::Quads ? GL_QUADS : GL_TRIANGLE_STRIP);
    }
    void Vertex(const Vec3& normal, float s, float t, const Vec3& position) {
        glNormal3fv(&normal.x);
        glTexCoord2f(s, t);
        // glVertex comes last: it issues the vertex with the normal and texture coordinates
        // current at that moment.
        glVertex3fv(&position.x);
    }
    void End() { glEnd(); }
};

}  // namespace

void DrawSphere(float radius, int hemisphereBands, int longitudeSteps) {
    GlSink sink;
    EmitSphere(radius, hemisphereBands, longitudeSteps, sink);
}

void DrawTorus(int ringCount, int segmentCount) {
    GlSink sink;
    EmitTorus(ringCount, segmentCount, sink);
}
