// Classes of numeric IP addresses: which ones belong to the public internet and which to this machine,
// its private networks or special uses.
#pragma once

#include <string_view>

namespace platform {

// True for an IPv4 ("93.184.216.34") or IPv6 ("2606:2800::1") address of the public internet. False for
// loopback, unspecified, private, shared (carrier NAT), link-local, documentation, benchmarking, multicast
// and reserved ranges, for unique-local IPv6, for IPv6 forms that carry such an IPv4 address, and for text
// that is no numeric address.
bool IsPublicInternetAddress(std::string_view numericAddress);

// True for an address that reaches this machine itself: loopback (127.0.0.0/8, ::1, and their IPv4-mapped
// form) and the unspecified address (0.0.0.0, ::), which connects to this machine too.
bool IsThisMachineAddress(std::string_view numericAddress);

}  // namespace platform
