// The application object's implant catalogue and placed parts.
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QtEndian>
#include <QStringList>

#include "DB/Framework/FixtureDBManager.h"
#include "DB/Framework/ImplantCatalogue.h"
#include "DB/Framework/ImplantStl.h"
#include "Settings/ApplicationPathSetMgr.h"
#include "Settings/GeneralSettingMgr.h"
#include "Utils/BaseFolder.h"
#include "Utils/CryptographyHelper.h"
#include "AppMessages.h"
#include "solvaneApp.h"
#include "Utils/FileRead.h"

namespace {

// This one folder serves both the database manager, which builds or repairs the catalogue in it,
// and the list read that follows, so the two work on the same place.
QString catalogueFolder()
{
    return ApplicationPathSetMgr::GetInstance()->GetDBFilePath();
}

// Model files are enciphered with the key material of the settings.
void applyModelKeyMaterial()
{
    const GeneralSettingMgr* general = GeneralSettingMgr::GetInstance();
    // The pair from the settings is tried first. The default pair takes its place only when
    // SetKeyMaterial returns false for it.
    if (!Qorin::CryptographyHelper::SetKeyMaterial(general->GetModelPassPhrase(), general->GetModelInitVector()))
        Qorin::CryptographyHelper::SetKeyMaterial(Qorin::CryptographyHelper::DefaultPassPhrase(),
                                                  Qorin::CryptographyHelper::DefaultInitVector());
}

// Loads one catalogue list; what the user should hear of goes to notices
// (shown at once when null).
template <typename Info>
int loadCatalog(std::vector<Info>& list, bool (*read)(const QString&, std::vector<Info>&, QString*),
                QStringList* notices)
{
    // Set again on every catalogue load, so a pass phrase changed in the settings takes hold with
    // the next load and needs no restart.
    applyModelKeyMaterial();
    const QString folder = catalogueFolder();
    // Gathers the damage and read messages, so that they are shown or handed over only after the
    // database manager is gone.
    QStringList said;
    // The list in hand is kept where the file was left as it is.
    const auto keepList = [notices](const QString& text) {
        if (notices)
            *notices << text;
        else
            solvane::ShowMessage(nullptr, solvane::MessageKind::Warning, QString(), text);
        // The result is 1 here as at the end of the function, so callers cannot tell from it
        // whether the list was read anew or kept.
        return 1;
    };
    {
        // The inner block ends the manager's life before read is called, so the two do not work on
        // the database folder at the same time.
        FixtureDBManager db(folder); // creates the database from its scripts when missing or damaged
        // This must run before the four findings below are asked for. Busy, denied and absent each
        // end the load with the old list in place, while damage only adds a message and lets the
        // read go on.
        db.BuildImplantDataFromDB();
        // A read now would only wait again.
        if (!db.BusyFound().isEmpty())
            return keepList(QObject::tr("The implant catalogue %1 is in use by another program (%2). Try again "
                                        "when it is free.")
                                .arg(QDir::toNativeSeparators(db.DatabasePath()), db.BusyFound()));
        // Nothing was moved or rebuilt.
        if (!db.DeniedFound().isEmpty())
            return keepList(QObject::tr("The implant catalogue %1 cannot be used: this user may not read it, "
                                        "or not change it where reading needs that (%2). Nothing was changed; "
                                        "ask whoever looks after this computer for the rights to it.")
                                .arg(QDir::toNativeSeparators(db.DatabasePath()), db.DeniedFound()));
        if (!db.AbsentFound().isEmpty())
            return keepList(QObject::tr("The implant catalogue %1 cannot be used: %2. Nothing was changed and "
                                        "nothing was built in its place; once the file is there again (a network "
                                        "share mounted, for instance), it is used from the next study opened.")
                                .arg(QDir::toNativeSeparators(db.DatabasePath()), db.AbsentFound()));
        // The rebuilt catalogue is usable, so there is no early return here. The user is told
        // where the damaged file went, and the list is read as usual.
        if (!db.DamageFound().isEmpty())
            said << QObject::tr("The implant catalogue %1 was damaged (%2) and has been rebuilt from its "
                                "scripts.\n\nThe damaged file is kept as %3.")
                        .arg(QDir::toNativeSeparators(db.DatabasePath()), db.DamageFound(),
                             QDir::toNativeSeparators(db.DamagedCopy()));
    }
    QString reason;
    // A failed read adds its message behind a damage message, if there is one, so a single load
    // can report twice.
    if (!read(folder, list, &reason))
        said << QObject::tr("Fail open DB") + QLatin1Char('\n') + reason;
    if (notices) {
        *notices << said;
    } else {
        for (const QString& text : said)
            solvane::ShowMessage(nullptr, solvane::MessageKind::Warning, QString(), text);
    }
    return 1;
}

// Flattens the two groups of four corners into one run of eight: k = 5 takes box[1][1]. The target
// must have room for eight vectors.
void keepBox(const BoxCorners& box, gfx::Vec3* out)
{
    for (int k = 0; k < 8; ++k)
        out[k] = box[size_t(k / 4)][size_t(k % 4)];
}

void notInCatalogue()
{
    solvane::ShowMessage(nullptr, solvane::MessageKind::Warning, QString(), QObject::tr("Not Fixture"));
}

} // namespace

