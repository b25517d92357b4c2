#include "Settings/XMLMgr.h"

#include <QDebug>
#include <QStringList>

#include "Utils/MainXMLConfigManager.h"

bool XMLMgr::SetValues(const KeyValues& keys) const
{
    bool all = true;
    for (const auto& kv : keys) {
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
