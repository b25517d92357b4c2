#pragma once

#include "DB/Framework/ImplantInfo.h"

#include <QString>

class PanoramaManager;
class solvaneApp;

// What the add-fixture dialog's OK does with its choice, without the dialog.
namespace ToothPlacement {

enum class Refusal { None, NoTooth, Occupied, NotInCatalogue };
// Why OK cannot place this choice on this tooth id (-1: none chosen).
Refusal Check(const PanoramaManager& manager, const solvaneApp& app, int toothId, const FixtureInfo& choice);

// Places fixture, then abutment and crown, for the tooth id. All or
// nothing: on any failure the three part lists and the selection are as
// they were and the tooth stays free; on success the tooth is marked, the
// new fixture is selected with its jaw flags and tooth number.
bool Place(PanoramaManager& manager, solvaneApp& app, int toothId, bool withAbutment);

// Decrypts the chosen model only for the read and reads it once; false when
// it cannot be decrypted or read.
bool CheckFixtureModel(solvaneApp& app, const QString& encryptedModel);
bool CheckAbutmentModel(solvaneApp& app, const QString& encryptedModel);

} // namespace ToothPlacement
