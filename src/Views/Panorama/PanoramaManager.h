#pragma once

#include <QStringList>
#include <QWidget>

#include "DB/Framework/ImplantInfo.h"
#include "Views/Common/WorkspaceTools.h"
#include "Views/Implant/PlacementHistory.h"

#include "platform/gfx/Math.h"

#include <map>
#include <vector>

class PanoramaWidget;
struct PanoramaCurveState;

// Owner of the panorama and implant work spaces: the panel with their views,
// the tool state the views share, cursors, view updates, the placement undo
// histories and implant placement.
class PanoramaManager : public QWidget, public WorkspaceTools
{
    Q_OBJECT

public:
    // Staged, its panel is built a part at a time (BuildNextPart).
    explicit PanoramaManager(QWidget* parent = nullptr, bool staged = false);
    bool BuildNextPart();

    // The panorama work space's curve, or null while it has none: what the
    // implant projection and the views that draw it take as their argument.
    static const PanoramaCurveState* WorkspaceCurve();

    // Asks for a render of each panorama work-space view an event concerns;
    // they draw at the next turn of the event loop, once each. (0, 0, 0) all.
    void UpdateViews(int source, int event, int value);
    // Broadcasts to the work space's views that have these operations.
    void ReinitViewDevices();
    void ClearAnnotations();
    void ResetViewports();
    // One view of the work space is hovered at a time: a view clears every
    // flag (the cross-section work space's own views there) before it sets its own.
    void ClearHoverFlags();
    // The capture marks of the work space's views, once the capture tool is let go.
    void ClearCaptureMarks();
    // Measurement records of the work space's views, counted afresh.
    int GetAnnotationCount() const;

    // Tools beyond the shared ones: the four-point angle and the 3D tools.
    void SetToolAngle4Point();
    void SetTool3DDistance();
    void SetTool3DAngle();

    // Cursors of the work space's views (these hide the shared names).
    void SetAnnotationCursor();
    void SetMeasureCursor();
    void SetRotationCursor();
    void SetPanningCursor(QWidget* view);
    void SetZoomCursur();
    void SetCaptureCursor();
    void ResetCursors();
    // Line hover tests of the work space's panorama and super-panorama views
    // at pt; both show the cursor of the line under the pointer.
    void UpdateHoverCursor(QPoint pt);
    // history 0 placement, 1 nerve drawing.
    void EraseUndoRecords(int index, int history);
    // Takes the record; false (the caller keeps it) when there is none or its
    // kind is unknown.
    bool PushUndoRecord(std::unique_ptr<PlacementUndoRecord>& record);
    // ---- What the main window reaches (main-window work) ----
    // The fixture setting takes the tooth and abutment mode to place with.
    void SyncToothNumber();
    void Undo();
    void Redo();
    // One placement step back or forth, whichever view is active (the MPR
    // work space's implant edits); false when there was none.
    bool StepPlacementHistory(bool undo);
    // ---- end of the main-window block ----

    // Statistics of the rectangle with these corners (0, 1 and 3 span it).
    bool CalcRoiStatistics(float* mean, float* volume, float* minimum, float* maximum, float* stdDev,
                           const gfx::Vec3 corners[4]) const;
    // Make the catalogue entry of a choice's keys current; the abutment and
    // crown lookups tell the user when the catalogue lacks it.
    bool FindCatalogueFixture(FixtureInfo key);
    bool FindAbutment(AbutmentInfo key);
    bool FindCrown(CrownInfo key);
    // Seats and height of implant i (fixture i with abutment i); zero when
    // the lists do not hold that index.
    gfx::Vec3 GetAbutmentOffset(int index) const;
    gfx::Vec3 GetCrownOffset(int index) const;
    float GetImplantHeight(int index) const;
    // The selected implant's crown scaled by delta along its own x, y or z;
    // nothing without that crown. The caller re-renders.
    void OffsetSelectedCrownX(float delta);
    void OffsetSelectedCrownY(float delta);
    void OffsetSelectedCrownZ(float delta);
    // The selected fixture's displayed tooth number, in the chosen numbering.
    void SetToothNumberFromFixture();

