/*
 * Copies the view settings between the configuration document and string members. Loading happens
 * at construction and again whenever LoadXML is called; in between, getters and setters work on
 * the members alone. SaveXML collects the values through the getters and hands them to SetValues
 * in one batch.
 */
#include "Settings/ViewSetMgr.h"

ViewSetMgr::ViewSetMgr(MainXMLConfigManager* config) : XMLMgr(config)
{
    // The base constructor has already stored the configuration pointer that Value and List need.
    // A virtual call made here reaches this class's own LoadXML, not an override in a derived
    // class.
    LoadXML();
}

ViewSetMgr* ViewSetMgr::GetInstance()
{
    // Built on the first call, so the values are those the document holds at that moment. If the
    // document is loaded or changed later, LoadXML has to run again.
    static ViewSetMgr instance;
    return &instance;
}

// Overwrites the members, so values changed through setters and not yet saved are lost. The result
// is true even when keys read empty.
bool ViewSetMgr::LoadXML()
{
    m_colorPresetList = List(QStringLiteral("Color_Preset"));
    m_sliceThicknessList = List(QStringLiteral("Slice_Thickness"));
    m_mprThicknessList = List(QStringLiteral("MPR_Thickness"));

    m_strLayout = Value(QStringLiteral("MPR_LayoutValue"));
    m_strColorPreset = Value(QStringLiteral("Color_PresetValue"));
    m_strSliceThickness = Value(QStringLiteral("ViewSetting_Slice_ThicknessValue"));
    m_strMPRThickness = Value(QStringLiteral("MPR_ThicknessValue"));
    m_strImageFilter = Value(QStringLiteral("Image_FilterValue"));
    m_strNerveDiameter = Value(QStringLiteral("Nerve_DiameterValue"));

    m_strLayoutDefault = Value(QStringLiteral("MPR_LayoutDefaultValue"));
    m_strColorPresetDefault = Value(QStringLiteral("Color_PresetDefaultValue"));
    m_strSliceThicknessDefault = Value(QStringLiteral("ViewSetting_Slice_ThicknessDefaultValue"));
    m_strMPRThicknessDefault = Value(QStringLiteral("MPR_ThicknessDefaultValue"));
    m_strImageFilterDefault = Value(QStringLiteral("Image_FilterDefaultValue"));
    m_strNerveDiameterDefault = Value(QStringLiteral("Nerve_DiameterDefaultValue"));

    m_strEnableLOD = Value(QStringLiteral("EnableLODValue"));
    m_strShowBorderLine = Value(QStringLiteral("ShowBorderLineValue"));
    // One key fills two members. The first serves GetEnableSharpenFilter with its default; the
    // second is the one SetSharpenFilterMode changes and SaveXML writes back.
    m_strSharpenLoaded = Value(QStringLiteral("EnableSharpenFilterValue"));
    m_strSharpenMode = Value(QStringLiteral("EnableSharpenFilterValue"));

    m_strEnableLODDefault = Value(QStringLiteral("EnableLODDefaultValue"));
    m_strShowBorderLineDefault = Value(QStringLiteral("ShowBorderLineDefaultValue"));
    m_strSharpenDefault = Value(QStringLiteral("EnableSharpenFilterDefaultValue"));

    // The seven values from here on have no default key beside them, so an empty one stays empty
    // in its getter.
    m_strBrightness = Value(QStringLiteral("BrightnessValue"));
    m_strOpacity = Value(QStringLiteral("OpacityValue"));
    m_strContrast = Value(QStringLiteral("ContrastValue"));
    m_strHu = Value(QStringLiteral("HuValue"));
    m_strWindowing = Value(QStringLiteral("Windowing"));
    m_strDefaultHU = Value(QStringLiteral("Default_HU"));
    m_strDefaultContrast = Value(QStringLiteral("Default_Contrast"));
    return true;
}

bool ViewSetMgr::SaveXML()
{
    // Going through the getters matters: those with a fallback fill an empty member first, so the
    // default ends up in the document as the current value. With an empty MPR_LayoutValue and a
    // default of "2", "2" is written under MPR_LayoutValue. The default keys and the preset lists
    // are not written. No key is passed as clearable, so emptying a stored value without a default
    // makes the result false.
    return SetValues({{QStringLiteral("MPR_LayoutValue"), GetMPRLayout()},
                      {QStringLiteral("Color_PresetValue"), GetColorPreset()},
                      {QStringLiteral("ViewSetting_Slice_ThicknessValue"), GetSliceThickness()},
                      {QStringLiteral("MPR_ThicknessValue"), GetMPRThickness()},
                      {QStringLiteral("Image_FilterValue"), GetImageFilter()},
                      {QStringLiteral("Nerve_DiameterValue"), GetNerveDiameter()},
                      {QStringLiteral("BrightnessValue"), GetBrightnessValue()},
                      {QStringLiteral("ContrastValue"), GetContrastValue()},
                      {QStringLiteral("OpacityValue"), GetOpacityValue()},
                      {QStringLiteral("HuValue"), GetHuValue()},
                      {QStringLiteral("Windowing"), GetWindowing()},
                      {QStringLiteral("EnableLODValue"), GetEnableLOD()},
                      {QStringLiteral("ShowBorderLineValue"), GetShowBorderLine()},
                      {QStringLiteral("EnableSharpenFilterValue"), GetSharpenFilterMode()},
                      {QStringLiteral("Default_HU"), GetDefaultHU()},
                      {QStringLiteral("Default_Contrast"), GetDefaultContrast()}});
}
