// A locale made for one test with localedef, in a folder of the test's own, and put in force for
// the test's process through LOCPATH and LC_ALL: the text of the hall is tried under a double-byte
// character set (zh_CN.GBK) on a machine where no such locale is installed. localedef comes with
// the C library; the locale sources it reads come with Debian's `locales` package, which
// scripts/setup installs.
//
// The environment is the process's: make one at a time, before any thread reads it, and let it
// go (which puts LOCPATH and LC_ALL back) before the test ends.
#pragma once

#include <optional>
#include <string>

#include "testing/common/temp_folder.h"

namespace testing_common {

class GeneratedLocale {
 public:
  // The locale "<source>.<charmap>" ("zh_CN" and "GBK": "zh_CN.GBK").
  GeneratedLocale(std::string source, std::string charmap);
  ~GeneratedLocale();
  GeneratedLocale(const GeneratedLocale&) = delete;
  GeneratedLocale& operator=(const GeneratedLocale&) = delete;

  // Runs localedef into the folder and, when the locale is there, sets LOCPATH to the folder and
  // LC_ALL to the locale. False, with *error, otherwise (nothing changed).
  bool Use(std::string* error);

  const std::string& name() const { return name_; }

 private:
  std::string source_;
  std::string charmap_;
  std::string name_;
  TempFolder folder_{"locale"};
  bool in_use_ = false;
  std::optional<std::string> saved_locpath_;
  std::optional<std::string> saved_lc_all_;
};

}  // namespace testing_common
