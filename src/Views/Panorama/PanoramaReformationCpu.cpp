#include "Views/Panorama/PanoramaReformationCpu.h"

#include "platform/sys/WorkerThreads.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SOLVANE_REFORMATION_X86 1
#endif

using gfx::Vec3;

namespace PanoramaReformation::Cpu {

namespace {

// One thread a core less the caller, started once and kept: a picture
// starting its threads paid for that in every picture. Rows go out one at
// a time, so that the threads that wake first take the late ones' share.
class RowPool
{
public:
    RowPool() = default;
    ~RowPool()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
            ++m_round;
        }
        m_wake.notify_all();
        m_threads.join();
    }
    unsigned Threads() const { return unsigned(m_threads.started()) + 1; }
    // job(row) for every row, here and on the threads; back when all are done.
    void Run(int rows, const std::function<void(int)>& job)
    {
        std::lock_guard<std::mutex> one(m_runMutex);
        int helpers = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            helpers = m_threads.started();
            m_job = &job;
            m_rows = rows;
            m_next = 0;
            m_busy = helpers;
            ++m_round;
        }
        if (helpers > 0)
            m_wake.notify_all();
        Take(job, rows);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [&] { return m_busy == 0; });
    }

private:
    void Take(const std::function<void(int)>& job, int rows)
    {
        for (int r; (r = m_next.fetch_add(1, std::memory_order_relaxed)) < rows;)
            job(r);
    }
    void Serve()
    {
        unsigned seen = 0;
        for (;;) {
            const std::function<void(int)>* job = nullptr;
            int rows = 0;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [&] { return m_round != seen; });
                seen = m_round;
                if (m_quit)
                    return;
                job = m_job;
                rows = m_rows;
            }
            Take(*job, rows);
            std::lock_guard<std::mutex> lock(m_mutex);
            if (--m_busy == 0)
                m_done.notify_one();
        }
    }

    std::mutex m_runMutex;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    const std::function<void(int)>* m_job = nullptr;
    std::atomic<int> m_next{0};
    int m_rows = 0;
    int m_busy = 0;
    unsigned m_round = 0;
    bool m_quit = false;
    // Last: the threads start on the members above.
    sys::WorkerThreads m_threads{int(std::max(1u, std::thread::hardware_concurrency())) - 1,
                                 [this](int) { Serve(); }};
};

RowPool& Pool()
{
    static RowPool pool;
    return pool;
}

std::atomic<bool> g_forceScalar{false};

bool HasGathers()
{
#ifdef SOLVANE_REFORMATION_X86
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
#else
    return false;
#endif
}

// Per column, in texel units (texture coordinate * size - 1/2): the upper
// end and its change across the column, the lower end and its change, for
// the near coordinate and the far one.
struct Column
{
    float top[3], dTop[3], bottom[3], dBottom[3];
    float top2[3], dTop2[3], bottom2[3], dBottom2[3];
};

struct Sampler
{
    const quint16* v;
    int n[3];
    size_t row, plane;

    bool Inside(float x, float y, float z) const
    {
        return x >= 0 && y >= 0 && z >= 0 && x < float(n[0] - 1) && y < float(n[1] - 1) && z < float(n[2] - 1);
    }
    // Texel coordinates that are Inside(): the cast rounds down there.
    float TrilinearInside(float x, float y, float z) const
    {
        const int i = int(x), j = int(y), k = int(z);
        const float fx = x - float(i), fy = y - float(j), fz = z - float(k);
        const quint16* p = v + size_t(k) * plane + size_t(j) * row + size_t(i);
        const auto lerp = [fx](const quint16* q) { return float(q[0]) + (float(q[1]) - float(q[0])) * fx; };
        const float c00 = lerp(p), c01 = lerp(p + row), c10 = lerp(p + plane), c11 = lerp(p + plane + row);
        const float c0 = c00 + (c01 - c00) * fy, c1 = c10 + (c11 - c10) * fy;
        return c0 + (c1 - c0) * fz - 32768.0f;
    }
    // Anywhere: the texels outside the volume read as the border, value 0.
    float Trilinear(float x, float y, float z) const
    {
        if (Inside(x, y, z))
            return TrilinearInside(x, y, z);
        if (!(std::fabs(x) < 1e9f && std::fabs(y) < 1e9f && std::fabs(z) < 1e9f))
            return 0.0f;
        const int i0 = int(std::floor(x)), j0 = int(std::floor(y)), k0 = int(std::floor(z));
        const float fx = x - float(i0), fy = y - float(j0), fz = z - float(k0);
        float sum = 0;
        for (int dz = 0; dz < 2; ++dz)
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const int i = i0 + dx, j = j0 + dy, k = k0 + dz;
                    if (i < 0 || j < 0 || k < 0 || i >= n[0] || j >= n[1] || k >= n[2])
                        continue;
                    const float w = (dx ? fx : 1 - fx) * (dy ? fy : 1 - fy) * (dz ? fz : 1 - fz);
                    sum += w * (float(v[size_t(k) * plane + size_t(j) * row + size_t(i)]) - 32768.0f);
                }
        return sum;
    }
};

