#!/usr/bin/python3
"""Brute-force reference for picking, region tests and snaps in one view.

Reads the case file the view pick test writes (one case a line, whitespace
separated) and checks each answer against its own computation: points go
through the view's world-to-screen matrix with NumPy; segments are cut at a
perspective camera's near plane; triangles and regions are measured with
Shapely. Answers within 1e-6 of the 5-pixel limit are not judged. Prints
"checked N" and exits 0 when every case agrees; prints each disagreement and
exits 1 otherwise.
"""

import sys

import numpy as np
from shapely.geometry import MultiPoint, Point, Polygon

LIMIT = 5.0
EDGE = 1e-6


class View:
    def __init__(self, v):
        self.m = np.array(v[0:16]).reshape(4, 4)
        self.perspective = v[16] != 0
        self.loc = np.array(v[17:20])
        self.x = np.array(v[20:23])
        self.y = np.array(v[23:26])
        self.z = np.array(v[26:29])
        self.near = v[29]

    def depth(self, p):
        return -np.dot(p - self.loc, self.z)

    def visible(self, p):
        return not self.perspective or self.depth(p) >= self.near

    def screen(self, p):
        h = self.m @ np.append(p, 1.0)
        return h[:2] / h[3]

    def clip(self, a, b):
        if not self.perspective:
            return a, b
        da, db = self.depth(a) - self.near, self.depth(b) - self.near
        if da < 0 and db < 0:
            return None
        if da >= 0 and db >= 0:
            return a, b
        t = da / (da - db)
        cut = a + t * (b - a)
        return (cut, b) if da < 0 else (a, cut)

    def segment_distance(self, pick, a, b):
        part = self.clip(a, b)
        if part is None:
            return float("inf")
        sa, sb = self.screen(part[0]), self.screen(part[1])
        d = sb - sa
        den = np.dot(d, d)
        t = 0.0 if den == 0 else min(1.0, max(0.0, np.dot(pick - sa, d) / den))
        return float(np.linalg.norm(pick - (sa + t * d)))

    def frame(self, p):
        q = p - self.loc
        return (float(np.dot(q, self.x)), float(np.dot(q, self.y)))


def points(values, n):
    return [np.array(values[3 * i:3 * i + 3]) for i in range(n)]


def near_limit(d):
    return abs(d - LIMIT) < EDGE


def main():
    view = None
    checked = 0
    bad = []
    for number, line in enumerate(open(sys.argv[1]), 1):
        words = line.split()
        if not words:
            continue
        kind, v = words[0], [float(w) for w in words[1:]]
        if kind == "view":
            view = View(v)
            continue
        if kind == "curve":
            n = int(v[0])
            pts = points(v[1:], n)
            pick = np.array(v[1 + 3 * n:3 + 3 * n])
            hit = v[3 + 3 * n] != 0
            if n == 1:
                ds = [view.segment_distance(pick, pts[0], pts[0])]
            else:
                ds = [view.segment_distance(pick, pts[i - 1], pts[i]) for i in range(1, n)]
            best = min(ds)
            if near_limit(best):
                continue
            if hit != (best < LIMIT):
                bad.append("line %d: curve hit %s, nearest segment %.6f px" % (number, hit, best))
        elif kind == "surface":
            n = int(v[0])
            pts = points(v[1:], 3 * n)
            pick = np.array(v[1 + 9 * n:3 + 9 * n])
            hit = v[3 + 9 * n] != 0
            best = float("inf")
            for t in range(n):
                a, b, c = pts[3 * t:3 * t + 3]
                if all(view.visible(p) for p in (a, b, c)):
                    poly = Polygon([view.screen(p) for p in (a, b, c)])
                    if poly.area > 0 and poly.covers(Point(pick)):
                        best = 0.0
                        break
                for p, q in ((a, b), (b, c), (c, a)):
                    best = min(best, view.segment_distance(pick, p, q))
            if near_limit(best):
                continue
            if hit != (best < LIMIT):
                bad.append("line %d: surface hit %s, nearest %.6f px" % (number, hit, best))
        elif kind == "snap":
            # A polyline's candidates in order: the end point, then each segment's start and middle.
            n = int(v[0])
            pts = points(v[1:], n)
            pick = np.array(v[1 + 3 * n:3 + 3 * n])
            found = v[3 + 3 * n] != 0
            got = np.array(v[4 + 3 * n:7 + 3 * n])
            got_kind = int(v[7 + 3 * n])
            candidates = [(pts[-1], 1)]
            for i in range(1, n):
                candidates += [(pts[i - 1], 1), ((pts[i - 1] + pts[i]) / 2, 2)]
            best, want = 100000.0, None
            for p, k in candidates:
                d = view.segment_distance(pick, p, p)
                if d < best:
                    best, want = d, (p, k)
            if want is None:
                if found:
                    bad.append("line %d: snap found a point where none is visible" % number)
                continue
            ties = sum(1 for p, k in candidates if abs(view.segment_distance(pick, p, p) - best) < EDGE)
            if ties > 1:
                continue
            if not found or np.linalg.norm(got - want[0]) > 1e-9 or got_kind != want[1]:
                bad.append("line %d: snap %s %s kind %d, want %s kind %d" % (number, found, got, got_kind,
                                                                            want[0], want[1]))
        elif kind == "vertex":
            n = int(v[0])
            rows = [v[1 + 4 * i:5 + 4 * i] for i in range(n)]
            wx, wy = v[1 + 4 * n], v[2 + 4 * n]
            found = v[3 + 4 * n] != 0
            got = np.array(v[4 + 4 * n:7 + 4 * n])
            best, want, ties = 1000000.0, None, 0
            for r in rows:
                p = np.array(r[0:3])
                if r[3] == 0 or not view.visible(p):
                    continue
                s = view.screen(p)
                d = max(abs(s[0] - wx), abs(s[1] - wy))
                if abs(d - best) < EDGE:
                    ties += 1
                if d < best - EDGE:
                    best, want, ties = d, p, 0
            if want is None:
                if found:
                    bad.append("line %d: vertex snap found where no feature vertex is visible" % number)
                continue
            if ties:
                continue
            if not found or np.linalg.norm(got - want) > 1e-9:
                bad.append("line %d: vertex snap %s %s, want %s" % (number, found, got, want))
        elif kind in ("region", "sregion"):
            rect = Polygon([(v[0], v[1]), (v[2], v[1]), (v[2], v[3]), (v[0], v[3])])
            n = int(v[4])
            pts = points(v[5:], n)
            inside = v[5 + 3 * n] != 0
            flat = [view.frame(p) for p in pts]
            if any(rect.exterior.distance(Point(f)) < EDGE for f in flat):
                continue
            want = n > 0 and rect.covers(MultiPoint(flat))
            if inside != want:
                bad.append("line %d: %s inside %s, want %s" % (number, kind, inside, want))
        else:
            bad.append("line %d: unknown case %s" % (number, kind))
            continue
        checked += 1
    for b in bad:
        print(b)
    print("checked %d" % checked)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
