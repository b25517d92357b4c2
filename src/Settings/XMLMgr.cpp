/*
 * Moves settings between their string form and the configuration document on behalf of the
 * settings groups. Nothing is cached here; each call goes straight to the document.
 */
#include "Settings/XMLMgr.h"

#include <QDebug>
#include <QStringList>

#include "Utils/MainXMLConfigManager.h"

bool XMLMgr::SetValues(const KeyValues& keys, const QStringList& clearable) const
{
    if (!m_pConfig->IsLoaded())
        return false;
    bool all = true;
    for (const auto& kv : keys) {
        // An empty value over a stored one is removed if its key is clearable; otherwise it goes
        // on to SetValue, whose refusal makes the result false.
        if (kv.second.isEmpty()) {
            if (m_pConfig->GetValue(kv.first).isEmpty())
                continue;
            if (clearable.contains(kv.first)) {
                // The document refuses empty texts; without the element the key reads empty.
                m_pConfig->RemoveValue(kv.first);
                continue;
            }
        }
        if (!m_pConfig->SetValue(kv.first, kv.second, QString())) {
            qWarning() << "Setting not saved:" << kv.first;
            all = false;
        }
    }
    return all;
}

QString XMLMgr::Value(const QString& key) const
{
    return m_pConfig->GetValue(key);
}

QStringList XMLMgr::List(const QString& key) const
{
    return m_pConfig->GetValueList(key);
}
