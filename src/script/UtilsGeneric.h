#pragma once
// Generic helpers of Utils for framework code.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Client::Library {

// Names of an enumeration's members, for ParseEnum. Specialise per enum:
//   template <> struct EnumMembers<Color> {
//       static constexpr std::pair<std::string_view, Color> list[] = {{"Red", Color::Red}, ...};
//   };
template <typename T>
struct EnumMembers;

class UtilsGeneric {
public:
    // Nothing for an absent list; otherwise func applied to each element in order.
    template <typename InT, typename OutT>
    static std::optional<std::vector<OutT>> Map(const std::vector<InT>* inList,
                                                const std::function<OutT(const InT&)>& func) {
        if (!inList) return std::nullopt;
        std::vector<OutT> out;
        out.reserve(inList->size());
        for (const auto& v : *inList) out.push_back(func(v));
        return out;
    }

    // The member of T named exactly value; an unknown name throws.
    template <typename T>
    static T ParseEnum(const std::string& value) {
        for (const auto& [name, member] : EnumMembers<T>::list)
            if (name == value) return member;
        throw std::invalid_argument("ParseEnum: '" + value + "' is not a member of the enumeration");
    }

    template <typename T>
    static void Swap(T& my, T& other) {
        using std::swap;
        swap(my, other);
    }

    // The value under key, else def. A null dict throws.
    template <typename Dict, typename Key, typename Value>
    static Value TryGet(const Dict* dict, const Key& key, const Value& def) {
        if (!dict) throw std::invalid_argument("TryGet: dict is null");
        auto it = dict->find(key);
        return it == dict->end() ? def : Value(it->second);
    }
};

} // namespace Client::Library
