/*
 * Keeps the annotation settings in memory as uninterpreted text, so that edits collect in the
 * members until SaveXML passes them on together or LoadXML discards them.
 */
#pragma once

#include <QString>

#include "Settings/XMLMgr.h"
#include "Utils/MainXMLConfigManager.h"

// Font and colour of the report annotations.
class AnnotationSetMgr : public XMLMgr
{
public:
    // The default argument binds to the shared configuration; passing another gives an instance
    // apart from the one GetInstance returns.
    explicit AnnotationSetMgr(MainXMLConfigManager* config = MainXMLConfigManager::GetInstance());
    ~AnnotationSetMgr() override = default;
    static AnnotationSetMgr* GetInstance();

    bool SaveXML() override;
    bool LoadXML() override;

    // The getters return the text as loaded or set, with no default put in for an empty one.
    QString GetFontName() const { return m_strFontName; }
    QString GetFontBold() const { return m_strFontBold; }
    QString GetFontSize() const { return m_strFontSize; }
    QString GetFontItalic() const { return m_strFontItalic; }
    QString GetFontUnder() const { return m_strFontUnder; }
    QString GetFontStrike() const { return m_strFontStrike; }
    QString GetColor() const { return m_strColor; }

    // The setters neither check the text nor reach the configuration.
    void SetFontName(QString v) { m_strFontName = std::move(v); }
    void SetFontBold(QString v) { m_strFontBold = std::move(v); }
    void SetFontSize(QString v) { m_strFontSize = std::move(v); }
    void SetFontItalic(QString v) { m_strFontItalic = std::move(v); }
    void SetFontUnder(QString v) { m_strFontUnder = std::move(v); }
    void SetFontStrike(QString v) { m_strFontStrike = std::move(v); }
    void SetColor(QString v) { m_strColor = std::move(v); }

private:
    QString m_strFontName;
    QString m_strFontBold;
    QString m_strFontSize;
    QString m_strFontItalic;
    QString m_strFontUnder;
    QString m_strFontStrike;
    QString m_strColor;
};
