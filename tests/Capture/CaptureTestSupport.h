/*
 * Helpers shared by the capture tests: they fill in the study, give the capture root, write and
 * read files, make plain images and record messages. The study and the message handler are global
 * to the program, so a study set by one test stays until another is set.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVector>

#include "Utils/BaseFolder.h"
#include "AppMessages.h"
#include "solvaneApp.h"

namespace captest {

// The application object of this test program (made by its environment).
inline solvaneApp& app()
{
    // Valid only while the test environment has its application object set, so not from static
    // initialisers.
    return *GetApp();
}

inline void setStudy(const QString& id, const QString& name, const QString& age = QStringLiteral("045Y"),
                     const QString& sex = QStringLiteral("F"))
{
    app().m_studyInfo.patientId = id;
    app().m_studyInfo.patientName = name;
    app().m_studyInfo.age = age;
    app().m_studyInfo.birthDate = QStringLiteral("19790102");
    app().m_studyInfo.sex = sex;
}

inline QString captureRoot()
{
    return QDir(solvane::AppBaseFolder()).filePath(QStringLiteral("Capture-Data"));
}

// Creates missing parent folders, and returns true only if the file opened and took all bytes.
inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A file that cannot be opened and an empty file both give an empty array.
inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QImage solidImage(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// Records the messages the code under test shows, for one scope.
class MessageRecorder
{
public:
    struct Message
    {
        solvane::MessageKind kind;
        QString title, text;
    };
    MessageRecorder()
    {
        // Answers Ok at once, so no test waits for a user. The handler holds this, so the recorder
        // must not be copied or moved.
        solvane::SetMessageHandler([this](solvane::MessageKind k, const QString& t, const QString& x) {
            messages.append({k, t, x});
            return QMessageBox::Ok;
        });
    }
    // Installs an empty handler, not the earlier one, so after a nested recorder ends the outer
    // one records nothing more.
    ~MessageRecorder() { solvane::SetMessageHandler({}); }
    QVector<Message> messages;
};

} // namespace captest
