#pragma once

#include <QString>

// A place for secrets outside the settings files.
class SecretStore
{
public:
    enum class ReadResult { Found, NotFound, Failed };

    virtual ~SecretStore();
    // Whether a store answers at all; false on a desktop without one.
    virtual bool IsAvailable() = 0;
    virtual ReadResult Read(const QString& key, QString* value) = 0;
    virtual bool Write(const QString& key, const QString& value) = 0;
    virtual bool Remove(const QString& key) = 0;
};
