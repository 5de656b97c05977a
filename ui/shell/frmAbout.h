// The about box frmAbout: the program's name and version, shown modal from
// Help > About and placed over the main window.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace kelvo {

// The program's version as the about box and the open-file window show it.
inline constexpr const char* kVersionText = "Version 1.0";

class frmAbout : public QDialog {
  Q_OBJECT
 public:
  explicit frmAbout(QWidget* parent = nullptr);
  QLabel *lblTitle, *lblVersion, *Label1_0;
  QPushButton* cmdOK;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void PlaceAboutBox();
};

}  // namespace kelvo
