#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Math.h"

namespace gfx {
class Device;
class Effect;
class LineDrawer;
class SwapChain;
class Texture2D;
} // namespace gfx
class MainToolManager;
class QWidget;
struct MeshVertex;
struct StudyInfo;

// What every 2D view frames its picture with, the same in each family: the
// shared device and effect, labels in the application's fonts, the one-pixel
// hover and capture border and the patient and study text block. A view
// supplies only its numbers (client rectangle, colour, block layout).
namespace viewframe {

gfx::Device* SharedDevice();
gfx::Effect* MainEffect();

gfx::Rect ToGfx(const QRect& r);
QRect FromGfx(const gfx::Rect& r);

// Text in the regular font (bold: the small bold one) with depth writes off;
// rect becomes the box the text was drawn in.
void DrawText(const QString& text, gfx::Rect& rect, unsigned format, gfx::Color argb, bool bold);
void DrawText(const QString& text, QRect& rect, unsigned format, gfx::Color argb, bool bold);
// Height in pixels of one line of the regular font; 0 without it.
int LabelLineHeight();

// Border colour of a view: green while capture is armed, white while hovered, else none (0).
gfx::Color BorderColour(bool captureArmed, bool hovered);
// Drops a view's capture mark (the capture tool was let go): its next left
// press does not capture, and its green border is drawn away.
void ClearCaptureMark(QWidget* view, int& mark);
// A solid one-pixel frame one pixel inside area; colour 0 draws nothing.
void DrawBorder(gfx::LineDrawer* line, const QRect& area, gfx::Color colour);

// A triangle mesh in one colour through the effect's flat pass (technique
// and vertex format already set), placed by world.
void DrawMeshPass(const std::vector<MeshVertex>& mesh, const gfx::Matrix& world, const gfx::Vec4& colour);

// Which lines a view's study block shows.
enum class StudyBlock {
    Slice,   // name, sex, age, tube current, voltage, study date
    Implant, // name, sex, birth date, age, tube current, voltage, modality
};
QStringList StudyBlockLines(const StudyInfo& s, StudyBlock kind);

// Where the block stands: lines 15 pixels apart in a box of boxWidth x
// boxHeight whose top is at top, ending 10 pixels left of right. A line
// wider than the box moves the whole block left until it ends there too,
// but never out of the view: a line longer than the view has room for is
// shortened with an ellipsis.
struct StudyBlockLayout
{
    int right = 0;
    int top = 0;
    int boxWidth = 70;
    int boxHeight = 55;
};
void DrawStudyBlock(const QStringList& lines, const StudyBlockLayout& layout, gfx::Color colour);
// The client-pixel box the block's lines are drawn in; empty without a font.
QRect StudyBlockBox(const QStringList& lines, const StudyBlockLayout& layout);

} // namespace viewframe

// The drawing surface a 2D view owns on the shared device: its swap chain at
// the client size, the line drawer of its frame and marks, the render
// preamble and present, and the capture of the frame last shown. The same in
// every view; the view keeps what it draws between BeginScene and EndScene.
class ViewFrame
{
public:
    explicit ViewFrame(QWidget& view);
    ~ViewFrame();
    ViewFrame(const ViewFrame&) = delete;
    ViewFrame& operator=(const ViewFrame&) = delete;

    // A new line drawer (2 pixels, solid) and, where the view had a swap
    // chain, a new one at the client size; without the device neither. A
    // view without one gets it from its next render, as after a failure.
    void InitDevice(const QRect& client);
    // A swap chain made anew at the client size; false when there is none
    // (no device, an empty client, a failure).
    bool ResizeSwapChain(const QRect& client);
    void ReleaseSwapChain();
    // A lost device goes to the application's recovery; true when it was
    // lost, and nothing can be drawn until it is back.
    static bool RecoverIfLost();

    // The back buffer as target, cleared to clearColour, the whole swap
    // chain as viewport, the scene begun. Only with a swap chain.
    void BeginScene(gfx::Color clearColour);
    // The scene ended and the frame presented.
    void EndScene();

    // The frame last presented, after every pending render, to the capture
    // utility, which names, saves and records it, puts it on the clipboard
    // and gives the host its copy. False when nothing was captured.
    bool Capture(MainToolManager* tools);

    // The hover and capture frame one pixel inside area; colour 0 draws nothing.
    void DrawBorder(const QRect& area, gfx::Color colour) const;

    // A costly layer under the marks (a view's picture of the volume): what
    // the back buffer holds now, kept on the device under key, which must
    // name everything the layer was drawn from. True when the layer kept
    // under the same key, of the same size, was put back into the back
    // buffer's colour: the caller skips drawing it. Only between BeginScene
    // and EndScene.
    bool RestoreKeptLayer(const QByteArray& key);
    void KeepLayer(const QByteArray& key);

    gfx::SwapChain* SwapChain() const { return m_swapChain.get(); }
    gfx::LineDrawer* Line() const { return m_line.get(); }

private:
    QWidget& m_view;
    std::unique_ptr<gfx::SwapChain> m_swapChain;
    std::unique_ptr<gfx::LineDrawer> m_line;
    std::unique_ptr<gfx::Texture2D> m_keptLayer;
    QByteArray m_keptKey;
};
