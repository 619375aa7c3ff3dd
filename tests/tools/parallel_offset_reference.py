#!/usr/bin/python3
"""Shapely's one-sided offset of an open line beside offset pieces, for the open-trace offset tests.

Input: a text file of cases, each begun by a line "N", then "S x0 y0 x1 y1 ..."
for the source line (arcs already stroked finely), "D d side" for the offset
distance and side ("left" or "right") and "P x0 y0 ..." for each offset piece
to compare. Output, one line per case: the Hausdorff distance between the
pieces and Shapely's parallel_offset (round joins) and that offset's length.
Exit status 3 when Shapely is not installed, so that the calling test can skip.
"""
import sys

try:
    from shapely.geometry import LineString, MultiLineString
except ImportError:
    print("shapely is not installed")
    sys.exit(3)


def main(path):
    cases = []
    with open(path) as f:
        for line in f:
            fields = line.split()
            if not fields:
                continue
            if fields[0] == "N":
                cases.append({"pieces": []})
            elif fields[0] == "D":
                cases[-1]["d"] = float(fields[1])
                cases[-1]["side"] = fields[2]
            else:
                values = [float(v) for v in fields[1:]]
                points = list(zip(values[0::2], values[1::2]))
                if fields[0] == "S":
                    cases[-1]["source"] = points
                else:
                    cases[-1]["pieces"].append(points)
    for case in cases:
        reference = LineString(case["source"]).parallel_offset(case["d"], case["side"], resolution=128, join_style=1)
        if not case["pieces"]:
            print(repr(float("inf")), repr(reference.length))
            continue
        gap = MultiLineString(case["pieces"]).hausdorff_distance(reference)
        print(repr(gap), repr(reference.length))


if __name__ == "__main__":
    main(sys.argv[1])
