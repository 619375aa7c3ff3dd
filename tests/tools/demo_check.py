#!/usr/bin/python3
"""Checks what samples/host/relief.script wrote, with NumPy and OpenCV.

  demo_check.py FOLDER SCRIPT LENGTH WIDTH RESOLUTION DEVIATION

SCRIPT is the script played (its rails: the geometry line after each "# rail"
comment; the puff's border: the one after "# border"; the heights its comments
promise: "The sweep comes out H mm high.", "The puff comes out H mm high."),
LENGTH, WIDTH and RESOLUTION the workspace's (cells per unit; the
workspace spans x 0..LENGTH, y 0..WIDTH), DEVIATION the chordal deviation of
the decimated export. FOLDER holds what the script wrote: session.txt (the
host's printed lines), relief.stl and relief-decimated.stl (the project
exported without and with decimation), relief.kdoc (saved after the exports),
reopened.kdoc (that document opened with regenerate-on-load, saved again),
reopened.stl (the project exported again after the reopen, without
decimation), before-abort.kdoc and after-abort.kdoc (saved around the
regeneration cancelled with Abort), tree-before-abort.png and
tree-after-abort.png (the Projects tree then), top.png and perspective.png
(the Top and the shaded Perspective view zoomed to the exported meshes, which
are hidden).

Prints one line per check, "ok NAME" or "FAIL NAME: what", and exits 1 when
one failed, 3 when NumPy or OpenCV is missing, 2 when a file cannot be read.
  plain_facets       the plain export's facets add up to 2(nx-1)(ny-1),
                     nx = LENGTH * RESOLUTION + 1, ny = WIDTH * RESOLUTION + 1
  plain_box          they span the workspace: x from 0 to LENGTH, y to WIDTH
  decimated_fewer    the decimated export has fewer facets
  decimated_close    each of its vertices lies within DEVIATION of the plain
                     surface (its height at that point, bilinear in the grid)
  sweep_height       the plain surface's highest node within SWEEP_REACH of the
                     rails is the sweep's height the script promises, within
                     HEIGHT_PROMISE
  puff_height        the highest node inside the border is the puff's
                     promised height, within HEIGHT_PROMISE
  VIEW_relief        (VIEW top, perspective) inside the workspace's rectangle
                     (at height 0, seen in the view, a few pixels in from its
                     sides) the picture shows the relief: not the background
  VIEW_background    outside everything drawn (the box of the workspace and
                     of the objects the last List printed, seen in the view,
                     a few pixels out) the picture is the background
  VIEW_rails         at the rails' points that nothing can hide (outside the
                     workspace, or above the relief with nothing between them
                     and the camera) the picture shows a wire
  VIEW_speckle       fewer than SPECKLE_SHARE of the pixels that are not the
                     background differ from the median of their 3 x 3
                     neighbourhood by more than SPECKLE_LEVELS grey levels:
                     no two surfaces fight over one depth
  meshes_reopened    the last List (after the reopen) shows every mesh of
                     relief.kdoc with its box, relief.kdoc's meshes hold
                     the exported facets, and reopened.kdoc holds them as
                     they were
  chunk_reopened     relief.kdoc and reopened.kdoc hold the same plug-in chunk
                     (a project chunk that decodes)
  grids_equal        reopened.stl holds the facets of relief.stl
  chunk_abort        before-abort.kdoc and after-abort.kdoc hold the same
                     plug-in chunk, and Abort stopped the regeneration: the
                     tree's pictures differ, within one item picture (the
                     puff's item marked not computed)

The pictures are probed where the host put things: each view's transform is
made as the host makes it when it zooms to a box (its camera, lens and the
zoom of a box to the 640x480 port), from the box of the meshes the last List
printed (the script selects every mesh, zooms to the selection, then hides
the meshes).
"""
import os
import re
import sys

try:
    import cv2
    import numpy as np
except ImportError as error:
    print("missing python module: %s" % error, file=sys.stderr)
    sys.exit(3)

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import document_user_data  # noqa: E402
import project_chunk  # noqa: E402
from view_picture_check import near, wire_mask  # noqa: E402

