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

} // namespace gfx
