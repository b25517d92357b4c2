/*
 * Lets the user choose a crop range on the three MPR views, which are moved into this dialog while
 * it is in use and handed back when it closes. AttachMPRViews has to run for each use: it
 * remembers the crop in force and borrows the views. Each slider then writes its pair of values
 * straight into the application's m_fCropPercent. OK reloads the study with those values; a close
 * without OK puts the remembered ones back. OK, Cancel and Escape all end in closeEvent, which
 * does the handing back.
 */
#include "Dialogs/DicomCropDialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>
#include <iterator>

#include "AppMessages.h"
#include "Dialogs/SpanSlider.h"
#include "MainTool/MainToolManager.h"
#include "Settings/StyleSheetUI.h"
#include "Views/MPR/MPRAxialView.h"
#include "Views/MPR/MPRCoronalView.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MPRSagittalView.h"
#include "Views/MPR/MPRWidget.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"

namespace {

QFont LabelFont(bool antialias)
{
    QFont font(QStringLiteral("Helvetica"), 11);
    font.setWeight(50);
    font.setBold(false);
    font.setItalic(false);
    if (antialias)
        font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QLabel* ViewLabel(QWidget* parent, const char* name, bool antialias)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    // The maximum is narrower than the minimum on purpose: the minimum wins.
    label->setMinimumSize(360, 20);
    label->setMaximumSize(300, 20);
    label->setFont(LabelFont(antialias));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Looked up anew on each call and null while there is no viewer, so callers test the result. The
// two lookups below follow the same rule.
MPRManager* Mpr()
{
    return g_pViewer ? g_pViewer->GetMPRManager() : nullptr;
}

PanoramaManager* Pano()
{
    return g_pViewer ? g_pViewer->GetPanoramaManager() : nullptr;
}

MainToolManager* Tools()
{
    return g_pViewer ? g_pViewer->GetMainToolManager() : nullptr;
}

void RefreshMpr()
{
    if (MPRManager* m = Mpr())
        m->RefreshViews(0, 0, 0);
}

void UpdatePanorama()
{
    if (PanoramaManager* p = Pano())
        p->UpdateViews(0, 0, 0);
}

} // namespace

// Leaves room in the grid that the constructor fills: row 0 takes the horizontal sliders, row 1
// the view frames with the vertical slider in column 3, and row 2 the view names.
void Ui_DicomCropDialog::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("DicomCropDialog"));
    dialog->resize(1200, 467);
    // Equal limits fix the dialog's size, which the absolute geometries below rely on: they do not
    // follow a resize.
    dialog->setMinimumSize(1200, 467);
    dialog->setMaximumSize(1200, 467);

    horizontalLayout_3 = new QHBoxLayout(dialog);
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->setSpacing(10);
    horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
    widget_3 = new QWidget(dialog);
    widget_3->setObjectName(QStringLiteral("widget_3"));
    // The #widget_3 selector keeps the background to this one widget; a bare rule would pass to
    // its children too.
    widget_3->setStyleSheet(QStringLiteral("#widget_3{background-color: rgb(30, 37, 45);}"));

    frame = new QFrame(widget_3);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setGeometry(9, 44, 1104, 351);
    frame->setStyleSheet(QStringLiteral("#frame{background-color: rgb(23, 30, 37);}"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    gridLayout_2 = new QGridLayout(frame);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout_2->setSpacing(0);
    gridLayout_2->setContentsMargins(0, 0, 0, 0);
    gridLayout = new QGridLayout();
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(0);
    label_Axial = ViewLabel(frame, "label_Axial", true);
    gridLayout->addWidget(label_Axial, 2, 0);
    label_Saggital = ViewLabel(frame, "label_Saggital", false);
    gridLayout->addWidget(label_Saggital, 2, 1);
    label_Coronal = ViewLabel(frame, "label_Coronal", false);
    gridLayout->addWidget(label_Coronal, 2, 2);
    widget_2 = new QWidget(frame);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    widget_2->setMinimumSize(20, 300);
    widget_2->setMaximumSize(20, 250);
    // Shares cell (1, 3) with the vertical slider, which the constructor adds later.
    gridLayout->addWidget(widget_2, 1, 3, Qt::AlignCenter);
    gridLayout->setRowStretch(0, 1);
    gridLayout->setColumnStretch(1, 1);
    gridLayout->setColumnStretch(2, 3);
    gridLayout_2->addLayout(gridLayout, 0, 0);

    layoutWidget = new QWidget(widget_3);
    layoutWidget->setObjectName(QStringLiteral("layoutWidget"));
    layoutWidget->setGeometry(9, 9, 741, 29);
    horizontalLayout = new QHBoxLayout(layoutWidget);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    label = new QLabel(layoutWidget);
    label->setObjectName(QStringLiteral("label"));
    label->setPixmap(QPixmap(QStringLiteral(":/solvaneViewer/Resources/DicomCropDialog/Patient Info Icon.png")));
    horizontalLayout->addWidget(label);
    // Pairs each label member with its object name, so that the loop can create the label and
    // store it through the pointer. The order here is the order in the row.
    const std::pair<QLabel**, const char*> patientLabels[] = {
        {&label_ID, "label_ID"},         {&label_Name, "label_Name"}, {&label_Age, "label_Age"},
        {&label_Gender, "label_Gender"}, {&label_ExamDate, "label_ExamDate"}, {&label_Kvp, "label_Kvp"},
        {&label_Ma, "label_Ma"}};
    for (const auto& [slot, name] : patientLabels) {
        *slot = new QLabel(layoutWidget);
        (*slot)->setObjectName(QLatin1String(name));
        horizontalLayout->addWidget(*slot);
    }

    Btn_Ok = new QPushButton(widget_3);
    Btn_Ok->setObjectName(QStringLiteral("Btn_Ok"));
    Btn_Ok->setEnabled(true);
    Btn_Ok->setGeometry(380, 420, 102, 28);
    Btn_Ok->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Btn_Ok->setMinimumSize(102, 28);
    Btn_Ok->setMaximumSize(102, 28);
    Btn_Ok->setCheckable(false);
    Btn_Ok->setStyleSheet(StyleSheetUI::WordButtonSheet());
    Btn_Cancel = new QPushButton(widget_3);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    Btn_Cancel->setGeometry(620, 420, 102, 28);
    Btn_Cancel->setIconSize(QSize(10, 10));
    Btn_Cancel->setStyleSheet(StyleSheetUI::WordButtonSheet());

    horizontalLayout_3->addWidget(widget_3);
    retranslateUi(dialog);
}

void Ui_DicomCropDialog::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("DicomCropDialog", "DICOM crop"));
    label_Axial->setText(QCoreApplication::translate(
        "DicomCropDialog",
        "<html><head/><body><p><span style=\" font-weight:400; color:#dedfe0;\">Axial</span></p></body></html>"));
    label_Saggital->setText(QCoreApplication::translate(
        "DicomCropDialog", "<html><head/><body><p><span style=\" color:#dedfe0;\">Sagittal</span></p></body></html>"));
    label_Coronal->setText(QCoreApplication::translate(
        "DicomCropDialog",
        "<html><head/><body><p><span style=\" font-weight:400; color:#dedfe0;\">Coronal</span></p></body></html>"));
    // Empties the patient labels as well, so SetPatientInfo has to run after each call of this, as
    // it does in the constructor.
    for (QLabel* l : {label_ID, label_Name, label_Age, label_Gender, label_ExamDate, label_Kvp, label_Ma})
        l->setText(QString());
    // Words of their own: faces with words drawn in stayed English under every language.
    Btn_Ok->setText(QCoreApplication::translate("DicomCropDialog", "OK"));
    Btn_Cancel->setText(QCoreApplication::translate("DicomCropDialog", "Cancel"));
}