// With no notice list given, messages appear at once. The returned 1 does not mean that the
// catalogue could be read.
int solvaneApp::LoadFixtureCatalog()
{
    return loadCatalog(m_vecFixtureCatalog, &ImplantCatalogue::ReadFixtureCatalog, nullptr);
}

int solvaneApp::LoadAbutmentCatalog()
{
    return loadCatalog(m_vecAbutmentCatalog, &ImplantCatalogue::ReadAbutmentCatalog, nullptr);
}

int solvaneApp::LoadCrownCatalog()
{
    return loadCatalog(m_vecCrownCatalog, &ImplantCatalogue::ReadCrownCatalog, nullptr);
}

// Loads the three lists with one shared notice list. All of them depend on the same database, so
// one trouble may be reported three times; equal texts are cut to one and the rest shown in a
// single box.
void solvaneApp::LoadImplantCatalogs()
{
    QStringList notices;
    loadCatalog(m_vecFixtureCatalog, &ImplantCatalogue::ReadFixtureCatalog, &notices);
    loadCatalog(m_vecAbutmentCatalog, &ImplantCatalogue::ReadAbutmentCatalog, &notices);
    loadCatalog(m_vecCrownCatalog, &ImplantCatalogue::ReadCrownCatalog, &notices);
    notices.removeDuplicates();
    if (!notices.isEmpty())
        solvane::ShowMessage(nullptr, solvane::MessageKind::Warning, QString(), notices.join(QStringLiteral("\n\n")));
}

// Copies the matching entry into target, so a placed part keeps its data when the catalogue is
// loaded again. On a miss the info is reset to a default one, and nothing of an earlier part stays
// behind.
bool solvaneApp::FindFixtureInCatalog(FixtureObject& target, FixtureInfo wanted)
{
    const FixtureInfo* found = ImplantCatalogue::FindFixture(m_vecFixtureCatalog, wanted);
    target.m_info = found ? *found : FixtureInfo();
    return found != nullptr;
}

bool solvaneApp::FindAbutmentInCatalog(AbutmentObject& target, AbutmentInfo wanted)
{
    const AbutmentInfo* found = ImplantCatalogue::FindAbutment(m_vecAbutmentCatalog, wanted);
    target.m_info = found ? *found : AbutmentInfo();
    return found != nullptr;
}

// Unlike fixtures and abutments, a crown is looked up by its ID alone.
bool solvaneApp::FindCrownInCatalog(CrownObject& target, QString id)
{
    const CrownInfo* found = ImplantCatalogue::FindCrown(m_vecCrownCatalog, id);
    target.m_info = found ? *found : CrownInfo();
    return found != nullptr;
}

