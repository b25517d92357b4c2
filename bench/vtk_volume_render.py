#!/usr/bin/python3
"""The CPU reference of VolumeRenderBench's lit full frame, on Debian's VTK.

Reads a raw little-endian uint16 volume (x fastest) and renders it with VTK's
CPU ray caster (vtkFixedPointVolumeRayCastMapper, shaded, trilinear, one
thread a core unless told) into an off-screen window of the given size, from
the given direction with a parallel projection fitted to the volume; the
sample distance gives the number of samples across the volume's diagonal
that the program's full frame takes. The colour and opacity tables are given
as points (value, r, g, b, a) over the stored values, as the program's
table holds them. The first render (it builds the gradient cache) is
untimed; then rounds renders are timed, the camera turned a hundredth of a
degree before each. Prints one line of key=value pairs:
the median and fastest render in ms, the share of the picture's pixels that
are not the background, the thread count.
"""
import argparse
import statistics
import sys
import time


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("raw")
    ap.add_argument("--dims", type=int, nargs=3, required=True)
    ap.add_argument("--spacing", type=float, nargs=3, required=True)
    ap.add_argument("--size", type=int, nargs=2, required=True)
    ap.add_argument("--direction", type=float, nargs=3, required=True, help="from the volume towards the eye")
    ap.add_argument("--up", type=float, nargs=3, required=True)
    ap.add_argument("--height", type=float, required=True, help="the parallel projection's height")
    ap.add_argument("--samples", type=float, required=True, help="samples across the volume's diagonal")
    ap.add_argument("--table", type=float, nargs="+", required=True, help="value r g b a ... (0..1)")
    ap.add_argument("--threads", type=int, default=0)
    ap.add_argument("--rounds", type=int, default=5)
    args = ap.parse_args()

    try:
        import vtkmodules.vtkRenderingOpenGL2  # noqa: F401 (the window's implementation)
        import vtkmodules.vtkRenderingVolumeOpenGL2  # noqa: F401
        from vtkmodules.vtkCommonCore import vtkMultiThreader
        from vtkmodules.vtkCommonDataModel import vtkPiecewiseFunction
        from vtkmodules.vtkIOImage import vtkImageReader2
        from vtkmodules.vtkRenderingCore import (vtkColorTransferFunction, vtkRenderWindow, vtkRenderer, vtkVolume,
                                                 vtkVolumeProperty, vtkWindowToImageFilter)
        from vtkmodules.vtkRenderingVolume import vtkFixedPointVolumeRayCastMapper
    except ImportError as e:
        print("error=VTK for python3 is missing (%s); install python3-vtk9" % e)
        return 2

    if args.threads > 0:
        vtkMultiThreader.SetGlobalMaximumNumberOfThreads(args.threads)
    nx, ny, nz = args.dims
    reader = vtkImageReader2()
    reader.SetFileName(args.raw)
    reader.SetFileDimensionality(3)
    reader.SetDataScalarTypeToUnsignedShort()
    reader.SetDataByteOrderToLittleEndian()
    reader.SetNumberOfScalarComponents(1)
    reader.SetDataExtent(0, nx - 1, 0, ny - 1, 0, nz - 1)
    reader.SetDataSpacing(*args.spacing)
    reader.Update()

    if len(args.table) % 5:
        print("error=the table takes value r g b a points")
        return 2
    colour, opacity = vtkColorTransferFunction(), vtkPiecewiseFunction()
    for i in range(0, len(args.table), 5):
        v, r, g, b, a = args.table[i:i + 5]
        colour.AddRGBPoint(v, r, g, b)
        opacity.AddPoint(v, a)
    prop = vtkVolumeProperty()
    prop.SetColor(colour)
    prop.SetScalarOpacity(opacity)
    prop.SetInterpolationTypeToLinear()
    prop.ShadeOn()

    mapper = vtkFixedPointVolumeRayCastMapper()
    mapper.SetInputConnection(reader.GetOutputPort())
    mapper.AutoAdjustSampleDistancesOff()
    mapper.SetImageSampleDistance(1.0)
    sx, sy, sz = [(d - 1) * s for d, s in zip(args.dims, args.spacing)]
    diagonal = (sx * sx + sy * sy + sz * sz) ** 0.5
    mapper.SetSampleDistance(diagonal / args.samples)
    # Each sample takes its table opacity as it stands, as the program's planes do.
    prop.SetScalarOpacityUnitDistance(diagonal / args.samples)
    if args.threads > 0:
        mapper.SetNumberOfThreads(args.threads)
    volume = vtkVolume()
    volume.SetMapper(mapper)
    volume.SetProperty(prop)

    renderer = vtkRenderer()
    renderer.SetBackground(0, 0, 0)
    renderer.AddVolume(volume)
    window = vtkRenderWindow()
    window.SetOffScreenRendering(1)
    window.SetSize(*args.size)
    window.AddRenderer(renderer)
    camera = renderer.GetActiveCamera()
    camera.ParallelProjectionOn()
    centre = (sx / 2, sy / 2, sz / 2)
    d = args.direction
    camera.SetFocalPoint(*centre)
    camera.SetPosition(*(c + 4 * diagonal * x for c, x in zip(centre, d)))
    camera.SetViewUp(*args.up)
    renderer.ResetCameraClippingRange()
    camera.SetParallelScale(args.height / 2)

    window.Render()  # the gradient cache, untimed
    times = []
    for _ in range(max(1, args.rounds)):
        # Moved a hair each time, so that nothing of the last frame is kept.
        camera.Azimuth(0.01)
        t0 = time.perf_counter()
        window.Render()
        times.append((time.perf_counter() - t0) * 1e3)

    grab = vtkWindowToImageFilter()
    grab.SetInput(window)
    grab.ReadFrontBufferOff()
    grab.Update()
    image = grab.GetOutput()
    scalars = image.GetPointData().GetScalars()
    n, shown = scalars.GetNumberOfTuples(), 0
    comps = scalars.GetNumberOfComponents()
    for i in range(0, n, 7):  # every 7th pixel is enough to tell a picture from none
        if any(scalars.GetComponent(i, c) > 8 for c in range(min(3, comps))):
            shown += 1
    print("median_ms=%.3f fastest_ms=%.3f shown=%.4f threads=%d rounds=%d"
          % (statistics.median(times), min(times), shown / max(1, (n + 6) // 7), mapper.GetNumberOfThreads(),
             len(times)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
