// The "GetGoogleLanguagePairs" and "GetGoogleLanguages" answers: the languages the Google service offers.
#pragma once

#include <string>

namespace server {

class HTTPConnectionThread;

// The SOAP envelope of the answers. Without a key both are empty envelopes. The pairs: every ordered pair
// of two different codes of the whole list, as "LanguagePair" elements with "from" and "to" attributes,
// separated by TABs. The languages: "Language" elements of the whole list, or of the further list alone
// when overlaps are suppressed.
std::u16string BuildGoogleLanguagePairsAnswer(bool hasKey);
std::u16string BuildGoogleLanguagesAnswer(bool hasKey, bool suppressOverlaps);

// The two POST commands, answered on the connection with the key of the settings.
void HandleGetGoogleLanguagePairs(HTTPConnectionThread& connection);
void HandleGetGoogleLanguages(HTTPConnectionThread& connection, bool suppressOverlaps);

}  // namespace server
