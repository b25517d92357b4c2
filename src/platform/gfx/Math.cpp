/*
 * Implements the matrix, vector, plane and quaternion arithmetic as functions without shared
 * state. Larger operations are composed from smaller ones: the affine and axis builders use the
 * basic matrices and Vec3Normalize, and the vector and plane transforms all end in Vec4Transform,
 * differing in the fourth component they supply. With row vectors, the left factor of a product
 * acts first. Angles are in radians.
 */
#include "platform/gfx/Math.h"

#include <cmath>

namespace gfx {

// Exact comparison without tolerance; a matrix holding a NaN is unequal even to itself.
bool operator==(const Matrix& a, const Matrix& b)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (a.m[r][c] != b.m[r][c])
                return false;
    return true;
}

Matrix MatrixIdentity()
{
    // The constructor zeroes all elements, so only the diagonal needs setting.
    Matrix m;
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

Matrix MatrixMultiply(const Matrix& a, const Matrix& b)
{
    // Building into a local lets operator*= pass its target as an operand.
    Matrix out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c]
                        + a.m[r][2] * b.m[2][c] + a.m[r][3] * b.m[3][c];
    return out;
}

Matrix MatrixTranspose(const Matrix& m)
{
    Matrix out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = m.m[c][r];
    return out;
}

// The determinant is written even when the result is false, and a null out just tests for
// invertibility. out may point at m, since m is copied first.
bool MatrixInverse(Matrix* out, float* determinant, const Matrix& m)
{
    // Cofactor expansion through the 2x2 minors of the upper and lower row pairs,
    // in double so that view-projection products keep their precision.
    double a[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            a[r][c] = m.m[r][c];

    // s0 to s5 are the minors of rows 0 and 1 for the column pairs 01, 02, 03, 12, 13, 23.
    const double s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    const double s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
    const double s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
    const double s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    const double s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
    const double s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];

    // c0 to c5 use the same column pairs on rows 2 and 3.
    const double c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
    const double c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
    const double c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
    const double c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
    const double c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
    const double c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];

    // Each upper minor meets the lower one of the two remaining columns. For diag(2, 3, 4, 5), s0
    // = 6 and c5 = 20 give 120.
    const double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    if (determinant)
        *determinant = static_cast<float>(det);
    // Only an exact zero or a non-finite value is refused; a nearly singular matrix still yields
    // an inverse, with large elements.
    if (det == 0.0 || !std::isfinite(det))
        return false;
    if (!out)
        return true;
    const double k = 1.0 / det;

    double b[4][4];
    // Transposed cofactors over the determinant: in the diagonal example this element is 3 * 20 /
    // 120 = 0.5, the inverse of 2.
    b[0][0] = ( a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3) * k;
    b[0][1] = (-a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3) * k;
    b[0][2] = ( a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3) * k;
    b[0][3] = (-a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3) * k;

    b[1][0] = (-a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1) * k;
    b[1][1] = ( a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1) * k;
    b[1][2] = (-a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1) * k;
    b[1][3] = ( a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1) * k;

    b[2][0] = ( a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0) * k;
    b[2][1] = (-a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0) * k;
    b[2][2] = ( a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0) * k;
    b[2][3] = (-a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0) * k;

    b[3][0] = (-a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0) * k;
    b[3][1] = ( a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0) * k;
    b[3][2] = (-a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0) * k;
    b[3][3] = ( a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0) * k;

    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out->m[r][c] = static_cast<float>(b[r][c]);
    return true;
}

Matrix MatrixTranslation(float x, float y, float z)
{
    Matrix m = MatrixIdentity();
    m._41 = x;
    m._42 = y;
    m._43 = z;
    return m;
}

Matrix MatrixScaling(float sx, float sy, float sz)
{
    Matrix m;
    m._11 = sx;
    m._22 = sy;
    m._33 = sz;
    m._44 = 1.0f;
    return m;
}

// A positive angle turns +Y towards +Z: at 90 degrees (0, 1, 0) becomes (0, 0, 1).
Matrix MatrixRotationX(float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    Matrix m = MatrixIdentity();
    m._22 = c;  m._23 = s;
    m._32 = -s; m._33 = c;
    return m;
}

// A positive angle turns +Z towards +X, which is why the signs sit opposite to those of the X and
// Z rotations.
Matrix MatrixRotationY(float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    Matrix m = MatrixIdentity();
    m._11 = c; m._13 = -s;
    m._31 = s; m._33 = c;
    return m;
}

// A positive angle turns +X towards +Y.
Matrix MatrixRotationZ(float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    Matrix m = MatrixIdentity();
    m._11 = c;  m._12 = s;
    m._21 = -s; m._22 = c;
    return m;
}

