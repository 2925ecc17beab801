// pb schema loading from descriptor-set bytes (as protoc -o writes them):
// a schema that loads lists its types and fields, and encodes and decodes
// an empty message of each.
#include "PbFuzz.h"

static const char* kChunk = R"LUA(
local pb = require 'pb'
function fuzz(bytes)
  pb.clear()
  local ok = pcall(pb.load, bytes)
  if not ok then return end
  local n = 0
  for name, basename, kind in pb.types() do
    n = n + 1
    if n > 200 then break end
    if kind == 'message' then
      for fname, number, ftype in pb.fields(name) do
        pb.field(name, fname)
      end
      local eok, b = pcall(pb.encode, name, {})
      if eok then pcall(pb.decode, name, b) end
      pcall(pb.decode, name, '\8\1\18\1a')
    end
  end
end
)LUA";

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vesk::fuzz::PbLua lua(kChunk);
    lua.run(data, size);
    return 0;
}
