// The shift callback that moves the output positions of a document's nodes while its translation is assembled.
#pragma once

#include "server/MarkupNode.h"
#include "text/TextEncoding.h"

#include <cstddef>
#include <vector>

namespace server {

class MarkupDocTextEncoding : public text::TextEncoding {
public:
    MarkupDocTextEncoding(std::vector<MarkupNode>& nodes, std::ptrdiff_t firstNode, std::ptrdiff_t lastNode,
                          std::ptrdiff_t basePosition = 0);

    // Every node from the last down to the first whose position lies after basePosition + position gets
    // change added to its new position; the walk stops at the first node that does not.
    void RecordShift(std::ptrdiff_t position, std::ptrdiff_t change) override;

    void SetBasePosition(std::ptrdiff_t basePosition) { basePosition_ = basePosition; }

private:
    std::vector<MarkupNode>& nodes_;
    std::ptrdiff_t firstNode_;
    std::ptrdiff_t lastNode_;
    std::ptrdiff_t basePosition_;
};

}  // namespace server