// The axis may have any non-zero length. For (0, 0, 1) the terms reduce to MatrixRotationZ.
Matrix MatrixRotationAxis(const Vec3& axis, float angle)
{
    const Vec3 n = Vec3Normalize(axis);
    const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    Matrix m = MatrixIdentity();
    m._11 = t * n.x * n.x + c;
    m._12 = t * n.x * n.y + s * n.z;
    m._13 = t * n.x * n.z - s * n.y;
    m._21 = t * n.x * n.y - s * n.z;
    m._22 = t * n.y * n.y + c;
    m._23 = t * n.y * n.z + s * n.x;
    m._31 = t * n.x * n.z + s * n.y;
    m._32 = t * n.y * n.z - s * n.x;
    m._33 = t * n.z * n.z + c;
    return m;
}

// Expects a unit quaternion and does not normalise it. For (0, 0, 0.7071, 0.7071), _11 is 0 and
// _12 is 1, a quarter turn from +X to +Y.
Matrix MatrixRotationQuaternion(const Quaternion& q)
{
    Matrix m = MatrixIdentity();
    m._11 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
    m._12 = 2.0f * (q.x * q.y + q.z * q.w);
    m._13 = 2.0f * (q.x * q.z - q.y * q.w);
    m._21 = 2.0f * (q.x * q.y - q.z * q.w);
    m._22 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
    m._23 = 2.0f * (q.y * q.z + q.x * q.w);
    m._31 = 2.0f * (q.x * q.z + q.y * q.w);
    m._32 = 2.0f * (q.y * q.z - q.x * q.w);
    m._33 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
    return m;
}

Matrix MatrixAffineTransformation(float scaling, const Vec3* rotationCenter,
                                  const Quaternion* rotation, const Vec3* translation)
{
    Matrix m = MatrixScaling(scaling, scaling, scaling);
    if (rotation) {
        const Vec3 c = rotationCenter ? *rotationCenter : Vec3();
        // Moving the centre to the origin and back keeps it fixed. It is given in scaled
        // coordinates: with scaling 2 and centre (2, 0, 0), the point (1, 0, 0) lands on the
        // centre and stays there.
        m = m * MatrixTranslation(-c.x, -c.y, -c.z) * MatrixRotationQuaternion(*rotation)
              * MatrixTranslation(c.x, c.y, c.z);
    }
    if (translation)
        m = m * MatrixTranslation(translation->x, translation->y, translation->z);
    return m;
}

// The view axes fill the columns, so a product takes dot products with them, and the fourth row
// brings eye to the origin. eye and at must differ, and up must not be parallel to the viewing
// direction.
Matrix MatrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up)
{
    const Vec3 zAxis = Vec3Normalize(at - eye);
    const Vec3 xAxis = Vec3Normalize(Vec3Cross(up, zAxis));
    // Needs no normalising: the cross product of two perpendicular unit vectors has length 1.
    const Vec3 yAxis = Vec3Cross(zAxis, xAxis);
    Matrix m = MatrixIdentity();
    m._11 = xAxis.x; m._12 = yAxis.x; m._13 = zAxis.x;
    m._21 = xAxis.y; m._22 = yAxis.y; m._23 = zAxis.y;
    m._31 = xAxis.z; m._32 = yAxis.z; m._33 = zAxis.z;
    m._41 = -Vec3Dot(xAxis, eye);
    m._42 = -Vec3Dot(yAxis, eye);
    m._43 = -Vec3Dot(zAxis, eye);
    return m;
}

// Maps depth zNear..zFar to 0..1: for 1 and 101, z = 1 gives 0.01 - 0.01 = 0. The extents must be
// non-zero and the two depths different.
Matrix MatrixOrthoLH(float width, float height, float zNear, float zFar)
{
    Matrix m;
    m._11 = 2.0f / width;
    m._22 = 2.0f / height;
    m._33 = 1.0f / (zFar - zNear);
    m._43 = zNear / (zNear - zFar);
    m._44 = 1.0f;
    return m;
}

Matrix MatrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar)
{
    const float yScale = 1.0f / std::tan(fovY / 2.0f);
    Matrix m;
    m._11 = yScale / aspect;
    m._22 = yScale;
    m._33 = zFar / (zFar - zNear);
    // Copies view z into w for the later division; _44 therefore stays 0. With depths 1 and 101, z
    // = 101 gives (102.01 - 1.01) / 101 = 1.
    m._34 = 1.0f;
    m._43 = -zNear * zFar / (zFar - zNear);
    return m;
}

float Vec3Dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Order matters: X cross Y is +Z, and swapping the operands negates the result.
Vec3 Vec3Cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Vec3Length(const Vec3& v)
{
    return std::sqrt(Vec3Dot(v, v));
}

