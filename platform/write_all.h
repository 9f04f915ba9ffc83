// Writing the whole of a buffer to an open file.
#pragma once

#include <string_view>

namespace platform {

// Writes all of `data` to the open file `fd`, going on after short and interrupted writes. False
// at the first write that fails, with errno as that write left it. (A socket takes net.h's
// SendAll, which sends without raising SIGPIPE when the peer has gone.)
bool WriteAllToFile(int fd, std::string_view data);

}  // namespace platform
