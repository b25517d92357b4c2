// The bare reference of the program's start-up: a viewer that reads a study
// folder and shows it, and nothing else, as fast as such a viewer can. The
// read starts first, on one thread a core (DCMTK, into one buffer advised
// onto huge pages, as the program's reader does), beside the Qt and GL
// set-up and the shaders' compilation; once the window is exposed and the
// read is done the volume goes up as one 16-bit 3D texture and the views are
// drawn at their real size: the axial, coronal and sagittal middle slices and
// a ray-cast 3D picture of the bone, its rays clipped to the box of the bone
// the read found. In one picture presented once, or with --views as the
// program's work space shows them: four views, each a window of its own
// tiling the window, each presented once. No settings, catalogue, fonts or
// work spaces. StartUpBench launches both beside the program.
// Usage: BareStudyViewer [--views] <study folder> [width height]
// (the window's size; the screen's without)
#include <QDir>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QScreen>
#include <QSurfaceFormat>
#include <QWindow>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <sched.h>
#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace {

// HU above which a voxel is bone for the 3D picture (its transfer ramp starts here).
constexpr double kBoneHu = 300.0;

struct Study
{
    int cols = 0, rows = 0, slices = 0;
    double slope = 1, intercept = 0;
    double spacing[3] = {1, 1, 1};
    std::unique_ptr<Uint16[]> voxels; // slice after slice, in file order
    std::vector<int> order;           // the files' slices by instance number
    // The bone's box in voxels (columns, rows, slices in instance order), inclusive; empty when lo > hi.
    int lo[3] = {0, 0, 0}, hi[3] = {-1, -1, -1};
};

int Cores()
{
    int cores = int(std::thread::hardware_concurrency());
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        cores = CPU_COUNT(&set);
    return std::max(cores, 1);
}

