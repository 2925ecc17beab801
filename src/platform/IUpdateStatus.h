#pragma once
// What the device data reads of the hot update: the versions and the state
// of the background download. The update manager installs its answer when
// it initialises; while none is installed the versions read "" and no
// background download runs.
#include "core/Installable.h"

#include <cstdint>
#include <string>

namespace Client::Library {

class IUpdateStatus : public Base::Installable<IUpdateStatus> {
public:
    virtual ~IUpdateStatus() = default;
    virtual std::string ResVersion() = 0;
    virtual std::string AppVersion() = 0;
    virtual bool HasBackUpdate() = 0;
    virtual std::int64_t BackUpdateTotalSize() = 0;
    virtual std::int64_t CurBackUpdateSize() = 0;
    virtual float CurBackDownloadValue() = 0;
    virtual bool IsBackDownloading() = 0;
};

} // namespace Client::Library
