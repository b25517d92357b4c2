#!/usr/bin/python3
"""The reference surface export for SurfaceExportBench, on Debian's VTK.

Reads a raw little-endian uint16 volume (x fastest), then times flying edges,
windowed-sinc smoothing and the binary STL writer on the given thread count,
rounds times in one process as the benchmark times ours (the first round pays
the fresh heap's page faults, the later ones reuse it). Prints one line of
key=value pairs: the three stage times in ms (mean over the rounds, and the
first round's total), the CPU time of all threads a round, the triangle count written and the process's resident
peak before and after the pipeline.
"""
import argparse
import sys
import time


def peak_mb():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("raw")
    ap.add_argument("out")
    ap.add_argument("--dims", type=int, nargs=3, required=True)
    ap.add_argument("--spacing", type=float, required=True)
    ap.add_argument("--iso", type=float, required=True)
    ap.add_argument("--threads", type=int, default=8)
    ap.add_argument("--rounds", type=int, default=3)
    args = ap.parse_args()

    try:
        from vtkmodules.vtkCommonCore import vtkSMPTools
        from vtkmodules.vtkFiltersCore import vtkFlyingEdges3D, vtkWindowedSincPolyDataFilter
        from vtkmodules.vtkIOImage import vtkImageReader2
        from vtkmodules.vtkIOGeometry import vtkSTLWriter
    except ImportError as e:
        print("error=VTK for python3 is missing (%s); install python3-vtk9" % e)
        return 2

    vtkSMPTools.Initialize(args.threads)
    nx, ny, nz = args.dims
    reader = vtkImageReader2()
    reader.SetFileName(args.raw)
    reader.SetFileDimensionality(3)
    reader.SetDataScalarTypeToUnsignedShort()
    reader.SetDataByteOrderToLittleEndian()
    reader.SetNumberOfScalarComponents(1)
    reader.SetDataExtent(0, nx - 1, 0, ny - 1, 0, nz - 1)
    reader.SetDataSpacing(args.spacing, args.spacing, args.spacing)
    reader.Update()
    image = reader.GetOutput()
    before = peak_mb()

    def run():
        c0 = time.process_time()
        t0 = time.perf_counter()
        fe = vtkFlyingEdges3D()
        fe.SetInputData(image)
        fe.SetValue(0, args.iso)
        fe.ComputeNormalsOff()
        fe.ComputeGradientsOff()
        fe.ComputeScalarsOff()
        fe.Update()
        surface = fe.GetOutput()
        t1 = time.perf_counter()
        sinc = vtkWindowedSincPolyDataFilter()
        sinc.SetInputData(surface)
        sinc.Update()
        smoothed = sinc.GetOutput()
        t2 = time.perf_counter()
        writer = vtkSTLWriter()
        writer.SetInputData(smoothed)
        writer.SetFileTypeToBinary()
        writer.SetFileName(args.out)
        ok = writer.Write()
        t3 = time.perf_counter()
        return ok, [(t1 - t0) * 1e3, (t2 - t1) * 1e3, (t3 - t2) * 1e3, (time.process_time() - c0) * 1e3], smoothed

    sums = [0.0, 0.0, 0.0, 0.0]
    first = 0.0
    rounds = max(1, args.rounds)
    for r in range(rounds):
        ok, times, smoothed = run()
        if not ok:
            print("error=the STL writer failed")
            return 1
        if r == 0:
            first = sum(times[:3])
        sums = [a + b for a, b in zip(sums, times)]
        cells, points = smoothed.GetNumberOfCells(), smoothed.GetNumberOfPoints()
        del smoothed
    print("flying_edges_ms=%.3f sinc_ms=%.3f stl_ms=%.3f cpu_ms=%.3f first_round_ms=%.3f rounds=%d triangles=%d "
          "vertices=%d threads=%d peak_before_MB=%.1f peak_MB=%.1f"
          % (sums[0] / rounds, sums[1] / rounds, sums[2] / rounds, sums[3] / rounds, first, rounds, cells, points,
             vtkSMPTools.GetEstimatedNumberOfThreads(), before, peak_mb()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