PLUGIN_ID = "900B004D-582D-44B7-A17E-E9DC3504DCF0"
MESH_CLASS = "EDF52E89-F635-4093-AF5A-5C31DBE17668"
PLUGIN_CHUNK = 0x4B44000B
# The Perspective view's camera: from the front right, above, looking at the origin, with a 50 mm lens.
PERSPECTIVE_OFFSET = (60.0, -80.0, 50.0)
LENS = 50.0
MARGIN = 3  # pixels kept clear of a drawn outline on either side
RELIEF_SHARE = 0.95  # shaded slopes may come out the background's grey now and then
HEIGHT_TOLERANCE = 0.05
SWEEP_REACH = 1.0  # how far from its rail a sweep's highest node may lie
HEIGHT_PROMISE = 0.01  # how far the sweep's and the puff's heights may lie from what the script says
SPECKLE_LEVELS = 40
SPECKLE_SHARE = 0.05
ITEM_PICTURE = 20  # the side of the box a tree item's picture fits in, in pixels


class Unreadable(Exception):
    pass


# ---- Reading the outputs ----


def read_stl(path):
    """The triangles of an ASCII STL file, shape (n, 3, 3)."""
    vertices = []
    try:
        with open(path) as stl:
            for line in stl:
                words = line.split()
                if words and words[0] == "vertex":
                    vertices.append([float(v) for v in words[1:4]])
    except (OSError, ValueError) as error:
        raise Unreadable("cannot read %s: %s" % (path, error))
    if len(vertices) % 3:
        raise Unreadable("%s: a facet without three vertices" % path)
    return np.array(vertices, dtype=float).reshape(-1, 3, 3)


LIST_LINE = re.compile(r"^(\d+) (.*?) ?\(([^()]*)\) \(([^()]*)\)(.*)$")
LIST_END = re.compile(r"^(\d+) objects$")


def read_lists(path):
    """Every List in the session, in order: each a list of (kind, (min, max) or None, hidden). A List is the run of
    object lines ending at "N objects"."""
    try:
        with open(path, encoding="utf-8", errors="replace") as session:
            lines = session.read().splitlines()
    except OSError as error:
        raise Unreadable("cannot read %s: %s" % (path, error))
    lists, objects = [], []
    for line in lines:
        end = LIST_END.match(line)
        if end:
            if int(end.group(1)) == len(objects):
                lists.append(objects)
            objects = []
            continue
        found = LIST_LINE.match(line)
        if found:
            try:
                box = (np.array([float(v) for v in found.group(3).split()]),
                       np.array([float(v) for v in found.group(4).split()]))
            except ValueError:
                box = None
            if box is not None and (box[0].shape != (3, ) or box[1].shape != (3, )):
                box = None
            objects.append((found.group(2).strip(), box, " hidden" in found.group(5)))
        elif re.match(r"^\d+ ", line):
            objects.append((line.split(" ", 1)[1].split(" layer ")[0].strip(), None, " hidden" in line))
        else:
            objects = []
    return lists


def read_mesh(geometry):
    """A mesh geometry chunk's vertices (n, 3) and faces (m, 4)."""
    count = geometry.int32()
    vertices = np.frombuffer(geometry.take(24 * max(count, 0)), "<f8").reshape(-1, 3)
    faces = geometry.int32()
    corners = np.frombuffer(geometry.take(16 * max(faces, 0)), "<i4").reshape(-1, 4)
    return vertices, corners


