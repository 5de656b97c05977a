// The data-help pane of the editor windows (see DataHelp.h).
#include "ui/common/DataHelp.h"

#include <QAbstractButton>
#include <QVBoxLayout>

#include "foundation/FieldAccess.h"
#include "foundation/Numeric.h"
#include "platform/db/Connection.h"
#include "platform/db/Failure.h"
#include "platform/ui/Ui.h"
#include "ui/common/WindowUtil.h"

namespace kelvo {

namespace {

// The file's row number (dbnum): kept by the program, never shown, edited or
// described, so the pane neither lists it nor adds it to the dictionary.
bool IsRowNumber(const QString& field) {
  return field.compare("dbnum", Qt::CaseInsensitive) == 0;
}

// Null gives an empty string, text passes unchanged and a number is formatted and trimmed; a value
// of another kind that has no number is shown as empty too.
QString TextOf(const db::Value& v) {
  if (v.IsNull()) return {};
  if (v.Kind() == db::ValueKind::Text) return QString::fromStdString(v.AsText());
  if (auto n = v.ToNumber()) return QString::fromStdString(Trim(Str(*n)));
  return {};
}

QLabel* Bordered(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setFrameShape(QFrame::Box);
  label->setWordWrap(true);
  return label;
}

}  // namespace

DataHelpPane::DataHelpPane(Kind kind, QWidget* parent) : QFrame(parent), kind_(kind) {
  setObjectName("PicHelp");
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::ToolTipBase);
  auto* layout = new QVBoxLayout(this);
  Label2 = new QLabel("---- Help ----", this);
  Label2->setAlignment(Qt::AlignCenter);
  QFont bold = Label2->font();
  bold.setBold(true);
  Label2->setFont(bold);
  layout->addWidget(Label2);
  layout->addWidget(new QLabel("Table:", this));
  lblTable = Bordered(this);
  lblTable->setObjectName("lblTable");
  layout->addWidget(lblTable);
  layout->addWidget(new QLabel("Field:", this));
  ListField = new QListWidget(this);
  ListField->setObjectName("ListField");
  // Sorting puts a new item at its alphabetical place, not at the end, so SelectHelpField finds an
  // added field by its text, never by a row number.
  ListField->setSortingEnabled(true);
  ListField->setFont(QFont("Monospace"));
  layout->addWidget(ListField, 2);
  // This label is in no layout: it only holds the name of the current field, which SelectHelpField
  // and Toggle read back.
  lblField = new QLabel(this);
  lblField->setObjectName("lblField");
  lblField->hide();
  layout->addWidget(new QLabel("Short:", this));
  lblShort = Bordered(this);
  layout->addWidget(lblShort);
  layout->addWidget(new QLabel("Units:", this));
  lblUnits = Bordered(this);
  layout->addWidget(lblUnits);
  layout->addWidget(new QLabel("Valid Values:", this));
  ListVal = new QListWidget(this);
  ListVal->setObjectName("ListVal");
  if (kind_ == Kind::Experiment) {
    ListVal->setDragEnabled(true);
    ListVal->setDragDropMode(QAbstractItemView::DragOnly);
  }
  layout->addWidget(ListVal, 1);
  layout->addWidget(new QLabel("Comments:", this));
  txtComments = new QTextEdit(this);
  txtComments->setReadOnly(true);
  layout->addWidget(txtComments, 1);
  DcDD = new qt::DataControl(this);
  // itemClicked comes from the mouse only, so code that selects a row must call ShowFieldHelp
  // itself.
  connect(ListField, &QListWidget::itemClicked, this, [this] { ShowFieldHelp(); });
  setFixedWidth(Px(3450));
  // An explicit hide keeps the pane from appearing together with its parent window; until Toggle
  // shows it, the label handlers return without a query.
  hide();
}

void DataHelpPane::Connect(const std::string& ddbPath) {
  // The path is kept besides the connection string because HasDictionaryRow and AddDictionaryRow
  // open connections of their own.
  ddbPath_ = ddbPath;
  DcDD->SetConnectionString(ConnectionText(ddbPath));
}

