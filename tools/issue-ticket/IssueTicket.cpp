// Prints a dated client ticket for a kind prefix and client name, valid through a given date (and the day
// after it), made with the ticket-date keys of this machine's server settings.
#include "platform/CodePages.h"
#include "server/ClientTickets.h"
#include "server/TicketDates.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

// "YYYY-MM-DD", or "+N" for N days after today.
std::optional<std::chrono::year_month_day> ReadDateArgument(const std::string& text)
{
    if (!text.empty() && text[0] == '+') {
        char* end = nullptr;
        const long days = std::strtol(text.c_str() + 1, &end, 10);
        if (end == text.c_str() + 1 || *end != '\0' || days < 0 || days > 36500) {
            return std::nullopt;
        }
        return std::chrono::year_month_day{std::chrono::sys_days{server::LocalToday()} + std::chrono::days{days}};
    }
    return server::ReadTicketDate(text);
}

}  // namespace

int main(int argc, char** argv)
{
    const char* usage =
        "usage: wendlemark-issue-ticket PREFIX:NAME YYYY-MM-DD|+DAYS\n"
        "  PREFIX is a dated kind: W: a: c: S: T: X: P:\n";
    if (argc != 3) {
        std::cerr << usage;
        return 2;
    }
    const std::optional<std::chrono::year_month_day> date = ReadDateArgument(argv[2]);
    if (!date) {
        std::cerr << "wendlemark-issue-ticket: not a date: " << argv[2] << "\n" << usage;
        return 2;
    }
    try {
        const int codePage = platform::SystemCodePage();
        const std::u16string ticket =
            server::IssueTicket(platform::MultiByteToWide(codePage, argv[1]), *date, server::CurrentTicketDateKey());
        std::cout << platform::WideToMultiByte(codePage, ticket) << "\n";
    } catch (const std::invalid_argument& bad) {
        std::cerr << "wendlemark-issue-ticket: " << bad.what() << "\n";
        return 2;
    }
    return 0;
}