def read_document(path):
    """A saved document's meshes [(vertices, faces)] and the plug-in's chunk (bytes after its id), or None."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as error:
        raise Unreadable("cannot read %s: %s" % (path, error))
    meshes, chunk = [], None
    try:
        top = document_user_data.Reader(data)
        typecode = None
        while typecode != document_user_data.END:
            typecode, body = top.chunk()
            if typecode == document_user_data.OBJECTS:
                for i in range(body.int32()):
                    _, record = body.chunk(document_user_data.OBJECT)
                    _, geometry_class, geometry, _ = document_user_data.object_parts(i, record)
                    if geometry_class == MESH_CLASS:
                        meshes.append(read_mesh(geometry))
            elif typecode == PLUGIN_CHUNK and body.uuid() == PLUGIN_ID:
                chunk = body.take(body.end - body.at)
    except document_user_data.LayoutError as fault:
        raise Unreadable("%s: %s" % (path, fault))
    return meshes, chunk


def read_picture(path):
    picture = cv2.imread(path, cv2.IMREAD_COLOR)
    if picture is None:
        raise Unreadable("cannot read %s" % path)
    return picture


def bspline(points, count=200):
    """Points along the host's Curve of these control points: clamped, uniform, degree 3 (less for fewer)."""
    n = len(points)
    degree = min(3, n - 1)
    knots = np.concatenate([np.zeros(degree), np.arange(n - degree + 1), np.full(degree, n - degree)]).astype(float)
    out = []
    for t in np.linspace(0, n - degree, count):
        span = min(int(np.searchsorted(knots, t, side="right")) - 1, n - 1)
        d = [points[j].copy() for j in range(span - degree, span + 1)]
        for r in range(1, degree + 1):  # de Boor's triangle
            for j in range(degree, r - 1, -1):
                i = j + span - degree
                a = (t - knots[i]) / (knots[i + degree - r + 1] - knots[i])
                d[j] = (1 - a) * d[j - 1] + a * d[j]
        out.append(d[degree])
    return np.array(out)


def read_script(path):
    """The script's lines, stripped."""
    try:
        with open(path, encoding="utf-8") as script:
            return [line.strip() for line in script]
    except OSError as error:
        raise Unreadable("cannot read %s: %s" % (path, error))


def marked_curves(path, lines, marker):
    """Points along each curve of the script marked so (the geometry line after "# <marker>"), about every 0.1
    unit."""
    curves = []
    for comment, line in zip(lines, lines[1:]):
        if comment.lower() != "# " + marker:
            continue
        words = line.split()
        try:
            points = np.array([float(v) for v in words[1:]]).reshape(-1, 3)
        except ValueError:
            raise Unreadable("%s: the %s \"%s\" is not a Polyline, Line or Curve of numbers" % (path, marker, line))
        if not words or words[0].lower() not in ("polyline", "line", "curve") or len(points) < 2:
            raise Unreadable("%s: the %s \"%s\" is not a Polyline, Line or Curve of numbers" % (path, marker, line))
        if words[0].lower() == "curve":
            curves.append(bspline(points))
            continue
        along = []
        for a, b in zip(points, points[1:]):
            steps = max(2, int(np.linalg.norm(b - a) / 0.1))
            along.extend(a + (b - a) * t for t in np.linspace(0, 1, steps, endpoint=False))
        along.append(points[-1])
        curves.append(np.array(along))
    return curves


PROMISE = re.compile(r"^#.*\bThe (sweep|puff) comes out ([0-9]+(?:\.[0-9]*)?) mm high")


def read_promises(lines):
    """The heights the script's comments promise: {"sweep": h, "puff": h}, those it names."""
    found = {}
    for line in lines:
        match = PROMISE.match(line)
        if match:
            found[match.group(1)] = float(match.group(2))
    return found


# ---- The plain surface ----


def grid_heights(triangles, nx, ny, cell):
    """The plain surface's height at each lattice node; NaN where no vertex lies."""
    heights = np.full((nx, ny), np.nan)
    points = triangles.reshape(-1, 3)
    i = np.rint(points[:, 0] / cell).astype(int)
    j = np.rint(points[:, 1] / cell).astype(int)
    inside = (i >= 0) & (i < nx) & (j >= 0) & (j < ny)
    # Where two meshes share a node (the relief and its triangles at height 0) the higher is the surface.
    np.fmax.at(heights, (i[inside], j[inside]), points[inside, 2])
    return heights


def height_at(heights, cell, x, y):
    nx, ny = heights.shape
    fx = np.clip(x / cell, 0, nx - 1 - 1e-9)
    fy = np.clip(y / cell, 0, ny - 1 - 1e-9)
    i, j = fx.astype(int), fy.astype(int)
    u, v = fx - i, fy - j
    return ((1 - u) * (1 - v) * heights[i, j] + u * (1 - v) * heights[i + 1, j] + (1 - u) * v * heights[i, j + 1] +
            u * v * heights[i + 1, j + 1])