// The pane's queries share the one data control, so each takes the place of the last result: read
// what is needed from a record set before calling this again. On false there is no result to read.
bool DataHelpPane::Query(const std::string& sql, std::vector<db::Value> params) {
  try {
    DcDD->SetRecordSource(sql, std::move(params));
    DcDD->Refresh();
    return true;
  } catch (const std::exception& e) {
    // A damaged or missing dictionary: said once, the pane stays usable.
    if (!readFailureShown_) {
      // Set before the message, so another query failing while the box is open adds no second one.
      // It is never reset; later failures only return false.
      readFailureShown_ = true;
      ui::MsgBox(db::FailureText("The data dictionary could not be read", e),
                 ui::Buttons::OK, ui::Icon::Exclamation);
    }
    return false;
  }
}

// Call this before SetField: on a shown pane the handler empties lblField. On a hidden pane only
// the label changes, and Toggle fills the list later.
void DataHelpPane::SetTable(const QString& table) {
  lblTable->setText(table);
  lblTable_Change();
}

void DataHelpPane::SetField(const QString& field) {
  lblField->setText(field);
  SelectHelpField();
}

void DataHelpPane::Toggle(QAbstractButton* toggle) {
  if (PaneShown()) {
    hide();
    if (toggle) toggle->setText("&Show data help");
  } else {
    // The pane must be shown before the handlers run, since they do nothing while it is hidden.
    show();
    if (toggle) toggle->setText("&Hide data help");
    if (kind_ == Kind::Experiment) {
      lblTable_Change();
    } else {
      // Refilled every time it is shown, on the field under the grid cursor
      // (which may have moved while the pane was hidden).
      const QString field = lblField->text();
      // This call clears lblField, which is why the field was copied first and is set again
      // afterwards.
      lblTable_Change();
      if (!field.isEmpty()) SetField(field);
    }
  }
}

void DataHelpPane::FillFieldList() {
  ListField->clear();
  if (Query("SELECT * FROM [Data_Dictionary] WHERE [Table] = ?",
            {lblTable->text().toStdString()})) {
    db::Recordset& rs = DcDD->Recordset();
    const int field = rs.FindField("Field");
    for (long r = 0; r < rs.RecordCount(); ++r)
      if (!rs.ValueAt(r, field).IsNull() && !IsRowNumber(TextOf(rs.ValueAt(r, field))))
        ListField->addItem(TextOf(rs.ValueAt(r, field)));
  }
  // The placeholder also appears when the query failed. The editor kind's list stays empty
  // instead.
  if (ListField->count() == 0 && kind_ == Kind::Experiment) ListField->addItem(kNoInformation);
}

void DataHelpPane::lblTable_Change() {
  if (!PaneShown()) return;
  ui::BusyPointer busy;
  lblField->clear();
  lblShort->clear();
  lblUnits->clear();
  ListVal->clear();
  FillFieldList();
}

// Uses a read-only connection of its own, so the result held by DcDD stays intact. Names are
// trimmed by the same rule as in AddDictionaryRow; otherwise a row stored as "PH" would be missed
// when looked up as " PH" and inserted twice.
bool DataHelpPane::HasDictionaryRow(const QString& table, const QString& field) {
  auto clean = [this](const QString& s) { return (trimNames_ ? s.trimmed() : s).toStdString(); };
  try {
    db::Connection conn(ConnectionText(ddbPath_), db::Connection::Mode::ReadOnly);
    return conn.QueryValue("SELECT COUNT(*) FROM [Data_Dictionary] WHERE [Table] = ? AND "
                           "[Field] = ?",
                           {clean(table), clean(field)})
               .AsInteger() > 0;
  } catch (const std::exception&) {
    return false;  // the insert that follows reports the damaged dictionary
  }
}

// With withUnits the row also gets the short name and empty units; without it shortName is
// ignored. True means the row was written, and only then may a caller list the field.
bool DataHelpPane::AddDictionaryRow(const QString& table, const QString& field,
                                    const QString& shortName, bool withUnits) {
  auto clean = [this](const QString& s) { return (trimNames_ ? s.trimmed() : s).toStdString(); };
  try {
    db::Connection conn(ConnectionText(ddbPath_));
    if (withUnits)
      conn.Execute("INSERT INTO [Data_Dictionary] ([Table], [Field], [Short], [Units]) "
                   "VALUES (?, ?, ?, ?)",
                   {clean(table), clean(field), clean(shortName), std::string()});
    else
      conn.Execute("INSERT INTO [Data_Dictionary] ([Table], [Field]) VALUES (?, ?)",
                   {clean(table), clean(field)});
  } catch (const std::exception& e) {
    // A read-only or damaged dictionary: one message, the pane goes on without the row.
    if (!writeFailureShown_) {
      // Kept apart from the read flag, so an earlier read failure does not silence the first write
      // failure.
      writeFailureShown_ = true;
      ui::MsgBox(db::FailureText("The data dictionary could not be updated for field '" +
                                     field.toStdString() + "'",
                                 e),
                 ui::Buttons::OK, ui::Icon::Exclamation);
    }
    return false;
  }
  ui::MsgBox("Data dictionary updated for field '" + field.toStdString() + "'", ui::Buttons::OK,
             ui::Icon::Information);
  return true;
}