    // Placement from the add-fixture dialog: the fixture of m_fixtureSetting
    // for tooth m_nToothNumber, then its abutment (the healing one unless in
    // abutment mode) and its crown at the selected fixture's index. The three
    // lists stay parallel: a fixture whose model fails is removed again; an
    // abutment or crown that fails leaves an empty part at that index.
    bool AddFixture();
    bool AddAbutment();
    bool AddCrown();
    // Re-creating a loaded plan's implant from the saved keys in the settings
    // (fixture with abutment, then the crown of m_nSelectedFixture). What
    // cannot be re-created is kept for TakeLoadProblems.
    bool AddFixtureOnLoad();
    bool AddCrownOnLoad();
    // One line per implant part of the plan that could not be re-created
    // since the last call; the list is emptied.
    QStringList TakeLoadProblems();
    // Tells the user which saved implants could not be re-created; nothing
    // when all were.
    void ReportLoadProblems();
    // Tooth ids 0-37 that already hold an implant.
    bool IsToothImplanted(int tooth) const;

    PanoramaWidget* GetPanoramaWidget() const { return m_pPanoramaWidget; }

    int m_nSlabSetting = 0; // panorama slab thickness choice 0..3
    int m_nNerveSize = 2;   // nerve thickness combo index
    bool m_bShowNerves = true;
    int m_bSculptReady = 0; // the sculpture outline is closed
    bool m_b2D3D = false;
    bool m_bAbutmentMode = false; // the dialog's abutment check box
    bool m_bClipping = false;
    std::vector<bool> m_toothOccupied; // one per tooth position
    bool m_bSharpen = false;
    bool m_bSharpenHard = false;
    bool m_bClipFlip = false;
    // A fixture chosen in the add-fixture dialog waits for a double click.
    bool m_bPlacing = false;
    float m_fSectionTilt = 0.0f;
    int m_nToothNumber = 0;
    std::map<int, int> m_mapToothToFdi; // tooth number to FDI number
    FixtureInfo m_fixtureSetting;
    AbutmentInfo m_abutmentSetting;
    CrownInfo m_crownSetting; // degrees, tilt of the cross-section frames


    // ---- pie menu ----
    bool m_bCreateNerve = false; // a nerve canal is being drawn
    // ---- end of the pie menu block ----

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The 2D views a measurement cursor goes to in the current work space.
    std::vector<QWidget*> MeasureViews() const;
    // The panorama work space's slice views.
    std::vector<QWidget*> PanoramaSpaceSliceViews() const;
    PanoramaWidget* m_pPanoramaWidget = nullptr;
    int m_nVolumeMoveCount = 0; // the 3D view renders on every second move
    QStringList m_loadProblems;
    void RunUndoStep(bool undo);
    enum class PartKind { Fixture, Abutment, Crown };
    bool PlacePart(PartKind kind, bool onLoad);
    // Seats the selected implant's abutment and crown on their fixture.
    void SeatSelectedImplant(bool crown);

public:
    // Builds a recorded placement again (redo), under its lasting id.
    bool PlaceFromRecord(const ImplantAddUndoState& record, int implantId, int toothIndex);
    // Removes implant i from the three lists (an undone placement).
    bool RemoveImplant(int i);
    // Drops the fixture that waits for its double click (Esc); false when
    // none waits.
    bool CancelPlacement();

public:
    PlacementHistory m_nerveHistory{true};
    PlacementHistory m_placementHistory{false};
    FixtureUndoState m_dragStartFixture;

    // One step of the nerve drawing history, whichever view is active (the
    // cross-section work space's Undo and Redo); the canal being drawn gets
    // its tubes again. False when there was none.
    bool StepNerveHistory(bool undo);
    // Whether an undo (or redo) over a panorama view steps the placement
    // history rather than the step of otherStamp (EditClock; 0 for none):
    // its next step was made in a panorama view, after that one (before it
    // for a redo).
    bool PanoramaPlacementStepFirst(bool undo, long long otherStamp) const;
    // A point of a stored canal was moved: a new step, over which the undone
    // steps of canal drawing can no longer be redone.
    void NervePointMoved();
};
