// The confidence classes of language identification.
#include "text/LanguageIdentification.h"

#include <algorithm>

namespace text {

int ClassifyConfidence(float ratio, int length)
{
    // The ratio stays single precision and meets double constants, so 1.2f counts as below 1.2. A ratio that
    // is not a number (0 divided by 0) fails every comparison and is unsure.
    const double r = ratio;
    int result = 3;
    if (r >= 1.8) {
        result = 0;
    } else if (r >= 1.4) {
        result = 1;
    } else if (r >= 1.2) {
        result = 2;
    }
    if (r >= 1.15) {
        if (length >= 1000) {
            result = std::max(result - 1, 0);
        } else if (length >= 100) {
            result = std::max(result - 1, 1);
        }
    }
    return result;
}

}  // namespace text
