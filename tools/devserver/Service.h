#pragma once
// A service of the devserver. Each service lives in its own file and
// registers itself with DEVSERVER_SERVICE; main.cpp starts them all.
//
//   class Updates final : public devserver::Service {
//   public:
//       void addRoutes(httplib::Server& http) override { http.Post("/resource/...", ...); }
//   };
//   DEVSERVER_SERVICE("updates", Updates)
//
// HTTP services add their routes to the one HTTP server (--port). A service
// with a listener of its own starts it in start() on the port of
// --<name>-port (default 0, any free port) and returns the bound port, which
// main prints as "<name> port N". Any other --<name>-<key> VALUE reaches the
// service in Settings::options; --<name>-config FILE names its configuration
// file, which it reads in configure(), before its routes are added.
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace httplib {
class Server;
}

namespace devserver {

struct Settings {
    std::string host = "127.0.0.1";
    int httpPort = 0;
    std::map<std::string, int> servicePorts;    // --<name>-port values
    std::map<std::string, std::string> options; // other --<name>-<key> values, by "<name>-<key>"
    // An option's value, or empty text.
    std::string optionOf(const std::string& key) const {
        auto it = options.find(key);
        return it == options.end() ? std::string() : it->second;
    }
    // The port asked for a service's own listener (0: any).
    int portOf(const std::string& service) const {
        auto it = servicePorts.find(service);
        return it == servicePorts.end() ? 0 : it->second;
    }
    // The configuration file given for a service ("" when none).
    std::string configOf(const std::string& service) const { return optionOf(service + "-config"); }
};

class Service {
public:
    virtual ~Service() = default;
    // Reads the service's configuration; throws std::exception on a bad one.
    virtual void configure(const Settings& settings) { (void)settings; }
    // Routes on the shared HTTP server; called before it starts listening.
    virtual void addRoutes(httplib::Server& http) { (void)http; }
    // Starts an own listener and returns its port; 0 when the service has none.
    // Throws std::exception on failure.
    virtual int start(const Settings& settings) {
        (void)settings;
        return 0;
    }
    // Stops what start() began; called once, in reverse order of starting.
    virtual void stop() {}
};

using ServiceFactory = std::unique_ptr<Service> (*)();

struct ServiceEntry {
    std::string name;
    ServiceFactory make;
    bool ownPort; // takes --<name>-port
};

// Registered services, in name order.
std::vector<ServiceEntry> registeredServices();
void registerService(const char* name, ServiceFactory make, bool ownPort);

namespace detail {
struct ServiceRegistrar {
    ServiceRegistrar(const char* name, ServiceFactory make, bool ownPort) { registerService(name, make, ownPort); }
};
} // namespace detail

} // namespace devserver

// An HTTP-only service.
#define DEVSERVER_SERVICE(name, Type)                                                 \
    static const ::devserver::detail::ServiceRegistrar devserver_registrar_##Type {   \
        name, [] { return std::unique_ptr<::devserver::Service>(new Type()); }, false \
    }
// A service with a listener of its own (takes --<name>-port).
#define DEVSERVER_LISTENING_SERVICE(name, Type)                                      \
    static const ::devserver::detail::ServiceRegistrar devserver_registrar_##Type {  \
        name, [] { return std::unique_ptr<::devserver::Service>(new Type()); }, true \
    }
