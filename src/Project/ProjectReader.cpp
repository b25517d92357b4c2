#include "Project/ProjectReader.h"

#include "AppMessages.h"
#include "MainTool/MainToolManager.h"
#include "Project/ProjectFiles.h"
#include "Project/ProjectPlan.h"
#include "Project/ProjectPlanApply.h"
#include "Utils/DicomParser.h"
#include "Views/MPR/MPRManager.h"
#include "Views/Panorama/PanoramaManager.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

namespace solvane {

namespace {

void openError(const QString& path, const QString& reason)
{
    ShowMessage(nullptr, MessageKind::Warning, QCoreApplication::translate("ProjectFile", "File Open Error"),
                QCoreApplication::translate("ProjectFile", "Error: Cannot read file %1: %2").arg(QDir::toNativeSeparators(path), reason));
}

} // namespace

ProjectLoadResult LoadProjectFile(const QString& path, solvaneApp& app, solvaneViewer* viewer)
{
    QByteArray bytes;
    QString reason;
    ProjectPlan plan;
    if (!ReadProjectBytes(path, bytes, reason) || !DecodeProjectPlan(bytes, plan, reason)) {
        openError(path, reason);
        return ProjectLoadResult::Failed;
    }

    // The study: reloaded when the project names another one or a crop;
    // checked before the open study is touched.
    const bool namesStudy = !plan.studyPath.isEmpty();
    const bool reload = namesStudy && (plan.studyPath != app.m_strStudyPath || plan.hasCrop || !app.m_bStudyLoaded);
    if (!namesStudy && !app.m_bStudyLoaded) {
        openError(path, QCoreApplication::translate("ProjectFile", "the project names no study and no study is open"));
        return ProjectLoadResult::Failed;
    }
    if (reload && !IsStudyPath(plan.studyPath)) {
        openError(path, QCoreApplication::translate("ProjectFile", "its study %1 is not there or is not a DICOM study")
                            .arg(QDir::toNativeSeparators(plan.studyPath)));
        return ProjectLoadResult::Failed;
    }

    const PlanWorkspaces ws = PlanWorkspaces::Of(viewer);
    if (reload) {
        float oldCrop[6];
        std::copy(std::begin(app.m_fCropPercent), std::end(app.m_fCropPercent), oldCrop);
        const int oldCropEnabled = app.m_bCropEnabled;
        std::copy(plan.cropPercent.begin(), plan.cropPercent.end(), app.m_fCropPercent);
        app.m_bCropEnabled = plan.hasCrop ? 1 : 0;
        // The new study is read whole before the open one is closed; a
        // failure is reported by the load and leaves the open study.
        const int loaded = app.LoadStudyPath(plan.studyPath);
        if (loaded != 1) {
            std::copy(std::begin(oldCrop), std::end(oldCrop), app.m_fCropPercent);
            app.m_bCropEnabled = oldCropEnabled;
            // Kept by the user at the report's question: nothing to tell.
            if (loaded < 0)
                return ProjectLoadResult::Failed;
            openError(path, QCoreApplication::translate("ProjectFile", "its study %1 could not be loaded; no plan was applied")
                                .arg(QDir::toNativeSeparators(plan.studyPath)));
            return ProjectLoadResult::Failed;
        }
        app.LoadMapMesh();
    }

    // What was being drawn belonged to the plan replaced: a canal, a curve,
    // a fixture waiting or a measurement's first points end as Esc ends
    // them, so no mode stays on for a drawing that is gone.
    if (MainToolManager* tools = viewer ? viewer->GetMainToolManager() : nullptr)
        tools->GiveUpDrawing();
    ResetPlanState(app, ws);
    QStringList missing;
    const bool complete = ApplyPlanParts(plan, app, ws, missing);

    app.m_bStudyLoaded = 1;
    if (viewer) {
        viewer->EnableMainTabs();
        if (app.m_nWorkspace == 2) {
            app.m_bImplantMode = 0;
            viewer->SwitchWorkspace(0);
        }
    }
    if (ws.pano)
        ws.pano->UpdateViews(0, 0, 0);
    if (ws.mpr)
        ws.mpr->RefreshViews(0, 0, 0);
    // The plan as the file holds it: leaving it loses nothing until it is
    // changed, even where a part could not be restored (the file keeps it).
    if (viewer)
        viewer->NoteProjectSaved();

    if (!complete) {
        ShowMessage(nullptr, MessageKind::Warning, QCoreApplication::translate("ProjectFile", "Project loaded in part"),
                    QCoreApplication::translate("ProjectFile", "The project %1 was loaded, but these parts could not be restored:\n%2")
                        .arg(QDir::toNativeSeparators(path), QStringLiteral("- ") + missing.join(QStringLiteral("\n- "))));
        return ProjectLoadResult::Incomplete;
    }
    return ProjectLoadResult::Complete;
}

} // namespace solvane
