// The server key's settings, read into process-wide values on first use (thread-safe).
#pragma once

#include "text/TextScrambler.h"

#include <cstdint>
#include <string>

namespace server {

bool IsAuthenticationRequired();
bool IsRequestLoggingEnabled();
// "LogLastRequest", read on the first call and again whenever reRead is set; false while logging is off.
bool ShouldLogLastRequest(bool reRead = false);
bool ShouldLogLastOutput();
bool IsDictUsageRestricted();
bool IsSOAPService();
bool IsDBEnabled();
bool IsTranslationCachingEnabled();
bool BlessAll();
bool BlessTrimsalEngines();
bool BlessCorvellEngines();
bool PreferDeluxe();

int GetMaxRequestSize();
int GetTimeBeforeResettingEngines();
int MaxSourceLength();
int GetAlwaysWriteInputToFile();

// Secrets: stored protected, handed out in the clear; never to be written to a log or a page.
std::string GetGoogleTranslateKey();
bool HasGoogleTranslateKey();
// "DBConnect", read on the first call and again whenever reRead is set.
std::string GetDBConnectString(bool reRead = false);

std::string ServerName();
std::string ServerURL();

// "RD": remote requests are enabled while it is 0.
bool IsRemoteEnabled(bool reRead = false);
void SetRemoteEnabled(bool enabled);
std::u16string GetRemoteStatusText();

// The listening port ("ProxyPort", default 80) and whether to listen on loopback at a port the system
// chooses ("DynamicLookup", default true). Read once; SetListenPort records the port actually chosen.
int GetListenPortSettings(bool& dynamic);
void SetListenPort(int port);

// Stores a secret setting ("DBConnect", "GoogleTranslateKey") in the server key in protected form.
// False when it cannot be protected or written.
bool StoreProtectedSetting(const std::string& name, const std::string& plain);

// The constants of the "Encrypt" scrambler, shared with the clients: "ScrambleModulus" (M, 1 to 65535),
// "ScrambleRepeats" (R, 1 to 16) and "ScrambleShift" (K, 0 to 65535). A value out of range reads as its default.
text::ScramblerKey GetScramblerKey();
// The keys of the ticket dates: "TicketDateKey" drives the scrambling of the date, "TicketCheckKey" the
// check character. Whatever issues tickets must use the same values.
std::uint32_t GetTicketDateKey();
std::uint32_t GetTicketCheckKey();
// The maker's support e-mail address that the invalid-ticket text names ("SupportAddress").
std::string GetSupportAddress();

// Forgets every value read so far, so that a test can start from a fresh read.
void ResetServerSettingsForTesting();

}  // namespace server
