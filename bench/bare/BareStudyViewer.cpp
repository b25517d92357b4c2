// The bare reference of the program's start-up: a viewer that reads a study
// folder and shows it, and nothing else. Every file is read with DCMTK on 8
// threads into one buffer (advised onto huge pages, as the program's reader
// does), uploaded as one 16-bit 3D texture, and shown at 1920x1080 in one
// window: the axial, coronal and sagittal middle slices and a ray-cast 3D
// picture of the bone, drawn once. No settings, catalogue, fonts or work
// spaces. StartUpBench launches it beside the program.
// Usage: BareStudyViewer <study folder>
#include <QDir>
#include <QGuiApplication>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLWindow>
#include <QSurfaceFormat>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

namespace {

struct Study
{
    int cols = 0, rows = 0, slices = 0;
    double slope = 1, intercept = 0;
    double spacing[3] = {1, 1, 1};
    std::unique_ptr<Uint16[]> voxels; // slice after slice, in file order
    std::vector<int> order;           // the files' slices by instance number
};

bool Read(const QString& folder, Study* s)
{
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    if (names.isEmpty())
        return false;
    std::vector<std::string> files;
    for (const QString& n : names)
        files.push_back(QFile::encodeName(QDir(folder).filePath(n)).toStdString());
    // The first file gives the size; every file must match it.
    {
        DcmFileFormat ff;
        DcmDataset* d = ff.getDataset();
        Uint16 r = 0, c = 0;
        if (ff.loadFile(files[0].c_str(), EXS_Unknown, EGL_noChange, 4096).bad()
            || d->findAndGetUint16(DCM_Rows, r).bad() || d->findAndGetUint16(DCM_Columns, c).bad())
            return false;
        s->rows = r;
        s->cols = c;
        d->findAndGetFloat64(DCM_RescaleSlope, s->slope);
        d->findAndGetFloat64(DCM_RescaleIntercept, s->intercept);
        d->findAndGetFloat64(DCM_PixelSpacing, s->spacing[0], 0);
        d->findAndGetFloat64(DCM_PixelSpacing, s->spacing[1], 1);
        d->findAndGetFloat64(DCM_SliceThickness, s->spacing[2]);
    }
    s->slices = int(files.size());
    const std::size_t slice = std::size_t(s->cols) * s->rows, bytes = slice * files.size() * 2;
    s->voxels.reset(new Uint16[slice * files.size()]);
    // Advised before the first touch, as the program's reader advises its volume.
    constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(s->voxels.get());
    const std::uintptr_t first = (begin + kHuge - 1) / kHuge * kHuge, last = (begin + bytes) / kHuge * kHuge;
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    std::vector<long> instance(files.size(), 0);
    std::atomic<int> next{0};
    std::atomic<bool> good{true};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = next++; i < int(files.size()); i = next++) {
                DcmFileFormat ff;
                const Uint16* px = nullptr;
                unsigned long count = 0;
                Sint32 number = 0;
                if (ff.loadFile(files[std::size_t(i)].c_str()).bad()
                    || ff.getDataset()->findAndGetUint16Array(DCM_PixelData, px, &count).bad() || !px
                    || count < slice) {
                    good = false;
                    continue;
                }
                ff.getDataset()->findAndGetSint32(DCM_InstanceNumber, number);
                instance[std::size_t(i)] = number;
                std::memcpy(s->voxels.get() + std::size_t(i) * slice, px, slice * 2);
            }
        });
    for (std::thread& t : threads)
        t.join();
    s->order.resize(files.size());
    std::iota(s->order.begin(), s->order.end(), 0);
    std::stable_sort(s->order.begin(), s->order.end(),
                     [&](int a, int b) { return instance[std::size_t(a)] < instance[std::size_t(b)]; });
    return good;
}

const char* kVertex = R"(#version 330 core
out vec2 uv;
void main() {
  vec2 p = vec2((gl_VertexID & 1) != 0 ? 1.0 : -1.0, (gl_VertexID & 2) != 0 ? 1.0 : -1.0);
  uv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
})";

