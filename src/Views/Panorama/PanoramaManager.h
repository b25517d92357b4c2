#pragma once

#include <QWidget>

// The panorama work space. Its curve, views and implant placement come with
// the panorama work.
class PanoramaManager : public QWidget
{
    Q_OBJECT

public:
    explicit PanoramaManager(QWidget* parent = nullptr);

    // Re-renders the panorama work-space views an event concerns; (0, 0, 0) all.
    void UpdateViews(int source, int event, int value) { (void)source; (void)event; (void)value; }
    void ReinitViewDevices() {}
    void ClearAnnotations() {}
    void ResetViewports() {}
    void EraseUndoRecords(int index, int history) { (void)index; (void)history; }
};
