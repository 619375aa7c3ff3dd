#!/usr/bin/python3
"""Writes a DXF file of known meshes with ezdxf, an independent DXF writer.

Usage: dxf_meshes.py PATH. The file holds, in this order: a 3DFACE with four
distinct corners, a polyface mesh of a quad and a triangle, a 3DFACE whose
fourth corner repeats the third, a polyface mesh of one quad at height 0.1, and
a 3DFACE with collinear corners. Exit status 3 when ezdxf is not installed, so
that the calling test can skip.
"""
import sys

try:
    import ezdxf
except ImportError:
    print("ezdxf is not installed")
    sys.exit(3)


def main(path):
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    msp.add_3dface([(0.1, 0.2, 0.3), (1.1, 0.2, 0.3), (1.1, 1.2, 0.3), (0.1, 1.2, 0.7)])
    first = msp.add_polyface()
    first.append_face([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)])
    first.append_face([(1, 0, 0), (2, 0, 0), (1, 1, 0)])
    first.optimize()
    msp.add_3dface([(5, 5, 0), (6, 5, 0), (5, 6, 0), (5, 6, 0)])
    second = msp.add_polyface()
    second.append_face([(0.1, 0.1, 0.1), (3.3, 0.1, 0.1), (3.3, 2.7, 0.1), (0.1, 2.7, 0.1)])
    second.optimize()
    msp.add_3dface([(0, 0, 0), (1, 1, 1), (2, 2, 2), (3, 3, 3)])
    doc.saveas(path)


if __name__ == "__main__":
    main(sys.argv[1])
