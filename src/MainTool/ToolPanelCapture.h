#pragma once

#include <QPixmap>
#include <QRect>
#include <QString>

class CaptureUtility;

// What the tool panel asks of the capture overlay and the capture list. The
// panel reaches capture only through this, so the overlay can be plugged in
// when it lands; the default refuses: it saves nothing and counts nothing.
class ToolPanelCapture
{
public:
    virtual ~ToolPanelCapture() = default;

    // False while no capture overlay is plugged in.
    virtual bool Available() const { return false; }
    // The file name the next capture would get; its folder is the capture folder.
    virtual QString GetCaptureFilePath() { return QString(); }
    virtual void SetCaptureArea(const QRect& /*start*/, const QRect& /*area*/) {}
    virtual void BeginCapture(const QPixmap& /*grab*/) {}
    virtual void SaveAreaCapture(const QRect& /*area*/) {}
    // Counts the image files of the capture folder anew; -1: cannot count.
    virtual int CountCaptures() { return -1; }
    // What the views save their captures through; null while none is plugged in.
    virtual CaptureUtility* GetViewCaptureUtility() { return nullptr; }
};
