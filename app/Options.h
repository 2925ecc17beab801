#pragma once
// The command line of vesk-client and the checks of its folders, made before
// the engine starts.
#include <string>
#include <vector>

namespace vesk_app {

struct Options {
    long frames = -1;
    std::string persistent = "./vesk-data/persistent";
    std::string streaming = "./vesk-data/streaming";
    std::string agreementServer;
    std::string resources; // "" means the streaming folder's "Resources"
    int fps = 0;           // 0: the stored "LockFrame" setting decides
    bool manualClock = false;
    std::string until;              // stop once a log line or a shown text contains it
    bool quiet = false;             // no panel texts on the terminal
    std::vector<std::string> press; // button labels to press, in order
    double giveUpAfter = -1;        // seconds of game time on a waiting panel; < 0: never
    std::string script;             // a Lua file run once the game's main script has started
    bool listRegistrations = false;
    bool help = false;
};

constexpr int kMaxFps = 100000;

// False with a reason in `error` on a bad command line.
bool parseOptions(int argc, char** argv, Options& options, std::string& error);
void printUsage();

// The streaming folder must be a packed game (a folder with the in-app folder
// "Resources", or the --resources folder given), and the persistent folder
// must be one the client can write (created when missing). False with a
// reason in `error`; nothing is created under a folder the client reads.
bool checkFolders(const Options& options, std::string& error);

} // namespace vesk_app