// The member box changes only after a successful read. After a failure it still holds the corners
// of the last fixture model that was read.
bool solvaneApp::LoadFixtureStl(const QString& path, std::vector<MeshVertex>& vertices, QString* why)
{
    BoxCorners box;
    if (!ReadImplantStl(path, vertices, box, why))
        return false;
    keepBox(box, m_fixtureBox);
    return true;
}

// Abutments keep a box of their own, so loading one leaves the corners of the fixture and the
// crown as they were.
bool solvaneApp::LoadAbutmentStl(const QString& path, std::vector<MeshVertex>& vertices, QString* why)
{
    BoxCorners box;
    if (!ReadImplantStl(path, vertices, box, why))
        return false;
    keepBox(box, m_abutmentBox);
    return true;
}

bool solvaneApp::LoadCrownStl(const QString& path, std::vector<MeshVertex>& vertices, QString* why)
{
    BoxCorners box;
    if (!ReadImplantStl(path, vertices, box, why))
        return false;
    keepBox(box, m_crownBox);
    return true;
}

void solvaneApp::LoadMapMesh()
{
    // Cleared first, so every early return below leaves no map rather than an old one.
    m_vecMapVertices.clear();
    const QString path = QDir(solvane::AppBaseFolder()).filePath(QStringLiteral("Data/Map.stl"));
    // An installation without a map has nothing to say about it.
    if (!QFileInfo::exists(path))
        return;
    // As large as the largest fixture model.
    constexpr qint64 kMaxBytes = 84 + 50 * 1000 * 1000;
    QByteArray data;
    QString why;
    // The limit passed is 50,000,084 bytes: a million facets of 50 bytes each behind the 84-byte
    // head.
    if (!solvane::ReadWholeFile(path, &data, kMaxBytes, &why)) {
        qWarning().noquote() << QStringLiteral("No map mesh read from %1: %2").arg(path, why);
        return;
    }
    // A file cut short holds fewer facets than its head counts: none of it
    // is taken rather than part of the map.
    constexpr qint64 kHead = 84, kFacet = 50;
    const qint64 count = data.size() < kHead ? -1 : qFromLittleEndian<quint32>(data.constData() + 80);
    // A head that counts 10 facets needs 84 + 500 = 584 bytes, and 583 are refused. The product is
    // worked out in 64 bits, so even the largest 32-bit count cannot overflow it.
    if (count < 0 || data.size() < kHead + count * kFacet) {
        qWarning().noquote() << QStringLiteral("The map mesh %1 is cut short; it is not used.").arg(path);
        return;
    }
    std::vector<MeshVertex> mesh;
    // Bytes behind the last counted facet are cut off before parsing. The facets go into a local
    // mesh and are swapped in only on success, so a failed parse leaves the map empty.
    if (ReadStlFacets(data.left(int(kHead + count * kFacet)), path, mesh))
        m_vecMapVertices.swap(mesh);
}

// Places the catalogue's own entry, not the caller's copy of it, and selects the new part. A miss
// adds nothing and drops the current selection.
bool solvaneApp::AddFixture(FixtureInfo chosen)
{
    FixtureObject part;
    if (!FindFixtureInCatalog(part, chosen)) {
        notInCatalogue();
        m_nSelectedFixture = -1;
        return false;
    }
    m_vecFixtures.push_back(part);
    // The new part is the last one, so the first fixture placed gets index 0. The index must be
    // taken after the push.
    m_nSelectedFixture = int(m_vecFixtures.size()) - 1;
    return true;
}

// Neither a hit nor a miss touches the fixture selection. The same abutment may be placed more
// than once.
bool solvaneApp::AddAbutment(AbutmentInfo chosen)
{
    AbutmentObject part;
    if (!FindAbutmentInCatalog(part, chosen)) {
        notInCatalogue();
        return false;
    }
    m_vecAbutments.push_back(part);
    return true;
}

bool solvaneApp::AddCrown(CrownInfo chosen)
{
    CrownObject part;
    // Only the ID of the chosen crown counts; its other fields are replaced by those of the
    // catalogue.
    if (!FindCrownInCatalog(part, chosen.m_strID)) {
        notInCatalogue();
        return false;
    }
    m_vecCrowns.push_back(part);
    return true;
}