DicomCropDialog::DicomCropDialog(QWidget* parent)
    : QDialog(parent)
{
    ui.setupUi(this);

    QPalette palette;
    const QBrush band(QColor(58, 255, 14), Qt::SolidPattern);
    // Set for all three groups, so the band keeps its colour when the dialog is inactive or a
    // slider is disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setBrush(group, QPalette::Highlight, band);
    m_pAxialSlider = new SpanSlider(Qt::Horizontal, this);
    m_pSagittalSlider = new SpanSlider(Qt::Horizontal, this);
    m_pCoronalSlider = new SpanSlider(Qt::Vertical, this);
    for (SpanSlider* slider : {m_pAxialSlider, m_pCoronalSlider, m_pSagittalSlider}) {
        slider->setPalette(palette);
        slider->setUpperPosition(99);
        slider->setLowerPosition(0);
    }
    // The grid belongs to ui.frame, so adding the sliders and view frames makes them its children,
    // although they were created with the dialog as parent.
    ui.gridLayout->addWidget(m_pAxialSlider, 0, 0, Qt::AlignCenter);
    ui.gridLayout->addWidget(m_pSagittalSlider, 0, 1, Qt::AlignCenter);
    ui.gridLayout->addWidget(m_pCoronalSlider, 1, 3, Qt::AlignCenter);

    m_pAxialFrame = new QWidget(this);
    m_pCoronalFrame = new QWidget(this);
    m_pSagittalFrame = new QWidget(this);
    for (QWidget* frame : {m_pAxialFrame, m_pCoronalFrame, m_pSagittalFrame}) {
        frame->setMinimumSize(318, 318);
        frame->setMaximumSize(318, 318);
    }
    for (SpanSlider* slider : {m_pAxialSlider, m_pCoronalSlider, m_pSagittalSlider})
        slider->setHandleMovementMode(SpanSlider::NoOverlapping);
    ui.gridLayout->addWidget(m_pAxialFrame, 1, 0, Qt::AlignCenter);
    ui.gridLayout->addWidget(m_pSagittalFrame, 1, 1, Qt::AlignCenter);
    ui.gridLayout->addWidget(m_pCoronalFrame, 1, 2, Qt::AlignCenter);

    // After the first positions, so building the dialog runs no slot.
    connect(m_pAxialSlider, &SpanSlider::spanChanged, this, &DicomCropDialog::AxialSliderGetSpanValue);
    connect(m_pCoronalSlider, &SpanSlider::spanChanged, this, &DicomCropDialog::CoronalSliderGetSpanValue);
    connect(m_pSagittalSlider, &SpanSlider::spanChanged, this, &DicomCropDialog::SagittalSliderGetSpanValue);
    connect(ui.Btn_Ok, &QPushButton::clicked, this, &DicomCropDialog::OnBnClickedOkBtn);
    connect(ui.Btn_Cancel, &QPushButton::clicked, this, &DicomCropDialog::OnBnClickedCancelBtn);

    SetPatientInfo();
    FitViewFrames();
}

