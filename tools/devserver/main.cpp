// devserver: the local servers of the client (one file per service, see
// Service.h). Prints "http port N" and "<name> port N" for each service
// with a listener of its own, then runs until SIGINT or SIGTERM.
//
//   devserver [--host 127.0.0.1] [--port N] [--<name>-port N ...] [--<name>-config FILE ...]
//             [--<name>-<key> VALUE ...]      e.g. devserver --updates-root /path/to/versions
#include "Service.h"

#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

namespace {

int usage(const std::string& error) {
    if (!error.empty()) std::cerr << "devserver: " << error << "\n";
    std::cerr << "usage: devserver [--host ADDRESS] [--port N]";
    for (const auto& s : devserver::registeredServices())
        if (s.ownPort) std::cerr << " [--" << s.name << "-port N]";
    std::cerr << " [--<service>-config FILE] [--<service>-<key> VALUE]";
    std::cerr << "\n  ports are 0..65535; 0 takes any free port\n  services:";
    for (const auto& s : devserver::registeredServices()) std::cerr << " " << s.name;
    std::cerr << "\n";
    return error.empty() ? 0 : 2;
}

bool parsePort(const std::string& text, int& port) {
    if (text.empty() || text.size() > 5) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    port = std::stoi(text);
    return port <= 65535;
}

} // namespace

int main(int argc, char** argv) {
    devserver::Settings settings;
    const auto entries = devserver::registeredServices();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") return usage("");
        // What the option is comes first: an unknown one is named as such,
        // whether a value follows or not.
        enum class Kind { Host, HttpPort, ServicePort, ServiceOption, Unknown } kind = Kind::Unknown;
        std::string service;
        if (arg == "--host") kind = Kind::Host;
        else if (arg == "--port") kind = Kind::HttpPort;
        for (const auto& s : entries) {
            if (kind != Kind::Unknown) break;
            if (s.ownPort && arg == "--" + s.name + "-port") {
                kind = Kind::ServicePort;
                service = s.name;
            } else if (arg.rfind("--" + s.name + "-", 0) == 0 && arg.size() > s.name.size() + 3 &&
                       arg != "--" + s.name + "-port") {
                kind = Kind::ServiceOption;
            }
        }
        if (kind == Kind::Unknown) return usage("unknown option " + arg);
        if (i + 1 >= argc) return usage("missing value after " + arg);
        const std::string value = argv[++i];
        int port = 0;
        switch (kind) {
        case Kind::Host: settings.host = value; break;
        case Kind::HttpPort:
            if (!parsePort(value, port)) return usage("bad port " + value);
            settings.httpPort = port;
            break;
        case Kind::ServicePort:
            if (!parsePort(value, port)) return usage("bad port " + value);
            settings.servicePorts[service] = port;
            break;
        case Kind::ServiceOption: settings.options[arg.substr(2)] = value; break;
        case Kind::Unknown: break;
        }
    }

    // Signals are taken by sigwait below, in no other thread.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    std::vector<std::pair<std::string, std::unique_ptr<devserver::Service>>> services;
    httplib::Server http;
    for (const auto& e : entries) {
        services.emplace_back(e.name, e.make());
        try {
            services.back().second->configure(settings);
        } catch (const std::exception& ex) {
            std::cerr << "devserver: " << e.name << ": " << ex.what() << "\n";
            return 2;
        }
        services.back().second->addRoutes(http);
    }

    const int httpPort = settings.httpPort == 0
                             ? http.bind_to_any_port(settings.host)
                             : (http.bind_to_port(settings.host, settings.httpPort) ? settings.httpPort : -1);
    if (httpPort <= 0) {
        std::cerr << "devserver: cannot listen on " << settings.host << ":" << settings.httpPort << "\n";
        return 1;
    }
    std::thread httpThread([&http] { http.listen_after_bind(); });
    // A stop before the listener runs would be lost.
    for (int i = 0; i < 100000 && !http.is_running(); ++i) std::this_thread::yield();
    std::cout << "http port " << httpPort << std::endl;

    std::vector<devserver::Service*> started;
    int rc = 0;
    for (auto& [name, service] : services) {
        try {
            const int port = service->start(settings);
            started.push_back(service.get());
            if (port > 0) std::cout << name << " port " << port << std::endl;
        } catch (const std::exception& e) {
            std::cerr << "devserver: " << name << ": " << e.what() << "\n";
            rc = 1;
            break;
        }
    }

    if (rc == 0) {
        int signal = 0;
        sigwait(&stopSignals, &signal);
    }
    for (auto it = started.rbegin(); it != started.rend(); ++it) (*it)->stop();
    http.stop();
    httpThread.join();
    return rc;
}
