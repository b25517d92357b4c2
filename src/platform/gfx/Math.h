#pragma once

// Geometry types with D3DX semantics: row vectors, left-handed, a point
// transforms as v * M, and "world * view * projection" is written in that order.
// The free functions keep the D3DX operation names without the prefix.

namespace gfx {

struct Vec2
{
    float x = 0, y = 0;
    Vec2() = default;
    Vec2(float x_, float y_) : x(x_), y(y_) {}
};

struct Vec3
{
    float x = 0, y = 0, z = 0;
    Vec3() = default;
    Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
};

struct Vec4
{
    float x = 0, y = 0, z = 0, w = 0;
    Vec4() = default;
    Vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
};

// Row-major 4x4 matrix; _41.._43 hold the translation.
struct Matrix
{
    union {
        struct {
            float _11, _12, _13, _14;
            float _21, _22, _23, _24;
            float _31, _32, _33, _34;
            float _41, _42, _43, _44;
        };
        float m[4][4];
    };
    Matrix() : _11(0), _12(0), _13(0), _14(0), _21(0), _22(0), _23(0), _24(0),
               _31(0), _32(0), _33(0), _34(0), _41(0), _42(0), _43(0), _44(0) {}
};

struct Quaternion
{
    float x = 0, y = 0, z = 0, w = 1;
    Quaternion() = default;
    Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
};

// a*x + b*y + c*z + d = 0
struct Plane
{
    float a = 0, b = 0, c = 0, d = 0;
    Plane() = default;
    Plane(float a_, float b_, float c_, float d_) : a(a_), b(b_), c(c_), d(d_) {}
};

// Small operators, component-wise as the D3DX types have them.
inline Vec2 operator+(const Vec2& a, const Vec2& b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(const Vec2& a, const Vec2& b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator-(const Vec2& a) { return {-a.x, -a.y}; }
inline Vec2 operator*(const Vec2& a, float s) { return {a.x * s, a.y * s}; }
inline Vec2 operator*(float s, const Vec2& a) { return a * s; }
inline Vec2 operator/(const Vec2& a, float s) { return {a.x / s, a.y / s}; }
inline bool operator==(const Vec2& a, const Vec2& b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(const Vec2& a, const Vec2& b) { return !(a == b); }

inline Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator-(const Vec3& a) { return {-a.x, -a.y, -a.z}; }
inline Vec3 operator*(const Vec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 operator*(float s, const Vec3& a) { return a * s; }
inline Vec3 operator/(const Vec3& a, float s) { return {a.x / s, a.y / s, a.z / s}; }
inline Vec3& operator+=(Vec3& a, const Vec3& b) { return a = a + b; }
inline Vec3& operator-=(Vec3& a, const Vec3& b) { return a = a - b; }
inline Vec3& operator*=(Vec3& a, float s) { return a = a * s; }
inline bool operator==(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline bool operator!=(const Vec3& a, const Vec3& b) { return !(a == b); }

inline Vec4 operator+(const Vec4& a, const Vec4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline Vec4 operator-(const Vec4& a, const Vec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline Vec4 operator-(const Vec4& a) { return {-a.x, -a.y, -a.z, -a.w}; }
inline Vec4 operator*(const Vec4& a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
inline Vec4 operator*(float s, const Vec4& a) { return a * s; }
inline bool operator==(const Vec4& a, const Vec4& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
inline bool operator!=(const Vec4& a, const Vec4& b) { return !(a == b); }

inline bool operator==(const Quaternion& a, const Quaternion& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
inline bool operator!=(const Quaternion& a, const Quaternion& b) { return !(a == b); }
inline bool operator==(const Plane& a, const Plane& b) { return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d; }
inline bool operator!=(const Plane& a, const Plane& b) { return !(a == b); }

bool operator==(const Matrix& a, const Matrix& b);
inline bool operator!=(const Matrix& a, const Matrix& b) { return !(a == b); }

// Matrices
Matrix MatrixIdentity();
Matrix MatrixMultiply(const Matrix& a, const Matrix& b); // a applied first
inline Matrix operator*(const Matrix& a, const Matrix& b) { return MatrixMultiply(a, b); }
inline Matrix& operator*=(Matrix& a, const Matrix& b) { return a = MatrixMultiply(a, b); }
Matrix MatrixTranspose(const Matrix& m);
// Writes the inverse to *out and returns true; a singular m leaves *out as it was
// and returns false. determinant may be null.
bool MatrixInverse(Matrix* out, float* determinant, const Matrix& m);
Matrix MatrixTranslation(float x, float y, float z);
Matrix MatrixScaling(float sx, float sy, float sz);
Matrix MatrixRotationX(float angle);
Matrix MatrixRotationY(float angle);
Matrix MatrixRotationZ(float angle);
Matrix MatrixRotationAxis(const Vec3& axis, float angle);
Matrix MatrixRotationQuaternion(const Quaternion& q);
// scaling, then the rotation about rotationCenter, then the translation; null
// pointers leave their step out.
Matrix MatrixAffineTransformation(float scaling, const Vec3* rotationCenter,
                                  const Quaternion* rotation, const Vec3* translation);
Matrix MatrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up);
Matrix MatrixOrthoLH(float width, float height, float zNear, float zFar);
Matrix MatrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar);

// Vectors
float Vec3Dot(const Vec3& a, const Vec3& b);
Vec3 Vec3Cross(const Vec3& a, const Vec3& b);
float Vec3Length(const Vec3& v);
Vec3 Vec3Normalize(const Vec3& v); // zero stays zero
Vec3 Vec3Lerp(const Vec3& a, const Vec3& b, float s);
Vec3 Vec3TransformCoord(const Vec3& v, const Matrix& m); // (v, 1) * m, divided by w
Vec4 Vec3Transform(const Vec3& v, const Matrix& m);      // (v, 1) * m, w kept
Vec3 Vec3TransformNormal(const Vec3& v, const Matrix& m); // (v, 0) * m
Vec4 Vec4Transform(const Vec4& v, const Matrix& m);
Vec4 Vec4Normalize(const Vec4& v); // over all four components; zero stays zero

// Planes
Plane PlaneFromPointNormal(const Vec3& point, const Vec3& normal);
Plane PlaneFromPoints(const Vec3& p1, const Vec3& p2, const Vec3& p3);
Plane PlaneNormalize(const Plane& p);
Plane PlaneTransform(const Plane& p, const Matrix& m); // (a, b, c, d) * m as a row vector
float PlaneDotCoord(const Plane& p, const Vec3& v);

// Quaternions
Quaternion QuaternionRotationAxis(const Vec3& axis, float angle);
Quaternion QuaternionMultiply(const Quaternion& a, const Quaternion& b); // rotation a, then b
Quaternion QuaternionNormalize(const Quaternion& q);

} // namespace gfx