// The legend and what the pass does after it, as floats.
struct Shader
{
    std::vector<float> rgba; // legendWidth * 4, 0..1
    int width = 0;
    Look look;

    // The pass's colour and opacity of a value, each 0..1.
    void Colour(float value, float out[4]) const
    {
        float u = (value - look.range.x) * look.range.z;
        u = u > 0 ? (u < 1 ? u : 1) : 0;
        const float s = u * float(width) - 0.5f;
        const int f0 = int(s + 1.0f) - 1;
        const float f = s - float(f0);
        const int i0 = std::clamp(f0, 0, width - 1), i1 = std::clamp(f0 + 1, 0, width - 1);
        const float* a = &rgba[size_t(i0) * 4];
        const float* b = &rgba[size_t(i1) * 4];
        float c[4];
        for (int k = 0; k < 4; ++k)
            c[k] = a[k] + (b[k] - a[k]) * f;
        const auto unit = [](float x) { return x > 0 ? (x < 1 ? x : 1) : 0; };
        for (int k = 0; k < 3; ++k)
            out[k] = unit((c[k] - 0.5f) * look.contrast + 0.5f + look.brightness);
        float alpha = c[3] * look.alpha;
        if (!look.band && look.layers != 1.0f)
            alpha = 1.0f - std::pow(1.0f - unit(alpha), look.layers);
        out[3] = unit(alpha);
    }
    quint32 Shade(float value) const
    {
        float c[4];
        Colour(value, c);
        return Pack(c);
    }
    static quint32 Pack(const float c[4])
    {
        const auto byte = [](float x) { return quint32(x * 255.0f + 0.5f); };
        // Bytes R, G, B, A: the order a software renderer keeps, so the upload is a copy.
        return (byte(c[3]) << 24) | (byte(c[2]) << 16) | (byte(c[1]) << 8) | byte(c[0]);
    }
};

Sampler SamplerOf(const Volume& volume)
{
    return Sampler{volume.texels, {volume.dims[0], volume.dims[1], volume.dims[2]}, size_t(volume.dims[0]),
                   size_t(volume.dims[0]) * size_t(volume.dims[1])};
}

// The legend's texels as 0..1 colours, as the pass samples them.
Shader ShaderOf(const Look& look)
{
    Shader shader;
    shader.width = look.legendWidth;
    shader.look = look;
    shader.rgba.resize(size_t(look.legendWidth) * 4);
    for (int i = 0; i < look.legendWidth; ++i) {
        const quint32 t = look.legend[i];
        shader.rgba[size_t(i) * 4 + 0] = float((t >> 16) & 0xff) / 255.0f;
        shader.rgba[size_t(i) * 4 + 1] = float((t >> 8) & 0xff) / 255.0f;
        shader.rgba[size_t(i) * 4 + 2] = float(t & 0xff) / 255.0f;
        shader.rgba[size_t(i) * 4 + 3] = float(t >> 24) / 255.0f;
    }
    return shader;
}

