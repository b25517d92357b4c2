/*
 * Holds one text for each shortcut, and beside it the default text from the configuration. Reading
 * and changing work on the copy in memory: LoadXML fills it, the setters alter it, and SaveXML
 * writes it back. Most code is expected to reach it through GetInstance, since separate objects
 * hold separate copies and do not see each other's changes.
 */
#pragma once

#include <QString>

#include "Settings/XMLMgr.h"
#include "Utils/MainXMLConfigManager.h"

// Key sequences of the main-window commands, in QKeySequence's portable text
// form; an empty text means no shortcut. Stored as given, never parsed here.
class ShortCutSetMgr : public XMLMgr
{
public:
    // The object is loaded by the time the constructor returns. Passing another configuration
    // makes an independent manager that reads from that one instead of the shared one.
    explicit ShortCutSetMgr(MainXMLConfigManager* config = MainXMLConfigManager::GetInstance());
    ~ShortCutSetMgr() override = default;
    // Returns the same object on each call, so a text set through it is seen by its other users at
    // once, even before a save.
    static ShortCutSetMgr* GetInstance();

    // Writes the current texts but none of the defaults; false means that storing them failed.
    bool SaveXML() override;
    // Reads current and default texts again, which drops unsaved changes.
    bool LoadXML() override;

    // The getters return the text in memory by value, so a caller's copy does not follow later
    // changes. A text set with SetShortCutFileOpen is returned here at once, whether or not
    // SaveXML has run.
    QString GetShortCutFileOpen() const { return m_strFileOpen; }
    QString GetShortCutFileSave() const { return m_strFileSave; }
    QString GetShortCutArrow() const { return m_strArrow; }
    QString GetShortCutCircle() const { return m_strCircle; }
    QString GetShortCutText() const { return m_strText; }
    QString GetShortCutPolygon() const { return m_strPolygon; }
    QString GetShortCutMeasur() const { return m_strMeasur; }
    QString GetShortCutClip() const { return m_strClip; }
    QString GetShortCutFlip() const { return m_strFlip; }
    QString GetShortCutDistance() const { return m_strDistance; }
    QString GetShortCutAngle() const { return m_strAngle; }
    QString GetShortCutHU() const { return m_strHU; }
    QString GetShortCutLineProfile() const { return m_strLineProfile; }
    QString GetShortCutVolumeSculpture() const { return m_strVolumeSculpture; }
    QString GetShortCutFullArea() const { return m_strFullArea; }
    QString GetShortCutFreeArea() const { return m_strFreeArea; }
    QString GetShortCutFrameArea() const { return m_strFrameArea; }
    QString GetShortCutThumbNail() const { return m_strThumbNail; }
    QString GetShortCutSetting() const { return m_strSetting; }
    QString GetShortCutHelp() const { return m_strHelp; }
    QString GetShortCutAddFixture() const { return m_strAddFixture; }

    // The default getters report what LoadXML read. To restore a default, a caller passes its text
    // to the matching setter and then saves; nothing here does so by itself.
    QString GetShortCutFileOpenDefault() const { return m_strFileOpenDefault; }
    QString GetShortCutFileSaveDefault() const { return m_strFileSaveDefault; }
    QString GetShortCutArrowDefault() const { return m_strArrowDefault; }
    QString GetShortCutCircleDefault() const { return m_strCircleDefault; }
    QString GetShortCutTextDefault() const { return m_strTextDefault; }
    QString GetShortCutPolygonDefault() const { return m_strPolygonDefault; }
    QString GetShortCutMeasurDefault() const { return m_strMeasurDefault; }
    QString GetShortCutClipDefault() const { return m_strClipDefault; }
    QString GetShortCutFlipDefault() const { return m_strFlipDefault; }
    QString GetShortCutDistanceDefault() const { return m_strDistanceDefault; }
    QString GetShortCutAngleDefault() const { return m_strAngleDefault; }
    QString GetShortCutHUDefault() const { return m_strHUDefault; }
    QString GetShortCutLineProfileDefault() const { return m_strLineProfileDefault; }
    QString GetShortCutFullAreaDefault() const { return m_strFullAreaDefault; }
    QString GetShortCutFreeAreaDefault() const { return m_strFreeAreaDefault; }
    QString GetShortCutFrameAreaDefault() const { return m_strFrameAreaDefault; }
    QString GetShortCutThumbNailDefault() const { return m_strThumbNailDefault; }
    QString GetShortCutSettingDefault() const { return m_strSettingDefault; }

