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

}  // namespace platform
