/*
 * Turns a text of @ directives and GLSL sections into techniques, passes and linked programs, then
 * feeds those programs their textures and uniforms. Creation runs parse and then build, and either
 * one failing leaves no effect. A caller picks a technique, then calls begin, beginPass, its
 * draws, endPass and end. Setters just store values and raise a version number; prepareDraw
 * compares versions and sends what the active program has not received yet. Passes change the
 * device-wide render states, which end puts back if begin saved them.
 */
#include "platform/gfx/Effect.h"

#include "platform/gfx/Device.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QOpenGLFunctions_3_3_Core>
#include <QRegularExpression>
#include <QtDebug>
#include <cstring>

namespace gfx {

namespace {

// Matching is exact and case-sensitive. The result means something only when ok comes back true,
// since an unknown word also returns false.
bool parseBool(const QString& v, bool* ok)
{
    *ok = true;
    if (v == "1" || v == "on" || v == "true")
        return true;
    if (v == "0" || v == "off" || v == "false")
        return false;
    *ok = false;
    return false;
}

// Returns 0 for an unknown name, so callers must look at ok rather than at the value.
quint32 parseBlend(const QString& v, bool* ok)
{
    static const std::map<QString, quint32> names = {
        {"zero", BLEND_ZERO},           {"one", BLEND_ONE},           {"srccolor", BLEND_SRCCOLOR},
        {"invsrccolor", BLEND_INVSRCCOLOR}, {"srcalpha", BLEND_SRCALPHA}, {"invsrcalpha", BLEND_INVSRCALPHA},
        {"destalpha", BLEND_DESTALPHA}, {"invdestalpha", BLEND_INVDESTALPHA}, {"destcolor", BLEND_DESTCOLOR},
        {"invdestcolor", BLEND_INVDESTCOLOR}};
    auto it = names.find(v);
    *ok = it != names.end();
    return *ok ? it->second : 0;
}

quint32 parseCmp(const QString& v, bool* ok)
{
    static const std::map<QString, quint32> names = {
        {"never", CMP_NEVER},     {"less", CMP_LESS},       {"equal", CMP_EQUAL},
        {"lessequal", CMP_LESSEQUAL}, {"greater", CMP_GREATER}, {"notequal", CMP_NOTEQUAL},
        {"greaterequal", CMP_GREATEREQUAL}, {"always", CMP_ALWAYS}};
    auto it = names.find(v);
    *ok = it != names.end();
    return *ok ? it->second : 0;
}

// address: 0 clamp, 1 wrap, 2 mirror, 3 border
unsigned parseAddress(const QString& v, bool* ok)
{
    *ok = true;
    if (v == "clamp") return 0;
    if (v == "wrap") return 1;
    if (v == "mirror") return 2;
    if (v == "border") return 3;
    *ok = false;
    return 0;
}

} // namespace

// A dying effect must not stay the device's active one, so it is detached first. Its GL names
// belong to the context of the generation it was built in: after a reset the same numbers could
// name objects of the new context, so they are deleted only while the generations agree and the
// context can be made current.
Effect::~Effect()
{
    if (m_device && m_device->activeEffect() == this)
        m_device->setActivePass(nullptr);
    if (m_device && m_device->gl() && m_device->generation() == m_generation && m_device->makeCurrent()) {
        auto* f = m_device->gl();
        for (auto& p : m_programs)
            if (p.id)
                f->glDeleteProgram(p.id);
        for (auto& s : m_samplerObjects)
            f->glDeleteSamplers(1, &s.second);
    }
}

QString Effect::effectPath(const QString& fileName, const QString& dir)
{
    const QString base = dir.isEmpty() ? QCoreApplication::applicationDirPath() : dir;
    // QDir::filePath returns an absolute fileName unchanged, so dir matters for relative names
    // only.
    return QDir(base).filePath(fileName);
}

// The text goes to createFromMemory as read, so errors carry line numbers of the file. An empty
// file opens without complaint and then fails in parse for having no technique.
std::unique_ptr<Effect> Effect::createFromFile(Device* device, const QString& path, QString* errors)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (errors)
            *errors = QStringLiteral("cannot open %1").arg(path);
        return nullptr;
    }
    // A longer file is compiled from its first part only.
    const QByteArray src = file.read(kMaxSourceBytes);
    return createFromMemory(device, src, errors);
}

