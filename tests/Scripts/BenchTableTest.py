#!/usr/bin/env python3
"""bench/table.py on results written here: the wheel's excess over one frame
printed with its own sign, and every row measured on a busy host kept out of
the table with its load, whichever way the load was recorded, its figures
listed under the table."""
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


def study_load(load_max):
    b = {"name": "BM_StudyPathToTexture/iterations:3/manual_time", "run_type": "iteration", "real_time": 900,
         "time_unit": "ms", "bare_upload_in_process_s": 0.06, "bare_upload_standalone_s": 0.055,
         "bare_read_in_process_s": 0.42, "bare_read_standalone_s": 0.40, "bare_dcmtk_s": 0.40, "reader_s": 0.45,
         "load_s": 0.52, "texture_s": 0.06, "texture_ratio": 1.09, "ratio": 1.14, "peak_MiB": 420.0,
         "volume_MiB": 200.0, "texture_MiB": 200.0, "peak_over_volume": 2.1}
    if load_max is not None:
        b["load_max"] = load_max
    return b


def read_study(load_max):
    b = {"name": "BM_ReadStudy/syntax:0/manual_time", "run_type": "iteration", "real_time": 480, "time_unit": "ms",
         "read_s": 0.48, "bare_dcmtk_s": 0.40, "bytes_s": 0.1, "over_bytes": 4.8, "ratio": 1.2, "threads": 15}
    if load_max is not None:
        b["load_max"] = load_max
    return b


def run(folder):
    return subprocess.run([sys.executable, TABLE, folder], capture_output=True, text=True, check=True).stdout


def table(folder):
    return [line for line in run(folder).splitlines() if line.startswith("| ")]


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

    def test_rows_measured_above_the_load_give_no_figure(self):
        # (benchmark, its case, the row's start, the rounds' worst load, the load at the benchmark's start, counted)
        cases = (
            ("StartUpBench", start_up, "start-up, sample study", 1.2, [0.5, 3.2, 14.0], True),  # quiet throughout
            ("StartUpBench", start_up, "start-up, sample study", 4.0, [3.9, 3.0, 3.0], True),   # at the limit
            ("StartUpBench", start_up, "start-up, sample study", 7.2, [0.5, 3.2, 14.0], False),  # a busy round
            ("StartUpBench", start_up, "start-up, sample study", 1.0, [9.0, 5.0, 3.0], False),  # busy start
            ("StartUpBench", start_up, "start-up, sample study", None, [9.0, 5.0, 3.0], False),  # no rounds' load
            ("StartUpBench", start_up, "start-up, sample study", None, [2.0, 5.0, 3.0], True),
            ("StartUpBench", start_up, "start-up, sample study", None, [], True),  # nothing known to refuse on
            ("StudyLoadBench", study_load, "texture build", 78.0, [1.0, 1.0, 1.0], False),
            ("StudyLoadBench", study_load, "peak resident memory of the load", 1.0, [100.0, 50.0, 9.0], False),
            ("StudyLoadBench", study_load, "texture build", 2.0, [1.0, 1.0, 1.0], True),
            ("DicomReadBench", read_study, "our reader, uncompressed", 28.0, [2.0, 2.0, 2.0], False),
            ("DicomReadBench", read_study, "our reader, uncompressed", 3.0, [2.0, 2.0, 2.0], True),
            ("InteractionBench", lambda load_max: wheel(0.5), "MPR wheel steps while", None, [12.0, 4.0, 2.0], False),
            ("InteractionBench", lambda load_max: wheel(0.5), "MPR wheel steps while", None, [0.4, 4.0, 2.0], True),
        )
        for bench, make, what, load_max, load_avg, counted in cases:
            with self.subTest(bench=bench, what=what, load_max=load_max, load_avg=load_avg), \
                    tempfile.TemporaryDirectory() as d:
                write(d, bench, [make(load_max)], load_avg)
                out = run(d)
                rows = [line for line in out.splitlines() if line.startswith("| ")]
                cells = [cell(rows, what, c) for c in (1, 2, 3)]
                below = out.split("Measured above the load limit, not counted:")
                if counted:
                    self.assertFalse(cells[0].startswith("not counted"), cells)
                    self.assertEqual(len(below), 1, out)
                    continue
                worst = max(x for x in (load_max, load_avg[0] if load_avg else None) if x is not None)
                # No figure in the table, the load it was measured at instead.
                self.assertEqual(cells, ["not counted: load %.1f, above 4" % worst, "", ""])
                # Its figures under the table, with the load and the benchmark.
                self.assertEqual(len(below), 2, out)
                listed = [line for line in below[1].splitlines() if line.startswith("- " + what)]
                self.assertEqual(len(listed), 1, below[1])
                self.assertIn("at load %.1f (%s)" % (worst, bench), listed[0])
                if bench == "StartUpBench":
                    self.assertIn("0.57 s (0.38 s)", listed[0])
                    self.assertIn("2.29× [2.09–2.71]", listed[0])
                    self.assertIn("slow most under load", listed[0])

    def test_start_up_is_held_against_the_four_views(self):
        # Results with the four-view viewer take their ratio against it, the one picture beside it;
        # older results without it keep the one picture's ratio and goal.
        for views, ratio, target in ((True, "1.60× [1.50–1.90]", "≤ 1.5×"), (False, "2.29× [2.09–2.71]", "≤ 2×")):
            with self.subTest(views=views), tempfile.TemporaryDirectory() as d:
                b = start_up(1.0)
                if views:
                    b.update({"views_settled_s": 0.36, "views_first_s": 0.27, "views_ratio": 1.60,
                              "views_ratio_lo": 1.50, "views_ratio_hi": 1.90})
                write(d, "StartUpBench", [b], [1.0, 1.0, 1.0])
                rows = table(d)
                self.assertEqual(cell(rows, "start-up, sample study", 3), ratio)
                self.assertEqual(cell(rows, "start-up, sample study", 4), target)
                reference = cell(rows, "start-up, sample study", 2)
                if views:
                    self.assertTrue(reference.startswith("bare viewer, its read beside its set-up, the four views"
                                                         " presented one by one: 0.36 s (0.27 s);"), reference)
                    self.assertIn("in one picture presented once: 0.25 s (0.25 s), 2.29× [2.09–2.71]", reference)
                else:
                    self.assertEqual(reference, "bare viewer, its read beside its set-up, one present: 0.25 s (0.25 s)")

    def test_a_row_of_two_benchmarks_counts_the_busier(self):
        # The study load takes the read benchmark's bare read where it is the
        # fastest: then a busy read benchmark keeps the load's ratio out too.
        for bare_read_s, read_load, counted in ((0.30, 20.0, False), (0.30, 1.0, True), (0.50, 20.0, True)):
            with self.subTest(bare_read_s=bare_read_s, read_load=read_load), tempfile.TemporaryDirectory() as d:
                write(d, "StudyLoadBench", [study_load(1.0)], [1.0, 1.0, 1.0])
                other = read_study(read_load)
                other["bare_dcmtk_s"] = bare_read_s
                write(d, "DicomReadBench", [other], [1.0, 1.0, 1.0])
                rows = table(d)
                measured = cell(rows, "study folder → uploaded texture", 1)
                self.assertEqual(measured.startswith("not counted: load 20.0"), not counted, measured)
                # The load's own rows stand on its own load.
                self.assertEqual(cell(rows, "texture build", 1), "0.060 s")

if __name__ == "__main__":
    unittest.main()