Vec3 Vec3Normalize(const Vec3& v)
{
    const float len = Vec3Length(v);
    if (len == 0.0f)
        return Vec3();
    return v / len;
}

// s is not clamped, so values outside 0..1 extrapolate.
Vec3 Vec3Lerp(const Vec3& a, const Vec3& b, float s)
{
    return a + (b - a) * s;
}

Vec4 Vec4Transform(const Vec4& v, const Matrix& m)
{
    return {v.x * m._11 + v.y * m._21 + v.z * m._31 + v.w * m._41,
            v.x * m._12 + v.y * m._22 + v.z * m._32 + v.w * m._42,
            v.x * m._13 + v.y * m._23 + v.z * m._33 + v.w * m._43,
            v.x * m._14 + v.y * m._24 + v.z * m._34 + v.w * m._44};
}

Vec4 Vec3Transform(const Vec3& v, const Matrix& m)
{
    return Vec4Transform(Vec4(v.x, v.y, v.z, 1.0f), m);
}

// An affine matrix leaves w at 1; with a projection, w must not be zero.
Vec3 Vec3TransformCoord(const Vec3& v, const Matrix& m)
{
    const Vec4 r = Vec3Transform(v, m);
    return {r.x / r.w, r.y / r.w, r.z / r.w};
}

// The zero fourth component leaves the translation out. Scaling remains in the result, which is
// not renormalised.
Vec3 Vec3TransformNormal(const Vec3& v, const Matrix& m)
{
    const Vec4 r = Vec4Transform(Vec4(v.x, v.y, v.z, 0.0f), m);
    return {r.x, r.y, r.z};
}

Vec4 Vec4Normalize(const Vec4& v)
{
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w);
    if (len == 0.0f)
        return Vec4();
    return v * (1.0f / len);
}

// The normal is taken as given. Point (0, 0, 5) with normal (0, 0, 1) gives d = -5, and
// PlaneDotCoord for (0, 0, 7) is then 2.
Plane PlaneFromPointNormal(const Vec3& point, const Vec3& normal)
{
    return {normal.x, normal.y, normal.z, -Vec3Dot(point, normal)};
}

// The order of the points decides which way the normal faces; collinear points give an all-zero
// plane.
Plane PlaneFromPoints(const Vec3& p1, const Vec3& p2, const Vec3& p3)
{
    const Vec3 n = Vec3Normalize(Vec3Cross(p2 - p1, p3 - p1));
    return PlaneFromPointNormal(p1, n);
}

// Only the normal counts for the length, but d is scaled too so that the plane stays put: (0, 0,
// 2, -10) becomes (0, 0, 1, -5).
Plane PlaneNormalize(const Plane& p)
{
    const float len = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
    if (len == 0.0f)
        return Plane();
    const float k = 1.0f / len;
    return {p.a * k, p.b * k, p.c * k, p.d * k};
}

// To follow points moved by a matrix, pass the inverse transpose of that matrix as m.
Plane PlaneTransform(const Plane& p, const Matrix& m)
{
    const Vec4 r = Vec4Transform(Vec4(p.a, p.b, p.c, p.d), m);
    return {r.x, r.y, r.z, r.w};
}

// The sign tells the side of the plane; the value is a distance only when the normal has unit
// length.
float PlaneDotCoord(const Plane& p, const Vec3& v)
{
    return p.a * v.x + p.b * v.y + p.c * v.z + p.d;
}

// Uses half the angle because the quaternion enters a rotation twice: 90 degrees about Z gives (0,
// 0, 0.7071, 0.7071).
Quaternion QuaternionRotationAxis(const Vec3& axis, float angle)
{
    const Vec3 n = Vec3Normalize(axis);
    const float s = std::sin(angle / 2.0f);
    return {n.x * s, n.y * s, n.z * s, std::cos(angle / 2.0f)};
}

Quaternion QuaternionMultiply(const Quaternion& a, const Quaternion& b)
{
    // The Hamilton product b * a: rotating by a first, then by b.
    return {b.w * a.x + a.w * b.x + (b.y * a.z - b.z * a.y),
            b.w * a.y + a.w * b.y + (b.z * a.x - b.x * a.z),
            b.w * a.z + a.w * b.z + (b.x * a.y - b.y * a.x),
            b.w * a.w - (b.x * a.x + b.y * a.y + b.z * a.z)};
}

Quaternion QuaternionNormalize(const Quaternion& q)
{
    const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // The zeros are spelled out because a default Quaternion has w = 1.
    if (len == 0.0f)
        return {0, 0, 0, 0};
    const float k = 1.0f / len;
    return {q.x * k, q.y * k, q.z * k, q.w * k};
}

} // namespace gfx
