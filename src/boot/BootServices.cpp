/*
 * Creates the shared hook set on first use, still unwired.
 */
#include "boot/BootServices.h"

namespace Client::Library::Boot {

BootServices& BootServices::Instance() {
    static BootServices services;
    return services;
}

} // namespace Client::Library::Boot
