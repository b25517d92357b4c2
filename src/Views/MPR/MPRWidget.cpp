#include "Views/MPR/MPRWidget.h"

#include <QComboBox>
#include <QSlider>

#include "Views/MPR/MPRAxialView.h"
#include "Views/MPR/MPRCoronalView.h"
#include "Views/MPR/MPRSagittalView.h"
#include "Views/MPR/MPRVolumeView.h"

MPRWidget::MPRWidget(QWidget* parent)
    : QWidget(parent)
{
    m_pAxialView = new MPRAxialView(this);
    m_pCoronalView = new MPRCoronalView(this);
    m_pSagittalView = new MPRSagittalView(this);
    m_pVolumeView = new MPRVolumeView(this);
    m_pSliceThicknessCombo = new QComboBox(this);
    for (QSlider*& s : m_pClipSlider) {
        s = new QSlider(Qt::Vertical, this);
        s->setRange(0, 100);
        s->setValue(100);
    }
    // Shown by the slice-information panel once it is laid out.
    m_pSliceThicknessCombo->hide();
}
