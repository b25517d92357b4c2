// The panel's implant model, density and sagittal views: made with the
// panel, placed in their cells of the implant arrangement, maximised and
// restored.
#include "Views/Panorama/PanoramaWidget.h"

#include <QHBoxLayout>

#include <algorithm>

#include "MainTool/PieMenu.h"
#include "Views/Implant/ImplantDensityView.h"
#include "Views/Implant/ImplantModelView.h"
#include "Views/Implant/ImplantSagitalView.h"
#include "solvaneApp.h"

namespace {

// Returns the container's row layout and makes a margin-free one on first use, so PutAt can be
// called on a container that has no layout yet.
QHBoxLayout* CellLayout(QWidget* container)
{
    if (auto* layout = qobject_cast<QHBoxLayout*>(container->layout()))
        return layout;
    auto* layout = new QHBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// Moves v to position index of the container's row (the end for -1) unless it is there.
void PutAt(QWidget* v, QWidget* container, int index, int stretch)
{
    if (!v || !container)
        return;
    QHBoxLayout* layout = CellLayout(container);
    const int at = layout->indexOf(v);
    // A negative index accepts any place already in the row, so a repeated call moves nothing.
    if (at >= 0 && (index < 0 || at == index))
        return;
    // The view is taken out before count() is read, so the clamped index refers to the row without
    // it.
    if (at >= 0)
        layout->removeWidget(v);
    layout->insertWidget(index < 0 ? layout->count() : std::min(index, layout->count()), v, stretch);
}

} // namespace

void PanoramaWidget::AddImplantDensityViews()
{
    // The model view stands for all three: once it exists, a second call adds nothing.
    if (m_pImplantModelView)
        return;
    m_pImplantDensityView = new ImplantDensityView(this);
    m_pImplantModelView = new ImplantModelView(this);
    m_pImplantModelView->m_pDensityView = m_pImplantDensityView;
    m_pImplantSagitalView = new ImplantSagitalView(this);
    // The views stay hidden until PlaceImplantDensityViews decides, which it cannot do while a
    // container is missing.
    m_pImplantDensityView->hide();
    m_pImplantModelView->hide();
    m_pImplantSagitalView->hide();
    if (m_pPieMenu)
        for (QWidget* view : {static_cast<QWidget*>(m_pImplantSagitalView), static_cast<QWidget*>(m_pImplantDensityView),
                              static_cast<QWidget*>(m_pImplantModelView)})
            m_pPieMenu->OpenOnRightClick(view);
    PlaceImplantDensityViews();
}

void PanoramaWidget::PlaceImplantDensityViews()
{
    if (!m_pImplantModelView || !m_pCS2Container || !m_pImplantSagittalContainer || !m_pFullScreenContainer)
        return;
    const solvaneApp* app = GetApp();
    const bool implant = app && app->m_nWorkspace == 2;
    const int maximized = app ? app->m_nFullScreenView : 0;
    struct Cell
    {
        QWidget* view;
        QWidget* home;
        int id, index, stretch;
    };
    // Sagittal and density share one container. Index 0 keeps the sagittal view first with stretch
    // 2, and -1 puts the density view after it with stretch 1, whichever comes back last.
    const Cell cells[] = {
        {m_pImplantModelView, m_pCS2Container, 10, -1, 1},
        {m_pImplantSagitalView, m_pImplantSagittalContainer, 12, 0, 2},
        {m_pImplantDensityView, m_pImplantSagittalContainer, 11, -1, 1},
    };
    for (const Cell& c : cells) {
        // With workspace 2 and maximised id 11, only the density view goes into the full screen
        // container and is shown; the other two stay in their home cells, hidden. Outside
        // workspace 2 all three go home hidden.
        const bool full = implant && maximized == c.id;
        PutAt(c.view, full ? m_pFullScreenContainer : c.home, full ? -1 : c.index, c.stretch);
        c.view->setVisible(implant && (maximized == 0 || full));
    }
    // Whoever placed or changed the selected fixture, the model shows it
    // when the arrangement comes up.
    if (implant && maximized == 0 && app->m_nSelectedFixture >= 0)
        m_pImplantModelView->UpdateDensityTexture();
}

void PanoramaWidget::OnBnClickedFullScreenImplantDensityButton()
{
    // 11 is the density view's id in the cells table of PlaceImplantDensityViews, which runs last
    // because it reads the current full screen state.
    MaximizeInto({}, 11, 11);
    PlaceImplantDensityViews();
}

void PanoramaWidget::OnBnClickedFullScreenImplantDensityOffButton()
{
    RestoreInto(m_pImplantSagittalContainer, {});
    AfterRestore();
    PlaceImplantDensityViews();
}