// The crop is copied before the user can move a slider, because StoreSpan overwrites the
// application's values at every change; RestoreCropInForce needs this copy. The work space is
// switched to its MPR view before the views are taken out of it.
void DicomCropDialog::AttachMPRViews()
{
    if (solvaneApp* app = GetApp())
        std::copy(std::begin(app->m_fCropPercent), std::end(app->m_fCropPercent), m_cropInForce.begin());
    m_bCropChosen = false;
    if (MainToolManager* tools = Tools())
        tools->OnBnClickedMPRView();
    LendMprViews();
    RefreshMpr();
}

// Moves the three views into the dialog's frames and puts them and their panel in crop mode.
// ReturnMprViews undoes it. Without a viewer, manager or panel it does nothing, and a single
// missing view is skipped.
void DicomCropDialog::LendMprViews()
{
    MPRManager* mpr = Mpr();
    MPRWidget* panel = mpr ? mpr->GetMPRWidget() : nullptr;
    if (!panel)
        return;
    MPRSliceView* views[] = {panel->GetAxialView(), panel->GetCoronalView(), panel->GetSagittalView()};
    for (MPRSliceView* view : views) {
        if (view)
            view->m_bShowPlaneOverlay = false; // they draw their crop lines instead
    }
    panel->m_bCropMode = true;
    // Must stay in the same order as views above (axial, coronal, sagittal), since the loop pairs
    // the two by index.
    const std::pair<QHBoxLayout**, QWidget*> frames[] = {
        {&m_pAxialLayout, m_pAxialFrame}, {&m_pCoronalLayout, m_pCoronalFrame}, {&m_pSagittalLayout, m_pSagittalFrame}};
    for (int i = 0; i < 3; ++i) {
        // A reference to the member pointer: the layout made on the first lending is stored in the
        // member and used again on later ones.
        QHBoxLayout*& layout = *frames[i].first;
        if (!layout) {
            layout = new QHBoxLayout(frames[i].second);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
        }
        // Taking the view into this layout takes it out of the work space's frame;
        // its swap chain follows its native window at the next render.
        if (views[i]) {
            layout->addWidget(views[i]);
            // Qt hides a widget when its parent changes, so it has to be shown again.
            views[i]->show();
        }
    }
}

