// The web links with real handler processes in place of xdg-open: one that fails (false) brings
// up the box once it has ended, one that succeeds (true) shows nothing; the window thread goes on
// meanwhile.
#include <gtest/gtest.h>

#include <string>

#include "games/hall/app/web_link_watch.h"
#include "games/hall/ui/message_dialog.h"
#include "platform/process.h"
#include "skinui/control.h"
#include "skinui/paint_manager.h"
#include "skinui/test_driver.h"

namespace hall {
namespace {

using skinui::TestDriver;

constexpr char kUrl[] = "https://home.example/";

TEST(WebLinkWatchProcessTest, AHandlerThatFailsBringsUpTheBoxOneThatSucceedsDoesNot) {
  skinui::CPaintManagerUI::SetResourcePath(HALL_PROGRAM_FOLDER);
  TestDriver driver;
  struct Case {
    const char* handler;
    bool box;
  } cases[] = {{"/bin/false", true}, {"/bin/true", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handler);
    WebLinkWatch watch(platform::SystemProcessLauncher(), {"/no/such/xdg-open", c.handler});
    int boxes = 0;
    std::string shown;
    TestDriver::AnswerNextModal([&](skinui::WindowImplBase& box) {
      ++boxes;
      shown = std::string(TestDriver::Find(box, "detail")->GetText());
      box.Close(IDOK);
    });
    ASSERT_TRUE(watch.Open(kUrl));
    ASSERT_TRUE(driver.RunUntil([&] { return watch.watched() == 0; }));
    driver.RunUntilIdle();
    EXPECT_EQ(boxes, c.box ? 1 : 0);
    if (c.box) {
      EXPECT_EQ(shown, kUrl);
    } else {
      ShowMessageDialog(1, "", "", "", "");  // takes the answer left unused
      EXPECT_EQ(boxes, 1);
    }
  }
}

}  // namespace
}  // namespace hall
