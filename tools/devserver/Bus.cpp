#include "Bus.h"

#include <asio/buffer.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>
#include <asio/write.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace devserver {

using asio::ip::tcp;
using nlohmann::json;

namespace {
std::string frameOf(const json& j) {
    const std::string text = j.dump(-1, ' ', false, json::error_handler_t::replace);
    std::string out(4, '\0');
    const auto n = static_cast<std::uint32_t>(text.size());
    out[0] = static_cast<char>(n >> 24);
    out[1] = static_cast<char>(n >> 16);
    out[2] = static_cast<char>(n >> 8);
    out[3] = static_cast<char>(n);
    out += text;
    return out;
}
} // namespace

// Everything runs on the bus's one I/O thread: no locks.
struct Bus::Impl {
    struct Conn : std::enable_shared_from_this<Conn> {
        Conn(Impl& bus, tcp::socket s) : bus(bus), socket(std::move(s)) {}
        Impl& bus;
        tcp::socket socket;
        std::vector<std::uint8_t> readBuffer = std::vector<std::uint8_t>(64 * 1024);
        std::string pending; // bytes of an unfinished frame
        std::deque<std::string> outbox;
        std::vector<std::string> writing;
        bool open = true;

        void read() {
            auto self = shared_from_this();
            socket.async_read_some(asio::buffer(readBuffer), [self](const std::error_code& ec, std::size_t n) {
                if (ec) {
                    self->bus.drop(self);
                    return;
                }
                self->received(n);
                if (self->open) self->read();
            });
        }

        void received(std::size_t n) {
            pending.append(reinterpret_cast<const char*>(readBuffer.data()), n);
            std::size_t at = 0;
            while (open && pending.size() - at >= 4) {
                const auto* h = reinterpret_cast<const unsigned char*>(pending.data() + at);
                const auto length = static_cast<std::int32_t>((std::uint32_t(h[0]) << 24) |
                                                              (std::uint32_t(h[1]) << 16) | (std::uint32_t(h[2]) << 8) |
                                                              std::uint32_t(h[3]));
                if (length < 0 || length > kMaxFrameBytes) {
                    bus.drop(shared_from_this());
                    return;
                }
                if (pending.size() - at - 4 < static_cast<std::size_t>(length)) break;
                bus.frame(shared_from_this(),
                          std::string_view(pending).substr(at + 4, static_cast<std::size_t>(length)));
                at += 4 + static_cast<std::size_t>(length);
            }
            pending.erase(0, at);
        }

        void deliver(std::string frame) {
            if (!open) return;
            outbox.push_back(std::move(frame));
            if (writing.empty()) flush();
        }

        void flush() {
            if (!open || outbox.empty()) return;
            while (!outbox.empty()) {
                writing.push_back(std::move(outbox.front()));
                outbox.pop_front();
            }
            std::vector<asio::const_buffer> buffers;
            buffers.reserve(writing.size());
            for (const auto& w : writing) buffers.emplace_back(asio::buffer(w));
            auto self = shared_from_this();
            asio::async_write(socket, buffers, [self](const std::error_code& ec, std::size_t) {
                self->writing.clear();
                if (ec) {
                    self->bus.drop(self);
                    return;
                }
                self->flush();
            });
        }
    };

    asio::io_context io;
    tcp::acceptor acceptor{io};
    std::thread thread;
    // Handlers per address: client connections in the order they registered.
    std::map<std::string, std::vector<std::shared_ptr<Conn>>> handlers;
    std::map<std::string, std::size_t> nextHandler; // round robin of "send"
    std::vector<std::shared_ptr<Conn>> conns;

    void accept() {
        acceptor.async_accept([this](const std::error_code& ec, tcp::socket s) {
            if (ec) {
                if (ec == asio::error::operation_aborted) return;
                accept();
                return;
            }
            std::error_code ignored;
            s.set_option(tcp::no_delay(true), ignored);
            auto c = std::make_shared<Conn>(*this, std::move(s));
            conns.push_back(c);
            c->read();
            accept();
        });
    }

    void drop(const std::shared_ptr<Conn>& c) {
        if (!c->open) return;
        c->open = false;
        std::error_code ignored;
        c->socket.close(ignored);
        for (auto it = handlers.begin(); it != handlers.end();) {
            auto& list = it->second;
            list.erase(std::remove(list.begin(), list.end(), c), list.end());
            it = list.empty() ? handlers.erase(it) : std::next(it);
        }
        conns.erase(std::remove(conns.begin(), conns.end(), c), conns.end());
    }

    static json message(const std::string& address, const json& headers, const json& body, bool send) {
        json m = json::object();
        m["type"] = "message";
        m["address"] = address;
        m["headers"] = headers.is_object() ? headers : json::object();
        if (!body.is_null()) m["body"] = body;
        m["send"] = send;
        return m;
    }