std::unique_ptr<Effect> Effect::createFromMemory(Device* device, const QByteArray& source, QString* errors)
{
    if (!device || !device->isValid()) {
        if (errors)
            *errors = QStringLiteral("no device");
        return nullptr;
    }
    std::unique_ptr<Effect> e(new Effect);
    // Device and generation are set before parsing because build needs the device, and because the
    // destructor compares the generation when a failed build throws away the programs already
    // linked.
    e->m_device = device;
    e->m_generation = device->generation();
    QString err;
    if (!e->parse(source, &err) || !e->build(&err)) {
        if (errors)
            *errors = err;
        return nullptr;
    }
    return e;
}

// Works in two stages. The line loop sorts the text into the common part, named vertex and
// fragment shaders, techniques, passes and samplers. Then the common part is searched for
// uniforms, which become the parameters; defaults and decoding pairs come after that because both
// look parameters up by name.
bool Effect::parse(const QByteArray& src, QString* errors)
{
    enum class Sec { None, Common, Vertex, Fragment };
    Sec sec = Sec::None;
    QByteArray* body = nullptr;
    const QList<QByteArray> lines = src.split('\n');
    Technique* tech = nullptr;
    Pass* pass = nullptr;
    auto fail = [&](int line, const QString& what) {
        *errors = QStringLiteral("line %1: %2").arg(line).arg(what);
        return false;
    };
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        // Trimming lets a directive be indented and drops the carriage return of CRLF files.
        // Shader text is appended from the untrimmed line instead.
        const QString line = QString::fromUtf8(lines[i]).trimmed();
        if (!line.startsWith('@')) {
            // Before the first section, and after a technique, pass or default directive, only
            // blank lines and // comments may stand.
            if (sec == Sec::None) {
                if (!line.isEmpty() && !line.startsWith("//"))
                    return fail(lineNo, QStringLiteral("text outside a section"));
                continue;
            }
            body->append(lines[i]).append('\n');
            continue;
        }
        const QStringList w = line.mid(1).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
        const QString kw = w.value(0);
        if (kw == "common") {
            sec = Sec::Common;
            body = &m_common;
            m_common += QByteArray("#line ") + QByteArray::number(lineNo + 1) + "\n";
        } else if (kw == "vertex" || kw == "fragment") {
            if (w.size() < 2)
                return fail(lineNo, QStringLiteral("%1 without a name").arg(kw));
            auto& map = kw == "vertex" ? m_vertex : m_fragment;
            sec = kw == "vertex" ? Sec::Vertex : Sec::Fragment;
            // Unlike common, a second section of the same kind and name replaces the first,
            // because its text is assigned and not appended.
            auto& entry = map[w[1]];
            entry.second = lineNo + 1;
            entry.first = QByteArray("#line ") + QByteArray::number(lineNo + 1) + "\n";
            body = &entry.first;
            // Leaving the technique here means that a later @pass needs a new @technique, and that
            // a later @sampler becomes a default for the whole effect.
            tech = nullptr;
            pass = nullptr;
        } else if (kw == "technique") {
            if (w.size() < 2)
                return fail(lineNo, QStringLiteral("technique without a name"));
            sec = Sec::None;
            m_techniques.push_back({w[1], {}});
            // The pointer is taken again after each push_back, since growing the vector may move
            // its elements. The same holds for pass below.
            tech = &m_techniques.back();
            pass = nullptr;
        } else if (kw == "pass") {
            bool ok = false;
            // The number is a label that beginPass searches for. It need not start at 0 or match
            // the position in the list.
            const int n = w.value(1).toInt(&ok);
            if (!tech || !ok)
                return fail(lineNo, QStringLiteral("pass outside a technique or without a number"));
            sec = Sec::None;
            tech->passes.push_back({});
            pass = &tech->passes.back();
            pass->number = n;
            QString vs, fs;
            for (int k = 2; k < w.size(); ++k) {
                // Splits at the first equals sign, so blend=srcalpha,invsrcalpha gives the key
                // blend and the value srcalpha,invsrcalpha.
                const QString key = w[k].section('=', 0, 0), val = w[k].section('=', 1);
                bool vok = true;
                if (key == "vertex") vs = val;
                else if (key == "fragment") fs = val;
                else if (key == "blend") {
                    // Only settings written in the pass enter its state map. A state that is not
                    // named keeps whatever value the device has when the pass begins.
                    if (val == "off") pass->states[RS_ALPHABLENDENABLE] = 0;
                    else {
                        bool a = false, b = false;
                        // Source factor before the comma, destination factor after it. Both are
                        // required: blend=one leaves an empty destination, which parseBlend
                        // rejects.
                        const quint32 s = parseBlend(val.section(',', 0, 0), &a), d = parseBlend(val.section(',', 1), &b);
                        vok = a && b;
                        pass->states[RS_ALPHABLENDENABLE] = 1;
                        pass->states[RS_SRCBLEND] = s;
                        pass->states[RS_DESTBLEND] = d;
                    }
                } else if (key == "zenable") pass->states[RS_ZENABLE] = parseBool(val, &vok);
                else if (key == "zwrite") pass->states[RS_ZWRITEENABLE] = parseBool(val, &vok);
                else if (key == "zfunc") pass->states[RS_ZFUNC] = parseCmp(val, &vok);
                else if (key == "cull") {
                    if (val == "none") pass->states[RS_CULLMODE] = CULL_NONE;
                    else if (val == "cw") pass->states[RS_CULLMODE] = CULL_CW;
                    else if (val == "ccw") pass->states[RS_CULLMODE] = CULL_CCW;
                    else vok = false;
                } else vok = false;
                if (!vok)
                    return fail(lineNo, QStringLiteral("bad pass setting %1").arg(w[k]));
            }
            if (vs.isEmpty() || fs.isEmpty())
                return fail(lineNo, QStringLiteral("pass needs vertex= and fragment="));
            const QString key = vs + '|' + fs;
            // Passes naming the same vertex and fragment pair share one program, so it is linked
            // once and keeps one set of uploaded uniforms. The pass stores an index because
            // m_programs can still grow and move.
            int idx = -1;
            for (size_t p = 0; p < m_programs.size(); ++p)
                if (m_programs[p].vs == vs && m_programs[p].fs == fs)
                    idx = int(p);
            if (idx < 0) {
                m_programs.push_back({});
                m_programs.back().vs = vs;
                m_programs.back().fs = fs;
                idx = int(m_programs.size()) - 1;
            }
            pass->program = idx;
        } else if (kw == "sampler") {
            if (w.size() < 2)
                return fail(lineNo, QStringLiteral("sampler without a name"));
            Sampler s;
            s.name = w[1];
            for (int k = 2; k < w.size(); ++k) {
                const QString key = w[k].section('=', 0, 0), val = w[k].section('=', 1);
                bool vok = true;
                if (key == "filter") {
                    if (val == "linear") s.linear = true;
                    else if (val == "point") s.linear = false;
                    else vok = false;
                } else if (key == "address") s.address = parseAddress(val, &vok);
                else vok = false;
                if (!vok)
                    return fail(lineNo, QStringLiteral("bad sampler setting %1").arg(w[k]));
            }
            (pass ? pass->samplers : m_defaultSamplers).push_back(s);
        } else if (kw == "default") {
            // Applied after the parameters are known.
            sec = Sec::None;
            // The directive is kept as a // line in the common text, where the shader compiler
            // skips it and the search below finds it. Nine characters are cut: @default and the
            // separator after it. Shader text can follow only under a new section, whose #line
            // restores the numbering.
            m_common += QByteArray("//@default ") + line.mid(9).toUtf8() + "\n";
        } else {
            return fail(lineNo, QStringLiteral("unknown directive @%1").arg(kw));
        }
    }

    // Parameters: the uniforms of the common part.
    static const QRegularExpression re(
        R"(^\s*uniform\s+(\w+)\s+(\w+)\s*(?:\[\s*(\d+)\s*\])?\s*(?:=[^;]*)?;)", QRegularExpression::MultilineOption);
    // Only uniforms declared in the common part become parameters; one declared inside a vertex or
    // fragment section cannot be set by name. The pattern takes one name per declaration, with an
    // optional array size. An initialiser is accepted but its value is not read.
    auto it = re.globalMatch(QString::fromUtf8(m_common));
    while (it.hasNext()) {
        const auto m = it.next();
        Param p;
        const QString t = m.captured(1);
        if (t == "float") p.components = 1;
        else if (t == "vec2") p.components = 2;
        else if (t == "vec3") p.components = 3;
        else if (t == "vec4") p.components = 4;
        else if (t == "mat4") { p.type = PType::Mat4; p.components = 16; }
        else if (t == "int") p.type = PType::Int;
        else if (t == "bool") p.type = PType::Bool;
        else if (t == "sampler2D") p.type = PType::Sampler2D;
        else if (t == "sampler3D") p.type = PType::Sampler3D;
        else {
            *errors = QStringLiteral("unsupported parameter type %1 of %2").arg(t, m.captured(2));
            return false;
        }
        p.count = m.captured(3).isEmpty() ? 1 : m.captured(3).toInt();
        p.data.assign(size_t(p.components) * p.count, 0.f);
        // Matrices start as identity. The diagonal of matrix k lies at k * 16 plus 0, 5, 10 and
        // 15, so a second array element gets its ones at 16, 21, 26 and 31.
        if (p.type == PType::Mat4)
            for (int k = 0; k < p.count; ++k)
                for (int d = 0; d < 4; ++d)
                    p.data[size_t(k) * 16 + d * 5] = 1.f;
        // m_paramNames and m_params run in parallel: one index serves both, and programs and
        // decoding pairs store that index.
        m_paramNames.push_back(m.captured(2));
        m_params.push_back(p);
    }
    static const QRegularExpression def(R"(^//@default\s+(\w+)((?:\s+[-+0-9.eE]+)+)\s*$)", QRegularExpression::MultilineOption);
    auto dit = def.globalMatch(QString::fromUtf8(m_common));
    while (dit.hasNext()) {
        const auto m = dit.next();
        const int idx = findParam(m.captured(1).toUtf8().constData());
        if (idx < 0) {
            *errors = QStringLiteral("default for unknown parameter %1").arg(m.captured(1));
            return false;
        }
        const QStringList vals = m.captured(2).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
        // Surplus values are dropped, and a short list leaves the remaining elements at their
        // initial value.
        for (int k = 0; k < vals.size() && k < int(m_params[idx].data.size()); ++k)
            m_params[idx].data[k] = vals[k].toFloat();
    }
    // A volume sampler's decoding pair, when the effect declares one.
    for (size_t i = 0; i < m_params.size(); ++i) {
        if (m_params[i].type != PType::Sampler3D)
            continue;
        // For a sampler3D named Vol this looks for VolDecode, which must hold exactly two floats:
        // scale, then zero. It starts as 1 and 0, which leaves a sample unchanged, and prepareDraw
        // rewrites it to suit the bound texture. A value set by @default or by a caller therefore
        // does not last.
        const int d = findParam((m_paramNames[i] + QLatin1String("Decode")).toUtf8().constData());
        if (d >= 0 && m_params[size_t(d)].type == PType::Float && m_params[size_t(d)].data.size() == 2) {
            m_params[i].decode = d;
            m_params[size_t(d)].data = {1.f, 0.f};
        }
    }
    // Code that indexes m_techniques with the current technique relies on there being at least
    // one.
    if (m_techniques.empty()) {
        *errors = QStringLiteral("no technique");
        return false;
    }
    return true;
}

