// A TextEncoding that keeps every reported shift, for comparing against expected lists.
#pragma once

#include "text/TextEncoding.h"

#include <utility>
#include <vector>

namespace text {

using Shifts = std::vector<std::pair<std::ptrdiff_t, std::ptrdiff_t>>;

class ShiftRecorder : public TextEncoding {
public:
    void RecordShift(std::ptrdiff_t position, std::ptrdiff_t change) override { shifts.emplace_back(position, change); }
    Shifts shifts;
};

}  // namespace text
