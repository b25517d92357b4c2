#pragma once

#include <QCoreApplication>
#include <QString>
#include <vector>

#include "AppMessages.h"

namespace apptest {

// Folder of the effect sources (the build also copies them beside the executable).
inline QString effectDir()
{
    const QByteArray root = qgetenv("SOLVANE_SOURCE_DIR");
    return root.isEmpty() ? QCoreApplication::applicationDirPath() + "/../bin"
                          : QString::fromLocal8Bit(root) + "/resources/effects";
}

// Answers the application's message boxes and keeps what they said.
struct MessageLog
{
    struct Entry
    {
        solvane::MessageKind kind;
        QString title, text;
    };
    std::vector<Entry> entries;
    QMessageBox::StandardButton answer = QMessageBox::No;

    MessageLog()
    {
        solvane::SetMessageHandler([this](solvane::MessageKind k, const QString& t, const QString& x) {
            entries.push_back({k, t, x});
            return k == solvane::MessageKind::Question ? answer : QMessageBox::Ok;
        });
    }
    ~MessageLog() { solvane::SetMessageHandler({}); }
};

} // namespace apptest
