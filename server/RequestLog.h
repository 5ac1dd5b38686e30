// The record of a finished translation request: its document-format code in the database and the cache of
// customer ids by client name.
#pragma once

#include <cstdint>
#include <string_view>

namespace server {

// "text" 1, "html" 2, "rtf" 3, "doc" 4, "pdf" and "xml" 5, "unknown" 98, any other name 99.
std::uint8_t GetDocumentFormatCode(std::string_view documentFormat);

// Call texts of the request log's stored procedures.
inline constexpr std::string_view kLogRequestCall = "{call LogRequest_sp (?, ?, ?, ?, ?, ?, ?, ?, ?)}";
inline constexpr std::string_view kAddCustomerCall = "{call AddCustomer_sp (?, ?)}";

// Forgets the customer ids fetched so far (tests only).
void ResetCustomerIdsForTesting();

}  // namespace server