// Shade() of the whole value range as a table: the same colours at 128
// steps between two legend texels (a hard step in the legend rounds at most
// a level off), one load a pixel. Kept while the legend and the look stay.
class ShadeTable
{
public:
    // opaque: every colour of the table is drawn opaque; greys: the same
    // table as opaque greys, one byte each, where it is one (else null).
    const quint32* Table(const Shader& shader, float* scale, bool* opaque, const quint8** greys)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const Look& l = shader.look;
        const float key[8] = {l.range.x, l.range.z, l.brightness, l.contrast, l.alpha, l.layers, l.band ? 1.0f : 0.0f,
                              float(shader.width)};
        if (m_rgba != shader.rgba || std::memcmp(key, m_key, sizeof key) != 0) {
            m_rgba = shader.rgba;
            std::memcpy(m_key, key, sizeof key);
            const int n = std::clamp(shader.width * 128, 4096, 65536);
            m_table.resize(size_t(n));
            // Values whose u = (v - low) * scale is k / (n - 1).
            const float z = l.range.z != 0 ? l.range.z : 1.0f;
            quint32 all = 0xFF000000u;
            bool grey = true;
            for (int k = 0; k < n; ++k) {
                const quint32 c = m_table[size_t(k)] = shader.Shade(l.range.x + float(k) / float(n - 1) / z);
                all &= c;
                grey = grey && (c & 0xFFu) * 0x010101u == (c & 0xFFFFFFu);
            }
            m_scale = float(n - 1);
            m_opaque = all == 0xFF000000u;
            // Opaque greys as one byte each: a quarter of the table to keep near.
            m_grey.clear();
            if (m_opaque && grey)
                for (quint32 c : m_table)
                    m_grey.push_back(quint8(c & 0xFFu));
        }
        *scale = m_scale;
        *opaque = m_opaque;
        *greys = m_grey.empty() ? nullptr : m_grey.data();
        return m_table.data();
    }

private:
    std::mutex m_mutex;
    std::vector<float> m_rgba;
    float m_key[8] = {};
    std::vector<quint32> m_table;
    float m_scale = 0;
    bool m_opaque = false;
    std::vector<quint8> m_grey;
};

// A lane's walk: start and step in texel units.
struct Walk
{
    float x, y, z, dx, dy, dz;
};

#ifdef SOLVANE_REFORMATION_X86
// Eight walks at once whose every sample lies inside and whose height is
// constant: per sample four gathers of 32 bits each fetch the texel pairs
// (x, x + 1) on the two rows of the two planes. The sums of the texels
// (not less 32768) come back in out.
// A gathered texel pair (x in the low half, x + 1 in the high) at fx between them.
__attribute__((target("avx2,fma"))) inline __m256 LerpPair(__m256 fx, __m256i low, __m256i p)
{
    const __m256 a = _mm256_cvtepi32_ps(_mm256_and_si256(p, low));
    const __m256 c = _mm256_cvtepi32_ps(_mm256_srli_epi32(p, 16));
    return _mm256_fmadd_ps(_mm256_sub_ps(c, a), fx, a);
}

// The walks' steps as a constant where they are the band's: the loop then unrolls.
template <int Steps, bool PlanePerLane>
__attribute__((target("avx2,fma"))) inline __m256 WalkSteps(const int* b00, const int* b01, const int* b10,
                                                          const int* b11, __m256 X, __m256 Y, __m256 DX, __m256 DY,
                                                          __m256i ZI, __m256 FZ, __m256i ROW, int steps)
{
    const __m256i LOW = _mm256_set1_epi32(0xffff);
    __m256 acc = _mm256_setzero_ps();
    const int n = Steps > 0 ? Steps : steps;
    for (int k = 0; k < n; ++k) {
        const __m256i I = _mm256_cvttps_epi32(X), J = _mm256_cvttps_epi32(Y);
        const __m256 fx = _mm256_sub_ps(X, _mm256_cvtepi32_ps(I)), fy = _mm256_sub_ps(Y, _mm256_cvtepi32_ps(J));
        const __m256i IZ = PlanePerLane ? _mm256_add_epi32(I, ZI) : I;
        const __m256i idx = _mm256_add_epi32(IZ, _mm256_mullo_epi32(J, ROW));
        const __m256 c00 = LerpPair(fx, LOW, _mm256_i32gather_epi32(b00, idx, 2));
        const __m256 c01 = LerpPair(fx, LOW, _mm256_i32gather_epi32(b01, idx, 2));
        const __m256 c10 = LerpPair(fx, LOW, _mm256_i32gather_epi32(b10, idx, 2));
        const __m256 c11 = LerpPair(fx, LOW, _mm256_i32gather_epi32(b11, idx, 2));
        const __m256 c0 = _mm256_fmadd_ps(_mm256_sub_ps(c01, c00), fy, c00);
        const __m256 c1 = _mm256_fmadd_ps(_mm256_sub_ps(c11, c10), fy, c10);
        acc = _mm256_add_ps(acc, _mm256_fmadd_ps(_mm256_sub_ps(c1, c0), FZ, c0));
        X = _mm256_add_ps(X, DX);
        Y = _mm256_add_ps(Y, DY);
    }
    return acc;
}

