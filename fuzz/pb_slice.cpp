// pb.slice reading wire values by format letters, entering and leaving
// nested views, and pb.conv / pb.buffer over the values read. Input: the
// format letters, a NUL, then the bytes.
#include "PbFuzz.h"

static const char* kChunk = R"LUA(
local slice = require 'pb.slice'
local buffer = require 'pb.buffer'
function fuzz(bytes)
  local cut = bytes:find('\0', 1, true)
  if not cut then return end
  local fmt, data = bytes:sub(1, cut - 1), bytes:sub(cut + 1)
  if #fmt > 64 then fmt = fmt:sub(1, 64) end
  local s = slice.new(data)
  for i = 1, #fmt do
    local c = fmt:sub(i, i)
    if c == '[' then pcall(s.enter, s)
    elseif c == ']' then pcall(s.leave, s)
    else
      local r = table.pack(pcall(s.unpack, s, c))
      if r[1] and r.n > 1 then pcall(buffer.pack, c, select(2, table.unpack(r, 1, r.n))) end
    end
    pcall(s.level, s)
  end
  pcall(s.unpack, s, fmt)
  local b = buffer.new(data)
  pcall(b.result, b)
end
)LUA";

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vesk::fuzz::PbLua lua(kChunk);
    lua.run(data, size);
    return 0;
}
