/*
 * Loads the clinic's name, address and phone number at construction and hands them back to the
 * configuration in SaveXML, empty ones included.
 */
#include "Settings/ClinicInfoMgr.h"

ClinicInfoMgr::ClinicInfoMgr(MainXMLConfigManager* config) : XMLMgr(config)
{
    LoadXML();
    // The limit is a fixed program value, not a configuration entry, so LoadXML leaves it alone.
    SetAddressMaxLength(75);
}

ClinicInfoMgr* ClinicInfoMgr::GetInstance()
{
    static ClinicInfoMgr instance;
    return &instance;
}

bool ClinicInfoMgr::LoadXML()
{
    // Edits that SaveXML has not yet passed on are overwritten here.
    m_strClinicName = Value(QStringLiteral("ClinicName"));
    m_strClinicAddress = Value(QStringLiteral("ClinicAddress"));
    m_strClinicPhoneNum = Value(QStringLiteral("ClinicPhoneNum"));
    return true;
}

bool ClinicInfoMgr::SaveXML()
{
    return SetValues({{QStringLiteral("ClinicName"), GetClinicName()},
                      {QStringLiteral("ClinicAddress"), GetClinicAddress()},
                      {QStringLiteral("ClinicPhoneNum"), GetClinicPhoneNum()}},
                     // The user may empty any of them; the report then prints nothing there.
                     {QStringLiteral("ClinicName"), QStringLiteral("ClinicAddress"), QStringLiteral("ClinicPhoneNum")});
}