__attribute__((target("avx2,fma"))) void Walk8(const Sampler& s, const Walk* w, int steps, float* out)
{
    alignas(32) float x0[8], y0[8], dx[8], dy[8], fz[8];
    alignas(32) int zi[8];
    bool onePlane = true;
    for (int e = 0; e < 8; ++e) {
        x0[e] = w[e].x;
        y0[e] = w[e].y;
        dx[e] = w[e].dx;
        dy[e] = w[e].dy;
        const int k = int(w[e].z);
        zi[e] = int(size_t(k) * s.plane);
        fz[e] = w[e].z - float(k);
        onePlane = onePlane && zi[e] == zi[0];
    }
    // Walks on one plane (an upright camera's row) read it from its own
    // base: one index addition a step less.
    const quint16* v = onePlane ? s.v + zi[0] : s.v;
    const __m256 X0 = _mm256_load_ps(x0), Y0 = _mm256_load_ps(y0), DX = _mm256_load_ps(dx), DY = _mm256_load_ps(dy);
    const __m256 FZ = _mm256_load_ps(fz);
    const __m256i ZI = _mm256_load_si256(reinterpret_cast<const __m256i*>(zi));
    const __m256i ROW = _mm256_set1_epi32(int(s.row));
    const int* b00 = reinterpret_cast<const int*>(v);
    const int* b01 = reinterpret_cast<const int*>(v + s.row);
    const int* b10 = reinterpret_cast<const int*>(v + s.plane);
    const int* b11 = reinterpret_cast<const int*>(v + s.plane + s.row);
    const __m256 acc =
        onePlane ? (steps == kBandSamples
                        ? WalkSteps<kBandSamples, false>(b00, b01, b10, b11, X0, Y0, DX, DY, ZI, FZ, ROW, steps)
                        : WalkSteps<0, false>(b00, b01, b10, b11, X0, Y0, DX, DY, ZI, FZ, ROW, steps))
                 : WalkSteps<0, true>(b00, b01, b10, b11, X0, Y0, DX, DY, ZI, FZ, ROW, steps);
    _mm256_storeu_ps(out, acc);
}
#endif

// The value a walk stands for: one sample, or the mean of kBandSamples.
float WalkValue(const Sampler& s, const Walk& w, int steps)
{
    if (steps == 1)
        return s.Trilinear(w.x, w.y, w.z);
    const float last = float(steps - 1);
    float sum = 0;
    // A straight walk whose two ends are inside stays inside: no sample
    // then needs the test or the rounding call.
    if (s.Inside(w.x, w.y, w.z) && s.Inside(w.x + w.dx * last, w.y + w.dy * last, w.z + w.dz * last)) {
        for (int k = 0; k < steps; ++k)
            sum += s.TrilinearInside(w.x + w.dx * float(k), w.y + w.dy * float(k), w.z + w.dz * float(k));
    } else {
        for (int k = 0; k < steps; ++k)
            sum += s.Trilinear(w.x + w.dx * float(k), w.y + w.dy * float(k), w.z + w.dz * float(k));
    }
    return sum / float(steps);
}

// The screen's pixels in the strip's terms: a pixel's column coordinate t
// (0 .. columns) and height h (0 at the upper edge, 1 at the lower), and its
// clip-space depth, are affine in the pixel's place.
struct Mapping
{
    double t0, tx, ty; // t = t0 + tx * X + ty * Y, X and Y Direct3D clip coordinates
    double h0, hx, hy;
    double z0, zt, zh; // clip z = z0 + zt * t + zh * h
};