def highest_near(heights, cell, x, y):
    """The highest node within a cell and a half of (x, y), so that nothing of the surface there is above it."""
    nx, ny = heights.shape
    i, j = np.floor(x / cell).astype(int), np.floor(y / cell).astype(int)
    top = np.full(np.shape(x), -np.inf)
    for di in (-1, 0, 1, 2):
        for dj in (-1, 0, 1, 2):
            ii, jj = np.clip(i + di, 0, nx - 1), np.clip(j + dj, 0, ny - 1)
            top = np.maximum(top, heights[ii, jj])
    return top


# ---- The views as the host sets them at Zoom extents ----


def box_corners(low, high):
    return np.array([[high[0] if k & 1 else low[0], high[1] if k & 2 else low[1], high[2] if k & 4 else low[2]]
                     for k in range(8)])


class View:
    """A view's world-to-screen projection after the host zoomed it to a box, and where its camera is."""

    def __init__(self, box, direction, up, perspective, width, height):
        z = -np.asarray(direction, float) / np.linalg.norm(direction)
        y = np.asarray(up, float) - z * np.dot(up, z)
        y /= np.linalg.norm(y)
        self.x, self.y, self.z = np.cross(y, z), y, z
        self.width, self.height, self.perspective = width, height, perspective
        centre = (box[0] + box[1]) / 2
        offsets = box_corners(*box) - centre
        radius = np.linalg.norm(offsets, axis=1).max() or 1.0  # a point gets a view of some size about it
        aspect = width / height
        if perspective:
            tangent = 12.0 / LENS  # of the shorter side's half angle
            distance = 1.05 * radius * np.sqrt(1 + tangent**2) / tangent
            self.half = (tangent * aspect, tangent) if aspect >= 1 else (tangent, tangent / aspect)
            self.location = centre + self.z * distance
        else:
            hw, hh = 1.1 * np.abs(offsets @ self.x).max(), 1.1 * np.abs(offsets @ self.y).max()
            if hw / hh > aspect:
                hh = hw / aspect
            else:
                hw = hh * aspect
            self.half, self.location = (hw, hh), centre + self.z * (2 * radius + 1)

    def screen(self, points):
        """Pixel coordinates (x right, y down) of world points (n, 3)."""
        d = np.asarray(points, float).reshape(-1, 3) - self.location
        cx, cy = d @ self.x, d @ self.y
        if self.perspective:  # the half sizes at unit depth
            depth = -(d @ self.z)
            cx, cy = cx / depth, cy / depth
        sx, sy = cx / self.half[0], cy / self.half[1]
        return np.stack([self.width / 2 * (1 + sx), self.height / 2 * (1 - sy)], axis=-1)

    def towards_camera(self, points):
        """Unit directions from world points to the camera."""
        points = np.asarray(points, float).reshape(-1, 3)
        if not self.perspective:
            return np.tile(self.z, (len(points), 1))
        d = self.location - points
        return d / np.linalg.norm(d, axis=1)[:, None]


def make_view(name, box, width, height):
    if name == "top":
        return View(box, (0, 0, -1), (0, 1, 0), False, width, height)
    return View(box, -np.array(PERSPECTIVE_OFFSET), (0, 0, 1), True, width, height)


def drawn_objects(listed):
    """Boxes of what the last List shows that a view draws: visible objects with a kind (a plug-in's phantom box
    has none: it only takes part in zooming)."""
    return [box for kind, box, hidden in listed if box is not None and kind and not hidden]


def zoom_box(listed, workspace):
    """The box the host zooms to: the meshes' (the script selects them and zooms to the selection), else the
    workspace with its relief."""
    boxes = [box for kind, box, _ in listed if kind == "mesh" and box is not None] or [workspace]
    return np.min([b[0] for b in boxes], axis=0), np.max([b[1] for b in boxes], axis=0)


