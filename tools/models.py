"""The five DXF models: a cross of six arms and four regular solids, as 3DFACE entities.

Each face is written with its corners in order c0, c1, c2, c3 so that (c1 - c0) x (c2 - c1)
points out of the solid; triangles repeat c2 as c3. The layer of a face names its texture
in data/ with '.' written as '_' (mramor_bmp is data/mramor.bmp); layer 0 names none.
"""

import itertools
import math

import ezdxf

# Fixed creation times and version stamps, so that re-running gives the same files.
ezdxf.options.write_fixed_meta_data_for_testing = True


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def centroid(points):
    return tuple(sum(p[i] for p in points) / len(points) for i in range(3))


def outward(corners, centre=(0.0, 0.0, 0.0)):
    """The corners in an order whose normal points away from centre."""
    c0, c1, c2 = corners[0], corners[1], corners[2]
    normal = cross(sub(c1, c0), sub(c2, c1))
    if dot(normal, sub(centroid(corners), centre)) < 0:
        corners = list(reversed(corners))
    return list(corners)


def scaled(points, radius):
    """The points scaled so that the farthest lies at radius from the origin."""
    k = radius / max(math.sqrt(dot(p, p)) for p in points)
    return [tuple(k * x for x in p) for p in points]


def faces_of_edge_length(vertices, corner_count):
    """The faces of a convex solid whose faces are triangles of its shortest edge length."""
    shortest = min(math.dist(a, b) for a, b in itertools.combinations(vertices, 2))
    faces = []
    for trio in itertools.combinations(vertices, corner_count):
        if all(abs(math.dist(a, b) - shortest) < 1e-6 for a, b in itertools.combinations(trio, 2)):
            faces.append(outward(list(trio)))
    return faces


def tetrahedron(radius):
    vertices = scaled([(1, 1, 1), (1, -1, -1), (-1, 1, -1), (-1, -1, 1)], radius)
    return faces_of_edge_length(vertices, 3)


def octahedron(radius):
    vertices = scaled([(1, 0, 0), (-1, 0, 0), (0, 1, 0), (0, -1, 0), (0, 0, 1), (0, 0, -1)],
                      radius)
    return faces_of_edge_length(vertices, 3)


def icosahedron(radius):
    phi = (1 + math.sqrt(5)) / 2
    base = []
    for a, b in itertools.product((-1, 1), (-phi, phi)):
        base += [(0, a, b), (a, b, 0), (b, 0, a)]
    return faces_of_edge_length(scaled(base, radius), 3)


def box_faces(low, high, skip=()):
    """The six sides of an axis-aligned box, each as a quad whose texture 'up' (c1 -> c2)
    follows +y on the side walls; sides named in skip ('-x', '+x', ...) are left out."""
    (x0, y0, z0), (x1, y1, z1) = low, high
    sides = {
        "+x": [(x1, y0, z1), (x1, y0, z0), (x1, y1, z0), (x1, y1, z1)],
        "-x": [(x0, y0, z0), (x0, y0, z1), (x0, y1, z1), (x0, y1, z0)],
        "+z": [(x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)],
        "-z": [(x1, y0, z0), (x0, y0, z0), (x0, y1, z0), (x1, y1, z0)],
        "+y": [(x0, y1, z1), (x1, y1, z1), (x1, y1, z0), (x0, y1, z0)],
        "-y": [(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)],
    }
    centre = centroid([low, high])
    return {name: outward(c, centre) for name, c in sides.items() if name not in skip}


def hexahedron(radius):
    a = radius / math.sqrt(3)
    return list(box_faces((-a, -a, -a), (a, a, a)).values())


def six_arm_cross(half_width=0.1, reach=0.45):
    """Six square arms from the centre along +-x, +-y, +-z; the hidden inner ends are left
    out, so the surface is closed. Returns (layer, corners) per face."""
    w, r = half_width, reach
    arms = {  # axis sign: (low corner, high corner, inner side, layer of the sides, of the end)
        "+x": ((w, -w, -w), (r, w, w), "-x", "mramor_bmp", "zlato_jpg"),
        "-x": ((-r, -w, -w), (-w, w, w), "+x", "mramor_bmp", "zlato_jpg"),
        "+y": ((-w, w, -w), (w, r, w), "-y", "granit_jpg", "zlato_jpg"),
        "-y": ((-w, -r, -w), (w, -w, w), "+y", "granit_jpg", "zlato_jpg"),
        "+z": ((-w, -w, w), (w, w, r), "-z", "0", "zlato_jpg"),
        "-z": ((-w, -w, -r), (w, w, -w), "+z", "0", "zlato_jpg"),
    }
    faces = []
    for name, (low, high, inner, side_layer, end_layer) in arms.items():
        for side, corners in box_faces(low, high, skip=(inner,)).items():
            faces.append((end_layer if side == name else side_layer, outward(corners)))
    return faces


def write_model(path, faces):
    """faces: (layer, corners) pairs; triangles get c3 = c2."""
    doc = ezdxf.new("R12")
    for layer in sorted({layer for layer, _ in faces}):
        if layer not in doc.layers:
            doc.layers.add(layer)
    msp = doc.modelspace()
    for layer, corners in faces:
        if len(corners) == 3:
            corners = corners + [corners[2]]
        msp.add_3dface([tuple(round(v, 6) for v in c) for c in corners],
                       dxfattribs={"layer": layer})
    doc.saveas(path)


def alternate(faces, layers):
    """Layers assigned so that faces sharing an edge differ where the solid allows it."""
    result = []
    for face in faces:
        c = centroid(face)
        parity = sum(1 for v in c if v > 1e-9) % len(layers)
        result.append((layers[parity], face))
    return result


def write_models(data_dir):
    write_model(f"{data_dir}/6kriz.dxf", six_arm_cross())
    write_model(f"{data_dir}/Tetrahedron_4.dxf",
                [("zlato_jpg", f) for f in tetrahedron(1.5)])
    write_model(f"{data_dir}/Hexahedron_6.dxf",
                [("bedna_bmp", f) for f in hexahedron(1.3)])
    write_model(f"{data_dir}/Octahedron_8.dxf", alternate(octahedron(1.4), ["mramor_bmp", "granit_jpg"]))
    write_model(f"{data_dir}/Icosahedron_20.dxf",
                [("granit_jpg" if i % 5 else "0", f) for i, f in enumerate(icosahedron(1.3))])