bool MapStrip(const std::vector<Vertex>& quads, const gfx::Matrix& m, Mapping* out)
{
    const size_t n = quads.size() / 4;
    if (n == 0 || quads.size() % 4)
        return false;
    // An orthographic camera keeps w at 1: the map is affine.
    if (std::fabs(m._14) > 1e-6f || std::fabs(m._24) > 1e-6f || std::fabs(m._34) > 1e-6f
        || std::fabs(m._44 - 1.0f) > 1e-6f)
        return false;
    const Vec3 origin = quads[0].pos;
    const Vec3 across = (quads[(n - 1) * 4 + 1].pos - origin) / float(n);
    const Vec3 down = quads[3].pos - origin;
    const float unit = std::max(gfx::Vec3Length(across), 1e-12f);
    for (size_t q = 0; q < n; ++q) {
        const Vec3 left = origin + across * float(q), right = origin + across * float(q + 1);
        const Vec3 want[4] = {left, right, right + down, left + down};
        for (int k = 0; k < 4; ++k)
            if (gfx::Vec3Length(quads[q * 4 + size_t(k)].pos - want[k]) > 0.01f * unit + 1e-6f)
                return false;
    }
    const auto clip = [&m](const Vec3& p, double w) {
        return std::array<double, 3>{p.x * m._11 + p.y * m._21 + p.z * m._31 + w * m._41,
                                     p.x * m._12 + p.y * m._22 + p.z * m._32 + w * m._42,
                                     p.x * m._13 + p.y * m._23 + p.z * m._33 + w * m._43};
    };
    const auto c = clip(origin, 1), ct = clip(across, 0), ch = clip(down, 0);
    const double det = ct[0] * ch[1] - ch[0] * ct[1];
    if (!(std::fabs(det) > 1e-12))
        return false;
    // (t, h) = inverse * (X - c.x, Y - c.y)
    out->tx = ch[1] / det;
    out->ty = -ch[0] / det;
    out->hx = -ct[1] / det;
    out->hy = ct[0] / det;
    out->t0 = -(out->tx * c[0] + out->ty * c[1]);
    out->h0 = -(out->hx * c[0] + out->hy * c[1]);
    out->z0 = c[2];
    out->zt = ct[2];
    out->zh = ch[2];
    return true;
}

// A row's covered pixels, first .. last, and its column coordinate t and
// height h along the row: t = tA + tI * i, h = hA + hI * i.
struct RowRun
{
    double tA, tI, hA, hI;
    int first, last;
};

// The pixels of row r the strip covers and the clip planes keep (the view
// volume's depth range among them), as the rasteriser takes a pixel whose
// centre lies inside; false when none.
bool CoveredRun(const Mapping& map, const Target& target, int n, int r, RowRun* run)
{
    const int W = target.width, H = target.height;
    // Direct3D's pixel centres: pixel i of row r at X = 2i/W - 1, Y = 1 - 2r/H.
    const double Y = 1.0 - 2.0 * double(r) / double(H), sx = 2.0 / double(W);
    const double tA = map.t0 + map.ty * Y - map.tx, tI = map.tx * sx;
    const double hA = map.h0 + map.hy * Y - map.hx, hI = map.hx * sx;
    // Clip distances along the row: dA + i * dI; 0 <= z <= 1 first.
    double dA[8], dI[8];
    int planes = 0;
    const double zA = map.z0 + map.zt * tA + map.zh * hA, zI = map.zt * tI + map.zh * hI;
    dA[planes] = zA;
    dI[planes++] = zI;
    dA[planes] = 1.0 - zA;
    dI[planes++] = -zI;
    for (int k = 0; k < 6; ++k)
        if (target.planeMask & (1u << k)) {
            const gfx::Plane& p = target.planes[k];
            dA[planes] = p.a * -1.0 + p.b * Y + p.c * zA + p.d;
            dI[planes++] = p.a * sx + p.c * zI;
        }
    const auto covered = [&](int i) {
        const double t = tA + tI * i, h = hA + hI * i;
        if (!(t >= 0 && t < n && h >= 0 && h < 1))
            return false;
        for (int k = 0; k < planes; ++k)
            if (!(dA[k] + dI[k] * i >= 0))
                return false;
        return true;
    };
    // The covered pixels of a row are one run: the constraints' interval, its ends checked.
    double lo = 0, hi = W - 1;
    const auto keep = [&](double a, double b, double low, double high) {
        if (b == 0) {
            if (!(a >= low && a < high))
                hi = -1;
            return;
        }
        double i0 = (low - a) / b, i1 = (high - a) / b;
        if (i0 > i1)
            std::swap(i0, i1);
        lo = std::max(lo, i0);
        hi = std::min(hi, i1);
    };
    keep(tA, tI, 0, n);
    keep(hA, hI, 0, 1);
    for (int k = 0; k < planes; ++k)
        keep(dA[k], dI[k], 0, 1e300);
    if (!(lo <= hi + 2))
        return false;
    int first = std::max(0, int(std::ceil(lo)) - 1), last = std::min(W - 1, int(std::floor(hi)) + 1);
    while (first <= last && !covered(first))
        ++first;
    while (last >= first && !covered(last))
        --last;
    if (first > last)
        return false;
    *run = RowRun{tA, tI, hA, hI, first, last};
    return true;
}

