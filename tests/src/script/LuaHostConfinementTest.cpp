// Scripts come with downloaded bundles: in the host's environment they can
// load no native code, run no command, and reach files only inside the
// persistent, streaming and temporary cache folders, whichever road they
// take (io, os, loadfile/dofile, require's file search, the protobuf
// modules), also through links, ".." steps, kept file objects or the debug
// library. What the game scripts use stays.
#include "support/framework/LuaHostFixture.h"

#include "script/UtilsFiles.h"

#include "engine/core/Log.h"
#include "engine/runtime/Application.h"

#include <algorithm>
#include <filesystem>

using namespace Client::Library;
using engine::LogLevel;
using vesk::testing::LuaHostTest;
using vesk::testing::readText;
using vesk::testing::writeText;

namespace fs = std::filesystem;

namespace {

// Each test arranges files and links on disk, runs a Lua chunk in the host's environment and then
// looks from C++ at what is left: file contents, folder listings, the error log and the quit
// state. The constructor lays out one file tree for the tests, with text of its own in nearly each
// file, so that a read from the wrong place shows in the result. The chunks learn the folder paths
// through Lua globals, because a raw string literal cannot take in C++ values. A failed Lua assert
// ends its chunk, while the C++ expectations after it check the effects that a return value could
// not show.
class LuaHostConfinementTest : public LuaHostTest {
protected:
    // Runs before the base fixture's members are destroyed, so the temporary folder object still
    // exists while the file helper is reset.
    ~LuaHostConfinementTest() override { UtilsFiles::ResetForTests(); }
    LuaHostConfinementTest() {
        // Has to come before the first StreamingAssetsDir() call below, which would otherwise
        // answer from the state the reset is there to clear.
        UtilsFiles::ResetForTests(); // the cache folder of this test's engine
        m_outside = m_dir.file("elsewhere");
        fs::create_directories(m_outside);
        fs::create_directories(UtilsFiles::StreamingAssetsDir());
        writeText(m_outside + "/secret.txt", "outside text");
        writeText(m_outside + "/mod.lua", "return 'outside module'");
        // The chunk sets a global besides returning a value, so a test can tell that it never ran
        // even when the call that named it raised an error.
        writeText(m_outside + "/code.lua", "ranOutside = true return 'outside chunk'");
        writeText(persistent("inside.txt"), "inside text");
        writeText(persistent("code.lua"), "return 'inside chunk', ...");
        writeText(streaming("shipped.txt"), "shipped text");
        // The environment has to exist before globals() can hand out its table, so the paths are
        // set only after this.
        initHost();
        auto g = globals();
        g.set("persistent", engine::Application::persistentDataPath());
        g.set("streaming", engine::Application::streamingAssetsPath());
        g.set("cache", UtilsFiles::StreamingAssetsDir());
        g.set("outside", m_outside);
    }
    std::string persistent(const std::string& rel) { return engine::Application::persistentDataPath() + "/" + rel; }
    std::string streaming(const std::string& rel) { return engine::Application::streamingAssetsPath() + "/" + rel; }
    // Counts by the part of the message that the refusing functions share, without function name
    // or path. Tests of permitted access expect 0 here, so a file that is merely missing must not
    // be logged with this text.
    int refusals() { return m_log->count(LogLevel::Error, "path outside the app's folders refused"); }

