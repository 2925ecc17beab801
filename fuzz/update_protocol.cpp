// The update server's answer (JSON): an answer that reads writes and reads
// back to the same text.
#include "FuzzSupport.h"

#include "update/UpdateProtocol.h"

using namespace Client::Library::DownLoader;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::shared_ptr<CheckResourceResp> r;
    try {
        r = CheckResourceResp::FromJson(vesk::fuzz::text(data, size));
    } catch (const std::exception&) {
        return 0;
    }
    if (!r) return 0;
    const std::string once = r->ToJson();
    const std::string twice = CheckResourceResp::FromJson(once)->ToJson();
    if (once != twice) vesk::fuzz::fail("the answer does not survive writing and reading");
    (void)r->Has(CheckResourceStatus::Update);
    return 0;
}
