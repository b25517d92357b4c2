/*
 * Keeps the clinic's details in memory between LoadXML and SaveXML, together with an address
 * length limit that is not part of the saved record.
 */
#pragma once

#include <QString>

#include "Settings/XMLMgr.h"
#include "Utils/MainXMLConfigManager.h"

// The clinic record printed on report pages.
class ClinicInfoMgr : public XMLMgr
{
public:
    explicit ClinicInfoMgr(MainXMLConfigManager* config = MainXMLConfigManager::GetInstance());
    ~ClinicInfoMgr() override = default;
    static ClinicInfoMgr* GetInstance();

    bool SaveXML() override;
    bool LoadXML() override;

    QString GetClinicName() const { return m_strClinicName; }
    QString GetClinicAddress() const { return m_strClinicAddress; }
    QString GetClinicPhoneNum() const { return m_strClinicPhoneNum; }
    // Only the member changes; SaveXML has to follow for the configuration to receive it.
    void SetClinicName(QString v) { m_strClinicName = std::move(v); }
    void SetClinicAddress(QString v) { m_strClinicAddress = std::move(v); }
    void SetClinicPhoneNum(QString v) { m_strClinicPhoneNum = std::move(v); }

    // The limit is only kept here: neither SetClinicAddress nor SaveXML shortens a longer address.
    int GetAddressMaxLength() const { return m_nAddressMaxLength; }
    void SetAddressMaxLength(int length) { m_nAddressMaxLength = length; }

private:
    QString m_strClinicName;
    QString m_strClinicAddress;
    QString m_strClinicPhoneNum;
    int m_nAddressMaxLength = 0;
};