// The panel lays out its own views again first; then the plane overlays come back on and crop mode
// ends. If this is skipped, the views stay in the dialog's frames.
void DicomCropDialog::ReturnMprViews()
{
    MPRManager* mpr = Mpr();
    MPRWidget* panel = mpr ? mpr->GetMPRWidget() : nullptr;
    if (!panel)
        return;
    panel->BuildViewLayout();
    // The casts give the three view classes one common type, which the braced list needs.
    for (MPRSliceView* view : {static_cast<MPRSliceView*>(panel->GetAxialView()),
                               static_cast<MPRSliceView*>(panel->GetCoronalView()),
                               static_cast<MPRSliceView*>(panel->GetSagittalView())}) {
        if (view)
            view->m_bShowPlaneOverlay = true;
    }
    // However the dialog was opened, the MPR views pick the crosshair again.
    panel->m_bCropMode = false;
}

// Goes by the actual parent instead of a flag: a view counts only while it sits in its own frame.
// The list is empty before the views are lent and after they have moved back.
QList<QWidget*> DicomCropDialog::BorrowedViews() const
{
    QList<QWidget*> views;
    MPRManager* mpr = Mpr();
    MPRWidget* panel = mpr ? mpr->GetMPRWidget() : nullptr;
    if (!panel)
        return views;
    const std::pair<QWidget*, QWidget*> pairs[] = {
        {panel->GetAxialView(), m_pAxialFrame},
        {panel->GetCoronalView(), m_pCoronalFrame},
        {panel->GetSagittalView(), m_pSagittalFrame}};
    for (const auto& [view, frame] : pairs) {
        if (view && view->parentWidget() == frame)
            views.append(view);
    }
    return views;
}

// Fills only the ID and the name; the other patient labels stay empty. Both values go in with one
// arg call, so a %2 inside an ID is not taken for a placeholder. Without an application the labels
// read NULL.
void DicomCropDialog::SetPatientInfo()
{
    const QFont font(QStringLiteral("Helvetica"), 11);
    const QString colour = QStringLiteral("#dedfe0");
    const QString format = tr("<font color='%1'>%2</font>");
    solvaneApp* app = GetApp();
    const QString id = app ? app->m_studyInfo.patientId : QStringLiteral("NULL");
    const QString name = app ? app->m_studyInfo.patientName : QStringLiteral("NULL");
    ui.label_ID->setText(format.arg(colour, id));
    ui.label_ID->setFont(font);
    ui.label_Name->setText(format.arg(colour, name));
    ui.label_Name->setFont(font);
}

void DicomCropDialog::FitViewFrames()
{
    RefreshMpr();
    // Each slider spans the view in its frame, or the frame while no view is lent.
    auto extent = [](QWidget* frame) {
        // Direct children only, so widgets inside a view are not mistaken for the view. In the
        // constructor the frames are still empty and the minimum of 318 is used.
        const QList<QWidget*> children = frame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        return children.isEmpty() ? frame->minimumSize() : children.first()->size();
    };
    m_pAxialSlider->setMinimumWidth(extent(m_pAxialFrame).width());
    m_pSagittalSlider->setMinimumWidth(extent(m_pSagittalFrame).width());
    m_pCoronalSlider->setMinimumHeight(extent(m_pCoronalFrame).height());
}

// Each slider is moved at the lower end first, then at the upper. Both steps can only widen the
// span: 40-60 becomes 0-60, then 0-99, so neither step makes it narrower than it was.
void DicomCropDialog::ResetCropRange()
{
    if (solvaneApp* app = GetApp()) {
        const float defaults[6] = {0, 99, 0, 99, 0, 99};
        std::copy(std::begin(defaults), std::end(defaults), app->m_fCropPercent);
    }
    for (SpanSlider* slider : {m_pAxialSlider, m_pCoronalSlider, m_pSagittalSlider}) {
        slider->setLowerPosition(0);
        slider->setUpperPosition(99);
    }
}

// first is the index of the lower value in m_fCropPercent, with the upper one behind it: axial 0
// and 1, sagittal 2 and 3, coronal 4 and 5. A span that is too narrow is stored as well, then
// overwritten when the widened one is reported. Each round adds 10: 40-44 becomes 35-49, then
// 30-54 if that is still below kMinimumSpan. The message appears once a round.
void DicomCropDialog::StoreSpan(SpanSlider* slider, int first, int s, int s2)
{
    if (solvaneApp* app = GetApp()) {
        app->m_fCropPercent[first] = float(s);
        app->m_fCropPercent[first + 1] = float(s2);
    }
    if (s2 - s >= kMinimumSpan)
        return;
    const QString sheet =
        g_pViewer && g_pViewer->GetStyleSheet() ? g_pViewer->GetStyleSheet()->GetMessageBoxStyle() : QString();
    solvane::ShowMessage(nullptr, solvane::MessageKind::Plain, QString(), tr("The range is too small"), sheet);
    // The slider reports the widened span again, which lands here once more
    // until the span is wide enough.
    slider->setSpan(s - 5, s2 + 5);
}

