/*
 * Keeps the shortcut texts in memory and moves them to and from the program's XML configuration.
 * The constructor fills the fields through LoadXML, callers then read and change them through the
 * header's accessors, and nothing reaches the configuration until SaveXML passes the current texts
 * to SetValues in one call. Loading and saving name the same keys, so a key changed in one must be
 * changed in the other. The default texts are only read here, never written.
 */
#include "Settings/ShortCutSetMgr.h"

ShortCutSetMgr::ShortCutSetMgr(MainXMLConfigManager* config) : XMLMgr(config)
{
    // The call is virtual, but during construction it runs this class's LoadXML, even if a further
    // class overrides it. Without it the fields would stay empty until someone asked for a load.
    LoadXML();
}

ShortCutSetMgr* ShortCutSetMgr::GetInstance()
{
    // Built on the first call, with the constructor's default configuration, and then shared by
    // later callers. The object is static, so a caller must not delete the returned pointer.
    static ShortCutSetMgr instance;
    return &instance;
}

// Overwrites every field, so changes made through the setters and not yet saved are lost when this
// runs again.
bool ShortCutSetMgr::LoadXML()
{
    m_strFileOpen = Value(QStringLiteral("ShortCut_FileOpen"));
    m_strFileSave = Value(QStringLiteral("ShortCut_FileSave"));
    m_strArrow = Value(QStringLiteral("ShortCut_Arrow"));
    m_strCircle = Value(QStringLiteral("ShortCut_Circle"));
    m_strText = Value(QStringLiteral("ShortCut_Text"));
    m_strPolygon = Value(QStringLiteral("ShortCut_Polygon"));
    m_strMeasur = Value(QStringLiteral("ShortCut_Measur"));
    m_strClip = Value(QStringLiteral("ShortCut_Clip"));
    m_strFlip = Value(QStringLiteral("ShortCut_Flip"));
    m_strDistance = Value(QStringLiteral("ShortCut_Distance"));
    m_strAngle = Value(QStringLiteral("ShortCut_Angle"));
    m_strHU = Value(QStringLiteral("ShortCut_HU"));
    m_strLineProfile = Value(QStringLiteral("ShortCut_LineProfile"));
    m_strVolumeSculpture = Value(QStringLiteral("ShortCut_VolumeSculpture"));
    m_strFullArea = Value(QStringLiteral("ShortCut_FullArea"));
    m_strFreeArea = Value(QStringLiteral("ShortCut_FreeArea"));
    m_strFrameArea = Value(QStringLiteral("ShortCut_FrameArea"));
    m_strThumbNail = Value(QStringLiteral("ShortCut_ThumbNail"));
    m_strSetting = Value(QStringLiteral("ShortCut_Setting"));
    m_strHelp = Value(QStringLiteral("ShortCut_Help"));
    // This key has the same capitals in SaveXML; the two spellings must stay equal for a saved
    // text to be found again.
    m_strAddFixture = Value(QStringLiteral("SHortCut_AddFixture"));
    // From here on the defaults are read from keys of their own, ending in _Default, and do not
    // replace the current texts above.
    m_strFileOpenDefault = Value(QStringLiteral("ShortCut_FileOpen_Default"));
    m_strFileSaveDefault = Value(QStringLiteral("ShortCut_FileSave_Default"));
    m_strArrowDefault = Value(QStringLiteral("ShortCut_Arrow_Default"));
    m_strCircleDefault = Value(QStringLiteral("ShortCut_Circle_Default"));
    m_strTextDefault = Value(QStringLiteral("ShortCut_Text_Default"));
    m_strPolygonDefault = Value(QStringLiteral("ShortCut_Polygon_Default"));
    m_strMeasurDefault = Value(QStringLiteral("ShortCut_Measur_Default"));
    m_strClipDefault = Value(QStringLiteral("ShortCut_Clip_Default"));
    m_strFlipDefault = Value(QStringLiteral("ShortCut_Flip_Default"));
    m_strDistanceDefault = Value(QStringLiteral("ShortCut_Distance_Default"));
    m_strAngleDefault = Value(QStringLiteral("ShortCut_Angle_Default"));
    m_strHUDefault = Value(QStringLiteral("ShortCut_HU_Default"));
    m_strLineProfileDefault = Value(QStringLiteral("ShortCut_LineProfile_Default"));
    m_strVolumeSculptureDefault = Value(QStringLiteral("ShortCut_VolumeSculpture_Default"));
    m_strFullAreaDefault = Value(QStringLiteral("ShortCut_FullArea_Default"));
    m_strFreeAreaDefault = Value(QStringLiteral("ShortCut_FreeArea_Default"));
    m_strFrameAreaDefault = Value(QStringLiteral("ShortCut_FrameArea_Default"));
    m_strThumbNailDefault = Value(QStringLiteral("ShortCut_ThumbNail_Default"));
    m_strSettingDefault = Value(QStringLiteral("ShortCut_Setting_Default"));
    m_strHelpDefault = Value(QStringLiteral("ShortCut_Help_Default"));
    m_strAddFixtureDefault = Value(QStringLiteral("ShortCut_AddFixture_Default"));
    // A missing key is not reported here: the result is true whatever Value returned.
    return true;
}

// The result is that of SetValues, so a caller learns from it whether the save worked.
bool ShortCutSetMgr::SaveXML()
{
    // Takes the texts through the getters, so it writes what the setters last stored.
    return SetValues({
        {QStringLiteral("ShortCut_FileOpen"), GetShortCutFileOpen()},
        {QStringLiteral("ShortCut_FileSave"), GetShortCutFileSave()},
        {QStringLiteral("ShortCut_Arrow"), GetShortCutArrow()},
        {QStringLiteral("ShortCut_Circle"), GetShortCutCircle()},
        {QStringLiteral("ShortCut_Text"), GetShortCutText()},
        {QStringLiteral("ShortCut_Polygon"), GetShortCutPolygon()},
        {QStringLiteral("ShortCut_Measur"), GetShortCutMeasur()},
        {QStringLiteral("ShortCut_Clip"), GetShortCutClip()},
        {QStringLiteral("ShortCut_Flip"), GetShortCutFlip()},
        {QStringLiteral("ShortCut_Distance"), GetShortCutDistance()},
        {QStringLiteral("ShortCut_Angle"), GetShortCutAngle()},
        {QStringLiteral("ShortCut_HU"), GetShortCutHU()},
        {QStringLiteral("ShortCut_LineProfile"), GetShortCutLineProfile()},
        {QStringLiteral("ShortCut_VolumeSculpture"), GetShortCutVolumeSculpture()},
        {QStringLiteral("ShortCut_FullArea"), GetShortCutFullArea()},
        {QStringLiteral("ShortCut_FreeArea"), GetShortCutFreeArea()},
        {QStringLiteral("ShortCut_FrameArea"), GetShortCutFrameArea()},
        {QStringLiteral("ShortCut_ThumbNail"), GetShortCutThumbNail()},
        {QStringLiteral("ShortCut_Setting"), GetShortCutSetting()},
        {QStringLiteral("ShortCut_Help"), GetShortCutHelp()},
        {QStringLiteral("SHortCut_AddFixture"), GetShortCutAddFixture()}});
}
