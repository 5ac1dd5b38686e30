// The first stage of language identification: telling characters decide a language, others give a script class.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace text {

// Scans the raw text. When a character names one language, answers it with `decided` set. Otherwise clears
// `decided`, fills `candidates` (when given) with the languages of the text's script class and answers that
// class's default code, whose language-table row says how the text is normalised for scoring.
std::string ScriptPreFilter(std::u16string_view text, bool& decided, std::vector<std::string>* candidates = nullptr);

}  // namespace text
