// The Tab order of laid-out windows: a form is visited as a person fills it, whatever order its
// skin writes the controls in.
#include "skinui/tab_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skinui/control.h"
#include "skinui/test_driver.h"
#include "skinui/test_window.h"

namespace skinui {
namespace {

std::vector<std::string> Names(const std::vector<CControlUI*>& controls) {
  std::vector<std::string> names;
  for (const CControlUI* c : controls)
    names.push_back(c->GetName());
  return names;
}

struct OrderCase {
  const char* name;
  std::string skin;
  std::vector<std::string> order;
};

void PrintTo(const OrderCase& c, std::ostream* os) {
  *os << c.name;
}

class TabOrderTest : public ::testing::TestWithParam<OrderCase> {};

// A login form: a close button in the caption band, a link beside the account field, the
// default button after a plain one in the skin, links at the bottom.
const char kLoginForm[] =
    "<Window size=\"400,300\" caption=\"0,0,0,40\" defaultbutton=\"login\"><VerticalLayout>"
    "<HorizontalLayout height=\"40\"><Label text=\"大厅\"/>"
    "<Button name=\"close\" width=\"30\" bkcolor=\"#FFDD3333\"/></HorizontalLayout>"
    "<HorizontalLayout height=\"30\"><Edit name=\"account\" width=\"200\"/>"
    "<Button name=\"register\" text=\"注册账号\"/></HorizontalLayout>"
    "<Edit name=\"password\" height=\"30\" password=\"true\"/>"
    "<Option name=\"save\" height=\"22\" text=\"记住密码\""
    " normalimage=\"file='check.png' dest='0,3,16,19'\"/>"
    "<HorizontalLayout height=\"40\">"
    "<Button name=\"cancel\" text=\"取消\" bkcolor=\"#FFDDE3EA\"/>"
    "<Button name=\"login\" normalimage=\"login.png\"/></HorizontalLayout>"
    "<HorizontalLayout height=\"30\"><Button name=\"home\" text=\"官网\"/>"
    "<Button name=\"pay\" text=\"充值\"/></HorizontalLayout>"
    "</VerticalLayout></Window>";

TEST_P(TabOrderTest, FieldsThenCheckBoxesThenTheDefaultAndOtherButtonsThenLinks) {
  const OrderCase& c = GetParam();
  SkinTestWindow w(c.skin);
  w.Open(400, 300);
  TestDriver d;
  d.RunUntilIdle();  // laid out
  EXPECT_EQ(Names(w.GetPaintManager().GetTabOrder()), c.order);
  // Tab walks it and wraps; Shift+Tab walks it back.
  if (c.order.empty())
    return;
  std::vector<std::string> walk;
  for (size_t i = 0; i <= c.order.size(); ++i) {
    d.PressKey(w, VK_TAB);
    walk.push_back(w.GetPaintManager().GetFocus()->GetName());
  }
  std::vector<std::string> want = c.order;
  want.push_back(c.order.front());
  EXPECT_EQ(walk, want);
  walk.clear();
  for (size_t i = 0; i < c.order.size(); ++i) {
    d.PressKey(w, VK_TAB, MK_SHIFT);
    walk.push_back(w.GetPaintManager().GetFocus()->GetName());
  }
  want.assign(c.order.rbegin(), c.order.rend());
  EXPECT_EQ(walk, want);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TabOrderTest,
    ::testing::Values(
        OrderCase{"ALoginForm",
                  kLoginForm,
                  {"account", "password", "save", "login", "cancel", "register", "home", "pay"}},
        // Floating fields in the reverse of their places: rows from the top, each from the left;
        // a lower field of the same row (its middle above the row's bottom) shares it.
        OrderCase{"FieldsInTheirOrderOnTheScreen",
                  "<Window size=\"400,300\"><Container>"
                  "<Edit name=\"lower\" float=\"true\" pos=\"10,100,110,130\"/>"
                  "<Edit name=\"right\" float=\"true\" pos=\"150,10,250,44\"/>"
                  "<Edit name=\"left\" float=\"true\" pos=\"10,14,110,40\"/>"
                  "<Edit name=\"below_right\" float=\"true\" pos=\"150,60,250,90\"/>"
                  "</Container></Window>",
                  {"left", "right", "below_right", "lower"}},
        // Each group keeps its own rows: a tall button beside two fields does not put the
        // second field after the first field's neighbour.
        OrderCase{"EachGroupInItsOwnRows",
                  "<Window size=\"400,300\"><HorizontalLayout>"
                  "<VerticalLayout width=\"200\"><Edit name=\"one\" height=\"30\"/>"
                  "<Edit name=\"two\" height=\"30\"/></VerticalLayout>"
                  "<Button name=\"tall\" bkcolor=\"#FF3A73B8\"/>"
                  "</HorizontalLayout></Window>",
                  {"one", "two", "tall"}},
        // What is hidden or disabled (itself or through its container) takes no keys, nor do the
        // rows of a closed drop list; a read-only text is still a field (its text can be
        // selected); without a caption band a close button is an ordinary button.
        OrderCase{"OnlyWhatIsShownAndEnabled",
                  "<Window size=\"400,300\"><VerticalLayout>"
                  "<Button name=\"close\" height=\"30\" bkcolor=\"#FFDD3333\"/>"
                  "<Edit name=\"hidden\" height=\"30\" visible=\"false\"/>"
                  "<Edit name=\"disabled\" height=\"30\" enabled=\"false\"/>"
                  "<VerticalLayout height=\"30\" visible=\"false\"><Edit name=\"inside\"/>"
                  "</VerticalLayout>"
                  "<VerticalLayout height=\"30\" enabled=\"false\"><Button name=\"off\"/>"
                  "</VerticalLayout>"
                  "<Combo name=\"accounts\" height=\"30\"><ListContainerElement height=\"30\">"
                  "<Button name=\"remove\" width=\"16\" bkcolor=\"#FF808080\"/>"
                  "</ListContainerElement></Combo>"
                  "<RichEdit name=\"notes\" height=\"40\" readonly=\"true\"/>"
                  "<Edit name=\"field\" height=\"30\"/>"
                  "</VerticalLayout></Window>",
                  {"notes", "field", "close"}},
        OrderCase{"NothingTakesTheKeys",
                  "<Window size=\"400,300\"><VerticalLayout><Label name=\"only\" height=\"20\"/>"
                  "</VerticalLayout></Window>",
                  {}}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return info.param.name; });

// A button drawn as its text alone is a link; any face of its own (a button image, a background
// colour or picture, a status image over the whole button) makes it a button; an option is a
// check box whatever it looks like.
TEST(TabGroupTest, ALinkIsAButtonDrawnAsItsTextAlone) {
  SkinTestWindow w(
      "<Window size=\"400,300\"><VerticalLayout>"
      "<Button name=\"link\" height=\"20\" text=\"官方网站\"/>"
      "<Button name=\"empty\" height=\"20\"/>"
      "<Button name=\"coloured\" height=\"20\" text=\"确定\" bkcolor=\"#FF3A73B8\"/>"
      "<Button name=\"pictured\" height=\"20\" text=\"确定\" bkimage=\"face.png\"/>"
      "<Button name=\"imaged\" height=\"20\" text=\"确定\" normalimage=\"face.png\"/>"
      "<Button name=\"iconed\" height=\"20\" text=\"提示\""
      " normalimage=\"file='i.png' dest='0,0,16,16'\"/>"
      "<Option name=\"check\" height=\"20\" text=\"记住\" bkcolor=\"#FFFFFFFF\"/>"
      "<Edit name=\"edit\" height=\"20\"/>"
      "</VerticalLayout></Window>");
  w.Open();
  const struct {
    const char* name;
    TabGroup group;
  } cases[] = {
      {"link", TabGroup::kLink},         {"empty", TabGroup::kButton},
      {"coloured", TabGroup::kButton},   {"pictured", TabGroup::kButton},
      {"imaged", TabGroup::kButton},     {"iconed", TabGroup::kLink},
      {"check", TabGroup::kCheckBox},    {"edit", TabGroup::kField},
  };
  for (const auto& c : cases) {
    CControlUI* control = TestDriver::Find(w, c.name);
    ASSERT_NE(control, nullptr) << c.name;
    EXPECT_EQ(control->GetTabGroup(), c.group) << c.name;
  }
}

}  // namespace
}  // namespace skinui