    // Absolute folder path without a closing slash; the tests append "/name" to it.
    std::string m_outside;
};

// Each library is looked up as a global, through require and in package.loaded, since removing a
// function from one table would not help if another road still led to a full one.
TEST_F(LuaHostConfinementTest, ScriptsCanLoadNoNativeCodeAndRunNoCommand) {
    // A real shared library with Lua openers, copied where a C searcher would look.
    const std::string lib = persistent("native/nosuch.so");
    // copy_file does not create missing folders, so the target's parent has to be made first.
    fs::create_directories(fs::path(lib).parent_path());
    // Throws if the system library is not at this path, which fails the test rather than letting
    // it pass with nothing to find.
    fs::copy_file("/usr/lib/x86_64-linux-gnu/liblua5.4.so.0", lib);
    globals().set("lib", lib);
    // A C searcher asked for 'nosuch' would open the copied library and look for luaopen_nosuch,
    // which it lacks, giving "undefined symbol"; one that found no file would list the ".so" names
    // it tried. With both texts absent from the error, no C searcher took part, even though the
    // script has just set package.cpath itself.
    check(R"(
        for _, lib in ipairs({ package, require('package'), package.loaded.package }) do
            assert(lib.loadlib == nil, 'package.loadlib')
            assert(lib.cpath == nil, 'package.cpath')
        end
        for _, o in ipairs({ os, require('os'), package.loaded.os }) do
            assert(o.execute == nil, 'os.execute')
            assert(o.getenv == nil and o.setlocale == nil and o.tmpname == nil, 'the process environment')
        end
        for _, i in ipairs({ io, require('io'), package.loaded.io }) do
            assert(i.popen == nil, 'io.popen')
            assert(i.tmpfile == nil, 'io.tmpfile')
        end
        -- The searchers: package.preload, the host's script loader, Lua's (confined) file searcher.
        assert(#package.searchers == 3, #package.searchers)
        -- No searcher opens the library, whatever cpath a script sets.
        package.cpath = persistent .. '/native/?.so'
        local ok, err = pcall(require, 'nosuch')
        assert(not ok)
        assert(not err:find('undefined symbol', 1, true) and not err:find('.so', 1, true), err)
    )");
}

TEST_F(LuaHostConfinementTest, WhatTheGameScriptsUseStaysReachable) {
    // The dot in require('game.util') stands for the folder step, so the module is served from
    // this file.
    script("game/util.lua", "return { from = 'host loader' }");
    // The date check uses '!' for UTC, so 86400 seconds, one day after the epoch, gives 1970-01-02
    // in whatever time zone the test runs. The source '@test' is the chunk name given to code run
    // by the fixture, which error messages and tracebacks rely on.
    check(R"(
        assert(require('game.util').from == 'host loader')
        package.preload['virtual'] = function(name) return { from = name } end
        assert(require('virtual').from == 'virtual')
        assert(type(require('pb')) == 'table')
        for _, f in ipairs({ 'time', 'clock', 'date', 'difftime', 'exit', 'remove', 'rename' }) do
            assert(type(os[f]) == 'function', 'os.' .. f)
        end
        assert(os.date('!%Y-%m-%d', 86400) == '1970-01-02')
        for _, lib in ipairs({ string, table, math, utf8, coroutine }) do assert(type(lib) == 'table') end
        for _, f in ipairs({ 'open', 'lines', 'input', 'output', 'read', 'write', 'close', 'type' }) do
            assert(type(io[f]) == 'function', 'io.' .. f)
        end
        assert(io.type(io.stdout) == 'file')
        local tb = debug.traceback('where', 1)
        assert(tb:find('^where\nstack traceback:'), tb)
        assert(debug.getinfo(1, 'S').source == '@test')
        local ok, msg = xpcall(function() error('boom') end, debug.traceback)
        assert(not ok and msg:find('boom') and msg:find('stack traceback:'), msg)
    )");
}

// Lua's stock os.exit ends the process at once, which would take the test program with it. Here
// the statement after the call must still run, and the code is kept for the application to read.
TEST_F(LuaHostConfinementTest, OsExitAsksForAnOrderlyQuitWithItsCode) {
    // Checked first, so that a request left over from elsewhere cannot make the later expectation
    // pass; ASSERT stops the test at this point.
    ASSERT_FALSE(engine::Application::quitRequested());
    check(R"(
        os.exit(4)
        returned = true -- the call returns; the application ends after the frame
    )");
    EXPECT_TRUE(globals().get<bool>("returned"));
    EXPECT_TRUE(engine::Application::quitRequested());
    EXPECT_EQ(engine::Application::exitCode(), 4);
}

// The seven paths are tried with each function, as source and as target where both exist. Refusal
// takes two forms: io.open, os.remove, os.rename, loadfile and the pb.io functions return nil,
// while io.lines, io.input, io.output, dofile and pb.loadfile raise, hence the pcall around those.
TEST_F(LuaHostConfinementTest, EveryFileRoadRefusesPathsOutsideTheAppFolders) {
    fs::create_directory_symlink(m_outside, persistent("linkdir"));
    fs::create_symlink(m_outside + "/secret.txt", persistent("link.txt"));
    // Each road with a path that leaves the folders: absolute, ".." steps
    // from a relative or an absolute path, a link to a folder outside, a
    // link to a file outside, and NUL bytes (the system stops reading the
    // name there: "..\0/elsewhere" would open the folder above).
    globals().set("escapes", std::string("return { outside .. '/secret.txt', '../../elsewhere/secret.txt', "
                                         "persistent .. '/../elsewhere/secret.txt', 'linkdir/secret.txt', "
                                         "'link.txt', 'inside.txt\\0/../../elsewhere/secret.txt', "
                                         "'..\\0/elsewhere/secret.txt' }"));
    // The list arrives as Lua source and is compiled with load, so that the escape \0 in it
    // becomes a real NUL byte inside the Lua strings.
    check(R"(
        local list = load(escapes)()
        for _, p in ipairs(list) do
            local f, err = io.open(p)
            assert(f == nil and err:find("outside the app's folders", 1, true), p .. ': ' .. tostring(err))
            assert(io.open(p, 'a') == nil, p)
            assert(not pcall(io.lines, p), 'io.lines ' .. p)
            assert(not pcall(io.input, p), 'io.input ' .. p)
            assert(not pcall(io.output, p), 'io.output ' .. p)
            local ok, e = os.remove(p)
            assert(ok == nil and e:find("outside the app's folders", 1, true), 'os.remove ' .. p)
            assert(os.rename(p, 'moved.txt') == nil, 'os.rename from ' .. p)
            assert(os.rename('inside.txt', p) == nil, 'os.rename to ' .. p)
            local chunk, le = loadfile(p)
            assert(chunk == nil and le:find("outside the app's folders", 1, true), 'loadfile ' .. p)
            assert(not pcall(dofile, p), 'dofile ' .. p)
            local pio = require('pb.io')
            local data, pe = pio.read(p)
            assert(data == nil and pe:find("outside the app's folders", 1, true), 'pb.io.read ' .. p)
            assert(pio.dump(p, 'overwritten') == nil, 'pb.io.dump ' .. p)
            local pok, perr = pcall(require('pb').loadfile, p)
            assert(not pok and perr:find("outside the app's folders", 1, true), 'pb.loadfile ' .. p .. ': ' .. perr)
        end
        -- Lua's own file searcher and package.searchpath look only inside.
        package.path = outside .. '/?.lua'
        local ok, err = pcall(require, 'mod')
        assert(not ok and err:find("module 'mod' not found", 1, true), err)
        assert(package.searchpath('mod', outside .. '/?.lua') == nil)
        assert(not pcall(dofile, outside .. '/code.lua') and ranOutside == nil)
    )");
    // Nothing outside was read, changed, moved or made.
    EXPECT_EQ(readText(m_outside + "/secret.txt"), "outside text");
    // This file is at stake twice: os.rename tries to move it out, and for 'inside.txt\0/...' a
    // call that passed the name on would stop at the NUL and truncate, delete or overwrite it.
    EXPECT_EQ(readText(persistent("inside.txt")), "inside text");
    EXPECT_FALSE(fs::exists(persistent("moved.txt")));
    std::vector<std::string> names;
    // The order of a directory iteration is unspecified, so the names are sorted before they are
    // compared with the three files the constructor wrote.
    for (const auto& e : fs::directory_iterator(m_outside)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"code.lua", "mod.lua", "secret.txt"}));
    EXPECT_GT(refusals(), 0);
    // Two, because only io.open(p) and io.open(p, 'a') with the absolute path log exactly this.
    // The other six spellings do not count, even those that lead to the same file, since the
    // message carries the path as the script gave it.
    EXPECT_EQ(m_log->count(LogLevel::Error,
                           "io.open: path outside the app's folders refused: " + m_outside + "/secret.txt"),
              2);
}

