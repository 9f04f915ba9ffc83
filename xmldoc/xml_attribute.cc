/*
 * Attributes keep name and value entity-encoded as stored: the getters decode unless raw is set,
 * GetInt parses the decoded value, and SetValue encodes before storing.
 */
#include "xmldoc/xml_attribute.h"

#include <cstdint>

#include "platform/decimal_text.h"
#include "xmldoc/xml_entities.h"

namespace xmldoc {

std::string CXmlAttribute::GetName(bool raw) const {
  return raw ? name_.str() : XmlDecodeEntities(name_);
}

std::string CXmlAttribute::GetValue(bool raw) const {
  return raw ? value_.str() : XmlDecodeEntities(value_);
}

int32_t CXmlAttribute::GetInt() const {
  return platform::ReadDecimalLikeAtoi(GetValue());
}

void CXmlAttribute::SetValue(std::string_view value) {
  value_.Assign(XmlEncodeEntities(value));
}

}  // namespace xmldoc
