// Helpers shared by the model-data readers: opening the rows of a key on a
// run's connection, fixed-length text fields, and the report of a database
// failure during a read.
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "platform/db/Connection.h"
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
// failure's message and the reader's name as source.
void ReportReadFailure(const std::exception& failure, const std::string& source);

}  // namespace kelvo::data::detail
