#!/usr/bin/env python3
"""Prints the full table of bench/README.md from the JSON results that
scripts/bench-table.sh leaves in a folder: medians of the interleaved
repetitions, or the single run of a benchmark that interleaves its own rounds.
Every measured figure carries its spread, [lowest–highest] of the rounds or
repetitions, and the host's load at each benchmark's start is printed under
the table. A start-up ratio measured above a load of 4 is not given: on a
busy host it flatters the program.
Usage: table.py <results folder>
       table.py --failures <results folder or file>... [--status NAME=CODE]...
The second form prints every case that reported an error and every benchmark
that ended with another status than 0 or left no result, and exits 1 if any
did (scripts/bench.sh, scripts/bench-table.sh and the test command)."""
import glob
import json
import os
import sys

UNIT_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def results(where):
    """The JSON files of a folder, or the one file named."""
    return sorted(glob.glob(os.path.join(where, "*.json"))) if os.path.isdir(where) else [where]


# Each case's single repetitions, for the spread of its figures.
REPS = {}


def load(folder):
    runs, errors, loads = {}, [], {}
    for path in results(folder):
        try:
            with open(path) as f:
                data = json.load(f)
        except (OSError, ValueError) as e:
            errors.append("%s: no result (%s)" % (os.path.splitext(os.path.basename(path))[0], e))
            continue
        bench = os.path.splitext(os.path.basename(path))[0]
        loads[bench] = data.get("context", {}).get("load_avg", [])
        for b in data.get("benchmarks", []):
            b["_bench"] = bench
            name = b.get("run_name", b["name"])
            if b.get("error_occurred"):
                errors.append("%s: %s" % (name, b.get("error_message", "failed")))
                continue
            if b.get("run_type") != "aggregate":
                REPS.setdefault(name, []).append(b)
            if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
                continue
            # A median wins over a single run of the same name.
            if name in runs and b.get("run_type") != "aggregate":
                continue
            runs[name] = b
    return runs, errors, loads


def find(runs, prefix):
    for name, b in runs.items():
        if name.startswith(prefix):
            return b
    return None


def ms(b):
    return b["real_time"] * UNIT_MS.get(b.get("time_unit", "ns"), 1e-6)


def spread(b, key=None, fmt="%.2f"):
    """ [lowest–highest]: of a figure's rounds where the benchmark kept them
    (key_lo, key_hi), else of the case's repetitions (key, or its time in ms);
    empty where there was one."""
    if b is None:
        return ""
    if key and key + "_lo" in b and key + "_hi" in b:
        lo, hi = b[key + "_lo"], b[key + "_hi"]
    else:
        reps = REPS.get(b.get("run_name", b["name"]), [])
        values = [r[key] if key else ms(r) for r in reps if (r.get(key) is not None if key else True)]
        if len(values) < 2:
            return ""
        lo, hi = min(values), max(values)
    return (" [" + fmt + "–" + fmt + "]") % (lo, hi)


def excess(frames):
    """A step's time over one frame, signed either way: "+0.65 frames",
    "-0.59 frames"."""
    return "%+.2f frames" % frames


# The one-minute load above which a benchmark's figures say nothing about
# the program: scripts/bench-table.sh waits for a load below it before each
# benchmark. Where a benchmark needs another, it is named here.
LOAD_LIMIT = 4.0
LOAD_LIMITS = {}
# Why a busy host misleads, where it misleads one way.
LOAD_WHY = {
    # The bare viewers read on every core, so other processes slow them more
    # than the program: the busier the host, the better the ratio looks.
    "StartUpBench": "the bare viewers read on every core and slow most under load, so a busy host flatters the ratio",
}


def case_load(b, loads):
    """The highest one-minute load a case was measured at: its rounds' own
    load_max where the benchmark records it, and the load at its
    benchmark's start; None where neither is known."""
    context = loads.get(b.get("_bench"), [])
    seen = [x for x in (b.get("load_max"), context[0] if context else None) if x is not None]
    return max(seen) if seen else None


