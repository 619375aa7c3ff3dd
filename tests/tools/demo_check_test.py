#!/usr/bin/python3
"""demo_check.py on a small, whole set of demo outputs made here, then on
copies with one fault each: every check passes on the whole set and fails on
the fault it is there for. Exits as unittest does."""
import contextlib
import io
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

import cv2
import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_check  # noqa: E402

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "demo_check.py")
LENGTH, WIDTH, RESOLUTION, DEVIATION = 4.0, 3.0, 2.0, 0.05
NX, NY = 9, 7
BACKGROUND = (190, 190, 190)
RAIL = "Polyline -1 1.5 2 5 1.5 2"  # above the relief, and out of the workspace at both ends
OBJECT_CLASS = "19BC7499-BB9C-49F4-B6D9-67729471E786"
# The plane's highest nodes within a unit of the rail lie at x = 4; the only node inside the border at (0.5, 0.5).
SWEEP_PROMISE = "The sweep comes out 0.4 mm high."
BORDER = "Polyline 0 0 0 1 0 0 1 1 0 0 0 0"
PUFF_PROMISE = "The puff comes out 0.05 mm high."
ITEM = (20, 40)  # where the tree's item picture lies


def height(x, y):
    return 0.1 * x  # a plane: two triangles decimate it exactly


def grid_triangles():
    """The plain export: two triangles a cell."""
    out = []
    for i in range(NX - 1):
        for j in range(NY - 1):
            corners = [(i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1)]
            p = [(a / RESOLUTION, b / RESOLUTION, height(a / RESOLUTION, b / RESOLUTION)) for a, b in corners]
            out += [(p[0], p[1], p[2]), (p[0], p[2], p[3])]
    return np.array(out, float)


def decimated_triangles():
    p = [(x, y, height(x, y)) for x, y in ((0, 0), (LENGTH, 0), (LENGTH, WIDTH), (0, WIDTH))]
    return np.array([(p[0], p[1], p[2]), (p[0], p[2], p[3])], float)


def write_stl(path, triangles):
    with open(path, "w") as stl:
        stl.write("solid relief\n")
        for t in triangles:
            stl.write(" facet normal 0 0 1\n  outer loop\n")
            for v in t:
                stl.write("   vertex %.9g %.9g %.9g\n" % tuple(v))
            stl.write("  endloop\n endfacet\n")
        stl.write("endsolid relief\n")


def uuid(text):
    parts = text.split("-")
    return struct.pack("<IHH", int(parts[0], 16), int(parts[1], 16), int(parts[2], 16)) + bytes.fromhex(parts[3] +
                                                                                                        parts[4])


def chunk(typecode, body):
    return struct.pack("<Ii", typecode, len(body)) + body


def mesh_object(triangles):
    vertices = triangles.reshape(-1, 3)
    faces = [(3 * k, 3 * k + 1, 3 * k + 2, 3 * k + 2) for k in range(len(triangles))]
    geometry = struct.pack("<i", len(vertices)) + vertices.astype("<f8").tobytes()
    geometry += struct.pack("<i", len(faces)) + np.array(faces, "<i4").tobytes()
    attributes = uuid("00000000-0000-0000-0000-000000000001") + struct.pack("<i", 0) + struct.pack("<iiii", 0, 0, 0, 0)
    body = uuid(OBJECT_CLASS) + attributes + uuid(demo_check.MESH_CLASS)
    body += chunk(0x4B440008, geometry) + chunk(0x4B440009, b"") + struct.pack("<i", 0)
    return chunk(0x4B440006, body)


def project_chunk(raster_count=0):
    """The version pair 1.5 and a project chunk with no record."""
    header = b"K\0" * 32 + struct.pack("<dii", 1.5, 0, raster_count)
    return struct.pack("<ii", 1, 5) + header


