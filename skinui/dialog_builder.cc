/*
 * Turns skin markup, given as XML text or as a file path, into a tree of controls. Load parses the
 * markup into markup_ and marks it valid only when a root element exists. Create either loads and
 * then builds, or builds again from markup kept by an earlier Load, so one builder can make
 * several copies of a row. A Window root first hands its size, caption, default button, fonts and
 * per-class defaults to the paint manager, then builds the first of its other children that
 * succeeds. Build makes each element into a built-in control or one from the callback, applies
 * class defaults and then the element's attributes, recurses into containers and adds the result
 * to the parent.
 */
#include "skinui/dialog_builder.h"

#include <strings.h>

#include <algorithm>

#include "platform/file_util.h"
#include "skinui/attribute_parse.h"
#include "skinui/button.h"
#include "skinui/container.h"
#include "skinui/edit.h"
#include "skinui/label.h"
#include "skinui/list.h"
#include "skinui/paint_manager.h"
#include "skinui/ui_log.h"

namespace skinui {
namespace {

// Skins deeper than this are damaged; the XML parser has its own, larger limit.
constexpr int kMaxControlDepth = 64;

// Names of Window children that describe resources rather than controls. Create skips these when
// looking for the control root.
bool IsResourceElement(const std::string& name) {
  return name == "Font" || name == "Default" || name == "Image";
}

// Copies the Window element's attributes and its Font and Default children into the manager.
// Without a manager there is nowhere to keep them, so nothing is read.
void ReadWindowResources(xmldoc::CXmlNode* window, CPaintManagerUI* manager) {
  if (manager == nullptr)
    return;
  const SIZE size = ParseSize(window->GetAttributeValue("size"));
  // Size is applied only when both parts are positive, so a missing or partial size never reaches
  // SetInitSize.
  if (size.cx > 0 && size.cy > 0)
    manager->SetInitSize(size.cx, size.cy);
  manager->SetCaptionRect(ParseRect(window->GetAttributeValue("caption")));
  manager->SetDefaultButton(window->GetAttributeValue("defaultbutton"));
  for (xmldoc::CXmlNode* child : window->children()) {
    if (child == nullptr)
      continue;
    const std::string name = child->GetName();
    if (name == "Font") {
      FontSpec font;
      font.name = child->GetAttributeValue("name");
      // The parsed size is clamped to 6..96, so a skin size of 200 becomes 96 and a size of 3
      // becomes 6.
      font.size = std::clamp(ParseInt(child->GetAttributeValue("size"), 12), 6, 96);
      font.bold = ParseBool(child->GetAttributeValue("bold"));
      font.underline = ParseBool(child->GetAttributeValue("underline"));
      font.italic = ParseBool(child->GetAttributeValue("italic"));
      const int id = ParseInt(child->GetAttributeValue("id"), -1);
      manager->AddFont(id, font, ParseBool(child->GetAttributeValue("default")));
    } else if (name == "Default") {
      // Stores an attribute list under a class name. Build applies it to each control of that
      // class before the control's own attributes.
      manager->SetDefaultAttributeList(child->GetAttributeValue("name"),
                                       child->GetAttributeValue("value"));
    }
  }
}

}  // namespace

// Maps an element name to a new built-in control, and Label and Text give the same class. An
// unknown name gives nullptr, so that Build can ask the callback instead. The caller owns the
// result.
CControlUI* CreateBuiltinControl(const std::string& c) {
  if (c == "Control")
    return new CControlUI;
  if (c == "Label" || c == "Text")
    return new CLabelUI;
  if (c == "Button")
    return new CButtonUI;
  if (c == "Option")
    return new COptionUI;
  if (c == "Edit")
    return new CEditUI;
  if (c == "RichEdit")
    return new CRichEditUI;
  if (c == "Progress")
    return new CProgressUI;
  if (c == "Container")
    return new CContainerUI;
  if (c == "VerticalLayout")
    return new CVerticalLayoutUI;
  if (c == "HorizontalLayout")
    return new CHorizontalLayoutUI;
  if (c == "List")
    return new CListUI;
  if (c == "ListContainerElement")
    return new CListContainerElementUI;
  if (c == "Combo")
    return new CComboUI;
  return nullptr;
}

bool CDialogBuilder::Load(const std::string& xml, CPaintManagerUI* manager) {
  // Cleared first, so a failed load never leaves markup from an earlier Load marked valid.
  markup_.valid_ = false;
  // Text whose first character is '<' is taken as inline markup; anything else is taken as a path.
  if (!xml.empty() && xml[0] == '<') {
    markup_.document_.Load(xml, xmldoc::XmlSource::kText);
  } else {
    // A file of the window's resource folder, or one the caller names by its absolute path.
    std::string path = xml;
    // When a manager is given, a relative path must resolve inside its resource folder. PathBelow
    // writes the resolved path into path, and that is the path opened below. Paths starting with
    // '/', and loads without a manager, skip this check.
    if (manager != nullptr && (xml.empty() || xml[0] != '/') &&
        !platform::PathBelow(manager->GetResourceFolder(), xml, &path)) {
      UiLog("skin file outside its folder: " + xml);
      return false;
    }
    if (!platform::FileExists(path)) {
      UiLog("skin file missing: " + path);
      return false;
    }
    markup_.document_.Load(path, xmldoc::XmlSource::kFilePath);
  }
  // A document that lacks only the XML declaration is still accepted.
  if (markup_.document_.status() != xmldoc::kXmlParsed &&
      markup_.document_.status() != xmldoc::kXmlNoDeclaration) {
    UiLog("skin is not well formed: " + xml.substr(0, 80));
    return false;
  }
  markup_.valid_ = markup_.document_.root() != nullptr;
  return markup_.valid_;
}

// Loads and then builds. If the load fails, nothing is built and the builder's markup stays
// invalid.
CControlUI* CDialogBuilder::Create(const std::string& xml, IDialogBuilderCallback* callback,
                                   CPaintManagerUI* manager, CControlUI* parent) {
  if (!Load(xml, manager))
    return nullptr;
  return Create(callback, manager, parent);
}

// Builds from markup already loaded, so repeated calls each make a fresh copy of the tree.
CControlUI* CDialogBuilder::Create(IDialogBuilderCallback* callback, CPaintManagerUI* manager,
                                   CControlUI* parent) {
  if (!markup_.IsValid())
    return nullptr;
  xmldoc::CXmlNode* root = markup_.root();
  // A root that is not a Window is itself the control tree.
  if (root->GetName() != "Window")
    return Build(root, callback, manager, parent, 0);
  ReadWindowResources(root, manager);
  // Resource children are skipped, and the first child that builds becomes the result. Later
  // children are never built.
  for (xmldoc::CXmlNode* child : root->children()) {
    if (child == nullptr || IsResourceElement(child->GetName()))
      continue;
    if (CControlUI* control = Build(child, callback, manager, parent, 0))
      return control;
  }
  return nullptr;
}

CControlUI* CDialogBuilder::Build(xmldoc::CXmlNode* node, IDialogBuilderCallback* callback,
                                  CPaintManagerUI* manager, CControlUI* parent, int depth) {
  // Depth is 0 for the top element. An element at depth 65 is refused, and with it everything
  // nested inside it.
  if (depth > kMaxControlDepth) {
    UiLog("skin nests too deep");
    return nullptr;
  }
  const std::string cls = node->GetName();
  CControlUI* control = CreateBuiltinControl(cls);
  // Built-in classes take priority, so the callback is asked only for names CreateBuiltinControl
  // does not know.
  if (control == nullptr && callback != nullptr)
    control = callback->CreateControl(cls.c_str());
  // Children are built only after a control exists, so an unknown class drops the element together
  // with all of its children.
  if (control == nullptr) {
    UiLog("skin names an unknown control class: " + cls);
    return nullptr;
  }
  // Class defaults go on first so the element's own attributes override them. A default height of
  // 25 with height="40" gives 40.
  if (manager != nullptr) {
    if (const std::string* defaults = manager->GetDefaultAttributeList(cls)) {
      control->ApplyAttributeList(defaults->c_str());
    }
  }
  for (const auto& attr : node->attributes()) {
    const std::string name = attr->GetName();
    const std::string value = node->GetAttributeValue(name);
    control->SetAttribute(name.c_str(), value.c_str());
  }
  // Children are built only into controls that answer the Container interface. Each child attaches
  // itself through the parent branch below, and a child that fails is skipped while its siblings
  // still build.
  if (auto* container = static_cast<CContainerUI*>(control->GetInterface("Container"))) {
    for (xmldoc::CXmlNode* child : node->children()) {
      if (child == nullptr)
        continue;
      Build(child, callback, manager, container, depth + 1);
    }
  }
  // The control is attached only after its attributes and children are set. A parent that is not a
  // container cannot take it, so the new control is deleted and nullptr is returned.
  if (parent != nullptr) {
    auto* container = static_cast<CContainerUI*>(parent->GetInterface("Container"));
    if (container == nullptr) {
      UiLog("skin puts a control inside a " + std::string(parent->GetClass()));
      delete control;
      return nullptr;
    }
    container->Add(control);
  }
  // Without a parent, the caller owns the returned control.
  return control;
}

}  // namespace skinui
