#!/usr/bin/python3
"""The summary scripts/bench prints after the benchmarks: their goal lines
gathered from each one's output, counted and ranked.

Usage: bench_summary.py OUTPUT... Each OUTPUT is one benchmark's output,
named after it (a trailing ".out" dropped), in the order they ran.

A goal line reads "goal NAME: VALUE (limit LIMIT) met" or "... not met",
VALUE and LIMIT any numbers the benchmark prints (a ratio, a difference,
negative, "inf", "nan"); NAME may end with its input in brackets, "[...]".
Whether a goal is met is the line's own word: the benchmark decided it, and
the summary never compares the numbers again. A line that begins with
"goal " but does not read so is listed as not readable and counted as not
met. "not measured: NAME (limit LIMIT): WHY" lines are listed as such.

Sections: every goal line; the goal lines per benchmark (naming one that
printed none); the goals not measured; the lines not readable; the worst
line per goal over its inputs (one not met before any met, then the one
nearest its limit or furthest beyond it); the lines not met.
"""
import math
import os
import re
import sys
from dataclasses import dataclass
from typing import List, Optional

GOAL = re.compile(r"^goal (?P<name>.+): (?P<value>\S+) \(limit (?P<limit>\S+)\) (?P<verdict>met|not met)$")
INPUT = re.compile(r"^(?P<goal>.*\S) \[(?P<input>[^\]]*)\]$")
COLOUR = re.compile(r"\x1b\[[0-9;]*m")


@dataclass
class GoalLine:
    bench: str
    text: str  # the line as printed, colour codes taken out
    readable: bool
    met: bool
    goal: str = ""  # the name without its input
    input: str = ""
    value: float = math.nan
    limit: float = math.nan
    value_text: str = ""
    limit_text: str = ""

    def share(self):
        """How near its limit the line is, for ranking the lines of one goal: a ratio's share of a positive
        limit, else how far above the limit; what is not a number ranks above everything."""
        if math.isnan(self.value) or math.isnan(self.limit):
            return math.inf
        if self.limit > 0 and not math.isinf(self.limit):
            return self.value / self.limit
        return self.value - self.limit


@dataclass
class Bench:
    name: str
    goals: List[GoalLine]
    unmeasured: List[str]


def clean(raw: str) -> str:
    return COLOUR.sub("", raw).rstrip("\r\n").rstrip()


def read_goal(bench: str, raw: str) -> Optional[GoalLine]:
    """The goal line `raw`, None when it is no goal line."""
    text = clean(raw)
    if not text.startswith("goal "):
        return None
    found = GOAL.match(text)
    if found is None:
        return GoalLine(bench, text, readable=False, met=False)
    try:
        value, limit = float(found["value"]), float(found["limit"])
    except ValueError:
        return GoalLine(bench, text, readable=False, met=False)
    name = found["name"]
    with_input = INPUT.match(name)
    return GoalLine(bench, text, readable=True, met=found["verdict"] == "met",
                    goal=with_input["goal"] if with_input else name, input=with_input["input"] if with_input else "",
                    value=value, limit=limit, value_text=found["value"], limit_text=found["limit"])


def read_bench(name: str, lines) -> Bench:
    bench = Bench(name, [], [])
    for raw in lines:
        goal = read_goal(name, raw)
        if goal is not None:
            bench.goals.append(goal)
        elif clean(raw).startswith("not measured: "):
            bench.unmeasured.append(clean(raw))
    return bench


def worst_lines(benches: List[Bench]):
    """Per goal of each benchmark, in the order first printed: (worst line, lines, lines not met)."""
    groups = {}
    for bench in benches:
        for line in bench.goals:
            if line.readable:
                groups.setdefault((bench.name, line.goal), []).append(line)
    out = []
    for lines in groups.values():
        worst = max(lines, key=lambda line: (not line.met, line.share()))
        out.append((worst, len(lines), sum(not line.met for line in lines)))
    return out


def summary(benches: List[Bench]) -> str:
    out = ["==== goals"]
    out += ["%s: %s" % (line.bench, line.text) for bench in benches for line in bench.goals]
    out += ["", "==== goal lines per benchmark"]
    for bench in benches:
        missed = sum(not line.met for line in bench.goals)
        counted = ("%d goal lines, %d not met" % (len(bench.goals), missed)) if bench.goals else "printed no goal line"
        if bench.unmeasured:
            counted += ", %d not measured" % len(bench.unmeasured)
        out.append("%s: %s" % (bench.name, counted))
    unmeasured = ["%s: %s" % (bench.name, line) for bench in benches for line in bench.unmeasured]
    if unmeasured:
        out += ["", "==== not measured"] + unmeasured
    unreadable = ["%s: %s" % (line.bench, line.text) for bench in benches for line in bench.goals
                  if not line.readable]
    if unreadable:
        out += ["", "==== goal lines not readable (counted as not met)"] + unreadable
    out += ["", "==== worst per goal"]
    for worst, count, missed in worst_lines(benches):
        where = " on %s" % worst.input if worst.input else ""
        out.append("worst %s: %s: %s%s (limit %s) %s, %d of %d lines not met" %
                   (worst.bench, worst.goal, worst.value_text, where, worst.limit_text,
                    "met" if worst.met else "not met", missed, count))
    out += ["", "==== not met"]
    missed = ["%s: %s" % (line.bench, line.text) for bench in benches for line in bench.goals if not line.met]
    out += missed or ["(none)"]
    return "\n".join(out) + "\n"


def bench_name(path: str) -> str:
    name = os.path.basename(path)
    return name[:-len(".out")] if name.endswith(".out") else name


def main(paths) -> int:
    benches = []
    for path in paths:
        with open(path, encoding="utf-8", errors="replace") as handle:
            benches.append(read_bench(bench_name(path), handle))
    sys.stdout.write(summary(benches))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
