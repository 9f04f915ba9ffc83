// The lengths an account name and a password may have where the user types them, in the login
// dialog and in the registration: bytes of their ANSI form, as the saved accounts keep them.
#pragma once

#include <cstddef>

namespace hall {

inline constexpr size_t kMinAccountBytes = 6;
inline constexpr size_t kMaxAccountBytes = 32;
inline constexpr size_t kMinPasswordBytes = 6;
inline constexpr size_t kMaxPasswordBytes = 32;

}  // namespace hall