// Links every program and notes where its parameters live. A recording device needs no programs,
// so there a pass naming a missing shader is not reported.
bool Effect::build(QString* errors)
{
    if (m_device->isRecording())
        return true;
    auto* f = m_device->gl();
    for (auto& pr : m_programs) {
        auto vs = m_vertex.find(pr.vs);
        auto fs = m_fragment.find(pr.fs);
        if (vs == m_vertex.end() || fs == m_fragment.end()) {
            *errors = QStringLiteral("pass names a missing shader %1 / %2").arg(pr.vs, pr.fs);
            return false;
        }
        QString log;
        // Both stages get the whole common text, so a uniform declared there is visible to each of
        // them.
        pr.id = m_device->compileProgram(m_common + vs->second.first, m_common + fs->second.first, &log);
        if (!pr.id) {
            *errors = QStringLiteral("%1 / %2: %3").arg(pr.vs, pr.fs, log);
            return false;
        }
        // The program is bound directly below, behind the device's record of its bindings, so that
        // record has to be dropped or a later useProgram could skip a bind it needs.
        m_device->invalidateBindings();
        f->glUseProgram(pr.id);
        // Units are numbered per program, in declaration order, over the samplers the program
        // really uses. If the second of three samplers is unused, the first gets unit 0 and the
        // third unit 1.
        int unit = 0;
        for (size_t i = 0; i < m_params.size(); ++i) {
            const QByteArray name = m_paramNames[i].toUtf8();
            const GLint loc = f->glGetUniformLocation(pr.id, name.constData());
            // The linker drops uniforms that have no effect on the program. They get no entry
            // here, although the parameter can still be set and read.
            if (loc < 0)
                continue;
            Program::U u{int(i), loc, 0, -1};
            if (m_params[i].type == PType::Sampler2D || m_params[i].type == PType::Sampler3D) {
                u.unit = unit++;
                f->glUniform1i(loc, u.unit);
            }
            pr.uniforms.push_back(u);
        }
    }
    f->glUseProgram(0);
    return true;
}