bool Read(const std::string& folder, Study* s)
{
    const QStringList names = QDir(QFile::decodeName(folder.c_str())).entryList(QDir::Files, QDir::Name);
    if (names.isEmpty())
        return false;
    std::vector<std::string> files;
    for (const QString& n : names)
        files.push_back(folder + "/" + QFile::encodeName(n).toStdString());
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
    // Stored values at or above this are bone.
    const double boneStored = s->slope != 0 ? (kBoneHu - s->intercept) / s->slope : 65536.0;
    struct Box
    {
        int lo[2] = {1 << 30, 1 << 30}, hi[2] = {-1, -1};
    };
    std::vector<Box> boxes(files.size());
    std::vector<long> instance(files.size(), 0);
    std::vector<double> position(files.size(), 0); // along the slice normal (the position's z)
    std::atomic<int> next{0};
    std::atomic<bool> good{true};
    std::vector<std::thread> threads;
    for (int t = 0, n = Cores(); t < n; ++t)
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
                ff.getDataset()->findAndGetFloat64(DCM_ImagePositionPatient, position[std::size_t(i)], 2);
                Uint16* to = s->voxels.get() + std::size_t(i) * slice;
                std::memcpy(to, px, slice * 2);
                Box& b = boxes[std::size_t(i)];
                for (int y = 0; y < s->rows; ++y) {
                    const Uint16* row = to + std::size_t(y) * s->cols;
                    int x0 = 0, x1 = s->cols - 1;
                    while (x0 < s->cols && row[x0] < boneStored)
                        ++x0;
                    if (x0 == s->cols)
                        continue;
                    while (row[x1] < boneStored)
                        --x1;
                    b.lo[0] = std::min(b.lo[0], x0);
                    b.hi[0] = std::max(b.hi[0], x1);
                    b.lo[1] = std::min(b.lo[1], y);
                    b.hi[1] = y;
                }
            }
        });
    for (std::thread& t : threads)
        t.join();
    s->order.resize(files.size());
    std::iota(s->order.begin(), s->order.end(), 0);
    std::stable_sort(s->order.begin(), s->order.end(),
                     [&](int a, int b) { return instance[std::size_t(a)] < instance[std::size_t(b)]; });
    // The slice spacing from the first two slices' positions; the thickness, or the pixel spacing, without.
    const double apart = s->slices > 1 ? std::abs(position[std::size_t(s->order[1])] - position[std::size_t(s->order[0])]) : 0;
    if (apart > 0)
        s->spacing[2] = apart;
    else if (!(s->spacing[2] > 0))
        s->spacing[2] = s->spacing[0];
    s->lo[0] = s->lo[1] = s->lo[2] = 1 << 30;
    for (int k = 0; k < s->slices; ++k) {
        const Box& b = boxes[std::size_t(s->order[std::size_t(k)])];
        if (b.hi[0] < 0)
            continue;
        for (int a = 0; a < 2; ++a) {
            s->lo[a] = std::min(s->lo[a], b.lo[a]);
            s->hi[a] = std::max(s->hi[a], b.hi[a]);
        }
        s->lo[2] = std::min(s->lo[2], k);
        s->hi[2] = k;
    }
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
uniform vec3 boxLo; uniform vec3 boxHi; // the bone's box in texture coordinates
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
  if (any(lessThan(p.xz, boxLo.xz)) || any(greaterThan(p.xz, boxHi.xz))) { o = vec4(0, 0, 0, 1); return; }
  int n = textureSize(vol, 0).y;
  // Only the samples within the bone's box: outside it every sample is clear.
  int first = max(int(floor(boxLo.y * float(n) - 0.5)), 0), last = min(int(ceil(boxHi.y * float(n) - 0.5)), n - 1);
  vec4 acc = vec4(0.0);
  for (int i = first; i <= last && acc.a < 0.99; ++i) {
    p.y = (float(i) + 0.5) / float(n);
    float v = hu(p);
    float a = clamp((v - 300.0) / 900.0, 0.0, 1.0) * 0.35; // 300: kBoneHu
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

// The GL side both layouts share: one context, the shaders and the volume's
// texture, made once; the texture goes up at the first frame, once the read
// is done.
class Renderer : protected QOpenGLFunctions_3_3_Core
{
public:
    Renderer(Study& s, std::thread& read, bool& readOk) : m_study(s), m_read(read), m_readOk(readOk) {}

    bool failed() const { return m_failed; }

    // The context and the shaders, while the read runs.
    bool prepare(QWindow* surface)
    {
        m_context.setFormat(surface->requestedFormat());
        if (!m_context.create() || !m_context.makeCurrent(surface) || !initializeOpenGLFunctions())
            return false;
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
        GLint linked = 0;
        glGetProgramiv(m_program, GL_LINK_STATUS, &linked);
        glGenVertexArrays(1, &m_vao);
        return linked != 0;
    }

    // The views (modes 0..3, each in its share of the window: one picture
    // holds all four) drawn into the window and presented once.
    void present(QWindow* window, const std::vector<int>& modes)
    {
        if (m_failed)
            return;
        if (!m_context.makeCurrent(window))
            return fail("no GL context");
        if (!m_texture && !upload())
            return fail("could not read the study");
        const QSize pixels = window->size() * window->devicePixelRatio();
        begin();
        const bool grid = modes.size() > 1;
        const int vw = grid ? pixels.width() / 2 : pixels.width(), vh = grid ? pixels.height() / 2 : pixels.height();
        for (std::size_t i = 0; i < modes.size(); ++i) {
            const int x = grid ? int(i % 2) * vw : 0, y = grid ? (i < 2 ? 1 : 0) * vh : 0;
            glViewport(x, y, vw, vh);
            glUniform1i(glGetUniformLocation(m_program, "mode"), modes[i]);
            glUniform1f(glGetUniformLocation(m_program, "aspect"), float(vw) / float(vh));
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        m_context.swapBuffers(window);
    }

private:
    void fail(const char* why)
    {
        std::fprintf(stderr, "%s\n", why);
        m_failed = true;
        QGuiApplication::exit(1);
    }

    bool upload()
    {
        m_read.join();
        if (!m_readOk)
            return false;
        glGenTextures(1, &m_texture);
        glBindTexture(GL_TEXTURE_3D, m_texture);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAX_LEVEL, 0);
        for (GLenum w : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
            glTexParameteri(GL_TEXTURE_3D, w, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const Study& s = m_study;
        const std::size_t slice = std::size_t(s.cols) * s.rows;
        const bool inOrder = std::is_sorted(s.order.begin(), s.order.end());
        if (inOrder) { // one call when the files are in slice order already
            glTexImage3D(GL_TEXTURE_3D, 0, GL_R16, s.cols, s.rows, s.slices, 0, GL_RED, GL_UNSIGNED_SHORT,
                         s.voxels.get());
        } else {
            glTexImage3D(GL_TEXTURE_3D, 0, GL_R16, s.cols, s.rows, s.slices, 0, GL_RED, GL_UNSIGNED_SHORT, nullptr);
            for (int k = 0; k < s.slices; ++k)
                glTexSubImage3D(GL_TEXTURE_3D, 0, 0, 0, k, s.cols, s.rows, 1, GL_RED, GL_UNSIGNED_SHORT,
                                s.voxels.get() + std::size_t(s.order[std::size_t(k)]) * slice);
        }
        m_study.voxels.reset(); // the texture holds the volume now
        return glGetError() == GL_NO_ERROR;
    }

    // Every view's uniforms but its mode and aspect.
    void begin()
    {
        const Study& s = m_study;
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(m_program);
        glBindVertexArray(m_vao);
        glBindTexture(GL_TEXTURE_3D, m_texture);
        glUniform1i(glGetUniformLocation(m_program, "vol"), 0);
        glUniform2f(glGetUniformLocation(m_program, "decode"), float(65535.0 * s.slope), float(s.intercept));
        glUniform3f(glGetUniformLocation(m_program, "extent"), float(s.cols * s.spacing[0]),
                    float(s.rows * s.spacing[1]), float(s.slices * s.spacing[2]));
        // Voxel centres (i + 0.5) / n; a box one voxel wider on each side keeps the filtered edge.
        const int dims[3] = {s.cols, s.rows, s.slices};
        float lo[3], hi[3];
        for (int a = 0; a < 3; ++a) {
            lo[a] = s.hi[a] < s.lo[a] ? 1.0f : float(s.lo[a] - 1) / float(dims[a]);
            hi[a] = s.hi[a] < s.lo[a] ? 0.0f : float(s.hi[a] + 2) / float(dims[a]);
        }
        glUniform3f(glGetUniformLocation(m_program, "boxLo"), lo[0], lo[1], lo[2]);
        glUniform3f(glGetUniformLocation(m_program, "boxHi"), hi[0], hi[1], hi[2]);
    }

    Study& m_study;
    std::thread& m_read;
    bool& m_readOk;
    QOpenGLContext m_context;
    bool m_failed = false;
    GLuint m_program = 0, m_vao = 0, m_texture = 0;
};

// A window that shows views: presented once it is exposed, again only when
// its size changes.
class View : public QWindow
{
public:
    View(Renderer& renderer, std::vector<int> modes, QWindow* parent = nullptr)
        : QWindow(parent), m_renderer(renderer), m_modes(std::move(modes))
    {
        setSurfaceType(QWindow::OpenGLSurface);
    }

protected:
    void exposeEvent(QExposeEvent*) override
    {
        if (!isExposed() || m_modes.empty()) // a window that only holds views draws nothing itself
            return;
        const QSize pixels = size() * devicePixelRatio();
        if (pixels == m_drawn)
            return;
        m_renderer.present(this, m_modes);
        m_drawn = pixels;
    }

private:
    Renderer& m_renderer;
    std::vector<int> m_modes;
    QSize m_drawn;
};

} // namespace

int main(int argc, char** argv)
{
    // --views: the four views each in a window of its own, presented one by one, as the
    // program's work space presents them; without it one picture holds all four.
    const bool views = argc >= 2 && std::strcmp(argv[1], "--views") == 0;
    const int first = views ? 2 : 1;
    if (argc < first + 1) {
        std::fprintf(stderr, "usage: BareStudyViewer [--views] <study folder> [width height]\n");
        return 2;
    }
    // The read first, beside everything else.
    Study study;
    bool readOk = false;
    const std::string folder = argv[first];
    std::thread read([&] { readOk = Read(folder, &study); });
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setSwapInterval(0);
    QSurfaceFormat::setDefaultFormat(format);
    QGuiApplication app(argc, argv);
    Renderer renderer(study, read, readOk);
    // One picture: the window is the view. Four views: the window holds four
    // that tile it where the program's MPR work space has them, the 3D view
    // and the axial slice above, the coronal and sagittal slices below; the
    // slices first, as the program presents them.
    View top(renderer, views ? std::vector<int>{} : std::vector<int>{0, 1, 2, 3});
    QRect place = top.screen()->geometry();
    if (argc >= first + 3 && std::atoi(argv[first + 1]) > 0 && std::atoi(argv[first + 2]) > 0)
        place.setSize(QSize(std::atoi(argv[first + 1]), std::atoi(argv[first + 2])));
    top.setGeometry(place);
    std::vector<std::unique_ptr<View>> children;
    if (views) {
        const int w = place.width() / 2, h = place.height() / 2;
        constexpr int kCell[4] = {1, 2, 3, 0}; // of each mode, row by row
        for (int mode = 0; mode < 4; ++mode) {
            const int cell = kCell[mode];
            children.push_back(std::make_unique<View>(renderer, std::vector<int>{mode}, &top));
            children.back()->setGeometry(QRect((cell % 2) * w, (cell / 2) * h, cell % 2 ? place.width() - w : w,
                                               cell / 2 ? place.height() - h : h));
        }
    }
    top.create();
    if (!renderer.prepare(&top)) {
        std::fprintf(stderr, "no GL context or shaders\n");
        if (read.joinable())
            read.join();
        return 1;
    }
    for (const std::unique_ptr<View>& v : children)
        v->show();
    top.show();
    const int code = app.exec();
    if (read.joinable())
        read.join();
    return renderer.failed() ? 1 : code;
}
