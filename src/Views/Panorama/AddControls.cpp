#include "Views/Panorama/AddControls.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "Settings/StyleSheetUI.h"
#include "Views/Panorama/CrossSection/CrossSectionWidget.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"

namespace {

StyleSheetUI* Styles()
{
    return g_pViewer ? g_pViewer->GetStyleSheet() : nullptr;
}

template <typename T>
void Replace(QPointer<T>& slot, T* made)
{
    // The old control belongs to a cell that is being replaced or reused:
    // it goes now rather than lingering there.
    delete slot;
    slot = made;
}

} // namespace

AddControls::AddControls(QWidget* parent)
    : QWidget(parent)
{
}

void AddControls::AddControlToCrossSectionWidget(QWidget* container, CrossSectionWidget* panel)
{
    if (!container || !panel)
        return;
    StyleSheetUI* style = Styles();
    const auto styled = [style](QWidget* w, QString (StyleSheetUI::*sheet)() const) {
        if (style)
            w->setStyleSheet((style->*sheet)());
    };

    auto* background = new QLabel(container);
    background->setGeometry(55, 25, 104, 92);
    styled(background, &StyleSheetUI::GetCurveInfoPanelStyle);
    Replace(panel->m_pCurveInfoPanel, background);

    auto* header = new QPushButton(tr("Curve Info"), container);
    header->setGeometry(55, 10, 104, 16);
    styled(header, &StyleSheetUI::GetCurveInfoTitleBarStyle);
    Replace(panel->m_pCurveInfoButton, header);

    auto* collapsed = new QPushButton(tr("Curve Info"), container);
    collapsed->setGeometry(55, 10, 104, 16);
    styled(collapsed, &StyleSheetUI::GetCurveInfoTitleBarStyle);
    collapsed->hide();
    Replace(panel->m_pCurveInfoCollapsedButton, collapsed);

    auto* draw = new QPushButton(container);
    draw->setGeometry(10, 10, 40, 40);
    draw->setToolTip(tr("Draw New Curve"));
    styled(draw, &StyleSheetUI::GetCurveStyle);
    Replace(panel->m_pDrawCurveButton, draw);

    auto* patient = new QPushButton(container);
    patient->setGeometry(10, 51, 41, 41);
    patient->setCheckable(true);
    patient->setToolTip(tr("Patient Info"));
    styled(patient, &StyleSheetUI::Get2dInfoStyle);
    Replace(panel->m_pPatientInfoButton, patient);

    auto* layout = new QPushButton(container);
    layout->setGeometry(10, 91, 50, 50);
    layout->setCheckable(true);
    layout->setToolTip(tr("Change Layout"));
    styled(layout, &StyleSheetUI::GetLayout5ResizeStyle);
    Replace(panel->m_pChangeLayoutButton, layout);

    QComboBox* combos[3];
    const QString tips[3] = {tr("WIDTH"), tr("INTERVAL"), tr("THICKNESS")};
    for (int i = 0; i < 3; ++i) {
        combos[i] = new QComboBox(container);
        combos[i]->setGeometry(80, 25 + 8 + 28 * i, 70, 20);
        combos[i]->setToolTip(tips[i]);
        styled(combos[i], &StyleSheetUI::GetCurveInfoComboBoxStyle);
    }
    Replace(panel->m_pWidthCombo, combos[0]);
    Replace(panel->m_pIntervalCombo, combos[1]);
    Replace(panel->m_pThicknessCombo, combos[2]);
    for (QWidget* w : {static_cast<QWidget*>(background), static_cast<QWidget*>(header),
                       static_cast<QWidget*>(draw), static_cast<QWidget*>(patient), static_cast<QWidget*>(layout),
                       static_cast<QWidget*>(combos[0]), static_cast<QWidget*>(combos[1]),
                       static_cast<QWidget*>(combos[2])}) {
        w->show();
        w->raise();
    }

    if (PanoramaAxialView* reference = panel->ReferenceAxialView())
        reference->ComputeSectionFrames();

    connect(header, &QPushButton::clicked, panel, &CrossSectionWidget::OnClickedCurveInfoBtn);
    connect(collapsed, &QPushButton::clicked, panel, &CrossSectionWidget::OnClickedCurveInfoBtn);
    connect(draw, &QPushButton::clicked, panel, &CrossSectionWidget::OnBnClickedCreateCurveButton);
    connect(combos[0], QOverload<int>::of(&QComboBox::activated), panel,
            &CrossSectionWidget::OnCbnSelchangeComboCurveWidth);
    connect(combos[1], QOverload<int>::of(&QComboBox::activated), panel,
            &CrossSectionWidget::OnCbnSelchangeComboCurveInterval);
    connect(combos[2], QOverload<int>::of(&QComboBox::activated), panel,
            &CrossSectionWidget::OnCbnSelchangeComboCurveThickness);
    connect(patient, &QPushButton::clicked, panel, &CrossSectionWidget::OnBnClickedPatientInfoButton);
    connect(layout, &QPushButton::clicked, panel, &CrossSectionWidget::OnBnClickedChangeLayout);
}

void AddControls::AddSuperPanoButton(QWidget* container, CrossSectionWidget* panel)
{
    if (!container || !panel)
        return;
    auto* button = new QPushButton(container);
    button->setGeometry(10, 10, 40, 40);
    button->setCheckable(true);
    button->setChecked(panel->m_bSuperPano);
    button->setToolTip(tr("Super Pano"));
    if (StyleSheetUI* style = Styles())
        button->setStyleSheet(style->GetSuperPanoStyle());
    Replace(panel->m_pSuperPanoButton, button);
    button->show();
    button->raise();
    connect(button, &QPushButton::clicked, panel, &CrossSectionWidget::OnBnClickedSuperPanoButton);
}
