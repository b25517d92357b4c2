#pragma once

#include <QHash>
#include <QString>
#include <QVector>

#include <string>

// Turns the file IDs of a DICOMDIR into paths inside the DICOMDIR's folder.
// A component that is not found as written is matched without regard to
// case (discs are often mounted in lower case). Each folder is listed once,
// however many IDs name it, so a disc of thousands of images resolves in
// time proportional to their number.
class DicomFileIdResolver
{
public:
    struct Result
    {
        QString path;          // where the read finds the file; a missing one is reported by the read
        bool outside = false;  // the ID leads out of the folder, by its components or through a link
    };

    explicit DicomFileIdResolver(const QString& folder);

    // fileId: the components joined by backslashes.
    Result Resolve(const std::string& fileId);

    // Folders listed so far.
    int FoldersListed() const { return m_listed; }

private:
    struct Entry
    {
        QString name;
        bool isDir = false;
    };
    // The entry of folder named part without regard to case: a folder, or
    // anything else for the last component; empty when none.
    QString Match(const QString& folder, const QString& part, bool wantDir);

    QString m_folder;
    QString m_canonical;  // the folder with its links resolved, ending in '/'
    QHash<QString, QHash<QString, QVector<Entry>>> m_listings;  // folder -> case-folded name -> entries, by name
    int m_listed = 0;
};