    // The setters take the text by value and move it into the field, so a temporary is not copied.
    // They check neither its form nor whether another command already has the same shortcut, and
    // they notify nobody: a caller must apply the new text to the window and call SaveXML to keep
    // it.
    void SetShortCutFileOpen(QString v) { m_strFileOpen = std::move(v); }
    void SetShortCutFileSave(QString v) { m_strFileSave = std::move(v); }
    void SetShortCutArrow(QString v) { m_strArrow = std::move(v); }
    void SetShortCutCircle(QString v) { m_strCircle = std::move(v); }
    void SetShortCutText(QString v) { m_strText = std::move(v); }
    void SetShortCutPolygon(QString v) { m_strPolygon = std::move(v); }
    void SetShortCutMeasur(QString v) { m_strMeasur = std::move(v); }
    void SetShortCutClip(QString v) { m_strClip = std::move(v); }
    void SetShortCutFlip(QString v) { m_strFlip = std::move(v); }
    void SetShortCutDistance(QString v) { m_strDistance = std::move(v); }
    void SetShortCutAngle(QString v) { m_strAngle = std::move(v); }
    void SetShortCutHU(QString v) { m_strHU = std::move(v); }
    void SetShortCutLineProfile(QString v) { m_strLineProfile = std::move(v); }
    void SetShortCutFullArea(QString v) { m_strFullArea = std::move(v); }
    void SetShortCutFreeArea(QString v) { m_strFreeArea = std::move(v); }
    void SetShortCutFrameArea(QString v) { m_strFrameArea = std::move(v); }
    void SetShortCutThumbNail(QString v) { m_strThumbNail = std::move(v); }
    void SetShortCutSetting(QString v) { m_strSetting = std::move(v); }
    void SetShortCutAddFixture(QString v) { m_strAddFixture = std::move(v); }

private:
    // Current texts, filled by LoadXML and written out by SaveXML.
    QString m_strFileOpen;
    QString m_strFileSave;
    QString m_strArrow;
    QString m_strCircle;
    QString m_strText;
    QString m_strPolygon;
    QString m_strMeasur;
    QString m_strClip;
    QString m_strFlip;
    QString m_strDistance;
    QString m_strAngle;
    QString m_strHU;
    QString m_strLineProfile;
    // Has no setter, so it changes only through LoadXML, and SaveXML writes it back as it was
    // read.
    QString m_strVolumeSculpture;
    QString m_strFullArea;
    QString m_strFreeArea;
    QString m_strFrameArea;
    QString m_strThumbNail;
    QString m_strSetting;
    // Also without a setter, and so saved just as loaded.
    QString m_strHelp;
    QString m_strAddFixture;
    // Default texts from here on. They have no setters and change only when LoadXML runs.
    QString m_strFileOpenDefault;
    QString m_strFileSaveDefault;
    QString m_strArrowDefault;
    QString m_strCircleDefault;
    QString m_strTextDefault;
    QString m_strPolygonDefault;
    QString m_strMeasurDefault;
    QString m_strClipDefault;
    QString m_strFlipDefault;
    QString m_strDistanceDefault;
    QString m_strAngleDefault;
    QString m_strHUDefault;
    QString m_strLineProfileDefault;
    QString m_strVolumeSculptureDefault;
    QString m_strFullAreaDefault;
    QString m_strFreeAreaDefault;
    QString m_strFrameAreaDefault;
    QString m_strThumbNailDefault;
    QString m_strSettingDefault;
    QString m_strHelpDefault;
    QString m_strAddFixtureDefault;
};
