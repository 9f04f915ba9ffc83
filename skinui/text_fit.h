// A line of text cut to a width, as DT_END_ELLIPSIS asks (a label's "endellipsis"): the longest
// beginning of whole characters that, followed by "…", is no wider than the box. A text that fits
// is left as it is, so a label that is wide enough never shows the mark.
#pragma once

#include <functional>
#include <string>

namespace skinui {

inline constexpr char kEllipsis[] = "…";

// `text` when `measure(text)` is at most `width`; otherwise its longest beginning (cut between
// characters, never inside one) that fits with kEllipsis after it, followed by kEllipsis, or the
// mark alone when nothing fits beside it. `measure` gives the drawn width of a UTF-8 text.
std::string FitWithEllipsis(const std::string& text, int width,
                            const std::function<int(const std::string&)>& measure);

}  // namespace skinui