// Returns the first match in a linear search, or -1.
int Effect::findParam(const char* name) const
{
    const QLatin1String n(name);
    for (size_t i = 0; i < m_paramNames.size(); ++i)
        if (m_paramNames[i] == n)
            return int(i);
    return -1;
}

// Null for a null or unknown name. The pointer stays valid because m_params no longer grows once
// parsing is done.
Effect::Param* Effect::param(const char* name)
{
    const int i = name ? findParam(name) : -1;
    return i < 0 ? nullptr : &m_params[size_t(i)];
}

// One counter serves the whole effect, so each change gets a version no parameter had before, and
// each program can tell for itself whether its copy is stale.
void Effect::touch(Param& p) { p.version = ++m_counter; }

// An unknown name returns false and keeps the current technique. Call this outside a pass, because
// m_activePass is an index into the current technique's passes.
bool Effect::setTechnique(const QString& name)
{
    for (size_t i = 0; i < m_techniques.size(); ++i)
        if (m_techniques[i].name == name) {
            m_technique = int(i);
            return true;
        }
    return false;
}

QString Effect::technique() const { return m_techniques[size_t(m_technique)].name; }

bool Effect::hasTechnique(const QString& name) const
{
    for (const auto& t : m_techniques)
        if (t.name == name)
            return true;
    return false;
}