// Opening a dangling link for writing creates its target, so a path that does not exist yet cannot
// simply be taken for a new file inside the folder. Only calls that create files are tried, as
// there is nothing to read.
TEST_F(LuaHostConfinementTest, ALinkPointingOutWhoseTargetDoesNotExistYetIsRefused) {
    fs::create_symlink(m_outside + "/planted.txt", persistent("dangling.txt"));
    fs::create_directory_symlink(m_outside + "/newdir", persistent("danglingdir"));
    // The relative target is resolved from the folder that holds the link, so two links have to be
    // followed before the path is seen to leave.
    fs::create_symlink("dangling.txt", persistent("chain.txt")); // a link to the link
    check(R"(
        for _, p in ipairs({ 'dangling.txt', 'chain.txt', 'danglingdir/x.txt' }) do
            assert(io.open(p, 'w') == nil, p)
            assert(not pcall(io.output, p), p)
            assert(require('pb.io').dump(p, 'x') == nil, p)
        end
    )");
    EXPECT_FALSE(fs::exists(m_outside + "/planted.txt"));
    EXPECT_FALSE(fs::exists(m_outside + "/newdir"));
    // is_symlink looks at the link itself, whereas exists follows it and would report false here.
    EXPECT_TRUE(fs::is_symlink(persistent("dangling.txt"))) << "the link itself stays";
}