    static void error(const std::shared_ptr<Conn>& c, const std::string& text) {
        c->deliver(frameOf(json{{"type", "err"}, {"message", text}}));
    }

    void frame(const std::shared_ptr<Conn>& from, std::string_view payload) {
        if (payload.empty()) return;
        json f = json::parse(payload.begin(), payload.end(), nullptr, false);
        if (f.is_discarded() || !f.is_object()) return; // as the JVM bridge: ignored
        const std::string type = f.value("type", std::string());
        const json* addr = f.contains("address") ? &f["address"] : nullptr;
        const std::string address = addr && addr->is_string() ? addr->get<std::string>() : std::string();
        if (type == "ping") {
            from->deliver(frameOf(json{{"type", "pong"}}));
            return;
        }
        if (type != "send" && type != "publish" && type != "register" && type != "unregister") {
            error(from, "unknown_type");
            return;
        }
        if (address.empty()) {
            error(from, "missing_address");
            return;
        }
        const json headers = f.contains("headers") && f["headers"].is_object() ? f["headers"] : json::object();
        const json body = f.contains("body") ? f["body"] : json();
        if (!body.is_null() && !body.is_object()) {
            error(from, "invalid_body");
            return;
        }
        if (type == "register") {
            auto& list = handlers[address];
            if (std::find(list.begin(), list.end(), from) == list.end()) list.push_back(from);
        } else if (type == "unregister") {
            auto it = handlers.find(address);
            auto* list = it == handlers.end() ? nullptr : &it->second;
            auto at = list ? std::find(list->begin(), list->end(), from) : decltype(list->begin())();
            if (!list || at == list->end()) {
                error(from, "unknown_address");
                return;
            }
            list->erase(at);
            if (list->empty()) handlers.erase(it);
        } else if (type == "publish") {
            publish(address, headers, body);
        } else {
            std::string replyAddress;
            if (f.contains("replyAddress") && f["replyAddress"].is_string())
                replyAddress = f["replyAddress"].get<std::string>();
            send(from, address, headers, body, replyAddress);
        }
    }

    void publish(const std::string& address, const json& headers, const json& body) {
        auto it = handlers.find(address);
        if (it == handlers.end()) return;
        const std::string out = frameOf(message(address, headers, body, false));
        const auto targets = it->second;
        for (const auto& c : targets) c->deliver(out);
    }

    void send(const std::shared_ptr<Conn>& from, const std::string& address, const json& headers, const json& body,
              const std::string& replyAddress) {
        // The bus's own consumers.
        if (address == "echo") {
            if (!replyAddress.empty()) from->deliver(frameOf(message(replyAddress, headers, body, true)));
            return;
        }
        if (address == "p") {
            if (!replyAddress.empty())
                from->deliver(frameOf(message(replyAddress, json{{"url", "p"}}, json{{"msg", "{}"}}, true)));
            return;
        }
        auto it = handlers.find(address);
        if (it == handlers.end() || it->second.empty()) {
            if (!replyAddress.empty())
                from->deliver(frameOf(json{{"type", "err"},
                                           {"address", replyAddress},
                                           {"sourceAddress", address},
                                           {"failureCode", -1},
                                           {"failureType", "NO_HANDLERS"},
                                           {"message", "No handlers for address " + address}}));
            return;
        }
        std::size_t& next = nextHandler[address];
        const auto& target = it->second[next++ % it->second.size()];
        target->deliver(frameOf(message(address, headers, body, true)));
    }
};

Bus::Bus() : m_impl(std::make_unique<Impl>()) {}
Bus::~Bus() { stop(); }

int Bus::start(const Settings& settings) {
    Impl& b = *m_impl;
    const tcp::endpoint at(asio::ip::make_address(settings.host), static_cast<unsigned short>(settings.portOf("bus")));
    b.acceptor.open(at.protocol());
    b.acceptor.set_option(tcp::acceptor::reuse_address(true));
    b.acceptor.bind(at);
    b.acceptor.listen();
    const int port = b.acceptor.local_endpoint().port();
    b.accept();
    b.thread = std::thread([&b] { b.io.run(); });
    return port;
}

void Bus::stop() {
    Impl& b = *m_impl;
    if (!b.thread.joinable()) return;
    asio::post(b.io, [&b] {
        std::error_code ignored;
        b.acceptor.close(ignored);
        const auto conns = b.conns;
        for (const auto& c : conns) b.drop(c);
    });
    // The loop ends by itself once the aborted operations have run.
    b.thread.join();
}

DEVSERVER_LISTENING_SERVICE("bus", Bus);

} // namespace devserver
