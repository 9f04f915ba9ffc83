/*
 * Checks that parameter texts and hall values come back unchanged through the C runtime's argument
 * splitting and the applier's switch reading. Each check returns an empty string when they do and
 * a description of the first difference otherwise. CheckCommandLine uses one input byte to choose
 * the route. CheckParameterText splits a text, quotes it again with Quote, splits once more and
 * compares ReadSwitches with LastValue. CheckHallValues builds the hall's text from four
 * NUL-separated values and compares what reads back.
 */
#include "brimsett/switch_checks.h"

#include <array>
#include <vector>

#include "brimsett/applier_options.h"
#include "games/hall/text/printable.h"
#include "platform/command_line.h"

namespace brimsett {
namespace {

using hall::Printable;

// One argument written so that the C runtime's rules read it back: bare when it holds no blank,
// tab or quote (and is not empty), otherwise in quotes with every quote escaped and the
// backslashes before an escaped or closing quote doubled.
std::string Quote(const std::string& arg) {
  // An empty argument must still be written as a pair of quotes, or it would vanish in the split.
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos)
    return arg;
  std::string out = "\"";
  // Each pass takes one run of backslashes and the character after it; for the argument a\"b the
  // single backslash before the quote becomes three backslashes and the quote, giving "a\\\"b"
  // with the outer quotes.
  for (size_t i = 0;; ++i) {
    size_t backslashes = 0;
    while (i < arg.size() && arg[i] == '\\') {
      ++backslashes;
      ++i;
    }
    if (i == arg.size()) {
      out.append(backslashes * 2, '\\');
      break;
    }
    if (arg[i] == '"') {
      out.append(backslashes * 2 + 1, '\\');
    } else {
      // Backslashes not followed by a quote are literal to the splitter and stay as they are.
      out.append(backslashes, '\\');
    }
    out.push_back(arg[i]);
  }
  return out + "\"";
}

std::string ShowArgs(const std::vector<std::string>& args) {
  std::string out = "[";
  for (const std::string& arg : args)
    out += " \"" + Printable(arg) + "\"";
  return out + " ]";
}

// The value the last argument giving `name` ("d:" ...) leaves, or "" when none gives it.
std::string LastValue(const std::vector<std::string>& args, std::string_view name) {
  std::string value;
  for (const std::string& arg : args) {
    // The size test also admits a switch with an empty value such as /s:, which reads as "" here
    // just as in ReadSwitches.
    if (arg.size() > name.size() && (arg[0] == '-' || arg[0] == '/') &&
        std::string_view(arg).substr(1, name.size()) == name) {
      value = CleanSwitchValue(std::string_view(arg).substr(1 + name.size()));
    }
  }
  return value;
}

std::string CheckParameterText(std::string_view text) {
  const std::vector<std::string> args = platform::SplitCommandLine(text);
  std::string again;
  for (const std::string& arg : args) {
    if (!again.empty())
      again += ' ';
    again += Quote(arg);
  }
  const std::vector<std::string> back = platform::SplitCommandLine(again);
  // Only the split arguments must match, not the texts; a difference means Quote and the splitter
  // disagree.
  if (back != args) {
    return "split " + ShowArgs(args) + ", quoted as \"" + Printable(again) + "\", splits as " +
           ShowArgs(back);
  }
  const ApplierOptions options = ReadSwitches(args);
  const struct {
    std::string_view name;
    const std::string& value;
  } switches[] = {{"d:", options.destination},
                  {"s:", options.source},
                  {"n:", options.name},
                  {"l:", options.launch}};
  // Each field ReadSwitches fills must equal the last argument giving that switch, so a later
  // duplicate has to replace an earlier one.
  for (const auto& sw : switches) {
    if (sw.value != LastValue(args, sw.name))
      return "switch " + std::string(sw.name) + " read as \"" + Printable(sw.value) + "\"";
  }
  return "";
}

constexpr std::string_view kTripleQuote = "\"\"\"";

std::string CheckHallValues(std::string_view input) {
  // Up to four values separated by NUL bytes; missing ones stay empty and anything after the
  // fourth NUL is ignored.
  std::array<std::string, 4> values;
  for (size_t i = 0; i < values.size(); ++i) {
    const size_t zero = input.find('\0');
    values[i] = std::string(input.substr(0, zero));
    input = zero == std::string_view::npos ? std::string_view() : input.substr(zero + 1);
  }
  static constexpr const char* kSwitches[] = {"/d:", "/s:", "/n:", "/l:"};
  std::string text;
  std::vector<std::string> sent;
  bool can_travel = true;
  for (size_t i = 0; i < values.size(); ++i) {
    // All four switches are written, an empty /l: included, each followed by a blank so that
    // /waitparentexit comes last.
    text += std::string(kSwitches[i]) + std::string(kTripleQuote) + values[i] +
            std::string(kTripleQuote) + " ";
    // The split the text should give: each value quoted once, as the runs of three quotes leave
    // it.
    sent.push_back(std::string(kSwitches[i]) + "\"" + values[i] + "\"");
    if (values[i].find('"') != std::string::npos ||
        (!values[i].empty() && values[i].back() == '\\')) {
      can_travel = false;
    }
  }
  text += "/waitparentexit";
  sent.push_back("/waitparentexit");
  const std::vector<std::string> args = platform::SplitCommandLine(text);
  if (args != sent) {
    if (can_travel)
      return '"' + Printable(text) + "\" splits as " + ShowArgs(args);
    return "";  // the hall's check sees the difference and does not start the applier
  }
  const ApplierOptions options = ReadSwitches(args);
  const std::string* read[] = {&options.destination, &options.source, &options.name,
                               &options.launch};
  for (size_t i = 0; i < values.size(); ++i) {
    std::string want = values[i];
    // CleanSwitchValue drops one trailing separator, so the expected value loses it too:
    // /opt/hall/ arrives as /opt/hall.
    if (!want.empty() && (want.back() == '/' || want.back() == '\\'))
      want.pop_back();
    if (*read[i] != want) {
      return std::string(kSwitches[i]) + " \"" + Printable(values[i]) + "\" arrives as \"" +
             Printable(*read[i]) + "\"";
    }
  }
  // The text carries /waitparentexit and no /quiet, so any other result for the flags is a
  // difference.
  if (!options.wait_parent || options.quiet)
    return "the flags arrive changed";
  return "";
}

}  // namespace

std::string CheckCommandLine(std::string_view input) {
  if (input.empty())
    return "";
  // The low bit of the first byte chooses the route; the remaining bytes are that check's input.
  const bool hall_values = (static_cast<unsigned char>(input[0]) & 1) != 0;
  input.remove_prefix(1);
  return hall_values ? CheckHallValues(input) : CheckParameterText(input);
}

}  // namespace brimsett
