// The validity date of a dated client ticket: its printable scrambled form with a check character, and
// reading it back as a calendar date.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server {

// The two keys of the ticket dates; the server and whatever issues tickets must share them.
struct TicketDateKey {
    std::uint32_t scramble;  // drives the shift of each date character
    std::uint32_t check;     // seeds the check character
};

// The keys of the server settings ("TicketDateKey", "TicketCheckKey").
TicketDateKey CurrentTicketDateKey();

// The date text (digits, "-", "/" and blanks only) scrambled into letters and digits, followed by one check
// character computed from the scrambled characters. Throws std::invalid_argument for any other character.
std::string ScrambleTicketDate(std::string_view date, const TicketDateKey& key);

// The date text back from a ticket's date part. Throws foundation::StringException when the check character
// does not match, when the part is shorter than two characters or holds a character no scrambled date has.
std::string UnscrambleTicketDate(std::string_view datePart, const TicketDateKey& key);
std::string UnscrambleTicketDate(std::string_view datePart);

// An unscrambled date as a calendar date: blanks become "0" and "/" becomes "-", and the result must then
// read "YYYY-MM-DD" (four-digit year) of a real day. Empty for anything else.
std::optional<std::chrono::year_month_day> ReadTicketDate(std::string_view unscrambled);

// Today's local calendar date.
std::chrono::year_month_day LocalToday();

}  // namespace server
