/*
 * Arms the tools by setting flags for the views to read, and marks a tool active in the
 * application if there is one.
 */
#include "Views/Common/WorkspaceTools.h"

#include "solvaneApp.h"

namespace {
void markToolActive()
{
    if (solvaneApp* app = GetApp())
        app->m_bToolActive = 1;
}
} // namespace

void WorkspaceTools::ArmTool(int kind)
{
    m_bAnnotationMode = true;
    markToolActive();
    // An annotation tool ends the line profile, but SetToolLineProfile leaves annotation mode as
    // it is.
    m_bLineProfileMode = false;
    m_nToolKind = kind;
}

void WorkspaceTools::SetToolLineProfile()
{
    m_bLineProfileMode = true;
    ++m_nLineProfileArming;
    markToolActive();
    if (m_bLineProfileSetsKind)
        m_nToolKind = 11;
}

void WorkspaceTools::SetToolVolumeSculpture()
{
    m_bSculpture = true;
    markToolActive();
}