std::vector<Column> ColumnsOf(const std::vector<Vertex>& quads, const int dims[3])
{
    std::vector<Column> cols(quads.size() / 4);
    const float n[3] = {float(dims[0]), float(dims[1]), float(dims[2])};
    const auto at = [&](const Vec3& t, int a) { return (a == 0 ? t.x : a == 1 ? t.y : t.z) * n[a] - 0.5f; };
    const auto delta = [&](const Vec3& a, const Vec3& b, int k) {
        return ((k == 0 ? b.x - a.x : k == 1 ? b.y - a.y : b.z - a.z)) * n[k];
    };
    for (size_t q = 0; q < cols.size(); ++q) {
        const Vertex* v = &quads[q * 4];
        Column& c = cols[q];
        for (int a = 0; a < 3; ++a) {
            c.top[a] = at(v[0].tex, a);
            c.dTop[a] = delta(v[0].tex, v[1].tex, a);
            c.bottom[a] = at(v[3].tex, a);
            c.dBottom[a] = delta(v[3].tex, v[2].tex, a);
            c.top2[a] = at(v[0].tex2, a);
            c.dTop2[a] = delta(v[0].tex2, v[1].tex2, a);
            c.bottom2[a] = at(v[3].tex2, a);
            c.dBottom2[a] = delta(v[3].tex2, v[2].tex2, a);
        }
    }
    return cols;
}

} // namespace

bool UsesVectorGathers() { return HasGathers() && !g_forceScalar.load(); }

void ForceScalar(bool scalar) { g_forceScalar = scalar; }

unsigned PoolThreads() { return Pool().Threads(); }

void OnEveryCore(int pieces, const std::function<void(int)>& job) { Pool().Run(pieces, job); }