def polygon_mask(shape, corners, grow):
    """The convex hull of screen points filled, grown (or shrunk, grow < 0) by that many pixels."""
    mask = np.zeros(shape, np.uint8)
    hull = cv2.convexHull(np.round(corners).astype(np.int32))
    cv2.fillConvexPoly(mask, hull, 255)
    kernel = np.ones((2 * abs(grow) + 1, 2 * abs(grow) + 1), np.uint8)
    return (cv2.dilate(mask, kernel) if grow > 0 else cv2.erode(mask, kernel)) > 0


def background_of(picture):
    return picture[0, 0].astype(int)


def differs(picture, colour):
    return (np.abs(picture.astype(int) - colour) > 2).any(axis=2)


# ---- Checks: each returns (good, what is wrong) ----


def check_plain_facets(out):
    expected = 2 * (out.nx - 1) * (out.ny - 1)
    return len(out.plain) == expected, "%d facets, not %d" % (len(out.plain), expected)


def check_plain_box(out):
    points = out.plain.reshape(-1, 3)
    if not len(points):
        return False, "no facets"
    low, high = points.min(0), points.max(0)
    good = np.allclose(low[:2], [0, 0]) and np.allclose(high[:2], [out.length, out.width])
    return good, "x %g..%g, y %g..%g" % (low[0], high[0], low[1], high[1])


def check_decimated_fewer(out):
    return len(out.decimated) < len(out.plain), "%d facets, plain %d" % (len(out.decimated), len(out.plain))


def check_decimated_close(out):
    if out.heights is None:
        return False, "the plain export leaves lattice nodes without a vertex"
    points = out.decimated.reshape(-1, 3)
    gap = np.abs(points[:, 2] - height_at(out.heights, out.cell, points[:, 0], points[:, 1]))
    return gap.max(initial=0) <= out.deviation + 1e-6, "a vertex %g off the plain surface" % gap.max(initial=0)


def highest_where(out, inside):
    """The plain surface's highest node where inside(x, y) holds (arrays of node coordinates); None for none."""
    if out.heights is None:
        return None
    i, j = np.meshgrid(np.arange(out.nx), np.arange(out.ny), indexing="ij")
    chosen = inside(i * out.cell, j * out.cell)
    return out.heights[chosen].max() if chosen.any() else None


def promised_height(out, what, inside):
    if what not in out.promises:
        return False, "the script promises no height of the %s (\"The %s comes out H mm high.\")" % (what, what)
    top = highest_where(out, inside)
    if top is None:
        return False, "no node of the plain surface lies where the %s is" % what
    promise = out.promises[what]
    return abs(top - promise) <= HEIGHT_PROMISE, "%g high, the script says %g" % (top, promise)


def check_sweep_height(out):
    if not out.rails:
        return False, "the script marks no rail (# rail)"
    rails = np.concatenate(out.rails)[:, :2]

    def near_rails(x, y):
        # Each rail point marks the nodes within reach about it: a few nodes a point, not every node a point.
        near = np.zeros(x.shape, bool)
        span = int(np.ceil(SWEEP_REACH / out.cell))
        for px, py in rails:
            i, j = int(round(px / out.cell)), int(round(py / out.cell))
            i0, i1 = max(i - span, 0), min(i + span + 1, x.shape[0])
            j0, j1 = max(j - span, 0), min(j + span + 1, x.shape[1])
            if i0 < i1 and j0 < j1:
                near[i0:i1, j0:j1] |= (x[i0:i1, j0:j1] - px)**2 + (y[i0:i1, j0:j1] - py)**2 <= SWEEP_REACH**2
        return near

    return promised_height(out, "sweep", near_rails)


