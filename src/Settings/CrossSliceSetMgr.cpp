/*
 * Reads three groups of slice entries, namely the lists, the current values and the defaults, and
 * writes back only the current values.
 */
#include "Settings/CrossSliceSetMgr.h"

CrossSliceSetMgr::CrossSliceSetMgr(MainXMLConfigManager* config) : XMLMgr(config)
{
    LoadXML();
}

CrossSliceSetMgr* CrossSliceSetMgr::GetInstance()
{
    static CrossSliceSetMgr instance;
    return &instance;
}

bool CrossSliceSetMgr::LoadXML()
{
    m_thicknessList = List(QStringLiteral("Slice_Thickness"));
    m_intervalList = List(QStringLiteral("Slice_Interval"));
    m_widthList = List(QStringLiteral("Slice_Width"));
    m_layoutList = List(QStringLiteral("Slice_Layout"));
    m_strThickness = Value(QStringLiteral("SliceThicknessValue"));
    m_strInterval = Value(QStringLiteral("SliceIntervalValue"));
    m_strWidth = Value(QStringLiteral("SliceWidthValue"));
    m_strLayout = Value(QStringLiteral("SliceLayoutViewValue"));
    // Each default is loaded beside its value because the getters need both to fall back.
    m_strThicknessDefault = Value(QStringLiteral("SliceThicknessDefaultValue"));
    m_strIntervalDefault = Value(QStringLiteral("SliceIntervalDefaultValue"));
    m_strWidthDefault = Value(QStringLiteral("SliceWidthDefaultValue"));
    m_strLayoutDefault = Value(QStringLiteral("SliceLayoutViewDefault"));
    return true;
}

bool CrossSliceSetMgr::SaveXML()
{
    // The getters are used rather than the members, so a value that came from its default is saved
    // as the current one. From then on a changed default no longer shows.
    return SetValues({{QStringLiteral("SliceThicknessValue"), GetSliceThickness()},
                      {QStringLiteral("SliceIntervalValue"), GetSliceInterval()},
                      {QStringLiteral("SliceWidthValue"), GetSliceWidth()},
                      {QStringLiteral("SliceLayoutViewValue"), GetSliceLayoutView()}});
}
