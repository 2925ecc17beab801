#pragma once
// Lua states with the pb modules preloaded and the test schemas at hand,
// plus a small Lua helper library (deep equality, expected errors).
#include "engine/pb/PbModules.h"

#include <gtest/gtest.h>

#include <string>

namespace vesk::testing {

// A Lua chunk defining D.field / D.message / D.enum / D.file / D.set, which
// write descriptor records byte by byte (field numbers of descriptor.proto).
const char* descriptorEmitter();

class PbLuaTest : public ::testing::Test {
protected:
    PbLuaTest();
    ~PbLuaTest() override;

    // Runs a chunk; returns "" on success, else the error message.
    std::string run(const std::string& code);
    // Runs a chunk that returns one string (or fails the test).
    std::string eval(const std::string& code);
    // Sets a global string (bytes) and reads one back.
    void setBytes(const char* name, const std::string& bytes);
    std::string getBytes(const char* name);

    static std::string schemaPath(const char* file = "all.pb");
    static std::string readFileBytes(const std::string& path);

    lua_State* L;
};

} // namespace vesk::testing
