/*
 * Sets up a view's measurement engine with its host, tools and view code, and empties its list of
 * measurements on request.
 */
#include "Views/MeasureEngine.h"

#include "Views/WorkspaceTools.h"

// Placeholder: every step does nothing until the engine lands.
MeasureEngine::MeasureEngine(MeasureViewHost& host, WorkspaceTools& tools, int viewCode)
    : m_host(host), m_tools(tools), m_nViewCode(viewCode)
{
}

void MeasureEngine::PickMeasurementPoint(QPoint, bool) {}
void MeasureEngine::CreateMeasurement(QPoint) {}
bool MeasureEngine::ShowLineProfile(QPoint) { return false; }
void MeasureEngine::PickMeasurementLabel(QPoint, bool) {}
void MeasureEngine::TrackDrawingPoint(QPoint) {}
void MeasureEngine::DragPickedPoints(QPoint) {}
void MeasureEngine::DragPickedLabel(QPoint, QPoint) {}
void MeasureEngine::EndMeasureDrag() {}
void MeasureEngine::DeleteSelectedMeasurement() {}
void MeasureEngine::FinishAnnotation() {}
void MeasureEngine::OnAnnotationTextKey(QKeyEvent*) {}
// The editing index is reset together with the list, because an index kept from before would refer
// to a record that has been removed.
void MeasureEngine::ClearAnnotations() { m_vecMeasurements.clear(); m_nEditingAnnotation = -1; }
void MeasureEngine::DrawMeasurements() {}