// passCount receives how many passes there are, not their numbers. With passes numbered 0 and 3 it
// is 2, and the second is begun with beginPass(3).
bool Effect::begin(unsigned* passCount, quint32 flags)
{
    if (!m_device)
        return false;
    const Technique& t = m_techniques[size_t(m_technique)];
    if (passCount)
        *passCount = unsigned(t.passes.size());
    m_savedStates.clear();
    // Only flags of 0 asks for restoring. The states named by any pass of the technique are read
    // now, before a pass changes them; with other flags the last values set stay on the device
    // after end.
    m_saved = flags == 0;
    if (m_saved)
        for (const Pass& p : t.passes)
            for (const auto& s : p.states)
                m_savedStates[s.first] = m_device->getRenderState(RenderStateType(s.first));
    m_begun = true;
    return true;
}

// Takes the number written in the effect source and stores the index it was found at. If a number
// occurs twice, the first pass wins. An unknown number changes nothing.
bool Effect::beginPass(int pass)
{
    if (!m_begun || !m_device)
        return false;
    const Technique& t = m_techniques[size_t(m_technique)];
    for (size_t i = 0; i < t.passes.size(); ++i) {
        if (t.passes[i].number != pass)
            continue;
        for (const auto& s : t.passes[i].states)
            m_device->setRenderStateQuiet(RenderStateType(s.first), s.second);
        m_activePass = int(i);
        m_device->setActivePass(this);
        return true;
    }
    return false;
}

