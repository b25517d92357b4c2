/*
 * Checks the camera behind the views: its reset presets, the matrices it builds, its rotation axes
 * and the conversions between screen and space. Reset() and the rotation calls change the camera's
 * state, and UpdateMatrices() turns that state into matrices, so the tests call it before they
 * read a matrix or project a point. The free functions for look-at and projection are checked on
 * their own as well.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Views/Common/ViewCamera.h"

using namespace gfx;

namespace {

void expectVec(const Vec3& v, float x, float y, float z, float tol = 1e-4f)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

void expectMatrix(const Matrix& a, const Matrix& b, float tol = 1e-5f)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], tol) << r << "," << c;
}

TEST(ViewCamera, ResetPresets)
{
    ViewCamera cam;
    // A value other than 10, so that the check below proves the reset without a direction writes
    // the zoom.
    cam.m_fZoom = 3;
    cam.Reset(nullptr, 15);
    expectVec(cam.m_vEye, -3.2299f, 2.0845f, -15);
    expectVec(cam.m_vTarget, 0, 0, 0);
    expectVec(cam.m_vCenter, 0, 0, 0);
    EXPECT_EQ(cam.m_fZoom, 10);
    EXPECT_EQ(cam.m_qRotation, Quaternion(0, 0, 0, 1));

    cam.m_fZoom = 7;
    // A given direction is scaled by the distance to place the eye, (0, 0, -1) * 15 = (0, 0, -15),
    // and the zoom is left alone.
    const Vec3 front(0, 0, -1);
    cam.Reset(&front, 15);
    expectVec(cam.m_vEye, 0, 0, -15);
    EXPECT_EQ(cam.m_fZoom, 7); // kept
}

TEST(ViewCamera, MatricesAfterReset)
{
    ViewCamera cam;
    cam.Reset(nullptr, 15);
    cam.UpdateMatrices(1.0f);
    // World is the base rotation alone: -1.57 rad about +x takes +y almost to -z.
    expectMatrix(cam.m_matWorld, MatrixRotationX(-1.57f));
    // cos(-1.57) is about 0.0008 and not 0, since 1.57 falls just short of a quarter turn.
    const Vec3 y = Vec3TransformCoord(Vec3(0, 1, 0), cam.m_matWorld);
    expectVec(y, 0, std::cos(-1.57f), std::sin(-1.57f));
    // The projection maps view-space -5..5 to -1..1.
    expectVec(Vec3TransformCoord(Vec3(5, -5, 1), cam.m_matProj), 1, -1, (1 - 0.1f) / (100 - 0.1f));
    // Inverses are kept beside the matrices.
    expectMatrix(MatrixMultiply(cam.m_matView, cam.m_matInvView), MatrixIdentity(), 1e-4f);
    Matrix base;
    cam.RotateAboutViewY(0.7f);
    cam.UpdateMatrices(1.0f);
    // Passing true gives the base rotation without the turn made above; false includes that turn.
    // The base has _11 = 1, and turning by 0.7 rad brings it to about cos 0.7 = 0.76, well past
    // the 0.1 asked for.
    expectMatrix(*cam.GetRotationMatrix(&base, true), MatrixRotationX(-1.57f));
    Matrix full;
    cam.GetRotationMatrix(&full, false);
    EXPECT_GT(std::fabs(full._11 - base._11), 0.1f);
}

TEST(ViewCamera, RotationUsesTheViewOfTheLastUpdate)
{
    // The eye moves with a reset, but the axis comes from the older view matrix.
    ViewCamera cam;
    const Vec3 side(1, 0, 0);
    cam.Reset(&side, 15);
    cam.UpdateMatrices(1.0f); // eye on +x looking back along -x
    // The first column of the view matrix is the camera's right-hand axis in world space. It is
    // saved here because the rotation below has to use it.
    const Vec3 oldAxis(cam.m_matView._11, cam.m_matView._21, cam.m_matView._31);
    const Vec3 front(0, 0, -1);
    cam.Reset(&front, 15);
    // No UpdateMatrices() comes between the second reset and this call; one would replace the old
    // view matrix and with it the axis.
    cam.RotateAboutViewX(0.5f);
    const Quaternion expect = QuaternionRotationAxis(oldAxis, 0.5f);
    EXPECT_NEAR(cam.m_qRotation.x, expect.x, 1e-6);
    EXPECT_NEAR(cam.m_qRotation.y, expect.y, 1e-6);
    EXPECT_NEAR(cam.m_qRotation.z, expect.z, 1e-6);
    EXPECT_NEAR(cam.m_qRotation.w, expect.w, 1e-6);
}

TEST(ViewCamera, ScreenConversions)
{
    Vec3 out;
    // Pixel (0, 0) is the top left corner, so y flips: it maps to (-1, 1), and the middle pixel
    // (320, 240) to (0, 0).
    expectVec(*ScreenToNdc(&out, 0, 0, 640, 480), -1, 1, 0);
    expectVec(*ScreenToNdc(&out, 320, 240, 640, 480), 0, 0, 0);
    // The bottom right corner of clip space lands on (640, 480); its depth of 0.3 is dropped and z
    // comes out as 0.
    const Vec4 clip(1, -1, 0.3f, 1);
    expectVec(*ClipToScreen(&out, &clip, 640, 480), 640, 480, 0);

    // Unproject then project gives back the pixel, with and without a world matrix.
    ViewCamera cam;
    cam.Reset(nullptr, 15);
    cam.RotateAboutViewY(0.3f);
    // The aspect ratio is that of the 640 by 480 screen used below; the casts to float avoid
    // integer division, which would give 1.
    cam.UpdateMatrices(640.0f / 480.0f);
    const Matrix world = MatrixMultiply(MatrixRotationZ(0.4f), MatrixTranslation(1, 2, 3));
    const float pixels[][2] = {{0, 0}, {100, 400}, {639, 1}, {320, 240}};
    for (const auto& px : pixels) {
        // Only x and y are compared, since a pixel alone says nothing about depth.
        Vec3 w, back;
        cam.Unproject(&w, px[0], px[1], 640, 480);
        cam.Project(&back, &w, 640, 480);
        EXPECT_NEAR(back.x, px[0], 1e-2);
        EXPECT_NEAR(back.y, px[1], 1e-2);
        UnprojectScreenPoint(&w, px[0], px[1], 640, 480, &cam.m_matView, &cam.m_matProj, &world);
        ProjectToScreen(&back, &w, 640, 480, &cam.m_matView, &cam.m_matProj, &world);
        EXPECT_NEAR(back.x, px[0], 1e-2);
        EXPECT_NEAR(back.y, px[1], 1e-2);
    }
}

TEST(ViewCamera, LookAtEqualsTheLeftHandedLookAt)
{
    const Vec3 eyes[] = {{0, 0, -10}, {3, 4, -5}, {-2, 7, 1}};
    // The up vector must not be parallel to any of the three viewing directions, or the look-at
    // would have no sideways axis.
    const Vec3 at(0.5f, -1, 2), up(0, 1, 0);
    for (const Vec3& eye : eyes) {
        Matrix m;
        BuildLookAtMatrix(&m, &eye, &at, &up);
        expectMatrix(m, MatrixLookAtLH(eye, at, up));
        // The eye lands at the view origin and the target straight ahead.
        expectVec(Vec3TransformCoord(eye, m), 0, 0, 0);
        // A positive z means the view looks along +z, as left-handed views do. For the first eye
        // it is the distance to the target, about 12.05.
        const Vec3 t = Vec3TransformCoord(at, m);
        EXPECT_NEAR(t.x, 0, 1e-5);
        EXPECT_NEAR(t.y, 0, 1e-5);
        EXPECT_GT(t.z, 0);
    }
}

} // namespace
