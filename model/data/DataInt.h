// Helpers shared by the model-data readers: opening the rows of a key on a
// run's connection, fixed-length text fields, and the report of a database
// failure during a read.
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "foundation/FieldAccess.h"
#include "foundation/RunLog.h"
#include "platform/db/Connection.h"
#include "platform/db/Failure.h"
#include "platform/db/Recordset.h"
#include "platform/db/Value.h"

namespace kelvo::data::detail {

// The rows of `table` whose `keyColumn` equals each key (letter case ignored,
// as the key columns compare), in stored order. The table and columns come
// from the readers' fixed names; the keys are bound parameters.
db::Recordset OpenRows(db::Connection& conn, const std::string& table,
                       const std::vector<std::string>& keyColumns,
                       const std::vector<db::Value>& keys);

// The text cut or blank-padded to `length` characters, as a fixed-length
// text field holds it.
std::string FixedText(const std::string& text, std::size_t length);

// The first character of a text field ("" for an empty text).
std::string FirstChar(const std::string& text);

// A failure of the database while a reader reads: a fatal report with the
// failure's message, the file it names, and the reader's name as source.
void ReportReadFailure(const std::exception& failure, const std::string& source);

// Reads TTFIX, RFIXN and CtoNod of the species' N_Fix row (crop database)
// into either crop record; without a row the getters give -99 with their
// warnings.
template <typename Record>
void ReadNFix(const std::string& speciesId, Record& record, db::Connection& CdbConn) {
  db::Recordset rs = OpenRows(CdbConn, "N_Fix", {"SpeciesID"}, {speciesId});
  const ReportFlag warn = false;
  record.TTFIX = GetFieldDouble(rs, "TTFIX", warn);
  record.RFIXN = GetFieldDouble(rs, "RFIXN", warn);
  record.CtoNod = GetFieldDouble(rs, "CtoNod", warn);
}

// Reads the species' residue composition (RootC, RootSloC, RootIntC,
// RootSloN, VegC, VegSloC, VegIntC, VegSloN) from Crop_Par of the system
// database into either crop record. A missing row, or a failure of the
// database, is a warning naming the reader (source) and leaves the record's
// composition unchanged.
template <typename Crop>
void ReadResidueComposition(const std::string& speciesId, Crop& crop, db::Connection& GdbConn,
                            const std::string& source) {
  const std::string missing = "Default root and vegetative nutrient information not found";
  try {
    db::Recordset rs = OpenRows(GdbConn, "Crop_Par", {"Code"}, {speciesId});
    if (rs.Eof()) {
      ReportError(false, missing, source);
      return;
    }
    const ReportFlag warn = false;
    crop.RootC = GetFieldSingle(rs, "RootC", warn);
    crop.RootSloC = GetFieldSingle(rs, "RootSloC", warn);
    crop.RootIntC = GetFieldSingle(rs, "RootIntC", warn);
    crop.RootSloN = GetFieldSingle(rs, "RootSloN", warn);
    crop.VegC = GetFieldSingle(rs, "VegC", warn);
    crop.VegSloC = GetFieldSingle(rs, "VegSloC", warn);
    crop.VegIntC = GetFieldSingle(rs, "VegIntC", warn);
    crop.VegSloN = GetFieldSingle(rs, "VegSloN", warn);
  } catch (const std::exception& failure) {
    ReportError(false, db::FailureText(missing, failure), source);
  }
}

}  // namespace kelvo::data::detail
