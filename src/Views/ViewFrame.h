#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include "platform/gfx/GfxTypes.h"

namespace gfx {
class Device;
class Effect;
class LineDrawer;
} // namespace gfx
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

// Border colour of a view: green while capture is armed, white while hovered, else none (0).
gfx::Color BorderColour(bool captureArmed, bool hovered);
// A solid one-pixel frame one pixel inside area; colour 0 draws nothing.
void DrawBorder(gfx::LineDrawer* line, const QRect& area, gfx::Color colour);

// Which lines a view's study block shows.
enum class StudyBlock {
    Slice,   // name, sex, age, tube current, voltage, study date
    Implant, // name, sex, birth date, age, tube current, voltage, modality
};
QStringList StudyBlockLines(const StudyInfo& s, StudyBlock kind);

// Where the block stands: lines 15 pixels apart in a box of boxWidth x
// boxHeight whose top is at top, ending 10 pixels left of right. A line
// wider than the box moves the whole block left until it ends there too.
struct StudyBlockLayout
{
    int right = 0;
    int top = 0;
    int boxWidth = 70;
    int boxHeight = 55;
};
void DrawStudyBlock(const QStringList& lines, const StudyBlockLayout& layout, gfx::Color colour);

} // namespace viewframe