def write_document(path, meshes, plugin):
    objects = struct.pack("<i", len(meshes)) + b"".join(mesh_object(m) for m in meshes)
    data = chunk(0x4B440001, b"\0" * 8) + chunk(0x4B440005, objects)
    if plugin is not None:
        data += chunk(demo_check.PLUGIN_CHUNK, uuid(demo_check.PLUGIN_ID) + plugin)
    data += chunk(0x4B44FFFF, b"")
    with open(path, "wb") as f:
        f.write(data)


def box_text(points):
    points = np.asarray(points).reshape(-1, 3)
    return demo_check.mesh_box_text(points)


def session_lines(meshes):
    listed = ["1 curve (-1 1.5 2) (5 1.5 2) layer \"Default\""]
    listed += ["%d mesh %s layer \"Default\"" % (2 + k, box_text(m)) for k, m in enumerate(meshes)]
    listed.append("%d  (0 0 -3) (4 3 3) layer \"Default\"" % (2 + len(meshes)))  # the plug-in's phantom
    before = ["Echo line", "1 curve (0 0 0) (1 1 0) layer \"Default\"", "1 objects"]
    return before + ["demo: reopened"] + listed + ["%d objects" % len(listed), "demo: done"]


def draw_pictures(folder, rails_in=("top", "perspective")):
    """Top and Perspective as the host draws them: the relief inside the workspace, the rail in black."""
    listed = demo_check.read_lists(os.path.join(folder, "session.txt"))[-1]
    workspace = (np.array([0, 0, 0.0]), np.array([LENGTH, WIDTH, height(LENGTH, 0)]))
    box = demo_check.zoom_box(listed, workspace)
    rail = np.array([[-1, 1.5, 2], [5, 1.5, 2]], float)
    for name in ("top", "perspective"):
        view = demo_check.make_view(name, box, 640, 480)
        picture = np.full((480, 640, 3), BACKGROUND, np.uint8)
        hull = cv2.convexHull(np.round(view.screen(demo_check.box_corners(*workspace))).astype(np.int32))
        cv2.fillConvexPoly(picture, hull, (235, 235, 235))
        if name in rails_in:
            cv2.polylines(picture, [np.round(view.screen(rail)).astype(np.int32)], False, (0, 0, 0), 1)
        cv2.imwrite(os.path.join(folder, name + ".png"), picture)


def draw_trees(folder, changed=(16, 16)):
    """The Projects tree before and after the stopped regeneration: the puff's item picture changed."""
    before = np.full((200, 120, 3), 255, np.uint8)
    cv2.putText(before, "Border puff", (40, 52), cv2.FONT_HERSHEY_PLAIN, 0.8, (0, 0, 0))
    after = before.copy()
    cv2.rectangle(before, ITEM, (ITEM[0] + 15, ITEM[1] + 15), (200, 60, 160), -1)
    cv2.rectangle(after, ITEM, (ITEM[0] + changed[0] - 1, ITEM[1] + changed[1] - 1), (40, 40, 220), -1)
    cv2.imwrite(os.path.join(folder, "tree-before-abort.png"), before)
    cv2.imwrite(os.path.join(folder, "tree-after-abort.png"), after)


def make_outputs(folder):
    plain, decimated = grid_triangles(), decimated_triangles()
    write_stl(os.path.join(folder, "relief.stl"), plain)
    write_stl(os.path.join(folder, "relief-decimated.stl"), decimated)
    write_stl(os.path.join(folder, "reopened.stl"), plain[::-1])
    with open(os.path.join(folder, "session.txt"), "w") as f:
        f.write("\n".join(session_lines([plain, decimated])) + "\n")
    for name in ("relief.kdoc", "reopened.kdoc", "before-abort.kdoc", "after-abort.kdoc"):
        write_document(os.path.join(folder, name), [plain, decimated], project_chunk())
    with open(os.path.join(folder, "relief.script"), "w") as f:
        f.write("# A demo\n# rail\n%s\n# %s\n# border\n%s\n# %s\n" % (RAIL, SWEEP_PROMISE, BORDER, PUFF_PROMISE))
    draw_pictures(folder)
    draw_trees(folder)