def over_limit(cases, loads):
    """(load, limit, benchmark) of the busiest case of a row measured above
    its benchmark's load limit; None when every case was measured below it."""
    worst = None
    for b in cases:
        if b is None:
            continue
        load, limit = case_load(b, loads), LOAD_LIMITS.get(b.get("_bench"), LOAD_LIMIT)
        if load is not None and load > limit and (worst is None or load - limit > worst[0] - worst[1]):
            worst = (load, limit, b.get("_bench"))
    return worst


def failures(args):
    """The second form of the usage: exits 1 naming what failed."""
    wheres, statuses, errors, cases = [], [], [], 0
    i = 0
    while i < len(args):
        if args[i] == "--status" and i + 1 < len(args):
            statuses.append(args[i + 1])
            i += 2
        else:
            wheres.append(args[i])
            i += 1
    for where in wheres:
        runs, found, _ = load(where)
        errors += found
        cases += len(runs) + len(found)
    for status in statuses:
        name, _, code = status.rpartition("=")
        if code != "0":
            errors.append("%s: ended with status %s" % (name, code))
    if errors:
        print("Benchmarks that failed:")
        for e in errors:
            print("- " + e)
        sys.exit(1)
    if cases == 0:
        print("No benchmark case ran")
        sys.exit(1)
    print("%d benchmark cases ran, none failed" % cases)


