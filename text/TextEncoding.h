// The callback through which escaping and unescaping report where the text grew or shrank.
#pragma once

#include <cstddef>

namespace text {

class TextEncoding {
public:
    virtual ~TextEncoding() = default;

    // At character index position of the input, the output grew by change characters (negative: shrank).
    virtual void RecordShift(std::ptrdiff_t position, std::ptrdiff_t change) = 0;
};

}  // namespace text
