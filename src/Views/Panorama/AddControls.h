#pragma once

#include <QWidget>

class CrossSectionWidget;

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
};