bool Render(const std::vector<Vertex>& quads, const Volume& volume, const Look& look, const Target& target)
{
    if (!(target.out || target.place) || target.width <= 0 || target.height <= 0 || !volume.texels || !look.legend
        || look.legendWidth <= 0)
        return false;
    for (int d : volume.dims)
        if (d <= 0)
            return false;
    Mapping map;
    if (!MapStrip(quads, target.wvp, &map))
        return false;
    const std::vector<Column> columns = ColumnsOf(quads, volume.dims);
    const int n = int(columns.size());

    const Sampler s = SamplerOf(volume);
    const Shader shader = ShaderOf(look);
    static ShadeTable shades;
    float tableScale = 0;
    bool tableOpaque = false;
    const quint8* greys = nullptr;
    const quint32* table = look.range.z != 0 ? shades.Table(shader, &tableScale, &tableOpaque, &greys) : nullptr;
    const float low = look.range.x, toU = look.range.z * tableScale;
    const auto shade = [&](float value) {
        if (!table)
            return shader.Shade(value);
        float u = (value - low) * toU;
        u = u > 0 ? (u < tableScale ? u : tableScale) : 0;
        return table[int(u + 0.5f)];
    };
    const int steps = look.band ? kBandSamples : 1;
    const float toFar = look.band ? 1.0f / float(kBandSamples - 1) : 0.0f;
    // The gathers take 32-bit texel indices.
    const bool gathers = UsesVectorGathers()
                         && double(s.plane) * double(volume.dims[2]) + double(s.plane) < 2147483647.0;
    const int W = target.width, H = target.height;

    // A camera that keeps the image upright (as the views' do) gives every
    // pixel of a screen column the same place across the strip: the walks'
    // ends are then made once a screen column, and a pixel only moves them
    // to its height, as the reference loops do with their curve.
    const bool upright = std::fabs(map.ty) * 2.0 < 1e-4 && std::fabs(map.hx) * 2.0 < 1e-6;
    struct ScreenColumn
    {
        float p[3], dp[3], f[3], df[3]; // near and far end at the upper edge, their change to the lower
    };
    std::vector<ScreenColumn> screen;
    if (upright) {
        screen.resize(size_t(W));
        for (int i = 0; i < W; ++i) {
            const double t = map.t0 + map.tx * (2.0 * double(i) / double(W) - 1.0);
            const float tc = float(std::clamp(t, 0.0, double(n)));
            const int q = std::min(int(tc), n - 1);
            const float a = tc - float(q);
            const Column& c = columns[size_t(q)];
            ScreenColumn& sc = screen[size_t(i)];
            for (int k = 0; k < 3; ++k) {
                sc.p[k] = c.top[k] + c.dTop[k] * a;
                sc.dp[k] = c.bottom[k] + c.dBottom[k] * a - sc.p[k];
                sc.f[k] = c.top2[k] + c.dTop2[k] * a;
                sc.df[k] = c.bottom2[k] + c.dBottom2[k] * a - sc.f[k];
            }
        }
    }
    // Every row's covered run first: where the picture goes may depend on what it covers.
    std::vector<RowRun> runs(static_cast<size_t>(H));
    Coverage cover;
    cover.left = W;
    cover.top = H;
    bool full = true; // every row of the rectangle covered across it
    for (int r = 0; r < H; ++r) {
        RowRun& run = runs[size_t(r)];
        if (!CoveredRun(map, target, n, r, &run)) {
            run.first = 0;
            run.last = -1;
            continue;
        }
        if (cover.right >= cover.left)
            full = full && r == cover.bottom + 1 && run.first == cover.left && run.last == cover.right;
        cover.left = std::min(cover.left, run.first);
        cover.right = std::max(cover.right, run.last);
        cover.top = std::min(cover.top, r);
        cover.bottom = r;
    }
    if (cover.right < cover.left)
        cover = Coverage();
    cover.opaque = full && table && tableOpaque && cover.right >= cover.left;
    quint32* const picture = target.place ? target.place(cover) : target.out;
    if (!picture)
        return false;
    const std::function<void(int)> row = [&](int r) {
        quint32* out = picture + size_t(r) * size_t(W);
        const RowRun& run = runs[size_t(r)];
        if (run.first > run.last) {
            std::fill(out, out + W, 0u);
            return;
        }
        std::fill(out, out + run.first, 0u);
        std::fill(out + run.last + 1, out + W, 0u);
        const double tA = run.tA, tI = run.tI, hA = run.hA, hI = run.hI;
        const int first = run.first, last = run.last;
        const float tAf = float(tA), tIf = float(tI), hAf = float(hA), hIf = float(hI);
        const auto walkAt = [&](int i) {
            if (upright) {
                const ScreenColumn& sc = screen[size_t(i)];
                const float h = hAf;
                Walk w{sc.p[0] + sc.dp[0] * h, sc.p[1] + sc.dp[1] * h, sc.p[2] + sc.dp[2] * h, 0, 0, 0};
                if (steps > 1) {
                    w.dx = (sc.f[0] + sc.df[0] * h - w.x) * toFar;
                    w.dy = (sc.f[1] + sc.df[1] * h - w.y) * toFar;
                    w.dz = (sc.f[2] + sc.df[2] * h - w.z) * toFar;
                }
                return w;
            }
            const float t = tAf + tIf * float(i), h = hAf + hIf * float(i);
            const int q = std::min(int(t), n - 1);
            const float a = t - float(q), g = 1.0f - h;
            const Column& c = columns[size_t(q)];
            float p[3], d[3];
            for (int k = 0; k < 3; ++k) {
                p[k] = (c.top[k] + c.dTop[k] * a) * g + (c.bottom[k] + c.dBottom[k] * a) * h;
                const float far = (c.top2[k] + c.dTop2[k] * a) * g + (c.bottom2[k] + c.dBottom2[k] * a) * h;
                d[k] = (far - p[k]) * toFar;
            }
            return Walk{p[0], p[1], p[2], d[0], d[1], d[2]};
        };
        if (steps == 1 && upright && table) {
            // The layer's one sample a pixel, everything it reads in locals:
            // no call and no reload through the closure between pixels.
            const Sampler sl = s;
            const quint32* const shades = table;
            const float lowL = low, toUL = toU, top = tableScale, h = hAf;
            const ScreenColumn* sc = screen.data();
            const auto layer = [&](auto shadeAt) {
                for (int i = first; i <= last; ++i) {
                    const ScreenColumn& c = sc[i];
                    const float x = c.p[0] + c.dp[0] * h, y = c.p[1] + c.dp[1] * h, z = c.p[2] + c.dp[2] * h;
                    const float v = sl.Inside(x, y, z) ? sl.TrilinearInside(x, y, z) : sl.Trilinear(x, y, z);
                    float u = (v - lowL) * toUL;
                    u = u > 0 ? (u < top ? u : top) : 0;
                    out[i] = shadeAt(int(u + 0.5f));
                }
            };
            if (greys)
                layer([greys](int k) { return 0xFF000000u | quint32(greys[k]) * 0x010101u; });
            else
                layer([shades](int k) { return shades[k]; });
            return;
        }
        int i = first;
#ifdef SOLVANE_REFORMATION_X86
        // One sample a pixel gains nothing from the gathers' set-up.
        if (gathers && steps > 1) {
            const float last1 = float(steps - 1);
            for (; i + 8 <= last + 1; i += 8) {
                Walk w[8];
                bool inside = true;
                for (int e = 0; e < 8; ++e) {
                    w[e] = walkAt(i + e);
                    const Walk& k = w[e];
                    inside = inside && k.dz == 0.0f && s.Inside(k.x, k.y, k.z)
                             && s.Inside(k.x + k.dx * last1, k.y + k.dy * last1, k.z);
                }
                if (inside) {
                    float sum[8];
                    Walk8(s, w, steps, sum);
                    for (int e = 0; e < 8; ++e)
                        out[i + e] = shade(sum[e] / float(steps) - 32768.0f);
                } else {
                    for (int e = 0; e < 8; ++e)
                        out[i + e] = shade(WalkValue(s, w[e], steps));
                }
            }
        }
#endif
        for (; i <= last; ++i)
            out[i] = shade(WalkValue(s, walkAt(i), steps));
    };
    Pool().Run(H, row);
    return true;
}

