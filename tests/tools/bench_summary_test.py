#!/usr/bin/python3
"""bench/bench_summary.py, the summary scripts/bench prints, over a table of
the lines benchmarks print: every goal line is counted whatever its sign or
format, its met or not met is its own word, a line made to fail is counted
as not met. Exits as unittest does."""
import os
import subprocess
import sys
import tempfile
import unittest

BENCH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench")
sys.path.insert(0, BENCH)
import bench_summary  # noqa: E402

SUMMARY = os.path.join(BENCH, "bench_summary.py")

# (line, goal line?, readable?, met?, goal, input)
LINES = [
    ("goal sheet snap beyond an empty window's, ms: -0.37 (limit 50.00) met", True, True, True,
     "sheet snap beyond an empty window's, ms", ""),
    ("goal zero [discs 512px]: 0.00 (limit 3.00) met", True, True, True, "zero", "discs 512px"),
    ("goal at the limit [text 512px]: 1.20 (limit 1.20) met", True, True, True, "at the limit", "text 512px"),
    # Over the limit by less than the second decimal: the line's word stands, not the numbers as printed.
    ("goal at the limit [photo 512px]: 1.20 (limit 1.20) not met", True, True, False, "at the limit",
     "photo 512px"),
    ("goal above [border 1024px]: 2.24 (limit 2.00) not met", True, True, False, "above", "border 1024px"),
    ("goal negative limit: -3.5 (limit -4) not met", True, True, False, "negative limit", ""),
    ("goal no number: nan (limit 1.00) not met", True, True, False, "no number", ""),
    ("goal none taken: inf (limit 2.00) not met", True, True, False, "none taken", ""),
    ("goal a: name: with colons: 1e-3 (limit 1) met", True, True, True, "a: name: with colons", ""),
    ("\x1b[0mgoal coloured: 0.50 (limit 1.00) met\x1b[0m\n", True, True, True, "coloured", ""),
    ("goal without a verdict: 0.50 (limit 1.00)", True, False, False, "", ""),
    ("goal words: fast (limit 1.00) met", True, False, False, "", ""),
    ("not measured: tracer repeated call / OpenCV [discs 512px] (limit 3.00): no OpenCV", False, False, False, "", ""),
    ("BM_SnapSheet        12.3 ms         12.1 ms           57", False, False, False, "", ""),
    ("  goal indented: 0.50 (limit 1.00) met", False, False, False, "", ""),
]


class ReadGoalTest(unittest.TestCase):
    def test_table_of_lines(self):
        for line, is_goal, readable, met, goal, where in LINES:
            with self.subTest(line=line):
                read = bench_summary.read_goal("bench", line)
                self.assertEqual(read is not None, is_goal)
                if read is None:
                    continue
                self.assertEqual(read.readable, readable)
                self.assertEqual(read.met, met)
                self.assertEqual(read.goal, goal)
                self.assertEqual(read.input, where)

    def test_worst_line_is_not_met_before_met_then_nearest_its_limit(self):
        lines = [
            "goal g [a]: 1.20 (limit 1.20) met",
            "goal g [b]: 1.20 (limit 1.20) not met",
            "goal g [c]: 0.90 (limit 1.20) met",
            "goal h [512]: 2.90 (limit 3.00) met",
            "goal h [1024]: 2.10 (limit 2.00) not met",
            "goal h [2048]: 1.95 (limit 2.00) met",
            "goal k [x]: 0.10 (limit 1.00) met",
            "goal k [y]: 0.95 (limit 1.00) met",
        ]
        worst = bench_summary.worst_lines([bench_summary.read_bench("b", lines)])
        self.assertEqual([(w.goal, w.input, w.met, count, missed) for w, count, missed in worst],
                         [("g", "b", False, 3, 1), ("h", "1024", False, 3, 1), ("k", "y", True, 2, 0)])


class SummaryTest(unittest.TestCase):
    def run_summary(self, outputs):
        with tempfile.TemporaryDirectory() as folder:
            paths = []
            for name, lines in outputs:
                path = os.path.join(folder, name + ".out")
                with open(path, "w") as handle:
                    handle.write("".join(line if line.endswith("\n") else line + "\n" for line in lines))
                paths.append(path)
            done = subprocess.run(["/usr/bin/python3", SUMMARY] + paths, capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        sections, name = {}, None
        for line in done.stdout.splitlines():
            if line.startswith("==== "):
                name = line[5:]
                sections[name] = []
            elif line:
                sections[name].append(line)
        return sections

    def test_every_goal_line_reaches_the_summary(self):
        table = [line for line, *_ in LINES]
        snap = "goal sheet snap beyond an empty window's, ms: -0.37 (limit 50.00) met"
        sections = self.run_summary([("suite", ["== discs 1025"] + table), ("quiet", ["BM_Nothing 1 ms"]),
                                     ("snap", [snap])])
        goals = [line for line, is_goal, *_ in LINES if is_goal]
        self.assertEqual(sections["goals"],
                         ["suite: " + bench_summary.clean(line) for line in goals] + ["snap: " + snap])
        failing = [line for line, is_goal, _, met, *_ in LINES if is_goal and not met]
        self.assertEqual(sections["goal lines per benchmark"],
                         ["suite: %d goal lines, %d not met, 1 not measured" % (len(goals), len(failing)),
                          "quiet: printed no goal line", "snap: 1 goal lines, 0 not met"])
        self.assertEqual(sections["not measured"],
                         ["suite: not measured: tracer repeated call / OpenCV [discs 512px] (limit 3.00): no OpenCV"])
        self.assertEqual(sections["goal lines not readable (counted as not met)"],
                         ["suite: goal without a verdict: 0.50 (limit 1.00)",
                          "suite: goal words: fast (limit 1.00) met"])
        self.assertEqual(sections["not met"], ["suite: " + line for line in failing])
        worst = sections["worst per goal"]
        self.assertIn("worst suite: at the limit: 1.20 on photo 512px (limit 1.20) not met, 1 of 2 lines not met",
                      worst)
        self.assertIn("worst snap: sheet snap beyond an empty window's, ms: -0.37 (limit 50.00) met, "
                      "0 of 1 lines not met", worst)
        self.assertEqual(len(worst), len({goal for line, is_goal, readable, _, goal, _ in LINES if readable}) + 1)

    def test_a_goal_made_to_fail_is_counted(self):
        met = "goal tracer / OpenCV [discs 512px]: 1.50 (limit 3.00) met"
        failed = "goal tracer / OpenCV [discs 1024px]: 2.01 (limit 2.00) not met"
        sections = self.run_summary([("suite", [met, failed])])
        self.assertEqual(sections["goal lines per benchmark"], ["suite: 2 goal lines, 1 not met"])
        self.assertEqual(sections["not met"], ["suite: " + failed])
        self.assertEqual(sections["worst per goal"], ["worst suite: tracer / OpenCV: 2.01 on discs 1024px (limit 2.00) "
                                                      "not met, 1 of 2 lines not met"])
        sections = self.run_summary([("suite", [met])])
        self.assertEqual(sections["not met"], ["(none)"])


if __name__ == "__main__":
    unittest.main()
