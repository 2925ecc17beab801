/*
 * Fills an Options value from the arguments, prints the usage text and checks the folders the
 * options name. parseOptions goes through the arguments once and stops at the first bad one with
 * the reason in error; what it read before that stays in the Options. checkFolders works on the
 * finished options and tests the folders that are read before it touches the persistent one, so a
 * wrong --streaming or --resources path leaves nothing new on disk.
 */
#include "Options.h"

#include "engine/devices/DeviceOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace vesk_app {

namespace fs = std::filesystem;

// The pieces between the commas are one format string, joined by the compiler around the
// development lines. Its single %d takes kMaxFps, so a literal percent sign added to the text must
// be doubled. The device options append their own usage afterwards.
void printUsage() {
    std::printf(
        "usage: vesk-client [--frames N] [--persistent DIR] [--streaming DIR] [--resources DIR] [--fps N]\n"
        "                   [--agreement-server URL] [--manual-clock] [--until TEXT] [--quiet]\n"
        "                   [--press LABEL ...] [--give-up-after SECONDS]"
#if VESK_DEVELOPMENT_BUILD
        " [--script FILE.lua]"
#endif
        "\n"
        "  --frames N      stop after N frames\n"
        "  --fps N         target frame rate, 1..%d\n"
        "  --manual-clock  game time advances 1/fps (default 1/60) per frame, whatever the real time\n"
        "  --until TEXT    stop after the frame that logged or showed TEXT (exit 3 if never); with --press,\n"
        "                  TEXT counts once every --press was pressed\n"
        "  --press LABEL   press the shown button with this label once it can be clicked (repeatable, in order)\n"
        "  --give-up-after SECONDS\n"
        "                  end the run when a panel has waited this long (game time) for the player\n"
#if VESK_DEVELOPMENT_BUILD
        "  --script FILE   run a Lua file in the game's Lua environment once the game's main script started\n"
#endif
        "exit: 0 the game reached its game run (or --until its text), 1 the boot stopped, 2 bad command line\n"
        "      or folders, 3 --until not reached,"
#if VESK_DEVELOPMENT_BUILD
        " 4 a Lua error in --script,"
#endif
        " 128+N ended by signal N,\n"
        "      or the code a script gave os.exit\n",
        kMaxFps);
    std::puts(engine::devices::DeviceOptions::usage());
}

namespace {

// Accepts a decimal number only if it uses up the text: "12" passes, while "12x" leaves end at the
// x and fails. out is written on success only, so a refused value leaves the option as it was.
bool wholeNumber(const char* text, long min, long max, long& out) {
    if (!text || *text == '\0') return false;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (errno == ERANGE || *end != '\0' || v < min || v > max) return false;
    out = v;
    return true;
}

// Works like wholeNumber for fractions such as "1.5". strtod also reads "inf" and "nan"; isfinite
// refuses both, and the test for v < 0 alone would let them through.
bool seconds(const char* text, double& out) {
    if (!text || *text == '\0') return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (errno == ERANGE || *end != '\0' || !std::isfinite(v) || v < 0) return false;
    out = v;
    return true;
}

} // namespace

bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
    // Starts at 1 because argv[0] is the program's name.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument and moves i onto it, so the loop does not read the value as an
        // option. Whatever follows is taken as it stands: "--until --quiet" waits for the text
        // "--quiet".
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        // Accepts an empty value; options that need a real text test for that themselves.
        auto text = [&](std::string& out) {
            const char* v = value();
            if (!v) return false;
            out = v;
            return true;
        };
        if (a == "--frames") {
            const char* v = value();
            if (!v) return false;
            // 0 is allowed and makes the main loop run no frame. The default of -1, which means no
            // limit, cannot be typed.
            if (!wholeNumber(v, 0, 1000000000000L, o.frames)) {
                error = "--frames wants a whole number from 0 to 1000000000000, got '" + std::string(v) + "'";
                return false;
            }
        } else if (a == "--fps") {
            const char* v = value();
            if (!v) return false;
            long f = 0;
            if (!wholeNumber(v, 1, kMaxFps, f)) {
                error = "--fps wants a whole number from 1 to " + std::to_string(kMaxFps) + ", got '" + v + "'";
                return false;
            }
            // The range check has already held f to 1..kMaxFps, which fits an int.
            o.fps = static_cast<int>(f);
        } else if (a == "--persistent") {
            if (!text(o.persistent)) return false;
        } else if (a == "--streaming") {
            if (!text(o.streaming)) return false;
        } else if (a == "--resources") {
            if (!text(o.resources)) return false;
        } else if (a == "--agreement-server") {
            if (!text(o.agreementServer)) return false;
        } else if (a == "--manual-clock") {
            o.manualClock = true;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--until") {
            if (!text(o.until)) return false;
            // An empty until means that the option was not given, so an empty text cannot be
            // waited for.
            if (o.until.empty()) {
                error = "--until wants a text";
                return false;
            }
        } else if (a == "--press") {
            std::string label;
            if (!text(label)) return false;
            // Buttons without a caption have the label "", so an empty label would match the first
            // clickable one of them.
            if (label.empty()) {
                error = "--press wants a button label";
                return false;
            }
            // Repeated --press options add up in the order given, while repeating an option such
            // as --until replaces its value.
            o.press.push_back(label);
        } else if (a == "--give-up-after") {
            const char* v = value();
            if (!v) return false;
            if (!seconds(v, o.giveUpAfter)) {
                error = "--give-up-after wants seconds (a number of 0 or more), got '" + std::string(v) + "'";
                return false;
            }
        } else if (a == "--script") {
#if VESK_DEVELOPMENT_BUILD
            if (!text(o.script)) return false;
#else
            // Gives a release build a clearer reason than "unknown argument".
            error = "--script is a development option; this is a release build";
            return false;
#endif
        } else if (a == "--list-registrations") {
#if VESK_DEVELOPMENT_BUILD
            o.listRegistrations = true;
#else
            error = "--list-registrations is a development option; this is a release build";
            return false;
#endif
        } else if (engine::devices::DeviceOptions::isOption(a)) {
            const char* v = value();
            if (!v) return false;
            std::string why;
            // Runs during parsing, so device options that stand before a later bad argument have
            // already been handed over.
            if (!engine::devices::DeviceOptions::apply(a, v, &why)) {
                error = why;
                return false;
            }
        } else if (a == "--help" || a == "-h") {
            // Parsing goes on after --help, so a bad argument behind it is still reported as an
            // error.
            o.help = true;
        } else {
            error = "unknown argument '" + a + "'";
            return false;
        }
    }
    return true;
}

namespace {

std::string shown(const std::string& dir) { return !dir.empty() && dir.back() == '/' ? dir : dir + "/"; }

// The error_code overload does not throw on a file system error: a missing folder or one that
// cannot be examined is simply false.
bool isFolder(const std::string& dir) {
    std::error_code ec;
    return fs::is_directory(dir, ec);
}

// Creates the folder when missing and writes a probe file into it.
bool writable(const std::string& dir, std::string& why) {
    std::error_code ec;
    if (!fs::exists(dir, ec)) {
        // Creates missing parent folders too, as the default "./vesk-data/persistent" may need.
        fs::create_directories(dir, ec);
        if (ec) {
            why = ec.message();
            return false;
        }
    }
    // The path may exist already as a plain file.
    if (!fs::is_directory(dir, ec)) {
        why = "not a folder";
        return false;
    }
    // The process id in the name keeps two clients checking the same folder from removing each
    // other's probe.
    const fs::path probe = fs::path(dir) / (".vesk-write-check-" + std::to_string(::getpid()));
    {
        // The inner block closes the stream before the probe is removed.
        std::ofstream out(probe, std::ios::binary);
        // The stream buffers the byte, so the flush is what brings a failed write, such as on a
        // full disk, to light here.
        if (!out || !(out << 'x') || !out.flush()) {
            why = "cannot write into it";
            fs::remove(probe, ec);
            return false;
        }
    }
    fs::remove(probe, ec);
    return true;
}

} // namespace

bool checkFolders(const Options& o, std::string& error) {
    // Without --resources the resources are read from the streaming folder's "Resources", so both
    // must exist; with it, the two folders are tested separately and "Resources" is not required.
    if (o.resources.empty()) {
        if (!isFolder(o.streaming) || !isFolder((fs::path(o.streaming) / "Resources").string())) {
            error = shown(o.streaming) + " is not a packed game (no Resources/)";
            return false;
        }
    } else {
        if (!isFolder(o.streaming)) {
            error = shown(o.streaming) + " is not a folder (--streaming)";
            return false;
        }
        if (!isFolder(o.resources)) {
            error = shown(o.resources) + " is not a folder (--resources)";
            return false;
        }
    }
    std::string why;
    // Comes last because it is the one check that creates anything.
    if (!writable(o.persistent, why)) {
        error = shown(o.persistent) + " cannot hold the client's files (--persistent): " + why;
        return false;
    }
    return true;
}

} // namespace vesk_app