// Nothing is sent here. prepareDraw compares versions at each draw, so values changed between two
// draws of a pass are picked up anyway; the result only tells whether a pass is active.
bool Effect::commitChanges() { return m_activePass >= 0; }

// The pass's render states stay set. A following pass inherits those it does not name itself,
// until end restores the saved ones.
bool Effect::endPass()
{
    if (m_activePass < 0)
        return false;
    m_activePass = -1;
    if (m_device && m_device->activeEffect() == this)
        m_device->setActivePass(nullptr);
    return true;
}

bool Effect::end()
{
    if (!m_begun)
        return false;
    // A pass left open is closed first, so that the device does not keep this effect active after
    // end.
    if (m_activePass >= 0)
        endPass();
    if (m_saved && m_device)
        for (const auto& s : m_savedStates)
            m_device->setRenderStateQuiet(RenderStateType(s.first), s.second);
    m_savedStates.clear();
    m_begun = false;
    return true;
}

unsigned Effect::currentProgram() const
{
    if (m_activePass < 0)
        return 0;
    const Pass& p = m_techniques[size_t(m_technique)].passes[size_t(m_activePass)];
    return m_programs[size_t(p.program)].id;
}

// Sampler objects are made on first use and kept until the effect is destroyed, one for each
// combination of filter, address mode and border.
unsigned Effect::samplerObject(bool linear, unsigned address, float border)
{
    quint32 borderBits = 0;
    std::memcpy(&borderBits, &border, 4);
    // The border's bit pattern fills the upper 32 bits, 8 marks linear filtering and the low two
    // bits hold the address mode. Linear with border addressing and a border of 0 gives 8 | 3 =
    // 11.
    const quint64 key = (quint64(borderBits) << 32) | (linear ? 8u : 0u) | address;
    auto it = m_samplerObjects.find(key);
    if (it != m_samplerObjects.end())
        return it->second;
    auto* f = m_device->gl();
    GLuint s = 0;
    f->glGenSamplers(1, &s);
    const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
    f->glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, filter);
    f->glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, filter);
    // The order must match the numbers parseAddress returns: clamp, wrap, mirror, border.
    static const GLint modes[4] = {GL_CLAMP_TO_EDGE, GL_REPEAT, GL_MIRRORED_REPEAT, GL_CLAMP_TO_BORDER};
    for (GLenum w : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
        f->glSamplerParameteri(s, w, modes[address & 3]);
    const float borderColor[4] = {border, border, border, border};
    f->glSamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, borderColor);
    m_samplerObjects[key] = s;
    return s;
}

