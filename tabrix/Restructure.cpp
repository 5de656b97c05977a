// Tabrix's conversion: plan the new structure from the template and the
// user's answers, build the new file beside the old one, copy the rows,
// verify, then rename it over the old file.
#include "tabrix/Restructure.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>

#include "platform/db/Catalog.h"
#include "platform/db/Connection.h"
#include "platform/db/FileKinds.h"
#include "platform/db/FileReplace.h"
#include "platform/db/PathChecks.h"
#include "platform/db/Statement.h"
#include "platform/db/WriterClaim.h"
#include "platform/db/Failure.h"
#include "tabrix/SchemaText.h"

namespace kelvo::tabrix {

namespace fs = std::filesystem;

namespace {

// Tables the conversion leaves alone: SQLite's own (sqlite_...) and the
// system tables (MSys...) that some database programs add to their files.
bool IsSystemTable(const std::string& name) {
  auto starts = [&name](std::string_view prefix) {
    return name.size() >= prefix.size() && db::SameName(name.substr(0, prefix.size()), prefix);
  };
  return starts("sqlite_") || starts("MSYS");
}

bool IsDbnum(const std::string& name) { return db::SameName(name, "dbnum"); }

std::vector<db::TableInfo> UserTables(db::Connection& conn) {
  std::vector<db::TableInfo> tables;
  for (db::TableInfo& t : db::ReadCatalog(conn))
    if (!IsSystemTable(t.name)) tables.push_back(std::move(t));
  return tables;
}

const db::TableInfo* FindTableInfo(const std::vector<db::TableInfo>& tables,
                                   const std::string& name) {
  for (const db::TableInfo& t : tables)
    if (db::SameName(t.name, name)) return &t;
  return nullptr;
}

// The statements that made a table and its indexes, as the file stores them;
// with a name, only the statement that made the object of that name (as the
// file's catalogue names it). Only CREATE statements are taken, one each, so
// a file cannot make the conversion run anything else.
std::vector<std::string> SchemaStatements(db::Connection& conn, const std::string& table,
                                          const char* type, const db::Value& name = {}) {
  db::Statement st(conn,
                   "SELECT [sql] FROM [sqlite_schema] WHERE [type] = ?1 AND [tbl_name] = ?2 "
                   "COLLATE NOCASE AND (?3 IS NULL OR [name] = ?3 COLLATE NOCASE) AND [sql] IS "
                   "NOT NULL ORDER BY [rowid]");
  st.Bind(1, type).Bind(2, table).Bind(3, name);
  std::vector<std::string> statements;
  while (st.Step()) {
    std::string sql = st.ColumnText(0);
    if (!CreatesTableOrIndex(sql))
      throw ConversionError(kErrBadInput, "The structure of table '" + table + "' in '" +
                                              conn.path() + "' cannot be read.");
    statements.push_back(std::move(sql));
  }
  return statements;
}

// What the new file holds of one table.
struct TablePlan {
  std::string name;                 // name in the new file
  const db::TableInfo* from = nullptr;   // the old table whose rows it gets (none: new, empty)
  bool fromTemplate = true;         // structure from the template, else the old table kept whole
  std::vector<const db::ColumnInfo*> keptColumns;  // old columns the template lacks, kept
};

struct Plan {
  std::vector<TablePlan> tables;
  ConversionSummary summary;
};

class ProgressBar {
 public:
  explicit ProgressBar(const Callbacks& cb) : cb_(cb) {}
  void Set(float value) {
    value_ = value;
    if (cb_.progress) cb_.progress(value_);
  }
  float Value() const { return value_; }

