// Ticket dates: a keyed, position-dependent shift over a small alphabet, and a keyed check character.
#include "server/TicketDates.h"

#include "foundation/Exceptions.h"
#include "platform/Clock.h"
#include "server/ServerSettings.h"

#include <stdexcept>

namespace server {
namespace {

// Scrambled characters: letters and digits only, so the part survives any code page, an XML element and
// the search for the last "]".
constexpr std::string_view kScrambled = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// The characters a date text may hold before scrambling.
constexpr std::string_view kPlain = "0123456789-/ ";

// The shift of each position, from a linear congruential sequence seeded with the key.
class ShiftSequence {
public:
    // The same seed gives the same run of shifts. Scrambling and unscrambling therefore each start
    // a fresh object from the same key and call Next once per character, in order.
    explicit ShiftSequence(std::uint32_t seed) : state_(seed ^ 0x9E3779B9u) {}
    std::size_t Next()
    {
        // Unsigned 32-bit arithmetic wraps on overflow, which is the sequence's modulus.
        state_ = state_ * 1664525u + 1013904223u;
        // The low bits of such a sequence repeat after short periods, so the upper 16 bits are
        // used. The shift is 0 to 61.
        return (state_ >> 16) % kScrambled.size();
    }

private:
    std::uint32_t state_;
};

// Hashes the scrambled characters, not the date, so a reader can test a part before decoding it.
char CheckCharacter(std::string_view scrambled, std::uint32_t key)
{
    std::uint32_t hash = 2166136261u ^ key;
    for (char c : scrambled) {
        // The cast keeps a character above 127 from being sign-extended into the upper bits.
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    // Folds the upper bits into the lower ones before the remainder picks one of 62 characters.
    hash ^= hash >> 15;
    return kScrambled[hash % kScrambled.size()];
}

// Gives -1 for any non-digit and 0 for an empty text. "07" runs 0, then 0 * 10 + 7 = 7.
int Digits(std::string_view text)
{
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return -1;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

TicketDateKey CurrentTicketDateKey() { return {GetTicketDateKey(), GetTicketCheckKey()}; }

std::string ScrambleTicketDate(std::string_view date, const TicketDateKey& key)
{
    ShiftSequence shifts(key.scramble);
    std::string scrambled;
    for (char c : date) {
        const std::size_t value = kPlain.find(c);
        if (value == std::string_view::npos) {
            throw std::invalid_argument("a ticket date holds only digits, \"-\", \"/\" and blanks");
        }
        // "-" has index 10; with a shift of 55 the sum 65 wraps to 3, which is written as "3".
        scrambled += kScrambled[(value + shifts.Next()) % kScrambled.size()];
    }
    // The argument is computed before the append, so the check character does not cover itself.
    scrambled += CheckCharacter(scrambled, key.check);
    return scrambled;
}

std::string UnscrambleTicketDate(std::string_view datePart, const TicketDateKey& key)
{
    if (datePart.size() < 2) {
        throw foundation::StringException("ticket date missing");
    }
    const std::string_view scrambled = datePart.substr(0, datePart.size() - 1);
    // Tested before any decoding, so an altered part or a different check key normally ends here.
    if (CheckCharacter(scrambled, key.check) != datePart.back()) {
        throw foundation::StringException("ticket date check character does not match");
    }
    ShiftSequence shifts(key.scramble);
    std::string date;
    for (char c : scrambled) {
        const std::size_t position = kScrambled.find(c);
        if (position == std::string_view::npos) {
            throw foundation::StringException("ticket date holds a foreign character");
        }
        // Adding 62 first keeps the unsigned difference from going below zero: "3" with shift 55
        // gives 3 + 62 - 55 = 10, which is "-" again.
        const std::size_t value = (position + kScrambled.size() - shifts.Next()) % kScrambled.size();
        // Only 13 of the 62 values stand for a date character; a different scramble key tends to
        // land outside them.
        if (value >= kPlain.size()) {
            throw foundation::StringException("ticket date holds a foreign character");
        }
        date += kPlain[value];
    }
    return date;
}

std::string UnscrambleTicketDate(std::string_view datePart) { return UnscrambleTicketDate(datePart, CurrentTicketDateKey()); }

std::optional<std::chrono::year_month_day> ReadTicketDate(std::string_view unscrambled)
{
    std::string date(unscrambled);
    for (char& c : date) {
        if (c == ' ') {
            // Blank-padded fields become zero-padded: "2024- 3- 7" reads as "2024-03-07".
            c = '0';
        } else if (c == '/') {
            c = '-';
        }
    }
    // The length is tested first, so positions 4 and 7 exist. "2024/3/7" has only 8 characters and
    // is refused.
    if (date.size() != 10 || date[4] != '-' || date[7] != '-') {
        return std::nullopt;
    }
    const int year = Digits(std::string_view(date).substr(0, 4));
    const int month = Digits(std::string_view(date).substr(5, 2));
    const int day = Digits(std::string_view(date).substr(8, 2));
    if (year < 0 || month < 0 || day < 0) {
        return std::nullopt;
    }
    const std::chrono::year_month_day result{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                             std::chrono::day{static_cast<unsigned>(day)}};
    // The chrono types accept month 13 or 30 February without complaint; ok() is what rejects
    // them.
    if (!result.ok()) {
        return std::nullopt;
    }
    return result;
}

std::chrono::year_month_day LocalToday()
{
    // One clock reading supplies all three fields, so they cannot straddle midnight.
    const platform::LocalTime now = platform::ToLocalTime(platform::WallClockSeconds());
    return std::chrono::year_month_day{std::chrono::year{now.year}, std::chrono::month{static_cast<unsigned>(now.month)},
                                       std::chrono::day{static_cast<unsigned>(now.day)}};
}

}  // namespace server
