// pb wire decoding against a protoc-made schema (proto2 and proto3 messages,
// groups, maps, oneofs, packed fields). First byte: the message type. A
// message that decodes and encodes again must decode again.
#include "PbFuzz.h"

static const char* kChunk = R"LUA(
local pb = require 'pb'
local io = require 'pb.io'
assert(pb.load(io.read(SCHEMA_PATH)))
-- Indexed by the first input byte (fuzz/make-seeds.sh writes seeds by these numbers).
local types = {'vesk.common.Point', 'vesk.test2.Defaults', 'vesk.test2.Person', 'vesk.test2.Aliased',
  'vesk.test3.Scalars', 'vesk.test3.Repeats', 'vesk.test3.Maps', 'vesk.test3.Choice', 'vesk.test3.Tree',
  'vesk.test3.Outer', 'vesk.test3.Outer.Inner'}
for _, t in ipairs(types) do assert(pb.type(t), t) end
function fuzz(bytes)
  if #bytes < 1 then return end
  local t = types[bytes:byte(1) % #types + 1]
  local data = bytes:sub(2)
  local ok, msg = pcall(pb.decode, t, data)
  if not ok or type(msg) ~= 'table' then return end
  local eok, again = pcall(pb.encode, t, msg)
  if eok then
    local dok, err = pcall(pb.decode, t, again)
    if not dok then error('re-encoded ' .. t .. ' does not decode: ' .. tostring(err)) end
  end
  pcall(pb.unpack, t, data)
end
)LUA";

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vesk::fuzz::PbLua lua(kChunk);
    lua.run(data, size);
    return 0;
}
