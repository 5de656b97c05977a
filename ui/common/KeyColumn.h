// The key column of an editor grid (SoilID, StationID): an edit of it never
// goes into the row as it stands, because the rows of other tables hang on
// the key. The window's handler gets the new text once the cell's editor has
// closed and either carries the change to those rows in one transaction or
// refuses it with a message; the cell shows the stored key meanwhile.
#pragma once

#include <QString>

#include <cstddef>
#include <functional>
#include <string>

#include "platform/qt/DataControl.h"
#include "platform/qt/DataGrid.h"

namespace kelvo {

// Handles edits of the grid's column named `field` (letter case ignored):
// `change` gets the edited row's dbnum (0 when the grid shows none) and the
// text typed. Call it before AttachGridPattern, which listens to the grid's
// item delegate.
void GuardKeyColumn(qt::DataGrid* grid, const QString& field,
                    std::function<void(long long dbnum, const std::string& text)> change);

// What an editor tells RenameKey about its key.
struct KeyRename {
  std::string noun;        // the key's owner in the messages: "soil", "station"
  std::size_t maxChars;    // the longest key [characters, as Len counts]
  std::string readFailed;  // the message when `taken` throws
  // True when another row than dbnum holds the id; throws when the file
  // cannot be read.
  std::function<bool(const std::string& id, long long dbnum)> taken;
  std::function<void()> commit;  // writes the editor's pending grid edits
  // Renames the row and the rows hanging on its key, in one transaction;
  // throws on failure, leaving the file as it was.
  std::function<void(const std::string& id, long long dbnum)> write;
};

// The rename-then-reselect step of a key typed into an editor's key column
// (see GuardKeyColumn): the text is trimmed; an empty one ("A soil ID must
// be given."), one longer than maxChars ("Soil ID must be 10 characters or
// less.") or one another row holds ("The specified soil ID already exists,
// please specify a unique ID value.") is refused with a message and nothing
// changes. Otherwise the pending edits are committed, the rename written
// ("The soil id could not be changed; nothing was written." and the reason,
// without statement or path, when it fails) and the list's control read again and put on the renamed
// row. Nothing happens for dbnum 0 or a control without rows.
void RenameKey(qt::DataControl* list, long long dbnum, const std::string& text,
               const KeyRename& key);

}  // namespace kelvo
