/*
 * Holds the view settings in memory as strings, between a load from the configuration document and
 * a save back into it. Many settings come as a pair, the current value and its default, and their
 * getters join the two through WithFallback. Setters change the member alone; the document sees
 * the change when SaveXML runs. Strings are passed through unchecked, so parsing and range checks
 * are up to the callers.
 */
#pragma once

#include <QString>
#include <QStringList>

#include "Settings/XMLMgr.h"
#include "Utils/MainXMLConfigManager.h"

// View settings: start-up layout, presets, thicknesses, slider positions,
// display switches, sharpening and the two slider start flags.
class ViewSetMgr : public XMLMgr
{
public:
    // The default argument ties an instance to the shared configuration; passing another one gives
    // a separate set of values, independent of GetInstance.
    explicit ViewSetMgr(MainXMLConfigManager* config = MainXMLConfigManager::GetInstance());
    static ViewSetMgr* GetInstance();

    bool SaveXML() override;
    bool LoadXML() override;

    // These getters are not const because WithFallback writes the default into an empty member.
    // Reading therefore changes the state: once a default has been taken, it counts as the current
    // value and a later save stores it. If the default is empty too, the result is empty.
    QString GetMPRLayout() { return WithFallback(m_strLayout, m_strLayoutDefault); }
    QString GetColorPreset() { return WithFallback(m_strColorPreset, m_strColorPresetDefault); }
    QString GetSliceThickness() { return WithFallback(m_strSliceThickness, m_strSliceThicknessDefault); }
    QString GetMPRThickness() { return WithFallback(m_strMPRThickness, m_strMPRThicknessDefault); }
    QString GetImageFilter() { return WithFallback(m_strImageFilter, m_strImageFilterDefault); }
    QString GetNerveDiameter() { return WithFallback(m_strNerveDiameter, m_strNerveDiameterDefault); }
    QString GetEnableLOD() { return WithFallback(m_strEnableLOD, m_strEnableLODDefault); }
    QString GetShowBorderLine() { return WithFallback(m_strShowBorderLine, m_strShowBorderLineDefault); }
    // Reads the value as it was loaded, so a later SetSharpenFilterMode does not show here;
    // GetSharpenFilterMode returns the changed one.
    QString GetEnableSharpenFilter() { return WithFallback(m_strSharpenLoaded, m_strSharpenDefault); }

    QStringList GetColorPresetList() const { return m_colorPresetList; }
    QStringList GetSliceThicknessList() const { return m_sliceThicknessList; }
    QStringList GetMPRThicknessList() const { return m_mprThicknessList; }
    // The defaults come back as loaded, whatever the current value is, so a caller can offer a
    // reset without touching the setting.
    QString GetColorPresetDefault() const { return m_strColorPresetDefault; }
    QString GetSliceThicknessDefault() const { return m_strSliceThicknessDefault; }
    QString GetMPRThicknessDefault() const { return m_strMPRThicknessDefault; }
    QString GetSharpenFilterMode() const { return m_strSharpenMode; }

    QString GetBrightnessValue() const { return m_strBrightness; }
    QString GetOpacityValue() const { return m_strOpacity; }
    QString GetContrastValue() const { return m_strContrast; }
    QString GetHuValue() const { return m_strHu; }
    QString GetWindowing() const { return m_strWindowing; }
    QString GetDefaultHU() const { return m_strDefaultHU; }
    QString GetDefaultContrast() const { return m_strDefaultContrast; }

    // Setting an empty string on a value with a fallback acts as a reset, since the next read
    // takes the default again. The image filter, LOD and border line values have no setter here;
    // they are saved as loaded or defaulted.
    void SetMPRLayout(QString v) { m_strLayout = std::move(v); }
    void SetColorPreset(QString v) { m_strColorPreset = std::move(v); }
    void SetSliceThickness(QString v) { m_strSliceThickness = std::move(v); }
    void SetMPRThickness(QString v) { m_strMPRThickness = std::move(v); }
    void SetNerveDiameter(QString v) { m_strNerveDiameter = std::move(v); }
    void SetSharpenFilterMode(QString v) { m_strSharpenMode = std::move(v); }
    void SetBrightnessValue(QString v) { m_strBrightness = std::move(v); }
    void SetOpacityValue(QString v) { m_strOpacity = std::move(v); }
    void SetContrastValue(QString v) { m_strContrast = std::move(v); }
    void SetHuValue(QString v) { m_strHu = std::move(v); }
    void SetWindowing(QString v) { m_strWindowing = std::move(v); }
    void SetDefaultHU(QString v) { m_strDefaultHU = std::move(v); }
    void SetDefaultContrast(QString v) { m_strDefaultContrast = std::move(v); }

private:
    QStringList m_colorPresetList;
    QStringList m_sliceThicknessList;
    QStringList m_mprThicknessList;

    QString m_strLayout;
    QString m_strColorPreset;
    QString m_strSliceThickness;
    QString m_strMPRThickness;
    QString m_strImageFilter;
    QString m_strNerveDiameter;

    QString m_strLayoutDefault;
    QString m_strColorPresetDefault;
    QString m_strSliceThicknessDefault;
    QString m_strMPRThicknessDefault;
    QString m_strImageFilterDefault;
    QString m_strNerveDiameterDefault;

    QString m_strEnableLOD;
    QString m_strShowBorderLine;
    // Both come from the same key at load and may differ afterwards: the first keeps the loaded or
    // defaulted value, the second follows the setter and is what gets saved.
    QString m_strSharpenLoaded;
    QString m_strSharpenMode;

    QString m_strEnableLODDefault;
    QString m_strShowBorderLineDefault;
    QString m_strSharpenDefault;

    QString m_strBrightness;
    QString m_strOpacity;
    QString m_strContrast;
    QString m_strHu;
    QString m_strWindowing;
    QString m_strDefaultHU;
    QString m_strDefaultContrast;
};
