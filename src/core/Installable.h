#pragma once
// The one installed implementation of an interface that a lower layer owns
// and a higher layer implements, so the lower layer calls up without
// including it:
//
//   class IUpdateStatus : public Installable<IUpdateStatus> { ... };
//   IUpdateStatus::Install(&status);          // the higher layer, when it starts
//   if (auto* s = IUpdateStatus::Installed()) // the lower layer
//       s->ResVersion();
//
// Main thread only; the pointer is constant-initialised, so an install made
// while the libraries load is kept.
namespace Client::Library::Base {

template <typename Interface>
class Installable {
public:
    // The installed implementation, or null.
    static Interface* Installed() { return s_installed; }
    // Installs _implementation (null: none) and returns the one before.
    static Interface* Install(Interface* _implementation) {
        Interface* before = s_installed;
        s_installed = _implementation;
        return before;
    }
    // Removes _implementation when it is the installed one.
    static void Withdraw(const Interface* _implementation) {
        if (s_installed == _implementation) s_installed = nullptr;
    }

protected:
    ~Installable() = default;

private:
    static inline Interface* s_installed = nullptr;
};

} // namespace Client::Library::Base
