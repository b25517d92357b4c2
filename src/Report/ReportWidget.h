#pragma once

#include <QWidget>

// The report work-space panel: the page, its layouts and the captured-image
// list. The page editor comes with the report work; until then these change
// nothing and the save refuses.
class ReportWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ReportWidget(QWidget* parent = nullptr);

    void RefreshPatientInfo() {}
    void RefreshCaptureCount() {}
    // Saves the report page; false while the page editor is not built.
    bool saveAs();
};
