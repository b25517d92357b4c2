#pragma once

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

class MainXMLConfigManager;

// A settings group: keeps its keys as strings, loads them from the document of
// the main configuration and writes them back into it (never to the file).
class XMLMgr
{
public:
    virtual ~XMLMgr() = default;
    virtual bool SaveXML() = 0;
    virtual bool LoadXML() = 0;

    MainXMLConfigManager* GetConfig() const { return m_pConfig; }

protected:
    explicit XMLMgr(MainXMLConfigManager* config) : m_pConfig(config) {}

    using KeyValues = QVector<QPair<QString, QString>>;
    // Writes every key with an empty group. An empty value where the document
    // holds none is nothing to write. A refused key (no document, or an empty
    // value over a stored one) is skipped and the rest still go in; false when
    // any was refused. Keys in clearable are written empty when emptied.
    bool SetValues(const KeyValues& keys, const QStringList& clearable = QStringList()) const;

    QString Value(const QString& key) const;
    QStringList List(const QString& key) const;

    // Getter with fallback: an empty value takes the default and keeps it.
    static QString WithFallback(QString& value, const QString& fallback)
    {
        if (value.isEmpty())
            value = fallback;
        return value;
    }

    MainXMLConfigManager* m_pConfig;
};
