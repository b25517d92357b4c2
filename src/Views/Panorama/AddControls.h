#pragma once

#include <QWidget>

class CrossSectionWidget;
class PanoramaWidget;
class QPushButton;

// Builder of the tool controls laid over a panel's views; one per panel.
class AddControls : public QWidget
{
    Q_OBJECT

public:
    explicit AddControls(QWidget* parent = nullptr);

    // The Curve Info tool box, Draw New Curve, Patient Info and Change Layout
    // over the cross-section panel's curve view; the panel's previous ones go.
    void AddControlToCrossSectionWidget(QWidget* container, CrossSectionWidget* panel);
    // The Super Pano button over the cross-section panel's panoramic view.
    void AddSuperPanoButton(QWidget* container, CrossSectionWidget* panel);

    // The panorama panel's boxes; each run deletes what the previous run of
    // the same builder made, so a box moves to another container by being
    // built again there.
    void Add3DToolFullButton(QWidget* container, PanoramaWidget* panel);
    void VolumeViewlToolBoxWidget(QWidget* container, PanoramaWidget* panel);
    // Its two halves, in this order: the 3D Tools box, then the info panels and the connections.
    void VolumeViewToolBox(QWidget* container, PanoramaWidget* panel);
    void VolumeViewImplantInfo(QWidget* container, PanoramaWidget* panel);
    void Add3DControlBox(QWidget* container, PanoramaWidget* panel);
    void AddClippingBox(QWidget* container, PanoramaWidget* panel);
    void AddCurveInfoPanel(QWidget* container, PanoramaWidget* panel);
    void AddNerveInfoPanel(QWidget* container, PanoramaWidget* panel);
    // A hidden 16 x 16 maximise button wired to the panel's slot.
    void AddFullScreenButton(QWidget* container, PanoramaWidget* panel, void (PanoramaWidget::*slot)(),
                             QPushButton*& member);

protected:
    // The builder shows nothing of its own: a key that reaches it is traced and dropped.
    void keyPressEvent(QKeyEvent* event) override;
};
