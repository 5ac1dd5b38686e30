// Moving node output positions by the length changes of the text before them.
#include "server/MarkupDocTextEncoding.h"

#include <algorithm>

namespace server {

// Keeps the output positions of a range of nodes in step with text that grows or shrinks before
// them. The node vector is held by reference, so it must outlive this object.
MarkupDocTextEncoding::MarkupDocTextEncoding(std::vector<MarkupNode>& nodes, std::ptrdiff_t firstNode,
                                             std::ptrdiff_t lastNode, std::ptrdiff_t basePosition)
    : nodes_(nodes), firstNode_(firstNode), lastNode_(lastNode), basePosition_(basePosition)
{
}

void MarkupDocTextEncoding::RecordShift(std::ptrdiff_t position, std::ptrdiff_t change)
{
    const std::ptrdiff_t limit = position + basePosition_;
    const std::ptrdiff_t last = std::min<std::ptrdiff_t>(lastNode_, static_cast<std::ptrdiff_t>(nodes_.size()) - 1);
    for (std::ptrdiff_t i = last; i >= firstNode_ && i >= 0; --i) {
        MarkupNode& node = nodes_[static_cast<std::size_t>(i)];
        // Stopping here relies on nodes sorted by position. With base 10 and position 5, a node at
        // 16 moves and one at 15 ends the walk.
        if (static_cast<std::ptrdiff_t>(node.position) <= limit) {
            break;
        }
        node.newPosition = static_cast<std::uint32_t>(static_cast<std::ptrdiff_t>(node.newPosition) + change);
    }
}

}  // namespace server
