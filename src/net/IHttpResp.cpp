#include "net/IHttpResp.h"

#include <stdexcept>
#include <string>

namespace Client::Library {

std::shared_ptr<DataItem> DataItemList::Get(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= items.size())
        throw std::out_of_range("DataItemList: index " + std::to_string(index) + " outside 0.." +
                                std::to_string(static_cast<long>(items.size()) - 1));
    return items[static_cast<std::size_t>(index)];
}

} // namespace Client::Library
