#pragma once

#include "platform/gfx/Math.h"

#include <vector>

// Smooth polylines through control points: the uniform Catmull-Rom curve for
// nerve canals (Sample) and a chord-scaled variant for the panorama arch
// (SampleByCount, SampleBySpacing), whose handles do not overshoot when the
// control points are unevenly spaced.
class CatmullRomSpline
{
public:
    CatmullRomSpline();
    ~CatmullRomSpline() { Clear(); }

    void AddPoint(int tag, const gfx::Vec3* point);
    void AddPointXYZ(int tag, double x, double y, double z);
    void Clear();
    int GetPointCount() const { return int(m_points.size()); }
    const std::vector<gfx::Vec3>& GetPoints() const { return m_points; }

    // One coordinate of a segment at t in [0, 1]: p1 at 0, p2 at 1.
    double Basis(float p0, float p1, float p2, float p3, double t) const;
    // The point between control points segment + 1 and segment + 2.
    void EvaluateSegment(int segment, double t, gfx::Vec3* out) const;

    // Each appends to out and returns the number of points out then holds.
    // Sample works in the spline's own control array, which afterwards holds
    // the last four-point window.
    int Sample(std::vector<gfx::Vec3>& out, int count);
    int SampleByCount(std::vector<gfx::Vec3>& out, int count) const;
    int SampleBySpacing(std::vector<gfx::Vec3>& out, double spacing) const;
    // The chord-scaled curve's true length (planar: measured in the axial
    // plane), and count points on it at equal arc length, the first control
    // point first and the last one last. Spans of zero planar chord are left
    // out as in SampleByCount. SampleByArcLength returns the length.
    double ArcLength(bool planar) const;
    double SampleByArcLength(std::vector<gfx::Vec3>& out, int count, bool planar) const;

    static float PlanarDistance(const gfx::Vec3* a, const gfx::Vec3* b);
    static double PlanarDistanceDouble(const double* a, const double* b);

private:
    void sampleWindow(std::vector<gfx::Vec3>& out, double from, double step) const;
    gfx::Vec3 spanPoint(int span, double chord, double t) const;
    // Chords in the axial plane and their sum.
    double chords(std::vector<double>& c) const;
    struct ArcStation
    {
        int span;
        double t;
        double arc; // length from the curve's start
    };
    // Fine stations along the curve with their running length.
    void arcTable(std::vector<ArcStation>& table, bool planar) const;

    double m_basis[4][4];
    std::vector<gfx::Vec3> m_points;
    std::vector<int> m_tags;
};