// Binds the active pass's program, its textures and its changed uniforms. False means nothing was
// bound and the draw must not go ahead.
bool Effect::prepareDraw()
{
    // An effect of a device that was reset since must be created again.
    if (m_activePass < 0 || !m_device || m_device->generation() != m_generation)
        return false;
    const Pass& pass = m_techniques[size_t(m_technique)].passes[size_t(m_activePass)];
    Program& pr = m_programs[size_t(pass.program)];
    auto* f = m_device->gl();
    m_device->useProgram(pr.id);
    // Textures first: binding a volume may change its decoding pair.
    for (auto& u : pr.uniforms) {
        Param& p = m_params[size_t(u.param)];
        if (u.unit >= 0) {
            // A sampler without a texture of its own reads the device stage with the same number
            // as its unit, so stage numbers follow the program's unit order.
            BaseTexture* tex = p.texture ? p.texture : m_device->getTexture(u.unit);
            const bool is3D = p.type == PType::Sampler3D;
            GLuint id = 0;
            float scale = 1.f, zero = 0.f;
            // The liveness test must come first: it only looks the pointer up in a set, while is3D
            // already reads the object. A null, dead or wrongly dimensioned texture leaves id at
            // 0, so texture 0 is bound.
            if (m_device->isLiveTexture(tex) && tex->is3D() == is3D && m_device->generation() == m_generation) {
                id = tex->glTexture();
                if (is3D) {
                    scale = static_cast<VolumeTexture*>(tex)->valueScale();
                    zero = static_cast<VolumeTexture*>(tex)->valueZero();
                }
            }
            if (p.decode >= 0) {
                Param& d = m_params[size_t(p.decode)];
                // The pair is touched only when it differs, to spare an upload. For FMT_L16 it
                // becomes 65535 and 32768/65535, so a stored 33768 decodes to (33768/65535 -
                // 32768/65535) * 65535 = 1000.
                if (d.data[0] != scale || d.data[1] != zero) {
                    d.data = {scale, zero};
                    touch(d);
                }
            }
            const QString& name = m_paramNames[size_t(u.param)];
            const Sampler* mode = nullptr;
            // An entry of the pass replaces the default entry as a whole, settings are not merged.
            // Within one list the last entry of a name wins, and with no entry at all the sampler
            // is linear and clamped.
            for (const Sampler& s : pass.samplers)
                if (s.name == name)
                    mode = &s;
            if (!mode)
                for (const Sampler& s : m_defaultSamplers)
                    if (s.name == name)
                        mode = &s;
            // Outside a border-addressed volume reads as the value 0 whatever the texel format.
            m_device->bindTextureUnit(u.unit, is3D ? GL_TEXTURE_3D : GL_TEXTURE_2D, id,
                                      samplerObject(mode ? mode->linear : true, mode ? mode->address : 0, zero));
        }
    }
    // Runs after the texture loop so that a decoding pair touched there still reaches this draw.
    for (auto& u : pr.uniforms) {
        Param& p = m_params[size_t(u.param)];
        // GL keeps uniform values per program, so the uploaded version is stored per program too:
        // a value already sent to one program is still sent to another when that one draws.
        if (u.unit >= 0 || u.uploaded == p.version)
            continue;
        u.uploaded = p.version;
        switch (p.type) {
        // Sent without transposing, so each run of four stored floats becomes one column of the
        // GLSL mat4.
        case PType::Mat4: f->glUniformMatrix4fv(u.location, p.count, GL_FALSE, p.data.data()); break;
        case PType::Int:
        case PType::Bool: {
            // Integers and booleans are stored as floats like the rest and turned back into
            // integers only here.
            std::vector<GLint> v(p.data.begin(), p.data.end());
            f->glUniform1iv(u.location, p.count, v.data());
            break;
        }
        case PType::Float:
            switch (p.components) {
            case 1: f->glUniform1fv(u.location, p.count, p.data.data()); break;
            case 2: f->glUniform2fv(u.location, p.count, p.data.data()); break;
            case 3: f->glUniform3fv(u.location, p.count, p.data.data()); break;
            default: f->glUniform4fv(u.location, p.count, p.data.data()); break;
            }
            break;
        default: break;
        }
    }
    return true;
}

// Copies all parameters, including those the active pass does not use. Textures are kept as bare
// pointers, good for comparing but not for reading later.
void Effect::snapshot(Record& r) const
{
    r.technique = m_techniques[size_t(m_technique)].name;
    r.pass = m_activePass >= 0 ? m_techniques[size_t(m_technique)].passes[size_t(m_activePass)].number : -1;
    for (size_t i = 0; i < m_params.size(); ++i) {
        if (m_params[i].type == PType::Sampler2D || m_params[i].type == PType::Sampler3D)
            r.paramTextures[m_paramNames[i]] = m_params[i].texture;
        else
            r.params[m_paramNames[i]] = m_params[i].data;
    }
}

// Reads 16 consecutive floats starting at _11, so the matrix elements must lie in memory without
// gaps.
bool Effect::setMatrix(const char* name, const Matrix& m)
{
    return setFloatArray(name, &m._11, 16);
}

bool Effect::getMatrix(const char* name, Matrix* m) const
{
    return m && getFloatArray(name, &m->_11, 16);
}

