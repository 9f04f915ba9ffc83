#include "skinui/text_fit.h"

#include <vector>

#include "skinui/utf8.h"

namespace skinui {

std::string FitWithEllipsis(const std::string& text, int width,
                            const std::function<int(const std::string&)>& measure) {
  if (text.empty() || measure(text) <= width)
    return text;
  // The cuts that keep whole characters, shortest first; a cut's width only grows with its
  // length, so the longest that fits is found by halving.
  std::vector<size_t> cuts;
  for (size_t at = 0; at < text.size(); at = NextCharacter(text, at))
    cuts.push_back(at);
  auto fits = [&](size_t cut) { return measure(text.substr(0, cut) + kEllipsis) <= width; };
  // cuts[0 .. low) fit (the empty one counts whatever its width); cuts[high ..) do not.
  size_t low = 1, high = cuts.size();
  while (low < high) {
    const size_t mid = low + (high - low) / 2;
    if (fits(cuts[mid])) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return text.substr(0, cuts[low - 1]) + kEllipsis;
}

}  // namespace skinui
