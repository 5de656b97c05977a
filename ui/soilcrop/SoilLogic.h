// What the soil file editor does to a soil database beyond showing its rows:
// a soil's layers follow its id when it is copied, renamed or deleted, each
// in one transaction, and a copied soil row takes a free id. No Qt: the
// window frmSoils calls these with its file's path.
#pragma once

#include <cstddef>
#include <string>

namespace kelvo::soils {

// The longest soil id [characters].
inline constexpr std::size_t kSoilIdLength = 10;

// True when a Soil_Base row other than the one with row number exceptDbnum
// (0: any row) holds this SoilID, compared as the file compares. Throws
// db::Error when the file cannot be read.
bool SoilIdTaken(const std::string& sdbPath, const std::string& id, long long exceptDbnum = 0);

// Copies the Soil_Base row with that row number and the Soil_Layers rows of
// soilId (in depth order) under newId. Throws on failure; nothing is written
// then.
void CopySoil(const std::string& sdbPath, long long soilDbnum, const std::string& soilId,
              const std::string& newId);

// Deletes the Soil_Base row with that row number and the Soil_Layers rows of
// soilId. Throws on failure; nothing is removed then.
void DeleteSoil(const std::string& sdbPath, long long soilDbnum, const std::string& soilId);

// Gives the Soil_Base row with that row number the id newId and moves the
// layers of its old id with it. Throws on failure; nothing is written then.
void RenameSoil(const std::string& sdbPath, long long soilDbnum, const std::string& newId);

// The id a copy of the soil row soilId takes in the grid: the first of
// soilId "-2", "-3", ... (cut to kSoilIdLength characters) that no soil of
// the file holds; empty when none is free. Throws db::Error when the file
// cannot be read.
std::string FreeSoilCopyId(const std::string& sdbPath, const std::string& soilId);

}  // namespace kelvo::soils
