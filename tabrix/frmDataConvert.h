// Tabrix's windows: the converter window, where the user names the file to
// convert and the template and starts the conversion, and the progress
// window the conversion shows while it works.
#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include <array>
#include <memory>
#include <string>

namespace kelvo::tabrix {

class frmProg : public QWidget {
  Q_OBJECT
 public:
  frmProg();
  // The bar and the percent label ("10%").
  void SetPercent(float value);

  QLabel* Label1;
  QLabel* lblperc;
  QProgressBar* Pgb1;
};

class frmDataConvert : public QWidget {
  Q_OBJECT
 public:
  // programFolder: where the default template lies (Tabrix's own folder).
  explicit frmDataConvert(std::string programFolder);
  ~frmDataConvert() override;

  // Nothing calls it; kept as the window's public method.
  void adover() {}

  QLabel* Label2;
  QLabel* lblConvert;
  QPushButton* CmdLoc;
  std::array<QRadioButton*, 2> OptSave;
  QLabel* lblTemp;
  QLabel* lblCap;
  QPushButton* CmdGet;
  QPushButton* CmdGo;
  QPushButton* CmdExit;

  // The progress window while a conversion runs, else null.
  frmProg* ProgressWindow() const { return progress_.get(); }

 protected:
  // Escape is the Exit button.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void InitConverterWindow();
  void SelectOldDatabase();
  void SelectTemplateDatabase();
  void RestructureDatabase();
  void ExitConverter();

  std::string programFolder_;
  std::unique_ptr<frmProg> progress_;
};

}  // namespace kelvo::tabrix
