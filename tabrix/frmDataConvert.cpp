// The converter and progress windows of Tabrix.
#include "tabrix/frmDataConvert.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <charconv>
#include <filesystem>

#include "platform/db/Catalog.h"
#include "platform/qt/QtText.h"
#include "platform/ui/Ui.h"
#include "tabrix/Restructure.h"

namespace kelvo::tabrix {

namespace fs = std::filesystem;

namespace {

using qt::Q;

// Builds the converter and progress windows and turns a press of Go into one call of
// RestructureFile. The two path labels hold the input: the Get File buttons write them and
// RestructureDatabase reads them back when Go is pressed. The conversion runs on the window's own
// thread and reports through callbacks, so SetPercent has to paint by hand while it works.
// progress_ owns the progress window and is emptied before a result is shown.
const char* kFilter = "Database Files (*.*db) |*.*db|All Files (*.*)|*.*";

// The folder of a path shown in a label, up to and including its last
// separator; empty when it has none (the initial blank label).
std::string FolderOf(const QString& labelText) {
  const std::string path = labelText.toStdString();
  // Keeps the separator, so "/data/old.Xdb" gives "/data/" and "old.Xdb" gives an empty text.
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The template beside the program: "Template.xdb" found without regard to
// letter case, so the generated "Template.Xdb" is found too.
std::string DefaultTemplate(const std::string& folder) {
  // With the error code passed in, a folder that cannot be opened gives an empty iteration instead
  // of an exception, and the search falls through to the path built below.
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
    if (db::SameName(e.path().filename().string(), "Template.xdb")) return e.path().string();
  // This path need not exist; a missing template is reported as a ConversionError once Go is
  // pressed.
  return (fs::path(folder) / "Template.xdb").string();
}

QLabel* BorderedLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setFrameStyle(QFrame::Box | QFrame::Plain);
  label->setMinimumWidth(420);
  label->setMinimumHeight(25);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

// A path label also shows the whole path as its tip, for paths longer than
// the label.
void SetPath(QLabel* label, const std::string& path) {
  label->setText(Q(path));
  label->setToolTip(Q(path));
}

std::string PercentText(float value) {
  char buf[32];
  // The shortest text that reads back as the same float: 10 gives "10%" and 2.5 gives "2.5%".
  // to_chars writes no terminating zero, so the string is cut at end; if it fails, only "%" is
  // shown.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, ec == std::errc() ? end : buf) + "%";
}

}  // namespace

frmProg::frmProg() {
  setObjectName("frmProg");
  setWindowTitle("Conversion Progress");
  Label1 = new QLabel("Database Conversion is in Progress", this);
  QFont font("Times New Roman", 18);
  font.setBold(true);
  Label1->setFont(font);
  Label1->setAlignment(Qt::AlignCenter);
  lblperc = new QLabel("%", this);
  lblperc->setObjectName("lblperc");
  lblperc->setAlignment(Qt::AlignCenter);
  Pgb1 = new QProgressBar(this);
  Pgb1->setObjectName("Pgb1");
  Pgb1->setRange(0, 100);
  // The bar's own text is off because lblperc shows the percentage.
  Pgb1->setTextVisible(false);
  Pgb1->setMinimumWidth(400);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 24);
  layout->addWidget(Label1);
  layout->addWidget(lblperc);
  layout->addWidget(Pgb1);
}

void frmProg::SetPercent(float value) {
  // The cast drops the fraction, so at 42.5 the bar stands at 42 while the label reads 42.5%.
  // QProgressBar ignores a value outside its range of 0 to 100.
  Pgb1->setValue(static_cast<int>(value));
  lblperc->setText(Q(PercentText(value)));
  // Draws at once; update() would only queue a paint for an event loop that the conversion is
  // holding up.
  repaint();
  // The conversion runs on this thread: letting the window system's paint
  // and move requests through keeps the windows painting meanwhile.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

frmDataConvert::frmDataConvert(std::string programFolder)
    : programFolder_(std::move(programFolder)) {
  setObjectName("frmDataConvert");
  setWindowTitle("Database Conversion Utility");
  Label2 = new QLabel("Name of old database file to convert:", this);
  lblConvert = BorderedLabel(this);
  lblConvert->setObjectName("lblConvert");
  // A single blank stands for no file chosen; RestructureDatabase trims it to an empty path.
  lblConvert->setText(" ");
  CmdLoc = new QPushButton("Get File", this);
  CmdLoc->setObjectName("CmdLoc");
  OptSave[0] = new QRadioButton("Delete Old Database", this);
  OptSave[0]->setObjectName("OptSave0");
  OptSave[1] = new QRadioButton("Rename Old Database", this);
  OptSave[1]->setObjectName("OptSave1");
  auto* group = new QButtonGroup(this);
  group->addButton(OptSave[0], 0);
  group->addButton(OptSave[1], 1);
  // The starting choice leaves backupPath empty, so no copy of the old file is made.
  OptSave[0]->setChecked(true);
  lblTemp = new QLabel("Name of file containing the new format/structure", this);
  lblCap = BorderedLabel(this);
  lblCap->setObjectName("lblCap");
  CmdGet = new QPushButton("Get File", this);
  CmdGet->setObjectName("CmdGet");
  // The ampersand makes the next letter the button's Alt shortcut: Alt+G here and Alt+X for Exit.
  CmdGo = new QPushButton("&Go!", this);
  CmdGo->setObjectName("CmdGo");
  CmdExit = new QPushButton("E&xit", this);
  CmdExit->setObjectName("CmdExit");

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(8, 8, 8, 8);
  grid->addWidget(Label2, 0, 0, 1, 2);
  grid->addWidget(lblConvert, 1, 0);
  grid->addWidget(CmdLoc, 1, 1);
  // Created without a parent; addLayout below hands it to the grid, which then owns it.
  auto* options = new QHBoxLayout;
  options->addWidget(OptSave[0]);
  options->addWidget(OptSave[1]);
  options->addStretch();
  grid->addLayout(options, 2, 0, 1, 2);
  grid->addWidget(lblTemp, 3, 0, 1, 2);
  grid->addWidget(lblCap, 4, 0);
  grid->addWidget(CmdGet, 4, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(CmdGo);
  buttons->addWidget(CmdExit);
  buttons->addStretch();
  // Row 5 holds no widget and only keeps a gap above the Go and Exit buttons.
  grid->setRowMinimumHeight(5, 16);
  grid->addLayout(buttons, 6, 0, 1, 2);
  // Extra width goes to the path labels, while the Get File buttons keep their size.
  grid->setColumnStretch(0, 1);

  connect(CmdLoc, &QPushButton::clicked, this, &frmDataConvert::SelectOldDatabase);
  connect(CmdGet, &QPushButton::clicked, this, &frmDataConvert::SelectTemplateDatabase);
  connect(CmdGo, &QPushButton::clicked, this, &frmDataConvert::RestructureDatabase);
  connect(CmdExit, &QPushButton::clicked, this, &frmDataConvert::ExitConverter);
  // Comes after the widgets are made, since it writes the default template's path into lblCap.
  InitConverterWindow();
}

frmDataConvert::~frmDataConvert() = default;

void frmDataConvert::InitConverterWindow() { SetPath(lblCap, DefaultTemplate(programFolder_)); }

void frmDataConvert::SelectOldDatabase() {
  ui::FileDialogOptions options;
  options.title = "Select Database to change";
  options.filter = kFilter;
  // The dialog opens in the folder of the template, the other file of the pair.
  const std::string folder = FolderOf(lblCap->text());
  options.initialDir = lblCap->text().isEmpty() ? programFolder_ : folder;
  if (std::optional<std::string> file = ui::OpenFileDialog(options))
    SetPath(lblConvert, *file);
}

void frmDataConvert::SelectTemplateDatabase() {
  ui::FileDialogOptions options;
  options.title = "Select Database to Copy";
  options.filter = kFilter;
  options.initialDir = lblConvert->text().isEmpty() ? programFolder_ : FolderOf(lblConvert->text());
  if (std::optional<std::string> file = ui::OpenFileDialog(options)) SetPath(lblCap, *file);
}

void frmDataConvert::RestructureDatabase() {
  ConversionOptions options;
  options.oldPath = lblConvert->text().trimmed().toStdString();
  options.templatePath = lblCap->text().trimmed().toStdString();
  // Only the old file's path is checked here; problems with either file itself come back from
  // RestructureFile as a ConversionError.
  if (options.oldPath.empty()) {
    ui::MsgBox("Choose the database file to convert first: press Get File beside its name.",
               ui::Buttons::OK, ui::Icon::Information, "");
    return;
  }

  // The window has no Qt parent, so progress_ alone owns it and resetting the pointer destroys it.
  progress_ = std::make_unique<frmProg>();
  progress_->show();
  progress_->SetPercent(1);

  if (OptSave[1]->isChecked()) {
    ui::FileDialogOptions save;
    save.title = "Enter Name to Rename File";
    save.initialDir = FolderOf(Q(options.oldPath));
    save.overwritePrompt = true;
    std::optional<std::string> backup = ui::SaveFileDialog(save);
    if (!backup) {  // no copy wanted after all: nothing is done
      // RestructureFile has not been called yet, so leaving here touches no file.
      progress_.reset();
      return;
    }
    options.backupPath = *backup;
  }

  // Each question drops what the user kept unless answered Yes: No is the
  // default, so Enter keeps the table or field.
  Callbacks callbacks;
  callbacks.deleteTable = [](const std::string& table) {
    return ui::AskDelete("The Table " + table +
                             " was not found in the Database.  Would you like to delete the Table?",
                         ui::Buttons::YesNo, ui::Icon::None, "Delete Table?");
  };
  callbacks.deleteField = [](const std::string&, const std::string& column) {
    return ui::AskDelete("The Field " + column +
                             " was not found in the Database.  Would you like to delete it?",
                         ui::Buttons::YesNo, ui::Icon::None, "Delete Field?");
  };
  // Runs inside RestructureFile on this same thread, so this window outlives the callback.
  callbacks.progress = [this](float percent) {
    if (progress_) progress_->SetPercent(percent);
  };

  ConversionSummary summary;
  try {
    // Returns only when the conversion has ended; questions and progress arrive through the
    // callbacks during the call.
    summary = RestructureFile(options, callbacks);
  } catch (const ConversionError& e) {
    // The progress window goes first, so it does not stand beside the message.
    progress_.reset();
    // The error's own sentence, then the verdict in a paragraph of its own.
    std::string description = e.what();
    // Ends the description with exactly one full stop: number 70 with "File in use" is shown as
    // "70   File in use."
    if (!description.empty() && description.back() != '.') description += '.';
    ui::MsgBox(std::to_string(e.number()) + "   " + description +
                   "\n\nAn error has occurred.  Database not changed.",
               ui::Buttons::OK, ui::Icon::None, "");
    return;
  }
  progress_.reset();
  std::string done = "Database has been successfully converted.";
  // Views and triggers left out do not make the conversion a failure; they are listed under the
  // success message.
  if (!summary.notKept.empty()) {
    done += "\n\nThese views and triggers no longer run on the converted tables and were not "
            "kept:";
    for (const std::string& line : summary.notKept) done += "\n  " + line;
  }
  ui::MsgBox(done, ui::Buttons::OK, ui::Icon::None, "");
}

void frmDataConvert::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    // click() takes the same path as the mouse, so Escape and the Exit button both end in
    // ExitConverter.
    CmdExit->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

void frmDataConvert::ExitConverter() {
  progress_.reset();
  QApplication::closeAllWindows();
  // Makes app.exec() in main return, which ends the program.
  QCoreApplication::quit();
}

}  // namespace kelvo::tabrix