def main():
    if len(sys.argv) >= 2 and sys.argv[1] == "--failures":
        return failures(sys.argv[2:])
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    runs, errors, loads = load(sys.argv[1])
    rows, refused = [], []

    def row(what, measured, reference="", ratio="", target="", cases=()):
        """A row of the table from the cases it draws on; one measured above
        its load limit keeps its place with no figure, and its figures go
        under the table with the load they were taken at."""
        busy = over_limit(cases, loads)
        if busy is None:
            rows.append((what, measured, reference, ratio, target))
            return
        load, limit, bench = busy
        note = "not counted: load %.1f, above %g" % (load, limit)
        rows.append((what, note, "", "", target))
        why = LOAD_WHY.get(bench)
        refused.append("%s, at load %.1f (%s): %s" % (what, load, bench, "; ".join(
            c for c in (measured, reference, ratio) if c) + ("; " + why if why else "")))

    def case(prefix):
        b = find(runs, prefix)
        if b is None:
            row(prefix, "not run")
        return b

    for arg, what in (("0", "sample study"), ("1", "512×512×400 series")):
        b = case("BM_LaunchToSettledScreen/study:" + arg)
        if b:
            what = "start-up, %s: launch to the picture on screen (first change)" % what
            measured = "%.2f s (%.2f s)" % (b["settled_s"], b["first_s"])
            one = "%.2f s (%.2f s)" % (b["bare_settled_s"], b["bare_first_s"])
            if "views_settled_s" in b:
                # Against the bare viewer that presents the four views as the program does; the one picture beside it.
                row(what, measured,
                    "bare viewer, its read beside its set-up, the four views presented one by one: %.2f s (%.2f s);"
                    " in one picture presented once: %s, %.2f×%s"
                    % (b["views_settled_s"], b["views_first_s"], one, b["ratio"], spread(b, "ratio")),
                    "%.2f×%s" % (b["views_ratio"], spread(b, "views_ratio")), "≤ 1.5×", (b,))
            else:
                row(what, measured, "bare viewer, its read beside its set-up, one present: " + one,
                    "%.2f×%s" % (b["ratio"], spread(b, "ratio")), "≤ 2×", (b,))
    b = case("BM_StartUp/")
    if b:
        row("start-up from the main window's construction (libraries loaded)",
            "%.0f ms, %d views drawn once" % (b["from_window_construction_ms"], b["views_drawn"]), "", "", "", (b,))

    for wait, when in (("0", "at the first picture"), ("250", "250 ms after the first picture"),
                       ("-1", "after the idle build")):
        for arg, what in (("0", "panorama"), ("2", "cross-section")):
            b = case("BM_FirstEntry/tab:%s/wait:%s/" % (arg, wait))
            if b:
                row("first entry into the %s work space, clicked %s: every view presented, from when the click was due"
                    % (what, when),
                    "%.1f ms (%d presents; %d of 3 built ahead%s)"
                    % (b["presented_ms"], b["presents"], b["built_before"],
                       "; the click %.1f ms late" % b["click_late_ms"] if "click_late_ms" in b else ""),
                    "its views' frames in it: %.1f ms" % b["frames_ms"], "", "≤ 200 ms", (b,))
    b = case("BM_WheelDuringLateBuild")
    if b:
        row("MPR wheel steps while the later work spaces are built: the slowest, every view presented",
            "%.1f ms (%d steps)" % (b["presented_ms"], b["steps"]),
            "one step's frames drawn alone: %.1f ms (slowest frame %.1f ms)"
            % (b["frames_alone_ms"], b["slowest_frame_ms"]),
            excess(b["over_one_frame"]), "≤ +1 frame", (b,))

    interactions = [
        ("BM_MprWheelStep/", "MPR wheel step"),
        ("BM_PanoramaSectionDrag/", "panorama section-line drag, one move"),
        ("BM_CrossSectionWheelStep/", "cross-section wheel step (nine sections)"),
        ("BM_TabSwitch/from:1/to:0/", "tab switch MPR → panorama"),
        ("BM_TabSwitch/from:0/to:1/", "tab switch panorama → MPR"),
        ("BM_TabSwitch/from:1/to:2/", "tab switch MPR → cross-section"),
        ("BM_TabSwitch/from:2/to:1/", "tab switch cross-section → MPR"),
        ("BM_TransferFunctionChange/", "3D colour preset change"),
    ]
    for prefix, what in interactions:
        b = case(prefix)
        if not b:
            continue
        target = "≤ 100 ms, ≤ 2×" if prefix in ("BM_MprWheelStep/", "BM_PanoramaSectionDrag/",
                                                "BM_CrossSectionWheelStep/", "BM_TabSwitch/from:1/to:2/",
                                                "BM_TabSwitch/from:2/to:1/") else ""
        if prefix.startswith("BM_TabSwitch/"):
            target = "≤ 200 ms"
        row(what + ": every view presented",
            "%.1f ms%s (%d presents)" % (b["presented_ms"], spread(b, "presented_ms", "%.0f"), b["presents"]),
            "its frames drawn alone: %.1f ms" % b["frames_alone_ms"], "%.2f×" % b["over_frames_alone"], target, (b,))
        if b.get("fast_frames", 0) > 0:
            floor = b["frames_alone_ms"] + b["rest_ms"] + b["full_frames_alone_ms"]
            row(what + ": screen settled (the 3D view's full frame)", "%.1f ms" % b["settled_ms"],
                "fast frames + %.0f ms rest + full frames alone: %.1f ms" % (b["rest_ms"], floor),
                "%.2f×" % (b["settled_ms"] / floor),
                "≤ 300 ms" if prefix == "BM_MprWheelStep/" else "", (b,))
        else:
            row(what + ": screen settled", "%.1f ms" % b["settled_ms"], cases=(b,))
    b = case("BM_MprWheelBurst/")
    if b:
        row("20 wheel steps within 200 ms, after the last: every view presented",
            "%.1f ms%s (%d axial frames)" % (ms(b), spread(b, None, "%.0f"), b["axial_frames_for_20_steps"]), "", "",
            "≤ 300 ms", (b,))
        row("20 wheel steps, after the last: screen settled", "%.1f ms" % b["settled_after_last_ms"], cases=(b,))

    ct_full, ct_drag = case("BM_CtRayCast/400"), case("BM_CtRayCast/133")
    ct_vtk, s_vtk = case("BM_CtRayCast_VtkCpu/"), case("BM_SampleRayCast_VtkCpu/")
    ct_bare, ct_bare_ray = case("BM_CtSlicesLit_BareGL/400"), case("BM_CtRayCast_BareGL/400")
    if ct_full and ct_bare:
        row("CT head, full frame", "%.1f ms%s" % (ms(ct_full), spread(ct_full, None, "%.1f")),
            "bare 400-plane slicing: %.0f ms%s" % (ms(ct_bare), spread(ct_bare, None, "%.0f")),
            "%.3f×" % (ms(ct_full) / ms(ct_bare)), "≤ 0.33×", (ct_full, ct_bare))
    if ct_full and ct_bare_ray:
        row("CT head, full frame against a bare ray cast", "%.1f ms" % ms(ct_full),
            "bare ray cast through the same 400 planes, no skipping (%.2f/255 off the slicing): %.0f ms"
            % (ct_bare_ray["mean_diff"], ms(ct_bare_ray)),
            "%.3f×" % (ms(ct_full) / ms(ct_bare_ray)), "", (ct_full, ct_bare_ray))
    if ct_full and ct_vtk:
        row("CT head, full frame against a CPU ray caster", "%.1f ms" % ms(ct_full),
            "VTK's CPU ray caster, %d threads, same voxels, table and samples: %.0f ms%s"
            % (ct_vtk["threads"], ms(ct_vtk), spread(ct_vtk, None, "%.0f")),
            "%.3f×" % (ms(ct_full) / ms(ct_vtk)), "≤ 1×", (ct_full, ct_vtk))
    if ct_full and ct_drag:
        row("CT head, drag frame (far from the full frame: share of pixels off by > 48/255, mean)",
            "%.1f ms%s (%.2f %%, %.2f/255)"
            % (ms(ct_drag), spread(ct_drag, None, "%.1f"), 100 * ct_drag["far_share"], ct_drag["mean_diff"]),
            "the full frame: %.1f ms" % ms(ct_full), "%.2f×" % (ms(ct_drag) / ms(ct_full)), "≤ 0.5×, ≤ 0.75 %",
            (ct_full, ct_drag))
    s_full, s_drag, s_sliced = case("BM_SampleRayCast/395"), case("BM_SampleRayCast/131"), case("BM_SampleSlicesLit/")
    if s_full and s_sliced:
        row("sample study at the MPR 3D view's size, full frame",
            "%.1f ms%s (%.2f/255)" % (ms(s_full), spread(s_full, None, "%.1f"), s_full["mean_diff"]),
            "lit slicing of the same picture: %.0f ms" % ms(s_sliced), "%.3f×" % (ms(s_full) / ms(s_sliced)), "",
            (s_full, s_sliced))
    if s_full and s_vtk:
        row("sample study, full frame against a CPU ray caster", "%.1f ms" % ms(s_full),
            "VTK's CPU ray caster, %d threads, same voxels, table and samples: %.0f ms%s"
            % (s_vtk["threads"], ms(s_vtk), spread(s_vtk, None, "%.0f")),
            "%.3f×" % (ms(s_full) / ms(s_vtk)), "≤ 1×", (s_full, s_vtk))
    if s_full and s_drag:
        row("sample study, drag frame (far share, mean)",
            "%.1f ms%s (%.3f %%, %.2f/255)"
            % (ms(s_drag), spread(s_drag, None, "%.1f"), 100 * s_drag["far_share"], s_drag["mean_diff"]),
            "the full frame: %.1f ms" % ms(s_full), "%.2f×" % (ms(s_drag) / ms(s_full)), "≤ 0.5×, ≤ 0.75 %",
            (s_full, s_drag))

    b = case("BM_StudyPathToTexture")
    if b:
        upload = min(b["bare_upload_in_process_s"], b["bare_upload_standalone_s"])
        # One bare read for the study load and the reader: the fastest that
        # either benchmark measured of the same loop on the same series.
        reads = [("the load's process", b.get("bare_read_in_process_s", b["bare_dcmtk_s"])),
                 ("a process of its own", b.get("bare_read_standalone_s", b["bare_dcmtk_s"]))]
        plain = find(runs, "BM_ReadStudy/syntax:0")
        if plain:
            reads.append(("the read benchmark", plain["bare_dcmtk_s"]))
        where, read = min(reads, key=lambda r: r[1])
        # The read benchmark's bare read counts only where it was measured quietly.
        load_cases = (b, plain) if where == "the read benchmark" else (b,)
        row("study folder → uploaded texture (512×512×400, 16-bit)", "%.3f s (our read %.3f s)" % (b["load_s"], b["reader_s"]),
            "bare DCMTK read %.3f s (the fastest: %s; %s) + faster bare upload %.3f s (in process %.3f, own process %.3f)"
            % (read, where, ", ".join("%s %.3f" % r for r in reads), upload, b["bare_upload_in_process_s"],
               b["bare_upload_standalone_s"]),
            "%.2f×%s" % (b["load_s"] / (read + upload), spread(b, "ratio")), "≤ 1.3×", load_cases)
        if "cold_load_s" in b:
            row("the same, the first load of a fresh process", "%.3f s" % b["cold_load_s"],
                "a fresh process: DCMTK's start and the bare read %.3f s + bare upload %.3f s"
                % (b["cold_bare_read_s"], b["cold_bare_upload_s"]),
                "%.2f×%s" % (b["cold_ratio"], spread(b, "cold_ratio")), "≤ 1.3×", (b,))
        row("texture build (voxels → texture)", "%.3f s" % b["texture_s"], "faster bare upload: %.3f s" % upload,
            "%.2f×%s" % (b["texture_ratio"], spread(b, "texture_ratio")), "≤ 1.1×", (b,))
        row("peak resident memory of the load", "%.0f MiB" % b["peak_MiB"],
            "the volume: %.0f MiB (the texture, in memory under llvmpipe: %.0f MiB)" % (b["volume_MiB"], b["texture_MiB"]),
            "%.2f× the volume" % b["peak_over_volume"], "", (b,))
        if "cold_peak_MiB" in b:
            row("peak resident memory of the first load of a fresh process", "%.0f MiB" % b["cold_peak_MiB"],
                "the volume: %.0f MiB" % b["volume_MiB"], "%.2f× the volume" % b["cold_peak_over_volume"], "", (b,))
    for arg, what in (("0", "uncompressed"), ("2", "JPEG lossless")):
        b = case("BM_ReadStudy/syntax:" + arg)
        if b:
            row("our reader, %s series (512×512×400)" % what, "%.3f s" % b["read_s"],
                "bare DCMTK loop, %d threads (as the reader): %.3f s (the files' bytes alone: %.3f s, %.2f×)"
                % (b.get("threads", 8), b["bare_dcmtk_s"], b["bytes_s"], b["over_bytes"]),
                "%.2f×%s" % (b["ratio"], spread(b, "ratio")), "≤ 1×", (b,))
    for arg, what in (("0", "panorama layer 1126×400"), ("1", "panorama band, 50 layers")):
        ours = find(runs, "BM_PanoramaFrame/" + arg)
        cpu = find(runs, "BM_PanoramaFrame_CpuReference/" + arg)
        gl, bare = find(runs, "BM_PanoramaFrame_GlPass/" + arg), find(runs, "BM_PanoramaFrame_BareGL/" + arg)
        alone = find(runs, "BM_PanoramaFrame_ProcessorOnly/" + arg)
        if ours and cpu:
            others = "; ".join("%s: %.1f ms%s" % (n, ms(r), spread(r, None, "%.1f"))
                               for n, r in (("our GL pass", gl), ("bare GL", bare)) if r)
            if alone:
                others += "; our processor path without putting the picture on the target: %.1f ms, %.2f× the loop" % (
                    ms(alone), alone["over_cpu_reference"])
            row(what, "%.1f ms%s (%s)" % (ms(ours), spread(ours, None, "%.1f"),
                                         "on the processor" if ours.get("on_processor") else "GL pass"),
                "%d-thread CPU loop: %.1f ms%s, interleaved with ours %.2f ms%s"
                % (cpu.get("threads", 0), ms(cpu), spread(cpu, None, "%.1f"), ours["cpu_reference_ms"],
                   "; " + others if others else ""),
                "%.2f× the CPU loop (interleaved pairs)%s" % (ours["over_cpu_reference"],
                                                            spread(ours, "over_cpu_reference")), "≤ 1.3×",
                (ours, cpu) + tuple(r for r in (gl, bare, alone) if r))

    print("| What | Measured | Reference | Ratio | Target |")
    print("|---|---|---|---|---|")
    for r in rows:
        print("| " + " | ".join(r) + " |")
    if refused:
        print()
        print("Measured above the load limit, not counted:")
        for r in refused:
            print("- " + r)
    print()
    for bench, load_avg in sorted(loads.items()):
        if load_avg:
            print("%s: load average %s at its start" % (bench, " / ".join("%.1f" % x for x in load_avg)))
    if errors:
        print()
        print("Failed (no figure):")
        for e in errors:
            print("- " + e)


if __name__ == "__main__":
    main()