 private:
  const Callbacks& cb_;
  float value_ = 0;
};

// Moves the bar from where it stands to `to` as the rows are copied: by
// whole percents, and at least every tenth of a second so that the window
// showing it keeps painting through a long table.
class RowProgress {
 public:
  RowProgress(ProgressBar& bar, float to, long total)
      : bar_(bar), from_(bar.Value()), to_(to), total_(total > 0 ? total : 1),
        last_(std::chrono::steady_clock::now()) {}
  void Row() {
    if ((++done_ & 127) != 0) return;
    const float value = from_ + (to_ - from_) * static_cast<float>(done_) /
                                    static_cast<float>(total_);
    const auto now = std::chrono::steady_clock::now();
    if (static_cast<int>(value) > static_cast<int>(bar_.Value()) ||
        now - last_ >= std::chrono::milliseconds(100)) {
      bar_.Set(std::min(value, to_));
      last_ = now;
    }
  }
  void Done() { bar_.Set(to_); }

 private:
  ProgressBar& bar_;
  float from_, to_;
  long total_;
  long done_ = 0;
  std::chrono::steady_clock::time_point last_;
};

Plan MakePlan(const std::vector<db::TableInfo>& tmpl, const std::vector<db::TableInfo>& old,
              const Callbacks& cb) {
  Plan plan;
  // Template tables: matched old tables give their rows; missing tables and
  // columns come from the template.
  for (const db::TableInfo& t : tmpl) {
    TablePlan table{t.name, FindTableInfo(old, t.name), true, {}};
    if (!table.from) {
      ++plan.summary.tablesCreated;
    } else {
      for (const db::ColumnInfo& c : t.columns)
        if (table.from->ColumnIndex(c.name) < 0) ++plan.summary.columnsAdded;
    }
    plan.tables.push_back(std::move(table));
  }
  // Old tables and columns that the template lacks: kept unless the user
  // agrees to delete them.
  for (const db::TableInfo& o : old) {
    const db::TableInfo* t = FindTableInfo(tmpl, o.name);
    if (!t) {
      if (cb.deleteTable && cb.deleteTable(o.name))
        ++plan.summary.tablesDeleted;
      else
        plan.tables.push_back(TablePlan{o.name, &o, false, {}});
    } else {
      TablePlan* table = nullptr;
      for (TablePlan& p : plan.tables)
        if (p.from == &o) table = &p;
      for (const db::ColumnInfo& c : o.columns) {
        if (t->ColumnIndex(c.name) >= 0) continue;
        if (cb.deleteField && cb.deleteField(o.name, c.name))
          ++plan.summary.columnsDeleted;
        else
          table->keptColumns.push_back(&c);
      }
    }
  }
  return plan;
}

// The collation of a column of the old file, as SQLite reads it from the
// declaration, when it has a plain name ("NOCASE") other than the default
// BINARY; empty otherwise.
std::string KeptCollation(const db::ColumnInfo& c) {
  if (!IsPlainName(c.collation) || db::SameName(c.collation, "BINARY")) return "";
  return c.collation;
}

// The declaration of a column the user keeps: its type, collation and
// default as the old file declares them (each in its plain form, so the old
// file cannot put anything else into the statement), and NOT NULL where a
// default lets the column be added to a table.
std::string KeptColumnDeclaration(const db::ColumnInfo& c) {
  std::string declaration = db::QuoteName(c.name);
  const std::string type = SafeDeclaredType(c.declaredType);
  if (!type.empty()) declaration += " " + type;
  const std::string collation = KeptCollation(c);
  if (!collation.empty()) declaration += " COLLATE " + collation;
  const std::string def = SafeDefault(c.defaultValue);
  if (c.notNull && !def.empty() && !db::SameName(def, "NULL")) declaration += " NOT NULL";
  if (!def.empty()) declaration += " DEFAULT " + def;
  return declaration;
}

// The old file's indexes of a table that use a kept column, when the new
// table has all their columns and no index of that name: made again.
void CreateKeptIndexes(db::Connection& dst, db::Connection& oldConn, const TablePlan& t) {
  const db::TableInfo made = db::DescribeTable(dst, t.name);
  for (const db::IndexInfo& index : t.from->indexes) {
    if (index.primaryKey || index.name.rfind("sqlite_", 0) == 0) continue;
    bool usesKept = false, allThere = true;
    for (const std::string& column : index.columns) {
      if (made.ColumnIndex(column) < 0) allThere = false;
      for (const db::ColumnInfo* kept : t.keptColumns)
        if (db::SameName(kept->name, column)) usesKept = true;
    }
    bool exists = false;
    for (const db::IndexInfo& have : made.indexes)
      if (db::SameName(have.name, index.name)) exists = true;
    if (!usesKept || !allThere || exists) continue;
    for (const std::string& sql :
         SchemaStatements(oldConn, t.from->name, "index", db::Value(index.name)))
      dst.Execute(sql);
  }
}

void CreateTables(db::Connection& dst, db::Connection& tmplConn, db::Connection& oldConn,
                  const Plan& plan) {
  for (const TablePlan& t : plan.tables) {
    db::Connection& source = t.fromTemplate ? tmplConn : oldConn;
    for (const std::string& sql : SchemaStatements(source, t.name, "table")) dst.Execute(sql);
    for (const db::ColumnInfo* c : t.keptColumns)
      dst.Execute("ALTER TABLE " + db::QuoteName(t.name) + " ADD COLUMN " +
                  KeptColumnDeclaration(*c));
    for (const std::string& sql : SchemaStatements(source, t.name, "index")) dst.Execute(sql);
    if (t.from && !t.keptColumns.empty()) CreateKeptIndexes(dst, oldConn, t);
  }
}

struct Refusal {
  std::string table;
  long row;  // dbnum, else the row's place from 1
  std::string reason;
};

// Copies every row of the plan's tables, column by column by name. Rows that
// the new structure refuses are gathered, not written.
long CopyAllRows(db::Connection& dst, db::Connection& oldConn, const Plan& plan,
                 std::vector<Refusal>& refusals, RowProgress& progress) {
  long copied = 0;
  for (const TablePlan& t : plan.tables) {
    if (!t.from) continue;
    const db::TableInfo target = db::DescribeTable(dst, t.name);
    // Source column of each target column that receives values.
    std::vector<std::pair<int, int>> pairs;  // (old index, new index)
    for (std::size_t i = 0; i < t.from->columns.size(); ++i) {
      const int n = target.ColumnIndex(t.from->columns[i].name);
      if (n >= 0) pairs.emplace_back(static_cast<int>(i), n);
    }
    if (pairs.empty()) continue;
    std::string names, marks, select;
    for (const auto& [o, n] : pairs) {
      names += (names.empty() ? "" : ", ") + db::QuoteName(target.columns[n].name);
      marks += marks.empty() ? "?" : ", ?";
      select += (select.empty() ? "" : ", ") + db::QuoteName(t.from->columns[o].name);
    }
    const bool hasDbnum = t.from->ColumnIndex("dbnum") >= 0;
    db::Statement read(oldConn, "SELECT " + select + " FROM " + db::QuoteName(t.from->name) +
                                    (hasDbnum ? " ORDER BY [dbnum]" : ""));
    db::Statement insert(dst, "INSERT INTO " + db::QuoteName(t.name) + " (" + names +
                                  ") VALUES (" + marks + ")");
    long place = 0;
    while (read.Step()) {
      ++place;
      long rowId = place;
      std::string why;
      bool ok = true;
      for (std::size_t k = 0; k < pairs.size() && ok; ++k) {
        const db::Value v = read.ColumnValue(static_cast<int>(k));
        const db::ColumnInfo& col = target.columns[pairs[k].second];
        if (IsDbnum(col.name) && v.IsNumber()) rowId = static_cast<long>(v.AsInteger());
        std::string reason;
        std::optional<db::Value> converted = db::ConvertForField(v, col.type, reason);
        if (!converted) {
          why = "field '" + col.name + "', value '" + v.ToText() + "': " + reason;
          ok = false;
        } else {
          // A number a Single field can hold is copied as stored: rounding
          // it to 32 bits would change a value nobody asked to change.
          const bool asStored = col.type.type == db::adSingle && v.IsNumber();
          insert.Bind(static_cast<int>(k + 1), asStored ? v : *converted);
        }
      }
      if (ok) {
        try {
          insert.Execute();
          ++copied;
        } catch (const db::Error& e) {
          insert.Reset();
          why = db::UserMessage(e);
          ok = false;
        }
      }
      if (!ok) refusals.push_back(Refusal{t.name, rowId, why});
      insert.ClearBindings();
      progress.Row();
    }
  }
  progress.Done();
  return copied;
}

// Compiles, without running them, the statements that fire a trigger on the
// table or view: an insert, an update of every column and a delete. SQLite
// compiles the triggers a statement fires with it, so a trigger whose body
// names a table or field the file lacks makes this throw db::Error. A view
// without an INSTEAD OF trigger for a statement refuses that statement
// ("cannot modify ... because it is a view"): that one is passed over.
void CompileFiringStatements(db::Connection& dst, const std::string& table) {
  std::string set;
  {
    db::Statement columns(dst, "SELECT [name] FROM pragma_table_xinfo(?) WHERE [hidden] = 0");
    columns.Bind(1, table);
    while (columns.Step()) {
      const std::string c = db::QuoteName(columns.ColumnText(0));
      set += (set.empty() ? "" : ", ") + c + " = " + c;
    }
  }
  const std::string name = db::QuoteName(table);
  std::vector<std::string> statements = {"INSERT INTO " + name + " DEFAULT VALUES",
                                         "DELETE FROM " + name};
  if (!set.empty()) statements.push_back("UPDATE " + name + " SET " + set);
  for (const std::string& sql : statements) {
    try {
      db::Statement compiled(dst, sql);
    } catch (const db::Error& e) {
      if (e.message().rfind("cannot modify ", 0) != 0) throw;
    }
  }
}

// The old file's views and triggers, made again in the new file once its rows
// are in (so no trigger fires on the copy), in the order the old file made
// them. One is kept only when its statement still runs on the new file's
// tables: it is made; then a rename of a scratch table, which makes SQLite
// resolve every view and trigger of the file against its tables and fields,
// must succeed, and for a trigger the statements that fire it must compile.
// One that names a table or field the new file lacks is taken out again and
// named, with SQLite's reason, in the result. Only CREATE VIEW and CREATE
// TRIGGER statements are taken, one statement each.
std::vector<std::string> KeepViewsAndTriggers(db::Connection& dst, db::Connection& oldConn) {
  struct Object {
    std::string type, name, table, sql;
  };
  std::vector<Object> objects;
  {
    db::Statement st(oldConn,
                     "SELECT [type], [name], [tbl_name], [sql] FROM [sqlite_schema] WHERE [type] "
                     "IN ('view', 'trigger') AND [sql] IS NOT NULL ORDER BY [rowid]");
    while (st.Step())
      objects.push_back(
          {st.ColumnText(0), st.ColumnText(1), st.ColumnText(2), st.ColumnText(3)});
  }
  std::vector<std::string> notKept;
  if (objects.empty()) return notKept;
  // Scratch table names no object of the file uses.
  auto freeName = [&dst](const std::string& base) {
    std::string name = base;
    for (int n = 2; !dst.QueryValue("SELECT 1 FROM [sqlite_schema] WHERE [name] = ? COLLATE NOCASE",
                                    {db::Value(name)})
                         .IsNull();
         ++n)
      name = base + std::to_string(n);
    return name;
  };
  const std::string scratch = freeName("kelvo_check~"), renamed = freeName("kelvo_check~renamed");
  dst.Execute("PRAGMA legacy_alter_table = OFF");
  for (const Object& o : objects) {
    const std::string what = o.type + " '" + o.name + "'";
    if (!CreatesViewOrTrigger(o.sql)) {
      notKept.push_back(what + ": its statement cannot be read");
      continue;
    }
    dst.Execute("SAVEPOINT [kept_object]");
    try {
      dst.Execute(o.sql);
      dst.Execute("CREATE TABLE " + db::QuoteName(scratch) + " ([x])");
      dst.Execute("ALTER TABLE " + db::QuoteName(scratch) + " RENAME TO " + db::QuoteName(renamed));
      dst.Execute("DROP TABLE " + db::QuoteName(renamed));
      if (o.type == "trigger") CompileFiringStatements(dst, o.table);
      dst.Execute("RELEASE [kept_object]");
    } catch (const db::Error& e) {
      dst.Execute("ROLLBACK TO [kept_object]");
      dst.Execute("RELEASE [kept_object]");
      // "error in view v: no such column: x" says the object twice.
      std::string reason = e.message();
      const std::string own = "error in " + o.type + " " + o.name + ": ";
      if (reason.rfind(own, 0) == 0) reason.erase(0, own.size());
      notKept.push_back(what + ": " + reason);
    }
  }
  return notKept;
}

long CountRows(db::Connection& conn, const std::string& table) {
  return static_cast<long>(
      conn.QueryValue("SELECT COUNT(*) FROM " + db::QuoteName(table)).AsInteger());
}

void Verify(db::Connection& dst, db::Connection& oldConn, const std::vector<db::TableInfo>& tmpl,
            const Plan& plan) {
  const std::string check = dst.QueryValue("PRAGMA integrity_check").ToText();
  if (check != "ok")
    throw ConversionError(kErrOther, "The converted file failed its integrity check: " + check);
  const std::vector<db::TableInfo> made = UserTables(dst);
  for (const db::TableInfo& t : tmpl) {
    const db::TableInfo* m = FindTableInfo(made, t.name);
    for (const db::ColumnInfo& c : t.columns)
      if (!m || m->ColumnIndex(c.name) < 0)
        throw ConversionError(kErrOther, "The converted file lacks field '" + c.name +
                                             "' of table '" + t.name + "'.");
  }
  for (const TablePlan& t : plan.tables)
    if (t.from && CountRows(dst, t.name) != CountRows(oldConn, t.from->name))
      throw ConversionError(kErrOther, "The converted table '" + t.name +
                                           "' does not hold every row of the old file.");
}

// A file of another Kelvo kind than the template's (a weather file given
// the experiment template) would become a file holding the tables of both:
// refused, with what it is. Files of no known kind are converted as before.
void RefuseAnotherKind(const std::string& oldPath, const std::string& templatePath,
                       const std::vector<db::TableInfo>& tmpl,
                       const std::vector<db::TableInfo>& old) {
  const db::KelvoFileKind* kind = nullptr;
  for (const db::KelvoFileKind& k : db::kKelvoFileKinds)
    if (!kind && k.mainTable && FindTableInfo(tmpl, k.mainTable)) kind = &k;
  if (!kind || FindTableInfo(old, kind->mainTable)) return;
  const std::string holds = db::OtherKindsHeldText(
      *kind, [&old](const char* table) { return FindTableInfo(old, table) != nullptr; });
  if (holds.empty()) return;
  throw ConversionError(
      kErrBadInput,
      db::NotAKelvoFileText("File '" + oldPath + "'", kind->noun,
                            std::string("'") + kind->mainTable + "'") +
          holds + ".  It cannot be converted with the template '" + templatePath + "'.");
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
  return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

// A file that is there and is a regular file; otherwise says what stands
// there instead (a folder, a pipe, a device) or that nothing does.
void RequireFile(const std::string& path) {
  std::error_code ec;
  const bool there = !path.empty() && fs::exists(path, ec);
  // A path that cannot be followed (a link that leads back to itself, a
  // folder that may not be searched) names something, but no file.
  if (ec == std::errc::too_many_symbolic_link_levels)
    throw ConversionError(kErrFileAccess,
                          "'" + path + "' is a symbolic link that leads round in a loop to no file.");
  if (ec)
    throw ConversionError(kErrFileAccess, "'" + path + "' cannot be reached: " + ec.message() + ".");
  if (!there) throw ConversionError(kErrFileNotFound, "File not found: '" + path + "'.");
  const std::string notFile = db::NotARegularFileReason(path);
  if (!notFile.empty())
    throw ConversionError(kErrFileAccess, notFile + "  Only a database file can be converted.");
}

db::Connection OpenDatabase(const std::string& path, db::Connection::Mode mode) {
  try {
    db::Connection conn(path, mode);
    conn.QueryValue("SELECT COUNT(*) FROM [sqlite_schema]");
    return conn;
  } catch (const db::Error& e) {
    throw ConversionError(kErrFileAccess,
                          db::FailureText("'" + path + "' cannot be opened as a database", e));
  }
}

// Copies the old file, which the caller keeps locked against writers, to the
// backup path through a file beside it, so a failed copy leaves no half file.
void MakeBackup(const std::string& oldPath, const std::string& backupPath,
                const std::vector<std::string>& refused) {
  for (const std::string& other : refused)
    if (SameFile(backupPath, other))
      throw ConversionError(kErrBadInput, "The copy cannot replace '" + other +
                                              "', which the conversion reads or writes.");
  try {
    db::FileReplacement copy(backupPath);
    copy.CopyFrom(oldPath);
    copy.Commit();
  } catch (const db::ReplaceError& e) {
    // The copy is named once: with the reason alone where the failure has
    // one, as the failure says it where that begins with the copy's name
    // ("'...' cannot be written: the disk is full").
    const std::string copy = "'" + backupPath + "'";
    std::string text = e.what();
    if (!e.Reason().empty())
      text = copy + " cannot be written: " + e.Reason();
    else if (!text.starts_with(copy + " "))
      text = copy + " cannot be written: " + text;
    if (!text.ends_with('.')) text += '.';
    throw ConversionError(kErrFileAccess, "The copy " + text);
  }
}

}  // namespace

int ProgressStep(int templateTables) {
  if (templateTables <= 0)
    throw ConversionError(kErrBadInput, "The template holds no tables.");
  return static_cast<int>(std::nearbyint(85.0 / (2.0 * templateTables)));
}

std::string WorkPathOf(const std::string& oldPath) { return db::ReplacementWorkPathOf(oldPath); }

ConversionSummary RestructureFile(const ConversionOptions& options, const Callbacks& cb) {
  auto step = [&cb](Step s) {
    if (cb.onStep) cb.onStep(s);
  };
  ProgressBar bar(cb);
  bar.Set(1);
  try {
    step(Step::Check);
    RequireFile(options.oldPath);
    RequireFile(options.templatePath);
    if (SameFile(options.oldPath, options.templatePath))
      throw ConversionError(kErrBadInput, "The file to convert is the template itself: '" +
                                              options.oldPath + "'.");
    // The old file is held against every other connection from here until
    // it is replaced: a file another program or window has open, even idle,
    // is refused now, before anything is written. The new file is made
    // beside the old one and replaces it only whole; a work file a killed
    // conversion left is removed first, and the replacement removes its own
    // on any failure (never another program's: a refused one has none).
    std::optional<db::FileReplacement> replacement;
    try {
      replacement.emplace(options.oldPath);
    } catch (const db::ReplaceError& e) {
      throw ConversionError(e.InUse() ? kErrFileInUse : kErrFileAccess, e.what());
    }
    const std::string& work = replacement->WorkPath();
    std::optional<db::Connection> oldHold, tmplHold;
    oldHold.emplace(OpenDatabase(options.oldPath, db::Connection::Mode::ReadWrite));
    tmplHold.emplace(OpenDatabase(options.templatePath, db::Connection::Mode::ReadOnly));
    db::Connection& oldConn = *oldHold;
    db::Connection& tmplConn = *tmplHold;
    // Nobody writes the old file from here until it is replaced; reading it
    // first also rolls back a journal a crashed program left beside it.
    try {
      oldConn.Execute("BEGIN IMMEDIATE");
    } catch (const db::Error& e) {
      if (!e.InUse())
        throw ConversionError(kErrFileAccess,
                              db::FailureText("'" + options.oldPath + "' cannot be converted", e));
      throw ConversionError(kErrFileInUse, db::HeldByAnotherProgramText(options.oldPath));
    }
    const std::vector<db::TableInfo> tmpl = UserTables(tmplConn);
    const std::vector<db::TableInfo> old = UserTables(oldConn);
    RefuseAnotherKind(options.oldPath, options.templatePath, tmpl, old);

    if (!options.backupPath.empty()) {
      step(Step::Backup);
      MakeBackup(options.oldPath, options.backupPath,
                 {options.oldPath, options.templatePath, work});
    }

    bar.Set(10);
    // The bar ends where the plan's steps of each table would take it, and
    // moves there by the rows copied, where the time goes.
    const int templateTables = static_cast<int>(db::ReadCatalog(tmplConn).size());
    const float copied = std::min(99.0f, 10.0f + static_cast<float>(
                                                     2 * templateTables * ProgressStep(templateTables)));
    step(Step::Plan);
    Plan plan = MakePlan(tmpl, old, cb);

    step(Step::Create);
    // The new file is made under a work name the user never gave: a failure
    // of it (a full disk) is told of the user's file.
    try {
      db::Connection dst(work, db::Connection::Mode::Create);
      db::Transaction tx(dst);
      CreateTables(dst, tmplConn, oldConn, plan);

      step(Step::CopyRows);
      std::vector<Refusal> refusals;
      long total = 0;
      for (const TablePlan& t : plan.tables)
        if (t.from) total += CountRows(oldConn, t.from->name);
      RowProgress progress(bar, copied, total);
      plan.summary.rowsCopied = CopyAllRows(dst, oldConn, plan, refusals, progress);
      if (!refusals.empty()) {
        std::string text = std::to_string(refusals.size()) +
                           " row(s) of the old file cannot be stored in the new structure:";
        for (std::size_t i = 0; i < refusals.size() && i < 10; ++i)
          text += "\n  table '" + refusals[i].table + "', row " +
                  std::to_string(refusals[i].row) + ": " + refusals[i].reason;
        if (refusals.size() > 10) text += "\n  ...";
        throw ConversionError(kErrRowRefused, text);
      }
      plan.summary.notKept = KeepViewsAndTriggers(dst, oldConn);
      tx.Commit();

      step(Step::Verify);
      Verify(dst, oldConn, tmpl, plan);
    } catch (const db::Error& e) {
      if (e.file() != work) throw;
      throw ConversionError(kErrOther,
                            db::FailureText("The converted file of '" + options.oldPath +
                                                "' cannot be written",
                                            e.OfFile(options.oldPath)));
    }

    step(Step::Replace);
    oldConn.Execute("ROLLBACK");
    oldHold.reset();  // closed: the replacement locks the old file again for the rename
    tmplHold.reset();
    try {
      replacement->Commit();
    } catch (const db::ReplaceError& e) {
      if (e.InUse()) throw ConversionError(kErrFileInUse, e.what());
      throw ConversionError(kErrFileAccess, std::string("The converted file cannot replace the old one: ") +
                                                e.what() + ".");
    }
    bar.Set(100);
    return plan.summary;
  } catch (const ConversionError&) {
    throw;
  } catch (const fs::filesystem_error& e) {
    throw ConversionError(kErrFileAccess, e.code().message() + ": '" + e.path1().string() + "'.");
  } catch (const std::exception& e) {
    throw ConversionError(kErrOther, db::FailureText("", e));
  }
}

}  // namespace kelvo::tabrix
