// The implant model view's camera: reset and drag rotation, without a window.
#include <gtest/gtest.h>

#include "Views/Implant/ImplantModelView.h"

using gfx::Matrix;
using gfx::Vec3;

namespace {

void ExpectMatrixNear(const Matrix& a, const Matrix& b)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-5f) << r << "," << c;
}

} // namespace

TEST(ImplantModelCamera, ResetLooksAlongMinusYFromThreeUnits)
{
    ImplantModelCamera cam;
    cam.RotateView(1, 0.8f);
    cam.Reset(Vec3(0, 0, 0));
    EXPECT_EQ(cam.m_vEye, Vec3(0, 3, 0));
    EXPECT_EQ(cam.m_vDir, Vec3(0, -1, 0));
    EXPECT_EQ(cam.m_vRight, Vec3(1, 0, 0));
    EXPECT_EQ(cam.m_vUp, Vec3(0, 0, 1));
    ExpectMatrixNear(cam.m_matRotation, gfx::MatrixIdentity());
    // The pivot lies 3 units straight ahead; model +x is to the right, +z up.
    const Matrix wv = cam.World() * cam.View();
    const Vec3 pivot = gfx::Vec3TransformCoord(Vec3(0, 0, 0), wv);
    EXPECT_NEAR(pivot.x, 0, 1e-6);
    EXPECT_NEAR(pivot.y, 0, 1e-6);
    EXPECT_NEAR(pivot.z, 3, 1e-6);
    const Vec3 right = gfx::Vec3TransformCoord(Vec3(1, 0, 0), wv), up = gfx::Vec3TransformCoord(Vec3(0, 0, 1), wv);
    EXPECT_NEAR(right.x, 1, 1e-6);
    EXPECT_NEAR(up.y, 1, 1e-6);
}

// A quarter of the width across the middle turns by -0.75 about the up
// axis; vertical moves near the right edge roll by -3 fy, near the left edge
// by +3 fy, and across the middle turn about the right axis by -3 fy.
TEST(ImplantModelCamera, DragRotationByZone)
{
    struct Case
    {
        const char* name;
        QPoint anchor, to;
        Vec3 axis;
        float angle;
    };
    const int w = 400, h = 300;
    const Case cases[] = {
        {"middle, a quarter right", {200, 150}, {300, 150}, Vec3(0, 0, 1), -0.75f},
        {"middle, down", {200, 150}, {200, 180}, Vec3(1, 0, 0), -0.3f},
        {"right edge, down", {380, 150}, {380, 180}, Vec3(0, -1, 0), -0.3f},
        {"left edge, down", {20, 150}, {20, 180}, Vec3(0, -1, 0), 0.3f},
        {"left edge, sideways only", {20, 150}, {60, 150}, Vec3(0, -1, 0), 0.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ImplantModelCamera cam;
        cam.Reset(Vec3());
        cam.DragRotate(k.anchor, k.to, w, h);
        ExpectMatrixNear(cam.m_matRotation, gfx::MatrixRotationAxis(k.axis, k.angle));
    }
    // Rotations accumulate move after move.
    ImplantModelCamera cam;
    cam.Reset(Vec3());
    cam.DragRotate({200, 150}, {300, 150}, w, h);
    cam.DragRotate({300, 150}, {400, 150}, w, h);
    ExpectMatrixNear(cam.m_matRotation, gfx::MatrixRotationAxis(Vec3(0, 0, 1), -1.5f));
}
