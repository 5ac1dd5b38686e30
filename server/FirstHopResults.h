// What the first engine of a two-hop translation produced, item by item, for the second hop's sink.
#pragma once

#include "text/Correspondence.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace server {

// Filled by the PassThruSink, read by the CompositeSocketTranslationSink of the same translation; the
// lock guards all three lists. Indexed by item.
struct FirstHopResults {
    std::mutex lock;
    std::vector<text::Correspondence> correspondences;  // only when the request asks for them
    std::vector<std::u16string> pieces;                 // the first engine's whole output of each item
    std::vector<bool> fed;                              // whether the item's translation went to the second engine
};

using SharedFirstHop = std::shared_ptr<FirstHopResults>;

}  // namespace server