bool Effect::setVector(const char* name, const Vec4& v)
{
    const float f[4] = {v.x, v.y, v.z, v.w};
    return setFloatArray(name, f, 4);
}

// Components the parameter lacks are returned as 0: a vec2 holding 3 and 4 gives (3, 4, 0, 0).
bool Effect::getVector(const char* name, Vec4* v) const
{
    float f[4] = {0, 0, 0, 0};
    const int i = findParam(name);
    if (!v || i < 0 || m_params[size_t(i)].data.empty())
        return false;
    const auto& d = m_params[size_t(i)].data;
    for (size_t k = 0; k < 4 && k < d.size(); ++k)
        f[k] = d[k];
    *v = Vec4(f[0], f[1], f[2], f[3]);
    return true;
}

bool Effect::setFloat(const char* name, float f) { return setFloatArray(name, &f, 1); }
bool Effect::getFloat(const char* name, float* f) const { return getFloatArray(name, f, 1); }

// All value setters end here, whatever the parameter's type; samplers are refused and take
// setTexture instead. The parameter is touched even if the values are equal, so setting it again
// causes another upload.
bool Effect::setFloatArray(const char* name, const float* values, int count)
{
    Param* p = param(name);
    if (!p || !values || count < 0 || p->type == PType::Sampler2D || p->type == PType::Sampler3D)
        return false;
    // Writing fewer values than the parameter holds keeps the rest.
    const size_t n = std::min(p->data.size(), size_t(count));
    // Surplus input is cut off at the parameter's size: four floats written to a vec3 store the
    // first three.
    std::copy(values, values + n, p->data.begin());
    touch(*p);
    return true;
}

// Returns true even when the parameter holds fewer than count values. The rest of the caller's
// array is then left untouched, so it should be initialised beforehand.
bool Effect::getFloatArray(const char* name, float* values, int count) const
{
    const int i = name ? findParam(name) : -1;
    if (i < 0 || !values || count < 0)
        return false;
    const auto& d = m_params[size_t(i)].data;
    if (d.empty())
        return false;
    const size_t n = std::min(d.size(), size_t(count));
    std::copy(d.begin(), d.begin() + long(n), values);
    return true;
}

// The value passes through a float, which is exact up to 16777216 in magnitude; 16777217 would
// come back as 16777216.
bool Effect::setInt(const char* name, int v)
{
    const float f = float(v);
    return setFloatArray(name, &f, 1);
}

// The conversion cuts towards zero, so reading a float parameter of 2.9 gives 2.
bool Effect::getInt(const char* name, int* v) const
{
    float f = 0;
    if (!v || !getFloatArray(name, &f, 1))
        return false;
    *v = int(f);
    return true;
}

bool Effect::setBool(const char* name, bool v) { return setInt(name, v ? 1 : 0); }

bool Effect::getBool(const char* name, bool* v) const
{
    int i = 0;
    if (!v || !getInt(name, &i))
        return false;
    *v = i != 0;
    return true;
}

// The bytes are taken as floats whatever the parameter's type, and an incomplete last float is
// dropped: 18 bytes give four values. Copying first means that data need not be aligned.
bool Effect::setValue(const char* name, const void* data, int bytes)
{
    if (!data || bytes < 0)
        return false;
    std::vector<float> v(size_t(bytes) / 4);
    std::memcpy(v.data(), data, v.size() * 4);
    return setFloatArray(name, v.data(), int(v.size()));
}

// Stores the pointer without taking ownership. Null hands the sampler back to the device stage of
// its unit. Whether the texture is 2D or 3D is checked at the draw, not here.
bool Effect::setTexture(const char* name, BaseTexture* texture)
{
    Param* p = param(name);
    if (!p || (p->type != PType::Sampler2D && p->type != PType::Sampler3D))
        return false;
    p->texture = texture;
    touch(*p);
    return true;
}

// Returns what setTexture stored, so a sampler fed from a device stage gives null, as does an
// unknown name.
BaseTexture* Effect::getTexture(const char* name) const
{
    const int i = name ? findParam(name) : -1;
    return i < 0 ? nullptr : m_params[size_t(i)].texture;
}

} // namespace gfx
