/*
 * Rebuilds a canal's panorama samples and tube, finds the picked control point of the selected
 * canal and computes a ring in a section's plane; the functions keep no state and do not call each
 * other.
 */
#include "Views/CrossSection/NerveSectionSteps.h"

#include "Views/Panorama/NerveEngine.h"
#include "solvaneApp.h"

using gfx::Vec3;

namespace NerveEngine {

void RefitPanoramaTube(NerveCanal& canal, float radius, int samplesPerSegment)
{
    const std::vector<Vec3>& s = canal.m_panoSamples;
    const size_t m = s.size();
    if (m == 0)
        return;
    std::vector<NervePoint> ten;
    // The position is cut to a whole index: 50 samples give 0, 5, 10 and so on up to 49. Fewer
    // than ten samples repeat some.
    for (int i = 0; i < 10; ++i)
        ten.push_back(NervePoint{s[size_t(float(i) / 9.0f * float(m - 1))], 0});
    std::vector<Vec3> refit;
    SampleCanal(ten, samplesPerSegment, refit);
    // The name s refers to these samples, so the new ones are gathered apart and swapped in once
    // sampling is done.
    canal.m_panoSamples.swap(refit);
    BuildTube(canal.m_panoSamples, radius, TubeNormals::Face, canal.m_panoTube);
    canal.m_nPanoTubeVertexCount = int(canal.m_panoTube.size());
}

bool PickedPointOfSelected(const std::vector<NerveCanal>& canals, int* canal, int* point)
{
    // On false, canal and point are left untouched.
    const int k = FirstSelected(canals);
    if (k < 0)
        return false;
    const std::vector<NervePoint>& pts = canals[size_t(k)].m_controlPoints;
    for (size_t j = 0; j < pts.size(); ++j)
        if (pts[j].m_bPicked) {
            *canal = k;
            *point = int(j);
            return true;
        }
    return false;
}

std::vector<Vec3> SectionRing(const Vec3 c[4], const Vec3& centre, float radius)
{
    const Vec3 p = gfx::Vec3Normalize(c[1] - c[0]);
    const Vec3 q = gfx::Vec3Normalize(c[3] - c[0]);
    const Vec3 axis = gfx::Vec3Normalize(gfx::Vec3Cross(p, q));
    std::vector<Vec3> ring;
    ring.reserve(361);
    const Vec3 arm = p * radius;
    // One step is a degree, and step 360 repeats the first point to close the ring.
    for (int j = 0; j <= 360; ++j) {
        const gfx::Matrix r = gfx::MatrixRotationAxis(axis, float(j) * 0.017453292f);
        ring.push_back(centre + gfx::Vec3TransformCoord(arm, r));
    }
    return ring;
}

} // namespace NerveEngine
