#pragma once
// The data items of the response classes to and from their generated
// protobuf messages (vesk.net.DataItem).
#include "net/IHttpResp.h"

#include "proto/game_http.pb.h"

#include <memory>

namespace Client::Library::detail {

std::shared_ptr<DataItemList> ItemsFromMessages(const google::protobuf::RepeatedPtrField<vesk::net::DataItem>& in);
void ItemsToMessages(const DataItemList* list, google::protobuf::RepeatedPtrField<vesk::net::DataItem>& out);

} // namespace Client::Library::detail
