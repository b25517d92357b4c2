/*
 * Inline helpers that name the settings files below a test's temporary base folder, write and read
 * whole files, and wrap elements in a complete settings document.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include "fixtures/TempBase.h"

namespace solvane::test {

inline QString ConfigPath(const TempBase& base)
{
    return base.filePath(QStringLiteral("Config/Config.xml"));
}

inline QString BackUpPath(const TempBase& base)
{
    return base.filePath(QStringLiteral("Config/ConfigBackUp.xml"));
}

inline bool WriteFile(const QString& path, const QByteArray& bytes)
{
    // Opening a file for writing does not create its folder, so Config is made first.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads the same as an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A settings file holding the given elements below the root.
inline QByteArray SettingsXml(const QString& body)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ApplicationSetting>\n") + body
            + QStringLiteral("\n</ApplicationSetting>\n"))
        .toUtf8();
}

} // namespace solvane::test