# ---- The faults: each changes the whole set in one way ----


def edit_text(name, old, new):
    def edit(folder):
        path = os.path.join(folder, name)
        with open(path) as f:
            text = f.read()
        assert old in text, (old, name)
        with open(path, "w") as f:
            f.write(text.replace(old, new))
    return edit


def rewrite_stl(name, change):
    def edit(folder):
        path = os.path.join(folder, name)
        write_stl(path, change(demo_check.read_stl(path)))
    return edit


def paint(name, what):
    """Paints the view's workspace rectangle the background, or a dot far from everything in black."""
    def edit(folder):
        path = os.path.join(folder, name + ".png")
        picture = cv2.imread(path)
        if what == "relief":
            out = demo_check.Outputs(folder, os.path.join(folder, "relief.script"), LENGTH, WIDTH, RESOLUTION,
                                     DEVIATION)
            corners = out.views[name].screen(demo_check.box_corners(*out.workspace))
            hull = cv2.convexHull(np.round(corners).astype(np.int32))
            cv2.fillConvexPoly(picture, hull, BACKGROUND)
        else:
            cv2.circle(picture, (20, 460), 2, (0, 0, 0), -1)
        cv2.imwrite(path, picture)
    return edit


def speckle(name):
    """Every third pixel of the view's workspace black: two surfaces fighting over one depth."""
    def edit(folder):
        path = os.path.join(folder, name + ".png")
        picture = cv2.imread(path)
        out = demo_check.Outputs(folder, os.path.join(folder, "relief.script"), LENGTH, WIDTH, RESOLUTION, DEVIATION)
        inside = demo_check.polygon_mask(picture.shape[:2], out.views[name].screen(demo_check.box_corners(
            *out.workspace)), -2)
        ys, xs = np.nonzero(inside)
        picture[ys[::3], xs[::3]] = 0
        cv2.imwrite(path, picture)
    return edit


def trees_alike(folder):
    shutil.copy(os.path.join(folder, "tree-before-abort.png"), os.path.join(folder, "tree-after-abort.png"))


def redraw_with_rails_in(*views):
    return lambda folder: draw_pictures(folder, rails_in=views)


def remove(name):
    return lambda folder: os.remove(os.path.join(folder, name))


def document(name, meshes=None, plugin=b"whole"):
    def edit(folder):
        write_document(os.path.join(folder, name), meshes if meshes is not None else
                       [grid_triangles(), decimated_triangles()], project_chunk() if plugin == b"whole" else plugin)
    return edit


def raised(triangles, by):
    triangles = triangles.copy()
    triangles[0, 0, 2] += by
    return triangles


def raised_at(x, y, by):
    """Every vertex at (x, y) raised."""
    def change(triangles):
        triangles = triangles.copy()
        at = (np.abs(triangles[:, :, 0] - x) < 1e-9) & (np.abs(triangles[:, :, 1] - y) < 1e-9)
        triangles[at, 2] += by
        return triangles
    return change


