// The batch's screen rules that need no window: when the editors a batch
// opened close, and the one box of the experiments lost files kept from
// running.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/shell/BatchScreenLogic.h"

namespace kelvo {
namespace {

using Ids = std::vector<std::string>;

// Four editors the batch opened: "1" passes its step, "2" is refused, "3" is
// touched by the user before its step is done, "4" is still at work. As the
// next step begins only "1" closes; at the end "4" closes (untouched) and
// "2" and "3" are switched on again for the user.
TEST(BatchEditorLives, OnlyAnUntouchedEditorWhoseStepPassedClosesAsTheNextBegins) {
  BatchEditorLives lives;
  for (const char* id : {"1", "2", "3", "4"}) lives.Opened(id);
  lives.Touched("3");
  EXPECT_TRUE(lives.Closes("1"));
  EXPECT_FALSE(lives.Closes("3"));
  EXPECT_FALSE(lives.Closes("9")) << "an editor the user had open is never the batch's";
  lives.Done("1", true);
  lives.Done("2", false);
  lives.Done("3", true);
  EXPECT_FALSE(lives.Closes("2")) << "a refused experiment's editor stays";
  EXPECT_EQ(lives.CloseNow(), Ids{"1"});
  EXPECT_EQ(lives.CloseNow(), Ids{}) << "an editor closes once";
  // Opened again for its run: a new life, closing after it.
  lives.Opened("1");
  EXPECT_TRUE(lives.Closes("1"));
  lives.Done("1", true);
  const auto [close, enable] = lives.End();
  EXPECT_EQ(close, (Ids{"1", "4"}));
  EXPECT_EQ(enable, (Ids{"2", "3"}));
  EXPECT_EQ(lives.Known(), Ids{});
}

TEST(LostRunFiles, TellsEachFileOnceWithTheExperimentsItKept) {
  LostRunFiles lost;
  EXPECT_TRUE(lost.Empty());
  lost.Add("weather file", "/d/A.Wdb", "First");
  lost.Add("soil file", "/d/S.Sdb", "");
  lost.Add("weather file", "/d/A.Wdb", "Third");
  EXPECT_EQ(lost.Text(),
            "The weather file '/d/A.Wdb' was moved or deleted during the run.  Not run, and "
            "keeping the results they had:\nFirst\nThird\n\nThe soil file '/d/S.Sdb' was moved or "
            "deleted during the run.  Not run, and keeping the results they had:\n(untitled)");
}

}  // namespace
}  // namespace kelvo
