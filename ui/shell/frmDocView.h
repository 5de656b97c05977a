// The document viewer frmDocView: shows a rich-text document read-only (the
// help document KELVO.rtf and the model documentation ModelDoc.Rtf), lists
// the bracketed topics of the document, finds text with wrap-around, moves to
// the top or bottom, prints, and names its file. Also the help lookup that
// ShowHelpTopic reaches.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <string>
#include <vector>

#include "platform/qt/RichTextBox.h"

namespace kelvo {

// The topics of a document's plain text: every text between a "[" and the
// next "]" (searched from two characters after the "["), trimmed, in sorted
// order with duplicates kept.
QStringList DocumentTopics(const QString& text);

class frmDocView : public QWidget {
  Q_OBJECT

 public:
  explicit frmDocView(QWidget* parent = nullptr);

  QWidget* PicTop;
  QPushButton *CmdClose, *cmdTop, *cmdBottom, *cmdPrint, *cmdFileInfo, *cmdFind;
  QLineEdit* txtFind;
  qt::RichTextBox* RTBox1;
  QWidget* PicBot;
  QComboBox* cboTopic;
  // Hidden holders: the document's path (setting it loads the document) and
  // the position of the last find result (-1 after a failed search).
  QString LblFileName() const { return fileName_; }
  void SetLblFileName(const QString& path);
  QString lblStartPnt = "0";

 public slots:
  void cmdFind_Click();
  void cmdBottom_Click();
  void Form_Resize();

 public:
  void GoToTopic(const QString& topic);
  void GoToDocumentTop();
  void ShowDocumentFileInfo();
  void PrintDocument();
  void CloseDocument();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void LoadDocument();

  QString fileName_;
};

// Opens a new viewer captioned caption on the document at path (a child of
// the main window when there is one) and shows it.
frmDocView* OpenDocumentViewer(const std::string& caption, const std::string& path);

// Shows a text file such as a report in a viewer captioned with the file's
// name: the open viewer of that caption reloads it, else a new one opens.
frmDocView* ShowTextDocument(const std::string& path);

// The help window "Help" on the help document: found, restored when
// minimised, or opened. A missing help document is a message and no window.
frmDocView* ShowHelpWindow(const std::string& helpFile);

// Shows the help window at a topic: the search starts at the top of the
// document after the caret went to its end, so the topic scrolls to the top.
void ShowHelpTopicIn(const std::string& helpFile, const std::string& topic);

}  // namespace kelvo
