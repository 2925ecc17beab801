#pragma once
// libprotobuf's own log lines (parse warnings, invalid UTF-8 in a string
// field, ...) go to the engine log as "protobuf: <message>", at its level,
// instead of standard error. Routed once per process while the engine
// library starts, before main: every program links the engine whole, so
// the client, the tools, the tests and the fuzz targets all have it.

namespace engine::pb {

// Installs the route (idempotent; the start-up already did it).
void routeProtobufLogs();

} // namespace engine::pb
