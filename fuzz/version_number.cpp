// Dotted version numbers as the update server and the package give them.
// Input: two texts split at the first NUL. A number that parses prints as
// digits and dots, parses back to itself, and compares as a total order.
#include "FuzzSupport.h"

#include "update/VersionNumber.h"

using Client::Library::DownLoader::VersionNumber;

namespace {
void checkOne(const std::optional<VersionNumber>& v) {
    if (!v) return;
    const std::string text = v->ToString();
    int dots = 0;
    for (char c : text) {
        if (c == '.') ++dots;
        else if (c < '0' || c > '9') vesk::fuzz::fail("printed with a character other than digits and dots: " + text);
    }
    if (dots < 1 || dots > 3) vesk::fuzz::fail("printed with " + std::to_string(dots + 1) + " components: " + text);
    const auto again = VersionNumber::Parse(text);
    if (!again) vesk::fuzz::fail("its own text does not parse: " + text);
    if (!(*again == *v) || again->ToString() != text)
        vesk::fuzz::fail("its own text parses to another number: " + text);
    if (v->Compare(*v) != 0) vesk::fuzz::fail("not equal to itself: " + text);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string in = vesk::fuzz::text(data, size);
    const std::size_t cut = in.find('\0');
    const auto a = VersionNumber::Parse(in.substr(0, cut));
    const auto b = cut == std::string::npos ? std::nullopt : VersionNumber::Parse(in.substr(cut + 1));
    checkOne(a);
    checkOne(b);
    if (a && b) {
        const int ab = a->Compare(*b), ba = b->Compare(*a);
        if (ab != -ba || ab < -1 || ab > 1) vesk::fuzz::fail("the comparison is not antisymmetric");
        if ((ab == 0) != (a->ToString() == b->ToString())) vesk::fuzz::fail("equal numbers that print differently");
    }
    return 0;
}
