#pragma once

#include "platform/gfx/Math.h"

#include <functional>

// The cross-section line and the axial line of the panorama images: their
// crossing, hover boxes, the index arithmetic of the drags, the tilt and the
// layer step. Plain code shared by the panorama and super-panorama views.
namespace PanoramaLines {

// Crossing of segments AB and CD in the x-z plane; false when parallel,
// collinear or not crossing. X's y is left as given.
bool IntersectLines(const gfx::Vec3& a, const gfx::Vec3& b, const gfx::Vec3& c, const gfx::Vec3& d,
                    gfx::Vec3* x);

// Whether any of 1000 samples from p to q, projected, has its box (half
// sizes hx, hy, edges truncated toward zero and included) around the mouse.
using Project = std::function<gfx::Vec2(const gfx::Vec3&)>;
bool SegmentHit(const gfx::Vec3& p, const gfx::Vec3& q, const Project& project, float mx, float my, int hx, int hy);

// Marks from the two hits: both make the crossing alone.
struct HoverMarks
{
    int line = 0;
    int axial = 0;
    int cross = 0;
};
HoverMarks Marks(bool lineHit, bool axialHit);

// Clamps an index to 0 .. count - 1 (0 for an empty list).
int ClampIndex(int index, int count);
// A section index moved by the pointer's horizontal travel over an image of
// pixel width right - left holding n columns, rounded to a column and clamped.
int RelativeSectionIndex(int s, int n, float prevX, float x, float left, float right);
// The column nearest to the pointer, clamped.
int AbsoluteSectionIndex(int n, float x, float left, float right);
// The axial slice under the pointer (0 at the lower edge), clamped.
int AxialIndex(int k, float y, float top, float bottom);

// Tilt of the cross-section line for the image point m under the pointer,
// the crossing x and the horizontal pointer step dx = prev - now. Sets
// *stop when the tilt reached its 60-degree limit moving away from the
// vertical (the drag then ends).
float TiltAngle(const gfx::Vec3& m, const gfx::Vec3& x, float dx, bool* stop);

// The image-plane point under a window pixel: corner 0 at the rectangle's
// upper left (left, top), corner 1 to its right, corner 3 below it.
gfx::Vec3 ImagePoint(const float rect[4], float x, float y, const gfx::Vec3 corners[4]);

// One wheel step of the panorama layer between the offset curves.
float StepLayer(float f, float delta);

// The unrotated cross-section line at column s of n, and its pivot at
// axial slice a of k, over a curve of length l and volume height h; the
// ends turned by angle degrees about the pivot and extended by 3 units.
void SectionLine(int s, int n, int a, int k, float l, float h, float angleDegrees, gfx::Vec3* upper,
                 gfx::Vec3* lower);

} // namespace PanoramaLines