FAULTS = [
    ("the plain export cut short by a cell", rewrite_stl("relief.stl", lambda t: t[:-2]), "plain_facets"),
    ("the plain export moved along x", rewrite_stl("relief.stl", lambda t: t + [0.5, 0, 0]), "plain_box"),
    ("the decimated export as heavy as the plain", rewrite_stl("relief-decimated.stl", lambda t: grid_triangles()),
     "decimated_fewer"),
    ("a decimated vertex twice the deviation off", rewrite_stl("relief-decimated.stl",
                                                                lambda t: raised(t, 2 * DEVIATION)), "decimated_close"),
    ("Top's workspace painted the background", paint("top", "relief"), "top_relief"),
    ("Perspective's workspace painted the background", paint("perspective", "relief"), "perspective_relief"),
    ("a dot in Top far from everything", paint("top", "dot"), "top_background"),
    ("a dot in Perspective far from everything", paint("perspective", "dot"), "perspective_background"),
    ("the rail not drawn in Top", redraw_with_rails_in("perspective"), "top_rails"),
    ("the rail not drawn in Perspective", redraw_with_rails_in("top"), "perspective_rails"),
    ("the rail elsewhere in the script", edit_text("relief.script", RAIL, "Polyline -1 2.5 2 5 2.5 2"), "top_rails"),
    ("the rail only in the relief's plane, where nothing shows it surely",
     edit_text("relief.script", RAIL, "Polyline 1 1 0.1 3 2 0.3"), "top_rails"),
    ("no rail marked in the script", edit_text("relief.script", "# rail\n", "# a line\n"), "perspective_rails"),
    ("the last List without the decimated mesh",
     edit_text("session.txt", "3 mesh (0 0 0) (4 3 0.4)", "3 curve (0 0 0) (4 3 0.4)"), "meshes_reopened"),
    ("the saved document without the decimated mesh", document("relief.kdoc", meshes=[grid_triangles()]),
     "meshes_reopened"),
    ("the reopened document without the decimated mesh", document("reopened.kdoc", meshes=[grid_triangles()]),
     "meshes_reopened"),
    ("the reopened document's mesh moved", document("reopened.kdoc", meshes=[grid_triangles(),
                                                                             raised(decimated_triangles(), 0.5)]),
     "meshes_reopened"),
    ("the reopened document with another chunk", document("reopened.kdoc", plugin=project_chunk(raster_count=1)),
     "chunk_reopened"),
    ("the reopened document's chunk cut short", document("reopened.kdoc", plugin=project_chunk()[:40]),
     "chunk_reopened"),
    ("the saved document without the plug-in's chunk", document("relief.kdoc", plugin=None), "chunk_reopened"),
    ("the plug-in's chunk without its version pair", document("relief.kdoc", plugin=b"\1\0"), "chunk_reopened"),
    ("the regenerated grid higher at a node", rewrite_stl("reopened.stl", lambda t: raised(t, 0.01)), "grids_equal"),
    ("no export after the reopen", remove("reopened.stl"), "grids_equal"),
    ("the cancelled regeneration changed the chunk", document("after-abort.kdoc", plugin=project_chunk(raster_count=2)),
     "chunk_abort"),
    ("Abort did not stop the regeneration: the tree as it was", trees_alike, "chunk_abort"),
    ("the tree changed far beyond one item's picture", lambda folder: draw_trees(folder, changed=(60, 30)),
     "chunk_abort"),
    ("the sweep a tenth as high", rewrite_stl("relief.stl", lambda t: t * [1, 1, 0.1]), "sweep_height"),
    ("no sweep's height promised", edit_text("relief.script", SWEEP_PROMISE, "The sweep comes out high."),
     "sweep_height"),
    ("the puff half a unit higher", rewrite_stl("relief.stl", raised_at(0.5, 0.5, 0.5)), "puff_height"),
    ("no border marked", edit_text("relief.script", "# border\n", "# a line\n"), "puff_height"),
    ("Top speckled", speckle("top"), "top_speckle"),
    ("Perspective speckled", speckle("perspective"), "perspective_speckle"),
]


class DemoCheckTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="demo_check_")
        make_outputs(self.folder)

    def tearDown(self):
        shutil.rmtree(self.folder)

    def run_checker(self, *numbers, whole_program=False):
        """The exit code, the checks failed and passed, and what was printed. In this process (Python and OpenCV
        take a while to start), or as a program of its own."""
        numbers = numbers or (LENGTH, WIDTH, RESOLUTION, DEVIATION)
        argv = [CHECKER, self.folder, os.path.join(self.folder, "relief.script")] + ["%g" % v for v in numbers]
        if whole_program:
            result = subprocess.run([sys.executable] + argv, capture_output=True, text=True)
            code, printed = result.returncode, result.stdout + result.stderr
        else:
            printed = io.StringIO()
            with contextlib.redirect_stdout(printed), contextlib.redirect_stderr(printed):
                code = demo_check.main(argv)
            printed = printed.getvalue()
        failed = [line.split(":")[0][5:] for line in printed.splitlines() if line.startswith("FAIL ")]
        passed = [line[3:] for line in printed.splitlines() if line.startswith("ok ")]
        return code, failed, passed, printed

    def test_every_check_passes_on_whole_outputs(self):
        code, failed, passed, text = self.run_checker(whole_program=True)
        self.assertEqual((code, failed), (0, []), text)
        self.assertEqual(passed, [name for name, _ in demo_check.CHECKS], text)

    def test_each_fault_fails_its_check(self):
        for what, edit, check in FAULTS:
            with self.subTest(what):
                shutil.rmtree(self.folder)
                os.mkdir(self.folder)
                make_outputs(self.folder)
                edit(self.folder)
                code, failed, _, text = self.run_checker()
                self.assertEqual(code, 1, text)
                self.assertIn(check, failed, text)

    def test_another_workspace_fails_the_grid_checks(self):
        code, failed, _, text = self.run_checker(LENGTH + 1, WIDTH, RESOLUTION, DEVIATION)
        self.assertEqual(code, 1, text)
        self.assertIn("plain_facets", failed, text)
        self.assertIn("perspective_relief", failed, text)

    def test_curve_rails_follow_the_hosts_curve(self):
        # Four control points: the clamped uniform cubic is the Bezier curve of them; two: the segment.
        cv = np.array([[0, 0, 0], [1, 3, 0], [4, 3, 1], [5, 0, 0]], float)
        t = np.linspace(0, 1, 200)[:, None]
        bezier = (1 - t)**3 * cv[0] + 3 * (1 - t)**2 * t * cv[1] + 3 * (1 - t) * t**2 * cv[2] + t**3 * cv[3]
        np.testing.assert_allclose(demo_check.bspline(cv), bezier, atol=1e-12)
        np.testing.assert_allclose(demo_check.bspline(cv[:2]), t * cv[1], atol=1e-12)
        # Seven: through the ends, and each point a blend of at most four neighbouring control points.
        seven = np.array([[k, (-1)**k, 0] for k in range(7)], float)
        along = demo_check.bspline(seven)
        np.testing.assert_allclose(along[[0, -1]], seven[[0, -1]], atol=1e-12)
        self.assertTrue((np.abs(along[:, 1]) <= 1 + 1e-12).all())
        self.assertTrue((np.diff(along[:, 0]) > 0).all())

    def test_unreadable_outputs_exit_2(self):
        cases = [("a missing picture", remove("top.png")), ("a missing document", remove("after-abort.kdoc")),
                 ("a missing tree", remove("tree-after-abort.png")),
                 ("a facet of two vertices", edit_text("relief.stl", "  endloop\n endfacet\nendsolid",
                                                       "   vertex 0 0 0\n  endloop\n endfacet\nendsolid")),
                 ("a document cut short", lambda folder: os.truncate(os.path.join(folder, "relief.kdoc"), 30)),
                 ("a session without List", edit_text("session.txt", " objects", " things"))]
        for what, edit in cases:
            with self.subTest(what):
                shutil.rmtree(self.folder)
                os.mkdir(self.folder)
                make_outputs(self.folder)
                edit(self.folder)
                code, _, _, text = self.run_checker()
                self.assertEqual(code, 2, text)
        shutil.rmtree(self.folder)
        os.mkdir(self.folder)
        make_outputs(self.folder)
        os.remove(os.path.join(self.folder, "relief.stl"))
        self.assertEqual(self.run_checker(whole_program=True)[0], 2)


if __name__ == "__main__":
    unittest.main()
