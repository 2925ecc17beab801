#pragma once
// The common read-only view of the game server's two response messages
// (HttpResp on success, ExceptionDesp on error), and the keyed data records
// both carry. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Client::Library {

using Bytes = std::vector<std::uint8_t>;

// One keyed data record pushed with an answer.
class DataItem {
public:
    std::string key;
    Bytes data;
    std::int32_t opType = 0;
    std::int64_t version = 0;
};

// The item list of a response: shared, so that readers see the response's
// own list and its own item objects.
class DataItemList {
public:
    std::vector<std::shared_ptr<DataItem>> items;

    int Count() const { return static_cast<int>(items.size()); }
    // The item at a 0-based index; std::out_of_range outside the list.
    std::shared_ptr<DataItem> Get(int index) const;
    void Add(std::shared_ptr<DataItem> item) { items.push_back(std::move(item)); }
};

class IHttpResp {
public:
    virtual ~IHttpResp() = default;
    virtual std::shared_ptr<DataItemList> DataList() const = 0;
    virtual std::int64_t ServerTime() const = 0;
    virtual std::int64_t Version() const = 0;
    virtual std::int64_t SysTblVersion() const = 0;
    // The encoded answer message; nothing for an error description.
    virtual std::optional<Bytes> Resp() const = 0;
};

} // namespace Client::Library