def check_puff_height(out):
    if not out.borders:
        return False, "the script marks no border (# border)"
    outline = out.borders[0][:, :2]
    start, end = outline, np.roll(outline, -1, axis=0)
    edges = (start[:, 1] != end[:, 1])  # the crossings of a horizontal ray; level edges cross nothing
    start, end = start[edges], end[edges]

    def inside(x, y):
        # Crossings of a ray from each node towards +x: an odd count lies inside. Only the nodes in the
        # outline's box are tried.
        low, high = outline.min(axis=0), outline.max(axis=0)
        boxed = (x >= low[0]) & (x <= high[0]) & (y >= low[1]) & (y <= high[1])
        px, py = x[boxed][:, None], y[boxed][:, None]
        spans = (start[None, :, 1] > py) != (end[None, :, 1] > py)
        at = start[None, :, 0] + (py - start[None, :, 1]) * (end[None, :, 0] - start[None, :, 0]) / (
            end[None, :, 1] - start[None, :, 1])
        chosen = np.zeros(x.shape, bool)
        chosen[boxed] = (spans & (px < at)).sum(axis=1) % 2 == 1
        return chosen

    return promised_height(out, "puff", inside)


def check_speckle(out, name):
    """Few pixels of what is drawn stand out of their neighbourhood: no depth fighting."""
    picture = out.pictures[name]
    grey = cv2.cvtColor(picture, cv2.COLOR_BGR2GRAY)
    odd = np.abs(grey.astype(int) - cv2.medianBlur(grey, 3).astype(int)) > SPECKLE_LEVELS
    drawn = differs(picture, background_of(picture))
    if not drawn.any():
        return False, "nothing is drawn"
    share = odd[drawn].mean()
    return share < SPECKLE_SHARE, "%.1f%% of the %d drawn pixels stand out of their neighbourhood" % (100 * share,
                                                                                                   drawn.sum())


def check_relief(out, name):
    """Inside the workspace's rectangle at height 0 the view shows the relief, not the background."""
    picture, view = out.pictures[name], out.views[name]
    rectangle = np.array([[0, 0, 0], [out.length, 0, 0], [out.length, out.width, 0], [0, out.width, 0]])
    inside = polygon_mask(picture.shape[:2], view.screen(rectangle), -MARGIN)
    if not inside.any():
        return False, "the workspace covers no pixel"
    share = differs(picture, background_of(picture))[inside].mean()
    return share >= RELIEF_SHARE, "%.1f%% of the workspace's %d pixels are not the background" % (100 * share,
                                                                                                 inside.sum())


def check_background(out, name):
    """Outside the box of everything drawn the picture is the background."""
    picture, view = out.pictures[name], out.views[name]
    boxes = drawn_objects(out.listed) + [out.workspace]
    corners = np.concatenate([box_corners(*box) for box in boxes])
    outside = ~polygon_mask(picture.shape[:2], view.screen(corners), MARGIN)
    foreign = differs(picture, background_of(picture)) & outside
    if not foreign.any():
        return True, ""
    ys, xs = np.nonzero(foreign)
    return False, "%d pixels outside what is drawn are not the background, one at (%d, %d)" % (len(xs), xs[0], ys[0])


def sure_to_show(out, view, points):
    """Which rail points nothing can hide in the view: above the surface around them by a tolerance, and every
    point on their way to the camera too (marched in half cells), or away from the workspace."""
    tolerance = out.deviation + HEIGHT_TOLERANCE
    top = np.nanmax(out.heights) + tolerance
    towards = view.towards_camera(points)
    shown = np.ones(len(points), bool)
    step = out.cell / 2
    rise = max(towards[:, 2].min(), 0.05)  # both views look down on the workspace
    for k in range(int(np.ceil((top - min(points[:, 2].min(), 0)) / (step * rise))) + 2):
        at = points + towards * (k * step)
        over = ((at[:, 0] >= -out.cell) & (at[:, 0] <= out.length + out.cell) & (at[:, 1] >= -out.cell) &
                (at[:, 1] <= out.width + out.cell))
        low = at[:, 2] < highest_near(out.heights, out.cell, at[:, 0], at[:, 1]) + tolerance
        shown &= ~(over & low)
    return shown


