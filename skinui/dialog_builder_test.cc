/*
 * Tests the skin builder and the paint manager's resources. Fonts, class defaults and attributes
 * in a skin must reach the built controls. Unknown classes go to the window's factories, or are
 * logged and skipped. A missing or broken skin still yields a window that can close, and a builder
 * can build again from its kept markup. Skin files are confined to the resource folder, and images
 * load from files or from memory. CapturedLog redirects UiLog for its lifetime, and PngHeader and
 * BmpHeader write just enough header bytes for an image's size to be read.
 */
#include "skinui/dialog_builder.h"

#include <gtest/gtest.h>

#include "platform/file_util.h"
#include "skinui/button.h"
#include "skinui/label.h"
#include "skinui/test_driver.h"
#include "skinui/test_window.h"
#include "skinui/ui_log.h"
#include "testing/common/temp_folder.h"

namespace skinui {
namespace {

// Installs a log sink when constructed and removes it when destroyed, so it must outlive the code
// whose messages it collects. lines keeps every message in order.
class CapturedLog {
 public:
  CapturedLog() {
    SetUiLogSink([this](const std::string& l) { lines.push_back(l); });
  }
  ~CapturedLog() { SetUiLogSink(nullptr); }
  // True if any captured line contains s as a substring.
  bool Mentions(const std::string& s) const {
    for (const auto& l : lines) {
      if (l.find(s) != std::string::npos)
        return true;
    }
    return false;
  }
  std::vector<std::string> lines;
};

// A control with its own class name, so the test can tell a factory-made control from a built-in
// one.
class HallThing : public CControlUI {
 public:
  const char* GetClass() const override { return "HallThingUI"; }
};

TEST(SkinuiDialogBuilder, AttributesOfTheSkinReachTheControls) {
  SkinTestWindow w(
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
      "<Window size=\"320,240\">"
      "<Font id=\"0\" name=\"微软雅黑\" size=\"14\" bold=\"true\" default=\"true\"/>"
      "<Font id=\"9\" name=\"宋体\" size=\"12\"/>"
      "<Default name=\"Button\" value=\"textcolor=&quot;#FF112233&quot; height=&quot;25&quot;\"/>"
      "<VerticalLayout bkcolor=\"#FF000000\">"
      "<Label name=\"title\" text=\"请确定 &amp; 继续\" font=\"9\" textcolor=\"#00FF00\" "
      "textpadding=\"1,2,3,4\" userdata=\"PlanList\" visible=\"true\"/>"
      "<Button name=\"ok\" text=\"确定\" enabled=\"false\"/>"
      "<Button name=\"tall\" height=\"40\"/>"
      "<Option name=\"opt\" group=\"gametype\" selected=\"true\"/>"
      "</VerticalLayout></Window>");
  w.Create(nullptr, "t", 0, 0);
  CPaintManagerUI& pm = w.GetPaintManager();
  EXPECT_EQ(pm.GetInitSize().cx, 320);
  EXPECT_EQ(w.GetClientSize().cy, 240);
  EXPECT_EQ(pm.GetFont(9).name, "宋体");
  // Asking for id -1 gives the font marked default="true", whose size is 14.
  EXPECT_EQ(pm.GetFont(-1).size, 14);
  EXPECT_TRUE(pm.GetFont(42).bold);  // unknown id: the default font
  auto* title = static_cast<CLabelUI*>(pm.FindControl("title"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->GetText(), "请确定 & 继续");
  EXPECT_EQ(title->GetFont(), 9);
  // "#00FF00" gives no alpha part and is read back as 0xFF00FF00, fully opaque.
  EXPECT_EQ(title->GetTextColor(), 0xFF00FF00u);
  EXPECT_EQ(title->GetTextPadding(), (RECT{1, 2, 3, 4}));
  EXPECT_EQ(title->GetUserData(), "PlanList");
  auto* ok = static_cast<CButtonUI*>(pm.FindControl("ok"));
  EXPECT_FALSE(ok->IsEnabled());
  EXPECT_EQ(ok->GetTextColor(), 0xFF112233u);  // from the class default
  EXPECT_EQ(ok->GetFixedHeight(), 25);
  EXPECT_EQ(pm.FindControl("tall")->GetFixedHeight(), 40);  // own attribute after the default
  auto* opt = static_cast<COptionUI*>(pm.FindControl("opt"));
  EXPECT_TRUE(opt->IsSelected());
  // The selected option is registered under its group's name.
  ASSERT_NE(pm.GetOptionGroup("gametype"), nullptr);
  EXPECT_EQ(pm.GetOptionGroup("gametype")->size(), 1u);
}

TEST(SkinuiDialogBuilder, UnknownClassesGoToTheCallbackOrAreReportedAndSkipped) {
  CapturedLog log;
  SkinTestWindow w(
      "<VerticalLayout>"
      "<PlanList name=\"mine\"/>"
      "<Mystery name=\"lost\"><Button name=\"inside_lost\"/></Mystery>"
      "<Button name=\"after\"/>"
      "</VerticalLayout>");
  // The window's factory map supplies PlanList, a class the builder itself does not know.
  w.factories["PlanList"] = [] { return new HallThing; };
  w.Create(nullptr, "t", 0, 0, 0, 0, 100, 100);
  CPaintManagerUI& pm = w.GetPaintManager();
  ASSERT_NE(pm.FindControl("mine"), nullptr);
  EXPECT_STREQ(pm.FindControl("mine")->GetClass(), "HallThingUI");
  // Mystery is dropped along with its Button child, while the sibling after it still builds.
  EXPECT_EQ(pm.FindControl("lost"), nullptr);
  EXPECT_EQ(pm.FindControl("inside_lost"), nullptr);
  EXPECT_NE(pm.FindControl("after"), nullptr);
  EXPECT_TRUE(log.Mentions("Mystery"));
  // Looking up a control the skin lacks is reported and gives null.
  EXPECT_EQ(w.FindControl("closebtn"), nullptr);
  EXPECT_TRUE(log.Mentions("closebtn"));
}

TEST(SkinuiDialogBuilder, MissingOrDamagedSkinStillGivesAWindowThatCanClose) {
  CapturedLog log;
  // The three skins are a missing file, truncated markup and a Window with no control child. Each
  // must still give a root, and a window whose Close(3) becomes ShowModal's result.
  for (const char* skin : {"no_such_skin.xml", "<VerticalLayout><Button", "<Window/>"}) {
    SkinTestWindow w(skin);
    ASSERT_NE(w.Create(nullptr, "t", 0, 0, 0, 0, 50, 50), nullptr) << skin;
    EXPECT_NE(w.GetPaintManager().GetRoot(), nullptr);
    w.Close(3);
    EXPECT_EQ(w.ShowModal(), 3u);
  }
  EXPECT_FALSE(log.lines.empty());
}

TEST(SkinuiDialogBuilder, RowSkinsBuildAgainFromTheKeptMarkupIntoAParent) {
  CPaintManagerUI pm;
  CVerticalLayoutUI list;
  CDialogBuilder builder;
  const std::string row =
      "<ListContainerElement height=\"32\"><Label name=\"title\"/>"
      "<Button name=\"bt_signup\"/></ListContainerElement>";
  CControlUI* first = builder.Create(row, nullptr, &pm, &list);
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(builder.GetMarkup()->IsValid());
  // With no markup argument, Create reuses what the first call loaded and adds a second, separate
  // row to the same parent.
  CControlUI* second = builder.Create(nullptr, &pm, &list);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(second->GetFixedHeight(), 32);
  EXPECT_NE(pm.FindSubControlByName(second, "bt_signup"), nullptr);
  EXPECT_NE(pm.FindSubControlByName(second, "bt_signup"),
            pm.FindSubControlByName(first, "bt_signup"));
  // A builder that never loaded anything has invalid markup and builds nothing.
  CDialogBuilder empty;
  EXPECT_FALSE(empty.GetMarkup()->IsValid());
  EXPECT_EQ(empty.Create(nullptr, &pm), nullptr);
}

TEST(SkinuiDialogBuilder, SkinFilesAreReadFromTheResourceFolderOnly) {
  const testing_common::TempFolder folder("skinui_skin_files");
  const std::string row = "<Label name=\"row\"/>";
  ASSERT_TRUE(platform::MakeDirectories(folder.Sub("skin/rows")));
  ASSERT_TRUE(platform::WriteFileAtomic(folder.Sub("skin/rows/row.xml"), row));
  ASSERT_TRUE(platform::WriteFileAtomic(folder.Sub("outside.xml"), row));
  CPaintManagerUI pm;
  pm.SetResourceFolder(folder.Sub("skin"));
  CapturedLog log;
  // Relative names resolve under the skin folder, and backslashes are accepted as separators.
  // Names that climb out with "..", even when written with backslashes, are refused, but an
  // absolute path from the caller is allowed.
  const struct {
    std::string name;
    bool built;
  } cases[] = {
      {"rows/row.xml", true},
      {"rows\\row.xml", true},
      {folder.Sub("outside.xml"), true},  // a caller's own absolute path
      {"../outside.xml", false},
      {"rows\\..\\..\\outside.xml", false},
  };
  for (const auto& c : cases) {
    // A fresh list and builder for each case keep one case's result from affecting the next.
    CVerticalLayoutUI list;
    CDialogBuilder builder;
    EXPECT_EQ(builder.Create(c.name, nullptr, &pm, &list) != nullptr, c.built) << c.name;
  }
}

// Writes the fixed leading bytes, then width and height as four bytes each, most significant byte
// first, then five zero bytes. PngHeader(20, 10) writes 00 00 00 14 followed by 00 00 00 0A.
std::string PngHeader(uint32_t w, uint32_t h) {
  std::string b("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (uint32_t v : {w, h}) {
    for (int s = 24; s >= 0; s -= 8)
      b.push_back(static_cast<char>((v >> s) & 0xFF));
  }
  b.append(5, '\0');
  return b;
}

// Writes "BM" and 16 zero bytes, then width and height as four bytes each, least significant byte
// first, then 28 zero bytes. A height of -48 is written as D0 FF FF FF.
std::string BmpHeader(int32_t w, int32_t h) {
  std::string b = "BM";
  b.append(16, '\0');
  for (int32_t v : {w, h}) {
    for (int s = 0; s < 32; s += 8)
      b.push_back(static_cast<char>((static_cast<uint32_t>(v) >> s) & 0xFF));
  }
  b.append(28, '\0');
  return b;
}

TEST(SkinuiDialogBuilder, ImagesComeFromSkinFilesOrFromMemory) {
  const testing_common::TempFolder folder("skinui_images");
  const std::string& dir = folder.path();
  ASSERT_FALSE(dir.empty());
  ASSERT_TRUE(platform::MakeDirectories(dir + "/face"));
  // The face image is written with a height of -48 and is expected back with a height of 48.
  ASSERT_TRUE(platform::WriteFileAtomic(dir + "/face/k005.bmp", BmpHeader(48, -48)));
  ASSERT_TRUE(platform::WriteFileAtomic(dir + "/logo.png", PngHeader(20, 10)));
  ASSERT_TRUE(platform::WriteFileAtomic(dir + "/bad.png", "not an image"));
  CPaintManagerUI pm;
  pm.SetResourceFolder(dir);
  Image* face = pm.GetImage("face\\k005.bmp");
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->height(), 48);
  ASSERT_NE(pm.GetImage("logo.png"), nullptr);
  EXPECT_EQ(pm.GetImage("logo.png")->width(), 20);
  // A file that is not an image and a file that does not exist both give nullptr.
  EXPECT_EQ(pm.GetImage("bad.png"), nullptr);
  EXPECT_EQ(pm.GetImage("missing.png"), nullptr);
  EXPECT_TRUE(pm.AddImage("captcha", PngHeader(90, 30)));
  EXPECT_EQ(pm.GetImage("captcha")->width(), 90);
  // A header cut to 20 bytes and one claiming a width of 2^30 are both refused by AddImage.
  EXPECT_FALSE(pm.AddImage("captcha2", PngHeader(90, 30).substr(0, 20)));
  EXPECT_FALSE(pm.AddImage("huge", PngHeader(1u << 30, 1)));
}

TEST(SkinuiDialogBuilder, ButtonImageStripPaintsTheCellOfItsState) {
  const testing_common::TempFolder folder("skinui_strip");
  const std::string& dir = folder.path();
  ASSERT_FALSE(dir.empty());
  ASSERT_TRUE(platform::MakeDirectories(dir + "/logon"));
  ASSERT_TRUE(platform::WriteFileAtomic(dir + "/logon/delete2.png", PngHeader(64, 16)));
  SkinTestWindow w(
      "<VerticalLayout><Button name=\"removeaccount\" height=\"16\"/></VerticalLayout>");
  w.Create(nullptr, "t", 0, 0, 0, 0, 100, 100);
  w.GetPaintManager().SetResourceFolder(dir);
  auto* b = static_cast<CButtonUI*>(w.GetPaintManager().FindControl("removeaccount"));
  b->SetButtonImage("logon\\delete2.png", 4, true);
  w.ShowWindow();
  TestDriver d;
  d.RunUntilIdle();
  auto* native = HeadlessWindowOf(w.GetHWND());
  ASSERT_NE(native, nullptr);
  int images = 0;
  for (const DrawOp& op : native->ops())
    images += op.kind == DrawOp::kImage;
  // Painting the window is expected to draw exactly one image operation.
  EXPECT_EQ(images, 1);
}

}  // namespace
}  // namespace skinui