void DicomCropDialog::AxialSliderGetSpanValue(int s, int s2)
{
    StoreSpan(m_pAxialSlider, 0, s, s2);
}

void DicomCropDialog::SagittalSliderGetSpanValue(int s, int s2)
{
    StoreSpan(m_pSagittalSlider, 2, s, s2);
}

void DicomCropDialog::CoronalSliderGetSpanValue(int s, int s2)
{
    StoreSpan(m_pCoronalSlider, 4, s, s2);
}

// The dialog switches tabs itself: the tab bar's own slot only follows a
// press on the tab bar.
void DicomCropDialog::OnBnClickedOkBtn()
{
    if (g_pViewer)
        g_pViewer->SwitchWorkspace(0);
    // Set before close(), because closeEvent reads it and would otherwise put the old crop back
    // over the chosen one.
    m_bCropChosen = true;
    if (solvaneApp* app = GetApp()) {
        // Both flags are set before the study is opened again, so the load finds them together
        // with the values the sliders have already stored.
        app->m_bCropEnabled = 1;
        app->m_bVolumeCropped = 1;
        app->OpenDicomFile(1);
    }
    close();
}

// Escape arrives here. QDialog's own reject hides the dialog without a close event, which would
// leave the views in its frames and the dropped span in force. Going through close() runs
// closeEvent; that one does not call the base version, which would call reject again.
void DicomCropDialog::reject()
{
    close();
}

// With the sliders muted, StoreSpan does not run, so the application's values are written directly
// as well. Each slider takes two neighbouring values: the sagittal one, with first 2, takes
// elements 2 and 3.
void DicomCropDialog::RestoreCropInForce()
{
    if (solvaneApp* app = GetApp())
        std::copy(m_cropInForce.begin(), m_cropInForce.end(), app->m_fCropPercent);
    const std::pair<SpanSlider*, int> sliders[] = {{m_pAxialSlider, 0}, {m_pSagittalSlider, 2}, {m_pCoronalSlider, 4}};
    for (const auto& [slider, first] : sliders) {
        // Quietly: a step between the two spans could be narrower than allowed.
        const QSignalBlocker quiet(slider);
        slider->setSpan(int(m_cropInForce[size_t(first)]), int(m_cropInForce[size_t(first) + 1]));
    }
}

// Only brings the panorama panel up to date; the crop itself is put back by closeEvent.
void DicomCropDialog::OnBnClickedCancelBtn()
{
    if (PanoramaManager* pano = Pano()) {
        if (PanoramaWidget* panel = pano->GetPanoramaWidget()) {
            panel->ShowPanoramaLayout(2);
            // The order matters: the chosen entries are stored before the combos are filled again
            // and selected once more afterwards.
            panel->StoreCurveComboIndices();
            panel->FillCurveCombos();
            panel->RestoreComboSelections(true);
        }
    }
    UpdatePanorama();
    close();
}

// The common end of each way out. The crop is settled before the panorama and MPR views are
// refreshed, so they do not draw with a span that was dropped. The event is accepted without a
// call to QDialog's version, which would lead back through reject to close().
void DicomCropDialog::closeEvent(QCloseEvent* event)
{
    // Closed without OK: a project saved later records the crop the study
    // was read with, not the span shown and dropped.
    if (!m_bCropChosen)
        RestoreCropInForce();
    // Cleared for the next use: without this, a later close without OK could keep its span.
    m_bCropChosen = false;
    UpdatePanorama();
    RefreshMpr();
    UpdatePanorama();
    if (MainToolManager* tools = Tools())
        tools->OnBnClickedPanoramaView();
    ReturnMprViews();
    // Refreshed a second time, now that the views are back in the work space.
    RefreshMpr();
    if (g_pViewer)
        g_pViewer->SwitchWorkspace(0);
    event->accept();
}

// Once the views have been handed back, BorrowedViews returns nothing, so a late repaint of the
// dialog does not render views that now belong to the work space.
void DicomCropDialog::paintEvent(QPaintEvent* /*event*/)
{
    // The borrowed views render again, with their crop lines, whenever the dialog repaints.
    for (QWidget* view : BorrowedViews()) {
        if (auto* slice = qobject_cast<MPRSliceView*>(view))
            slice->RenderScene();
        else
            view->update();
    }
}