TEST_F(LuaHostConfinementTest, FilesInsideTheFoldersWorkAsUsual) {
    fs::create_directories(persistent("sub"));
    fs::create_directory_symlink(persistent("sub"), persistent("sublink")); // a link that stays inside
    // The default input and output are state of the io library: once closed, a plain io.read or
    // io.write would raise, so the chunk puts stdin and stdout back. Removing 'never.txt' has to
    // give the system's own "No such file" text, which keeps a missing file distinct from a
    // refused one.
    check(R"(
        -- Relative paths are taken inside the persistent folder.
        local f = assert(io.open('notes.txt', 'w'))
        f:write('line one\n', 'line two\n')  -- the file object works after the check
        f:close()
        assert(io.open(persistent .. '/notes.txt'):read('a') == 'line one\nline two\n')
        local lines = {}
        for l in io.lines('notes.txt') do lines[#lines + 1] = l end
        assert(#lines == 2 and lines[2] == 'line two')
        assert(io.open(streaming .. '/shipped.txt'):read('a') == 'shipped text')
        assert(assert(io.open(cache .. '/c.txt', 'w')):close())
        assert(io.open('sub/../inside.txt'):read('a') == 'inside text')
        assert(assert(io.open('sublink/through.txt', 'w')):close())

        io.input('inside.txt')
        assert(io.read('a') == 'inside text')
        io.input():close()
        io.input(io.stdin)
        io.output('out.txt')
        io.write('written')
        io.close()
        io.output(io.stdout)
        assert(io.open('out.txt'):read('a') == 'written')

        assert(os.rename('out.txt', 'sub/moved.txt'))
        assert(io.open('out.txt') == nil)
        assert(os.remove('sub/moved.txt'))
        local ok, err = os.remove('never.txt')
        assert(ok == nil and err:find('No such file', 1, true), err)

        assert(loadfile('code.lua')() == 'inside chunk')
        assert(dofile(persistent .. '/code.lua') == 'inside chunk')

        local pio = require('pb.io')
        assert(pio.dump('data.bin', 'a', 'b'))
        assert(pio.read('data.bin') == 'ab')
        local missing, why = pio.read('absent.bin')
        assert(missing == nil and why:find('absent.bin', 1, true), why)
    )");
    // Reading back from C++ shows that the relative name landed in the persistent folder and that
    // dump joined its arguments 'a' and 'b'.
    EXPECT_EQ(readText(persistent("data.bin")), "ab");
    // Written as 'sublink/through.txt', so the file has to appear in the folder the link points
    // to.
    EXPECT_TRUE(fs::exists(persistent("sub/through.txt")));
    EXPECT_TRUE(fs::exists(UtilsFiles::StreamingAssetsDir() + "/c.txt"));
    EXPECT_EQ(refusals(), 0);
}

TEST_F(LuaHostConfinementTest, RequireFindsTextModulesInsideTheFolders) {
    writeText(persistent("mods/found.lua"), "return 'found inside'");
    // The first template names the outside folder and is passed over, the second finds the module.
    // The file mod.lua does exist outside, yet searchpath reports it as "no file", the same answer
    // as for one that is absent.
    check(R"(
        package.path = outside .. '/?.lua;' .. persistent .. '/mods/?.lua'
        assert(require('found') == 'found inside')
        assert(package.searchpath('found', package.path) == persistent .. '/mods/found.lua')
        local none, msg = package.searchpath('mod', package.path)
        assert(none == nil and msg:find("no file '" .. outside .. "/mod.lua'", 1, true), msg)
    )");
    EXPECT_EQ(refusals(), 0) << "the search skips paths outside without an error";
}

TEST_F(LuaHostConfinementTest, TheDebugLibraryKeepsOnlyTracebackAndGetinfo) {
    // Names are sorted because pairs has no fixed order, and the joined list is compared whole, so
    // an added function fails as well as a lost one. The last assert reads fields by name, which
    // would also find one supplied through a metatable, something pairs does not show.
    check(R"(
        for _, d in ipairs({ debug, require('debug'), package.loaded.debug }) do
            local names = {}
            for k in pairs(d) do names[#names + 1] = k end
            table.sort(names)
            assert(table.concat(names, ',') == 'getinfo,traceback', table.concat(names, ','))
        end
        -- What would hand out the unchecked functions or the registry is gone.
        assert(debug.getupvalue == nil and debug.getregistry == nil and debug.getlocal == nil)
    )");
}

} // namespace