def check_rails(out, name):
    """The rails' wire colour along their points that must show."""
    if not out.rails:
        return False, "the script marks no rail (# rail)"
    if out.heights is None:
        return False, "no plain surface to tell where a rail shows"
    picture, view = out.pictures[name], out.views[name]
    h, w = picture.shape[:2]
    wire = wire_mask(picture)
    probed, missing = 0, []
    for rail in out.rails:
        at = view.screen(rail)
        framed = ((at[:, 0] >= MARGIN) & (at[:, 0] < w - MARGIN) & (at[:, 1] >= MARGIN) & (at[:, 1] < h - MARGIN))
        for (x, y) in at[framed & sure_to_show(out, view, rail)]:
            probed += 1
            # Pixel k spans [k, k + 1): the probe looks about the pixel the point falls in.
            if not near(wire, x - 0.5, y - 0.5):
                missing.append((x, y))
    if not probed:
        return False, "no rail point is sure to show"
    if missing:
        return False, "%d of %d rail points show no wire, one at (%.0f, %.0f)" % ((len(missing), probed) +
                                                                                 missing[0])
    return True, ""


def mesh_box_text(vertices):
    # As the host's List prints a box.
    low, high = vertices.min(0), vertices.max(0)
    return "(%s) (%s)" % (" ".join("%g" % v for v in low), " ".join("%g" % v for v in high))


def check_meshes_reopened(out):
    """The last List shows every mesh saved in relief.kdoc, and those meshes hold the exported facets."""
    saved = sorted(mesh_box_text(vertices) for vertices, _ in out.saved_meshes if len(vertices))
    listed = ["(%s) (%s)" % (" ".join("%g" % v for v in box[0]), " ".join("%g" % v for v in box[1]))
              for kind, box, _ in out.listed if kind == "mesh" and box is not None]
    lost = [box for box in saved if saved.count(box) > listed.count(box)]
    if not saved:
        return False, "relief.kdoc holds no mesh"
    if lost:
        return False, "the last List shows no mesh %s" % lost[0]
    triangles = sum(int((faces[:, 2] != faces[:, 3]).sum()) + len(faces) for _, faces in out.saved_meshes)
    exported = len(out.plain) + len(out.decimated)
    if triangles != exported:
        return False, "relief.kdoc's meshes hold %d triangles, the exports %d" % (triangles, exported)

    def as_bytes(meshes):
        return sorted(vertices.tobytes() + faces.tobytes() for vertices, faces in meshes)

    good = as_bytes(out.reopened_meshes) == as_bytes(out.saved_meshes)
    return good, "reopened.kdoc holds %d meshes, not relief.kdoc's %d as they were" % (len(out.reopened_meshes),
                                                                                       len(out.saved_meshes))


def chunk_check(first, second, names):
    """The same plug-in chunk in two documents, a project chunk that decodes."""
    for chunk, name in zip((first, second), names):
        if chunk is None:
            return False, "%s holds no chunk of the plug-in" % name
        if len(chunk) < 8:
            return False, "%s: the plug-in's chunk is cut short" % name
        version = "%d.%d" % tuple(np.frombuffer(chunk[:8], "<i4"))
        if version not in project_chunk.HEADER:
            return False, "%s: a chunk of version %s" % (name, version)
        try:
            project_chunk.decode(version, chunk[8:])
        except project_chunk.LayoutError as fault:
            return False, "%s: the project chunk does not decode: %s" % (name, fault)
    if first != second:
        at = next((k for k in range(min(len(first), len(second))) if first[k] != second[k]), min(len(first),
                                                                                                len(second)))
        return False, "%s and %s differ from byte %d (%d and %d bytes)" % (names + (at, len(first), len(second)))
    return True, ""


def check_chunk_reopened(out):
    return chunk_check(out.saved_chunk, out.reopened_chunk, ("relief.kdoc", "reopened.kdoc"))


def check_grids_equal(out):
    """The project regenerated on load, exported again, gives the facets of the export before the save."""
    if out.reopened is None:
        return False, "no reopened.stl"
    if out.reopened.shape != out.plain.shape:
        return False, "%d facets, before the save %d" % (len(out.reopened), len(out.plain))

    def ordered(triangles):
        rows = np.round(triangles.reshape(len(triangles), 9), 6)
        return rows[np.lexsort(rows.T[::-1])]

    gap = np.abs(ordered(out.reopened) - ordered(out.plain)).max(initial=0)
    return gap <= 1e-5, "the facets differ by up to %g" % gap


