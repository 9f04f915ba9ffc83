#include "skinui/message_box.h"

#include "skinui/control.h"
#include "skinui/message_box_art.h"
#include "skinui/window_impl_base.h"
#include "xmldoc/xml_entities.h"

namespace skinui {
namespace {

MessageBoxProvider* g_provider = nullptr;

// Text for an attribute value. Every '&' is escaped, a numeric reference in the text included:
// the box shows the text exactly as it was given.
std::string Escape(const std::string& s) {
  return xmldoc::XmlEncodeEntities(s, /*keep_numeric_references=*/false);
}

// The skin name of the icon of `type`, empty for a box without one.
const char* IconImage(UINT type) {
  switch (type & 0xF0) {
    case MB_ICONERROR:
      return kMessageBoxErrorImage;
    case MB_ICONQUESTION:
      return kMessageBoxQuestionImage;
    case MB_ICONWARNING:
      return kMessageBoxWarningImage;
    case MB_ICONINFORMATION:
      return kMessageBoxInformationImage;
    default:
      return "";
  }
}

// A button of the box over the faces of `image` (normal, hot and pushed side by side).
std::string ButtonSkin(const char* name, const char* text, const char* image, const char* colour) {
  const int w = kMessageBoxButtonWidth, h = kMessageBoxButtonHeight;
  auto face = [&](int i) {
    return "file='" + std::string(image) + "' source='" + std::to_string(i * w) + ",0," +
           std::to_string((i + 1) * w) + "," + std::to_string(h) + "'";
  };
  return "<Button name=\"" + std::string(name) + "\" text=\"" + text + "\" width=\"" +
         std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" textcolor=\"" + colour +
         "\" normalimage=\"" + face(0) + "\" hotimage=\"" + face(1) + "\" pushedimage=\"" +
         face(2) + "\"/>";
}

class SkinMessageBox : public WindowImplBase {
 public:
  SkinMessageBox(std::string skin, UINT type) : skin_(std::move(skin)), type_(type) {}
  const char* GetWindowClassName() const override { return "SkinMessageBox"; }
  CDuiString GetSkinFile() override { return skin_; }
  void InitWindow() override {
    // Before the first paint: the skin names them, and no folder holds them.
    for (size_t i = 0; i < kMessageBoxImagesCount; ++i) {
      const EmbeddedImage& image = kMessageBoxImages[i];
      m_pm.AddImage(image.name,
                    std::string(reinterpret_cast<const char*>(image.bytes), image.size));
    }
  }
  void OnClick(TNotifyUI& msg) override {
    const std::string& n = msg.pSender->GetName();
    if (n == "mb_ok")
      Close(IDOK);
    if (n == "mb_yes")
      Close(IDYES);
    if (n == "mb_no")
      Close(IDNO);
  }

 protected:
  UINT GetDismissResult() const override { return (type_ & 0x0F) == MB_YESNO ? IDNO : IDOK; }

 private:
  std::string skin_;
  UINT type_;
};

class DefaultProvider : public MessageBoxProvider {
 public:
  int Show(HWND owner, const std::string& text, const std::string& caption, UINT type) override {
    SkinMessageBox box(MessageBoxSkin(text, caption, type), type);
    if (box.Create(owner, caption.c_str(), WS_POPUP, 0) == nullptr)
      return IDCANCEL;
    box.CenterWindow();
    return static_cast<int>(box.ShowModal());
  }
};

}  // namespace

std::string MessageBoxSkin(const std::string& text, const std::string& caption, UINT type) {
  const bool yes_no = (type & 0x0F) == MB_YESNO;
  const std::string buttons =
      yes_no ? ButtonSkin("mb_yes", "是", kMessageBoxOkButtonImage, "#FFFFFFFF") +
                   "<Control width=\"16\"/>" +
                   ButtonSkin("mb_no", "否", kMessageBoxNoButtonImage, "#FF333333")
             : ButtonSkin("mb_ok", "确定", kMessageBoxOkButtonImage, "#FFFFFFFF");
  const std::string icon = IconImage(type);
  // The icon stands centred beside the text, which is centred in the space between the title
  // band and the buttons.
  const std::string icon_column =
      icon.empty() ? ""
                   : "<VerticalLayout width=\"" + std::to_string(kMessageBoxIconSide) +
                         "\"><Control/><Control name=\"mb_icon\" height=\"" +
                         std::to_string(kMessageBoxIconSide) + "\" bkimage=\"" + icon +
                         "\"/><Control/></VerticalLayout>";
  // The box moves by its title band; Enter answers with its first button.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Window size=\"360,170\" "
         "caption=\"0,0,0,32\" defaultbutton=\"" +
         std::string(yes_no ? "mb_yes" : "mb_ok") +
         "\"><Font id=\"0\" size=\"14\" default=\"true\"/>"
         "<Font id=\"1\" size=\"14\" bold=\"true\"/>"
         "<VerticalLayout bkcolor=\"#FFF7F9FC\" bordersize=\"1\" bordercolor=\"#FF2F5F9E\">"
         "<Label name=\"mb_caption\" height=\"32\" font=\"1\" textpadding=\"12,0,12,0\" "
         "bkimage=\"" +
         std::string(kMessageBoxTitleImage) + "\" textcolor=\"#FFFFFFFF\" text=\"" +
         Escape(caption) +
         "\"/>"
         "<HorizontalLayout inset=\"20,12,20,4\" childpadding=\"14\">" +
         icon_column + "<Label name=\"mb_text\" multiline=\"true\" valign=\"center\" " +
         "textcolor=\"#FF333333\" text=\"" + Escape(text) +
         "\"/></HorizontalLayout>"
         "<HorizontalLayout height=\"46\" inset=\"0,4,0,12\"><Control/>" +
         buttons + "<Control/></HorizontalLayout></VerticalLayout></Window>";
}

void SetMessageBoxProvider(MessageBoxProvider* provider) {
  g_provider = provider;
}

int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
  static DefaultProvider fallback;
  MessageBoxProvider* p = g_provider != nullptr ? g_provider : &fallback;
  return p->Show(owner, text, caption, type);
}

int ScriptedMessageBoxes::Show(HWND owner, const std::string& text, const std::string& caption,
                               UINT type) {
  shown_.push_back(Shown{owner, text, caption, type});
  if (!answers_.empty()) {
    const int r = answers_.front();
    answers_.pop_front();
    return r;
  }
  return (type & 0x0F) == MB_YESNO ? IDNO : IDOK;
}

}  // namespace skinui
