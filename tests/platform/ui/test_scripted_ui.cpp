// The scripted user interface answers with queued answers and records what
// was asked; without an installed interface the dialogs refuse to guess.
#include "platform/ui/ScriptedUi.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace kelvo::ui;

TEST(ScriptedUi, QueuedAnswersThenDefaults) {
  ScriptedUi ui;
  ui.answers.push_back(Answer::No);
  EXPECT_EQ(MsgBox("Delete?", Buttons::YesNo, Icon::Question), Answer::No);
  EXPECT_EQ(MsgBox("Again?", Buttons::YesNo, Icon::Question), Answer::Yes);  // first button
  EXPECT_EQ(MsgBox("Drive?", Buttons::RetryCancel, Icon::Exclamation), Answer::Retry);
  ASSERT_EQ(ui.messages.size(), 3u);
  EXPECT_EQ(ui.messages[0].text, "Delete?");
  EXPECT_EQ(ui.messages[0].icon, Icon::Question);

  ui.inputs.push_back(std::string("Title"));
  EXPECT_EQ(InputBox("Enter a title", "Experiment Title", "?"), "Title");
  EXPECT_EQ(InputBox("Enter a title"), std::nullopt);  // cancelled
  EXPECT_EQ(ui.inputPrompts.size(), 2u);

  EXPECT_EQ(SaveFileDialog({}), std::nullopt);
  ui.forms = {"Main", "Run Status"};
  EXPECT_EQ(FindForm("Run Status"), 1);
  EXPECT_EQ(FindForm("run status"), -1);
  {
    BusyPointer busy;
    EXPECT_TRUE(ui.busy);
  }
  EXPECT_FALSE(ui.busy);
  int pumped = 0;
  ui.onDoEvents = [&] { ++pumped; };
  DoEvents();
  EXPECT_EQ(pumped, 1);
}

TEST(ScriptedUi, NothingInstalled) {
  ASSERT_EQ(Installed(), nullptr);
  EXPECT_THROW(MsgBox("x"), std::logic_error);
  EXPECT_EQ(FindForm("x"), -1);
  DoEvents();  // a headless run pumps nothing
  WindowPlace p = CenterInMdi(1000, 800, 200, 100);
  EXPECT_EQ(p.left, 400);
  EXPECT_EQ(p.top, 350);
}
