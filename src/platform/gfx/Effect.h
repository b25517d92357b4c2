#pragma once

#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Math.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <map>
#include <memory>
#include <vector>

namespace gfx {

class BaseTexture;
class Device;
struct Record;

// An effect: techniques of passes, each pass a GLSL program with its render
// states and sampler modes, and named parameters that persist between draws.
//
// Source format (lines starting with '@' are directives, the rest is GLSL):
//   @common                         GLSL shared by every stage (parameters, helpers)
//   @vertex <name> / @fragment <name>   shader bodies
//   @technique <Name>
//   @pass <n> vertex=<name> fragment=<name> [blend=off|<src>,<dst>] [zenable=0|1]
//         [zwrite=0|1] [zfunc=<cmp>] [cull=none|cw|ccw]
//   @sampler <uniform> filter=point|linear address=clamp|wrap|mirror|border
//   @default <parameter> <numbers...>
// Parameters are the uniforms declared in @common. A sampler whose texture
// parameter was never set reads the device's texture stage of its unit.
// A sampler3D parameter X may come with `uniform vec2 XDecode`: the effect
// keeps it at (scale, zero) of the volume bound to X, so that a shader reads
// the value a texel stands for as (texture(X, p).r - XDecode.y) * XDecode.x
// in every texel format.
class Effect
{
public:
    static constexpr qint64 kMaxSourceBytes = 102400;

    ~Effect();

    // Reads at most kMaxSourceBytes of the file. Null with the reason in errors.
    static std::unique_ptr<Effect> createFromFile(Device* device, const QString& path, QString* errors);
    static std::unique_ptr<Effect> createFromMemory(Device* device, const QByteArray& source, QString* errors);
    // The file beside the executable, or in dir when given.
    static QString effectPath(const QString& fileName, const QString& dir = QString());

    bool setTechnique(const QString& name);
    QString technique() const;
    bool hasTechnique(const QString& name) const;

    bool begin(unsigned* passCount, quint32 flags);
    bool beginPass(int pass);
    bool commitChanges();
    bool endPass();
    bool end();

    bool setMatrix(const char* name, const Matrix& m);
    bool getMatrix(const char* name, Matrix* m) const;
    bool setVector(const char* name, const Vec4& v);
    bool getVector(const char* name, Vec4* v) const;
    bool setFloat(const char* name, float f);
    bool getFloat(const char* name, float* f) const;
    bool setFloatArray(const char* name, const float* values, int count);
    bool getFloatArray(const char* name, float* values, int count) const;
    bool setInt(const char* name, int v);
    bool getInt(const char* name, int* v) const;
    bool setBool(const char* name, bool v);
    bool getBool(const char* name, bool* v) const;
    bool setValue(const char* name, const void* data, int bytes);
    bool setTexture(const char* name, BaseTexture* texture);
    BaseTexture* getTexture(const char* name) const;

    // --- used by Device ---
    bool prepareDraw();
    unsigned currentProgram() const;
    int activePass() const { return m_activePass; }
    void snapshot(Record& r) const;

private:
    enum class PType { Float, Int, Bool, Mat4, Sampler2D, Sampler3D };
    struct Param {
        PType type = PType::Float;
        int components = 1; // floats per element
        int count = 1;      // array length
        std::vector<float> data;
        BaseTexture* texture = nullptr;
        quint64 version = 1;
        int decode = -1; // the decoding pair of a volume sampler
    };
    struct Sampler { QString name; bool linear = true; unsigned address = 0; };
    struct Program {
        QString vs, fs;
        unsigned id = 0;
        struct U { int param; int location; quint64 uploaded = 0; int unit = -1; };
        std::vector<U> uniforms;
    };
    struct Pass {
        int number = 0;
        int program = -1;
        std::map<int, quint32> states;
        std::vector<Sampler> samplers;
    };
    struct Technique { QString name; std::vector<Pass> passes; };

    Effect() = default;
    bool parse(const QByteArray& src, QString* errors);
    bool build(QString* errors);
    int findParam(const char* name) const;
    Param* param(const char* name);
    void touch(Param& p);
    unsigned samplerObject(bool linear, unsigned address, float border);

    QPointer<Device> m_device;
    quint64 m_generation = 0;
    QByteArray m_common;
    int m_commonLine = 1;
    std::map<QString, std::pair<QByteArray, int>> m_vertex, m_fragment; // body, first line
    std::vector<Sampler> m_defaultSamplers;
    std::vector<Technique> m_techniques;
    std::vector<Program> m_programs;
    std::vector<QString> m_paramNames;
    std::vector<Param> m_params;
    std::map<quint64, unsigned> m_samplerObjects;
    int m_technique = 0;
    int m_activePass = -1;
    bool m_begun = false;
    bool m_saved = false;
    std::map<int, quint32> m_savedStates;
    quint64 m_counter = 1;
};

} // namespace gfx