bool RenderLayers(const std::vector<std::vector<Vertex>>& layers, const Volume& volume, const Look& look,
                  const Target& target)
{
    if (layers.empty() || look.band || !(target.out || target.place) || target.width <= 0 || target.height <= 0 || !volume.texels
        || !look.legend || look.legendWidth <= 0)
        return false;
    for (int d : volume.dims)
        if (d <= 0)
            return false;
    Mapping map;
    if (!MapStrip(layers[0], target.wvp, &map))
        return false;
    // Every layer at the first one's place on the screen.
    std::vector<std::vector<Column>> columns;
    for (const std::vector<Vertex>& layer : layers) {
        if (layer.size() != layers[0].size())
            return false;
        for (size_t k = 0; k < layer.size(); ++k)
            if (gfx::Vec3Length(layer[k].pos - layers[0][k].pos) > 1e-5f)
                return false;
        columns.push_back(ColumnsOf(layer, volume.dims));
    }
    const int n = int(columns[0].size());
    const Sampler s = SamplerOf(volume);
    const Shader shader = ShaderOf(look);
    // Blended layers are seldom opaque: the whole target, to be blended.
    quint32* const picture = target.place ? target.place(Coverage{0, 0, target.width - 1, target.height - 1, false})
                                          : target.out;
    if (!picture)
        return false;
    const std::function<void(int)> row = [&](int r) {
        quint32* out = picture + size_t(r) * size_t(target.width);
        std::fill(out, out + target.width, 0u);
        RowRun run;
        if (!CoveredRun(map, target, n, r, &run))
            return;
        for (int i = run.first; i <= run.last; ++i) {
            const float t = float(run.tA + run.tI * i), h = float(run.hA + run.hI * i);
            const int q = std::min(int(t), n - 1);
            const float a = t - float(q), g = 1.0f - h;
            // The layers blended in their order over what lies below: the
            // colour they add, and how much of what lies below stays.
            float sum[3] = {0, 0, 0}, stays = 1;
            for (const std::vector<Column>& layer : columns) {
                const Column& c = layer[size_t(q)];
                float p[3];
                for (int k = 0; k < 3; ++k)
                    p[k] = (c.top[k] + c.dTop[k] * a) * g + (c.bottom[k] + c.dBottom[k] * a) * h;
                float colour[4];
                shader.Colour(s.Trilinear(p[0], p[1], p[2]), colour);
                for (int k = 0; k < 3; ++k)
                    sum[k] = colour[k] * colour[3] + sum[k] * (1 - colour[3]);
                stays *= 1 - colour[3];
            }
            // As one colour blended the same way: opacity 1 - stays.
            const float alpha = 1 - stays;
            float one[4] = {0, 0, 0, alpha};
            if (alpha > 0)
                for (int k = 0; k < 3; ++k)
                    one[k] = std::min(sum[k] / alpha, 1.0f);
            out[i] = Shader::Pack(one);
        }
    };
    Pool().Run(target.height, row);
    return true;
}

} // namespace PanoramaReformation::Cpu
