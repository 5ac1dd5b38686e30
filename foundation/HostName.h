// The local machine's host name.
#pragma once

#include <string>

namespace foundation {

// The host name, asked of the system until it gives a non-empty one and remembered from then on.
std::string GetLocalHostName();

}  // namespace foundation
