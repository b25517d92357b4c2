/*
 * Holds the slice choices as text and settles each between its current value and its default when
 * it is read, with SaveXML going through the same getters.
 */
#pragma once

#include <QString>
#include <QStringList>

#include "Settings/XMLMgr.h"
#include "Utils/MainXMLConfigManager.h"

// Thickness, interval, width and layout of the cross-section slices.
class CrossSliceSetMgr : public XMLMgr
{
public:
    explicit CrossSliceSetMgr(MainXMLConfigManager* config = MainXMLConfigManager::GetInstance());
    static CrossSliceSetMgr* GetInstance();

    bool SaveXML() override;
    bool LoadXML() override;

    // Not const, because WithFallback gets the member itself and can write the default into it;
    // GeneralSettingMgr::GetEnableToolTip relies on that.
    QString GetSliceThickness() { return WithFallback(m_strThickness, m_strThicknessDefault); }
    QString GetSliceInterval() { return WithFallback(m_strInterval, m_strIntervalDefault); }
    QString GetSliceWidth() { return WithFallback(m_strWidth, m_strWidthDefault); }
    QString GetSliceLayoutView() { return WithFallback(m_strLayout, m_strLayoutDefault); }

    QStringList GetSliceThicknessList() const { return m_thicknessList; }
    QStringList GetSliceIntervalList() const { return m_intervalList; }
    QStringList GetSliceWidthList() const { return m_widthList; }
    QString GetSliceIntervalDefault() const { return m_strIntervalDefault; }
    QString GetSliceWidthDefault() const { return m_strWidthDefault; }

    // The setters do not check the text against the matching list.
    void SetSliceThickness(QString v) { m_strThickness = std::move(v); }
    void SetSliceInterval(QString v) { m_strInterval = std::move(v); }
    void SetSliceWidth(QString v) { m_strWidth = std::move(v); }

private:
    // Lists and defaults are filled by LoadXML, and SaveXML leaves them out.
    QStringList m_thicknessList;
    QStringList m_intervalList;
    QStringList m_widthList;
    QStringList m_layoutList;
    QString m_strThickness;
    QString m_strInterval;
    QString m_strWidth;
    // The layout has no setter, so a new one comes from the configuration through LoadXML.
    QString m_strLayout;
    QString m_strThicknessDefault;
    QString m_strIntervalDefault;
    QString m_strWidthDefault;
    QString m_strLayoutDefault;
};
