// The update log read back by the tests of what writes it: its lines, decoded, without their
// time stamps.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "games/hall/text/utf.h"
#include "games/hall/update/update_log.h"
#include "platform/file_util.h"

namespace hall::testing {

// The lines of "voupd.log" in `folder`, each without its time stamp ("%Y-%m-%d %H:%M:%S"); none
// when there is no log.
inline std::vector<std::string> UpdateLogLines(const std::string& folder) {
  constexpr size_t kStamp = 19;
  std::string bytes;
  std::vector<std::string> lines;
  if (!platform::ReadFile(platform::JoinPath(folder, kUpdateLogName), &bytes))
    return lines;
  std::u16string text;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {  // after the byte-order mark
    text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                  static_cast<unsigned char>(bytes[i + 1]) << 8);
  }
  const std::string utf8 = Utf16ToUtf8(text);
  size_t start = 0;
  for (size_t end; (end = utf8.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(utf8.substr(start + kStamp, end - start - kStamp));
  return lines;
}

}  // namespace hall::testing