// mode 0..2: the middle slice across axis mode, windowed; 3: the ray cast.
const char* kFragment = R"(#version 330 core
in vec2 uv; out vec4 o;
uniform sampler3D vol; uniform int mode; uniform vec2 decode; uniform vec3 extent; uniform float aspect;
float hu(vec3 p) { return texture(vol, p).r * decode.x + decode.y; }
void main() {
  if (mode < 3) {
    vec3 p = mode == 0 ? vec3(uv.x, 1.0 - uv.y, 0.5) : mode == 1 ? vec3(uv.x, 0.5, uv.y) : vec3(0.5, uv.x, uv.y);
    float g = clamp((hu(p) + 500.0) / 2500.0, 0.0, 1.0);
    o = vec4(vec3(g), 1.0);
    return;
  }
  // Orthographic, from the front, the box fitted to the viewport.
  vec3 box = extent / max(max(extent.x, extent.y), extent.z);
  vec2 s = (uv - 0.5) * vec2(aspect, 1.0) * 1.2;
  vec3 p = vec3(s.x / box.x + 0.5, 0.0, s.y / box.z + 0.5);
  if (any(lessThan(p.xz, vec2(0.0))) || any(greaterThan(p.xz, vec2(1.0)))) { o = vec4(0, 0, 0, 1); return; }
  int n = textureSize(vol, 0).y;
  vec4 acc = vec4(0.0);
  for (int i = 0; i < n && acc.a < 0.99; ++i) {
    p.y = (float(i) + 0.5) / float(n);
    float v = hu(p);
    float a = clamp((v - 300.0) / 900.0, 0.0, 1.0) * 0.35;
    if (a > 0.0) {
      vec3 d = 1.0 / vec3(textureSize(vol, 0));
      vec3 g = vec3(hu(p + vec3(d.x, 0, 0)) - hu(p - vec3(d.x, 0, 0)), hu(p + vec3(0, d.y, 0)) - hu(p - vec3(0, d.y, 0)),
                    hu(p + vec3(0, 0, d.z)) - hu(p - vec3(0, 0, d.z)));
      float light = length(g) > 0.0 ? 0.3 + 0.7 * abs(dot(normalize(g), normalize(vec3(0.3, -1.0, 0.4)))) : 1.0;
      acc.rgb += (1.0 - acc.a) * a * vec3(0.95, 0.9, 0.8) * light;
      acc.a += (1.0 - acc.a) * a;
    }
  }
  o = vec4(acc.rgb, 1.0);
})";

class Viewer : public QOpenGLWindow, protected QOpenGLFunctions_3_3_Core
{
public:
    explicit Viewer(Study& s) : m_study(s) {}

protected:
    void initializeGL() override
    {
        initializeOpenGLFunctions();
        const auto shader = [&](GLenum type, const char* src) {
            const GLuint id = glCreateShader(type);
            glShaderSource(id, 1, &src, nullptr);
            glCompileShader(id);
            return id;
        };
        m_program = glCreateProgram();
        glAttachShader(m_program, shader(GL_VERTEX_SHADER, kVertex));
        glAttachShader(m_program, shader(GL_FRAGMENT_SHADER, kFragment));
        glLinkProgram(m_program);
        glGenVertexArrays(1, &m_vao);
        glGenTextures(1, &m_texture);
        glBindTexture(GL_TEXTURE_3D, m_texture);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAX_LEVEL, 0);
        for (GLenum w : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
            glTexParameteri(GL_TEXTURE_3D, w, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const Study& s = m_study;
        glTexImage3D(GL_TEXTURE_3D, 0, GL_R16, s.cols, s.rows, s.slices, 0, GL_RED, GL_UNSIGNED_SHORT, nullptr);
        const std::size_t slice = std::size_t(s.cols) * s.rows;
        for (int k = 0; k < s.slices; ++k)
            glTexSubImage3D(GL_TEXTURE_3D, 0, 0, 0, k, s.cols, s.rows, 1, GL_RED, GL_UNSIGNED_SHORT,
                            s.voxels.get() + std::size_t(s.order[std::size_t(k)]) * slice);
        m_study.voxels.reset(); // the texture holds the volume now
    }

    void paintGL() override
    {
        const Study& s = m_study;
        const int w = width(), h = height();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(m_program);
        glBindVertexArray(m_vao);
        glBindTexture(GL_TEXTURE_3D, m_texture);
        glUniform1i(glGetUniformLocation(m_program, "vol"), 0);
        glUniform2f(glGetUniformLocation(m_program, "decode"), float(65535.0 * s.slope), float(s.intercept));
        glUniform3f(glGetUniformLocation(m_program, "extent"), float(s.cols * s.spacing[0]),
                    float(s.rows * s.spacing[1]), float(s.slices * s.spacing[2]));
        const int vw = w / 2, vh = h / 2;
        for (int mode = 0; mode < 4; ++mode) {
            const int x = (mode % 2) * vw, y = (mode < 2 ? 1 : 0) * vh;
            glViewport(x, y, vw, vh);
            glUniform1i(glGetUniformLocation(m_program, "mode"), mode);
            glUniform1f(glGetUniformLocation(m_program, "aspect"), float(vw) / float(vh));
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
    }

private:
    Study& m_study;
    GLuint m_program = 0, m_vao = 0, m_texture = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setSwapInterval(0);
    QSurfaceFormat::setDefaultFormat(format);
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: BareStudyViewer <study folder>\n");
        return 2;
    }
    Study study;
    if (!Read(QFile::decodeName(argv[1]), &study)) {
        std::fprintf(stderr, "could not read the study\n");
        return 1;
    }
    Viewer viewer(study);
    viewer.setGeometry(0, 0, 1920, 1080);
    viewer.show();
    return app.exec();
}
