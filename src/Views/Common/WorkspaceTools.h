#pragma once

// The measurement and annotation tool state a work-space manager keeps: the
// tool panel arms it, the work space's views read it. Shared by the MPR and
// panorama managers.
class WorkspaceTools
{
public:
    // lineProfileSetsKind: the panorama records the line profile as the
    // armed kind; the MPR views keep the kind armed before.
    explicit WorkspaceTools(bool lineProfileSetsKind)
        : m_bLineProfileSetsKind(lineProfileSetsKind)
    {
    }

    bool m_bAnnotationMode = false;
    bool m_bAnnotationInProgress = false;
    bool m_bLineProfileMode = false;
    bool m_b3DDistance = false;
    bool m_b3DAngle = false;
    bool m_bSculpture = false;
    bool m_bCaptureMode = false;
    int m_nToolKind = 0;
    int m_nAnnotationView = 0; // view code of the view whose record is in progress
    int m_nAxialClipValue = 100;
    int m_nSagittalClipValue = 100;
    int m_nCoronalClipValue = 100;

    void SetToolDistance() { ArmTool(8); }
    void SetToolArrow() { ArmTool(0); }
    void SetToolCircle() { ArmTool(2); }
    void SetToolRect() { ArmTool(1); }
    void SetToolPolygon() { ArmTool(3); }
    void SetToolLines() { ArmTool(4); }
    void SetToolAngle3Point() { ArmTool(5); }
    void SetToolText() { ArmTool(7); }
    void SetToolLineProfile();
    void SetToolVolumeSculpture();
    // The managers' own cursor operations, which reach their views, hide these.
    void SetMeasureCursor() {}
    void SetAnnotationCursor() {}
    void SetCaptureCursor() {}
    void ResetCursors() {}

private:
    void ArmTool(int kind);
    bool m_bLineProfileSetsKind;

public:
    // Raised each time the line profile is armed: an end kept from an
    // earlier arming is not this profile's.
    int m_nLineProfileArming = 0;
};
