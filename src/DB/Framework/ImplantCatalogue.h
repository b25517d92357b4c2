#pragma once

#include <QString>

#include <vector>

#include "DB/Framework/ImplantInfo.h"

class QSqlError;

// The implant catalogue on disk: its folder, database file and scripts, and
// the readers that turn its TB_FIXTURE, TB_ABUTMENT and TB_CROWN rows into
// catalogue records with display texts and model file paths.
namespace ImplantCatalogue {

// The catalogue folder ("<base>/Data/Implant"): the one place the database
// folder setting is read.
QString DBFolder();

inline QString DatabaseFileName() { return QStringLiteral("KeldrinImpalntDB.db"); }
inline QString TableScriptName() { return QStringLiteral("ImplantDBTableScript.sql"); }
inline QString DataScriptName() { return QStringLiteral("ImplantDBDataScript.sql"); }

// folder + native separator + name
QString FilePathIn(const QString& folder, const QString& name);

// A Company or FilePath text of the database may only name an entry inside
// its catalogue folder: no "..", no separator, not absolute.
bool IsSafePathPart(const QString& text);

// Fill the list (emptied first) in row order from the database in folder;
// false when the database cannot be opened, queried or read to its last row
// (the list stays empty, reason says "<file>: <why>"). Rows whose model path
// would leave the catalogue are skipped with a warning. The database must
// exist (FixtureDBManager creates it).
bool ReadFixtureCatalog(const QString& folder, std::vector<FixtureInfo>& list, QString* reason = nullptr);
bool ReadAbutmentCatalog(const QString& folder, std::vector<AbutmentInfo>& list, QString* reason = nullptr);
bool ReadCrownCatalog(const QString& folder, std::vector<CrownInfo>& list, QString* reason = nullptr);

// Why the database file at path cannot serve as the catalogue (not a file,
// empty, failing its page check, a table missing or not readable to its
// end); empty when it is sound. A database another connection keeps locked
// past the busy timeout is not damaged: the result is then empty and busy
// (when given) says why. Nor is one the user has no right to read, or to
// change where reading needs it (a journal to roll back): denied (when
// given) then says why. Nor is a path that leads to no file (a link whose
// target is not there, as on a share not yet mounted, or a folder): absent
// (when given) then says why; without absent that is the damage.
QString DatabaseDamage(const QString& path, QString* busy = nullptr, QString* denied = nullptr,
                       QString* absent = nullptr);

// True when the error is SQLite's "busy" or "locked": the file is in use,
// not broken.
bool IsBusyError(const QSqlError& error);
// True when the error is one of rights or of a read-only file: the file is
// out of the user's reach, not broken.
bool IsAccessError(const QSqlError& error);

// First entry, in list order, whose key texts equal the wanted record's
// (fixtures: product, platform, body, length; abutments: product,
// platform, length, under-length; crowns: the id); null when none does.
const FixtureInfo* FindFixture(const std::vector<FixtureInfo>& list, const FixtureInfo& wanted);
const AbutmentInfo* FindAbutment(const std::vector<AbutmentInfo>& list, const AbutmentInfo& wanted);
const CrownInfo* FindCrown(const std::vector<CrownInfo>& list, const QString& id);

} // namespace ImplantCatalogue
