/*
 * Moves seven annotation settings between the configuration and text members: the constructor
 * fills the members through LoadXML, and SaveXML hands them back under the same keys.
 */
#include "Settings/AnnotationSetMgr.h"

AnnotationSetMgr::AnnotationSetMgr(MainXMLConfigManager* config) : XMLMgr(config)
{
    LoadXML();
}

AnnotationSetMgr* AnnotationSetMgr::GetInstance()
{
    static AnnotationSetMgr instance;
    return &instance;
}

// Replaces all members at once, so values set but not yet passed on by SaveXML are lost.
bool AnnotationSetMgr::LoadXML()
{
    m_strFontName = Value(QStringLiteral("Anno_rFont_Name"));
    m_strFontBold = Value(QStringLiteral("Anno_rFont_Bold"));
    m_strFontSize = Value(QStringLiteral("Anno_rFont_Size"));
    m_strFontItalic = Value(QStringLiteral("Anno_rFont_Italic"));
    m_strFontUnder = Value(QStringLiteral("Anno_rFont_Under"));
    m_strFontStrike = Value(QStringLiteral("Anno_rFont_Strike"));
    m_strColor = Value(QStringLiteral("Anno_rColor_Color"));
    return true;
}

bool AnnotationSetMgr::SaveXML()
{
    // The keys must match those in LoadXML, or a saved value would not be read back. Unlike
    // ClinicInfoMgr, no list of keys that may be empty is passed.
    return SetValues({{QStringLiteral("Anno_rFont_Name"), GetFontName()},
                      {QStringLiteral("Anno_rFont_Bold"), GetFontBold()},
                      {QStringLiteral("Anno_rFont_Size"), GetFontSize()},
                      {QStringLiteral("Anno_rFont_Italic"), GetFontItalic()},
                      {QStringLiteral("Anno_rFont_Under"), GetFontUnder()},
                      {QStringLiteral("Anno_rFont_Strike"), GetFontStrike()},
                      {QStringLiteral("Anno_rColor_Color"), GetColor()}});
}
