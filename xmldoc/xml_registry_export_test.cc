/*
 * Checks how an element tree maps onto registry keys, both in memory through WriteElement and on
 * disk through WriteElementToRegistry. From the expected names, each element becomes a subkey
 * "E<index><name>" and each attribute a value "V<name>". Texts and CDATA become values "D<n>"
 * counted across both kinds, and comments become "C<n>". Names that cannot be written are skipped,
 * and the call then returns false while still writing the rest.
 */
#include "xmldoc/xml_registry_export.h"

#include <gtest/gtest.h>

#include "platform/file_util.h"
#include "testing/common/temp_folder.h"
#include "xmldoc/xml_document.h"

namespace xmldoc {
namespace {

using platform::RegistryKeyNode;
using platform::RegistryRoot;

// Returns "<missing>" for an absent value, so a failed lookup appears in the assertion message.
std::string StringAt(const RegistryKeyNode& key, const char* name) {
  const platform::RegistryValue* value = key.Get(name);
  return value ? value->data : "<missing>";
}

TEST(XmlRegistryExportTest, ElementsBecomeKeysAndValues) {
  CXmlDocument doc;
  doc.Load(
      "<?xml version=\"1.0\"?><gamelist v=\"&amp;1\"><!--c0-->T0<![CDATA[cd]]><game id=\"1\"/>"
      "T1<!--c1--><game id=\"2\"><x/></game></gamelist>",
      XmlSource::kText);
  RegistryKeyNode tree;
  ASSERT_TRUE(WriteElement(*doc.root(), tree));
  // The root element is itself written as index 0 under the given tree.
  const RegistryKeyNode* root = tree.Find("E0gamelist");
  ASSERT_NE(root, nullptr);
  // The attribute value is written still escaped, not decoded.
  EXPECT_EQ(StringAt(*root, "Vv"), "&amp;1");  // as stored
  // Texts and CDATA share the "D" names without overwriting each other.
  EXPECT_EQ(StringAt(*root, "D0"), "T0");
  EXPECT_EQ(StringAt(*root, "D1"), "T1");
  EXPECT_EQ(StringAt(*root, "D2"), "cd");
  EXPECT_EQ(StringAt(*root, "C0"), "c0");
  EXPECT_EQ(StringAt(*root, "C1"), "c1");
  // Six values in total: one attribute, three "D" entries and two "C" entries.
  EXPECT_EQ(root->values().size(), 6u);
  ASSERT_NE(root->Find("E0game"), nullptr);
  EXPECT_EQ(StringAt(*root->Find("E0game"), "Vid"), "1");
  EXPECT_EQ(StringAt(*root->Find("E1game"), "Vid"), "2");
  // Find takes a backslash-separated path through nested subkeys.
  EXPECT_NE(root->Find("E1game\\E0x"), nullptr);
}

TEST(XmlRegistryExportTest, UnusableNamesAreLeftOutAndReported) {
  CXmlDocument doc;
  doc.Load("<?xml version=\"1.0\"?><r><a\\b/><ok/></r>", XmlSource::kText);
  doc.root()->AddChild(CXmlNode::Create(std::string(300, 'n')));
  RegistryKeyNode tree;
  // Both the backslash name and the 300-character name are left out.
  EXPECT_FALSE(WriteElement(*doc.root(), tree));
  const RegistryKeyNode* root = tree.Find("E0r");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->subkeys().size(), 1u);
  // "ok" keeps its child position 1 in its key name even though the entry before it was skipped.
  EXPECT_NE(root->Find("E1ok"), nullptr);
}

TEST(XmlRegistryExportTest, WritesThroughTheStore) {
  const testing_common::TempFolder dir("xml_registry_export_test");
  ASSERT_FALSE(dir.path().empty());
  platform::RegistryStore store(dir.path());
  CXmlDocument doc;
  doc.Load("<?xml version=\"1.0\"?><cfg k=\"v\"><s/></cfg>", XmlSource::kText);
  EXPECT_TRUE(
      WriteElementToRegistry(*doc.root(), store, RegistryRoot::kCurrentUser, "Software\\T"));
  std::string value;
  EXPECT_TRUE(store.GetString(RegistryRoot::kCurrentUser, "Software\\T\\E0cfg", "Vk", &value));
  EXPECT_EQ(value, "v");
  EXPECT_TRUE(store.KeyExists(RegistryRoot::kCurrentUser, "Software\\T\\E0cfg\\E0s"));
  // A path with an empty component between two backslashes makes the write fail.
  EXPECT_FALSE(
      WriteElementToRegistry(*doc.root(), store, RegistryRoot::kCurrentUser, "bad\\\\path"));
}

}  // namespace
}  // namespace xmldoc
