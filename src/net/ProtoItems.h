#pragma once
// Data records between the response classes and their generated messages.
#include "net/IHttpResp.h"

#include "proto/game_http.pb.h"

#include <memory>

namespace Client::Library::detail {

std::shared_ptr<DataItemList> ItemsFromMessages(const google::protobuf::RepeatedPtrField<vesk::net::DataItem>& in);
void ItemsToMessages(const DataItemList* list, google::protobuf::RepeatedPtrField<vesk::net::DataItem>& out);

} // namespace Client::Library::detail