def check_chunk_abort(out):
    good, what = chunk_check(out.before_abort, out.after_abort, ("before-abort.kdoc", "after-abort.kdoc"))
    if not good:
        return good, what
    before, after = out.trees
    if before.shape != after.shape:
        return False, "the tree's pictures differ in size"
    changed = (before != after).any(axis=2)
    if not changed.any():
        return False, "the tree shows no item marked not computed: Abort did not stop the regeneration"
    ys, xs = np.nonzero(changed)
    width, height = xs.max() - xs.min() + 1, ys.max() - ys.min() + 1
    return (width <= ITEM_PICTURE and height <= ITEM_PICTURE,
            "the tree changed over %d x %d pixels, more than one item's picture" % (width, height))


# ---- Running them ----


class Outputs:
    """Everything the checks read, read once."""

    def __init__(self, folder, script, length, width, resolution, deviation):
        self.length, self.width, self.deviation = length, width, deviation
        self.nx, self.ny = int(round(length * resolution)) + 1, int(round(width * resolution)) + 1
        self.cell = 1.0 / resolution
        path = lambda name: os.path.join(folder, name)  # noqa: E731
        self.plain = read_stl(path("relief.stl"))
        self.decimated = read_stl(path("relief-decimated.stl"))
        self.reopened = read_stl(path("reopened.stl")) if os.path.exists(path("reopened.stl")) else None
        heights = grid_heights(self.plain, self.nx, self.ny, self.cell)
        self.heights = None if np.isnan(heights).any() else heights
        lists = read_lists(path("session.txt"))
        if not lists:
            raise Unreadable("%s: no List" % path("session.txt"))
        self.listed = lists[-1]
        self.saved_meshes, self.saved_chunk = read_document(path("relief.kdoc"))
        self.reopened_meshes, self.reopened_chunk = read_document(path("reopened.kdoc"))
        _, self.before_abort = read_document(path("before-abort.kdoc"))
        _, self.after_abort = read_document(path("after-abort.kdoc"))
        lines = read_script(script)
        self.rails = marked_curves(script, lines, "rail")
        self.borders = marked_curves(script, lines, "border")
        self.promises = read_promises(lines)
        self.trees = (read_picture(path("tree-before-abort.png")), read_picture(path("tree-after-abort.png")))
        z = self.plain.reshape(-1, 3)[:, 2] if len(self.plain) else np.zeros(1)
        self.workspace = (np.array([0, 0, min(z.min(), 0)]), np.array([length, width, max(z.max(), 0)]))
        box = zoom_box(self.listed, self.workspace)
        self.pictures, self.views = {}, {}
        for name in ("top", "perspective"):
            picture = read_picture(path(name + ".png"))
            self.pictures[name] = picture
            self.views[name] = make_view(name, box, picture.shape[1], picture.shape[0])


CHECKS = [
    ("plain_facets", check_plain_facets),
    ("plain_box", check_plain_box),
    ("decimated_fewer", check_decimated_fewer),
    ("decimated_close", check_decimated_close),
    ("sweep_height", check_sweep_height),
    ("puff_height", check_puff_height),
] + [("%s_%s" % (view, what), (lambda check, view: lambda out: check(out, view))(check, view))
     for view in ("top", "perspective")
     for what, check in (("relief", check_relief), ("background", check_background), ("rails", check_rails),
                         ("speckle", check_speckle))] + [
    ("meshes_reopened", check_meshes_reopened),
    ("chunk_reopened", check_chunk_reopened),
    ("grids_equal", check_grids_equal),
    ("chunk_abort", check_chunk_abort),
]


def main(argv):
    if len(argv) != 7:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        numbers = [float(v) for v in argv[3:7]]
    except ValueError as error:
        print("not a number: %s" % error, file=sys.stderr)
        return 2
    try:
        out = Outputs(argv[1], argv[2], *numbers)
    except Unreadable as error:
        print(error, file=sys.stderr)
        return 2
    failed = 0
    for name, check in CHECKS:
        good, what = check(out)
        print("ok %s" % name if good else "FAIL %s: %s" % (name, what))
        failed += 0 if good else 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