// Tries the list as it stands, then the dictionary, and inserts a row only when both lack the
// field.
void DataHelpPane::SelectHelpField() {
  const QString field = lblField->text();
  if (field.isEmpty() || IsRowNumber(field) || !PaneShown()) return;
  auto select = [&]() {
    for (int i = 0; i < ListField->count(); ++i) {
      if (ListField->item(i)->text().compare(field, Qt::CaseInsensitive) == 0) {
        // With the list's default single selection this also selects the item, which ShowFieldHelp
        // requires. The help is then looked up by the listed spelling: "ph" finds the item "PH"
        // and queries "PH".
        ListField->setCurrentRow(i);
        ShowFieldHelp();
        return true;
      }
    }
    return false;
  };
  if (select()) return;
  // A field without a table is never added: the row could not be found again.
  if (lblTable->text().isEmpty()) return;
  // A row the list does not show yet (written meanwhile, or differing in
  // blanks or letter case) is shown, never added a second time.
  if (HasDictionaryRow(lblTable->text(), field)) {
    FillFieldList();
    if (select()) return;
    // Reached when the dictionary matches but the list text does not: with trimming on, " PH"
    // finds the row "PH" yet equals no item, so it is listed as given.
    ListField->addItem(field);
    select();
    return;
  }
  if (!AddDictionaryRow(lblTable->text(), field, field, true)) return;
  const auto placeholder = ListField->findItems(kNoInformation, Qt::MatchExactly);
  // Deleting an item also takes it out of its list widget; the placeholder would be wrong beside a
  // real field.
  for (auto* item : placeholder) delete item;
  ListField->addItem(field);
  select();
}

// Clears the old help first, so every early return leaves the fields blank rather than showing
// another field's text.
void DataHelpPane::ShowFieldHelp() {
  lblShort->clear();
  lblUnits->clear();
  ListVal->clear();
  txtComments->clear();
  QListWidgetItem* item = ListField->currentItem();
  // The current item can be unselected, for instance after a Ctrl-click on it; no help is shown
  // then.
  if (!item || !item->isSelected()) return;
  const QString field = item->text();
  if (kind_ == Kind::Experiment && field == kNoInformation) return;
  ui::BusyPointer busy;
  if (!Query("SELECT * FROM [Data_Dictionary] WHERE [Table] = ? AND [Field] = ?",
             {lblTable->text().toStdString(), field.toStdString()}))
    return;
  db::Recordset& rs = DcDD->Recordset();
  if (rs.RecordCount() > 0) {
    lblShort->setText(TextOf(rs.ValueAt(0, rs.FindField("Short"))));
    lblUnits->setText(TextOf(rs.ValueAt(0, rs.FindField("Units"))));
    txtComments->setPlainText(TextOf(rs.ValueAt(0, rs.FindField("Comments"))));
    // Choices are looked up by field name alone, so tables with a field of the same name share
    // them. This query replaces the dictionary row, whose texts are already in the labels.
    if (Query("SELECT * FROM [Data_Field_Choices] WHERE [Field] = ? ORDER BY [ValueStr]",
              {field.toStdString()})) {
      db::Recordset& ch = DcDD->Recordset();
      const int v = ch.FindField("ValueStr"), d = ch.FindField("Desc");
      // A value "A" described as "Sandy" is listed as "A = Sandy"; in the experiment kind that
      // entry can be dragged.
      for (long r = 0; r < ch.RecordCount(); ++r)
        ListVal->addItem(TextOf(ch.ValueAt(r, v)) + " = " + TextOf(ch.ValueAt(r, d)));
    }
    return;
  }
  txtComments->setPlainText(kNoInformation);
  // The exact query found nothing, so the looser lookup runs before an insert to avoid a near
  // duplicate. The experiment kind adds no row from here, only through SelectHelpField.
  if (kind_ == Kind::Editor && !lblTable->text().isEmpty() &&
      !HasDictionaryRow(lblTable->text(), field))
    AddDictionaryRow(lblTable->text(), field, QString(), false);
}

}  // namespace kelvo
