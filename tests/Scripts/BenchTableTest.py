#!/usr/bin/env python3
"""bench/table.py on results written here: the wheel's excess over one frame
printed with its own sign, and a start-up ratio taken on a busy host refused
with its load and why, whichever way the load was recorded."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench", "table.py")


def write(folder, bench, cases, load_avg):
    with open(os.path.join(folder, bench + ".json"), "w") as f:
        json.dump({"context": {"load_avg": load_avg}, "benchmarks": cases}, f)


def wheel(over):
    return {"name": "BM_WheelDuringLateBuild/real_time", "run_type": "iteration", "real_time": 60, "time_unit": "ms",
            "presented_ms": 60.0, "steps": 3, "frames_alone_ms": 50.0, "slowest_frame_ms": 20.0,
            "over_one_frame": over}


def start_up(load_max=None):
    b = {"name": "BM_LaunchToSettledScreen/study:0/iterations:1/manual_time", "run_type": "iteration",
         "real_time": 570, "time_unit": "ms", "settled_s": 0.57, "first_s": 0.38, "bare_settled_s": 0.25,
         "bare_first_s": 0.25, "ratio": 2.29, "ratio_lo": 2.09, "ratio_hi": 2.71}
    if load_max is not None:
        b["load_max"] = load_max
    return b


def table(folder):
    out = subprocess.run([sys.executable, TABLE, folder], capture_output=True, text=True, check=True).stdout
    return [line for line in out.splitlines() if line.startswith("| ")]


def cell(rows, what, column):
    for r in rows:
        cells = [c.strip() for c in r.strip("|").split("|")]
        if cells[0].startswith(what):
            return cells[column]
    raise AssertionError("no row %r in %s" % (what, rows))


class BenchTable(unittest.TestCase):
    def test_excess_keeps_its_sign(self):
        for over, want in ((0.65, "+0.65 frames"), (-0.59, "-0.59 frames"), (0.0, "+0.00 frames"),
                           (-1.5, "-1.50 frames")):
            with self.subTest(over=over), tempfile.TemporaryDirectory() as d:
                write(d, "InteractionBench", [wheel(over)], [1.0, 1.0, 1.0])
                self.assertEqual(cell(table(d), "MPR wheel steps while", 3), want)

    def test_start_up_ratio_refused_above_the_load(self):
        # (the rounds' worst load, the load at the benchmark's start, counted)
        cases = (
            (1.2, [0.5, 3.2, 14.0], True),   # quiet throughout
            (4.0, [3.9, 3.0, 3.0], True),    # at the limit, not above it
            (7.2, [0.5, 3.2, 14.0], False),  # quiet start, a busy round
            (1.0, [9.0, 5.0, 3.0], False),   # busy start
            (None, [9.0, 5.0, 3.0], False),  # results without the rounds' load
            (None, [2.0, 5.0, 3.0], True),
            (None, [], True),                # no load known at all: nothing to refuse on
        )
        for load_max, load_avg, counted in cases:
            with self.subTest(load_max=load_max, load_avg=load_avg), tempfile.TemporaryDirectory() as d:
                write(d, "StartUpBench", [start_up(load_max)], load_avg)
                rows = table(d)
                ratio = cell(rows, "start-up, sample study", 3)
                # The measured times stay, whichever way.
                self.assertEqual(cell(rows, "start-up, sample study", 1), "0.57 s (0.38 s)")
                if counted:
                    self.assertEqual(ratio, "2.29× [2.09–2.71]")
                else:
                    worst = max(x for x in (load_max, load_avg[0] if load_avg else None) if x is not None)
                    self.assertTrue(ratio.startswith("not counted: load %.1f, above 4 " % worst), ratio)
                    self.assertIn("slows most under load", ratio)
                    self.assertIn("was 2.29×", ratio)


if __name__ == "__main__":
    unittest.main()
