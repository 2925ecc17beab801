#pragma once
// Weighted random choice: the weights are laid out as consecutive intervals
// on one line, in the map's order; one draw picks the key whose interval
// holds it.
#include "script/UtilsRandom.h"

#include <glm/glm.hpp>

#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace Client::Library {

class Utility {
public:
    // The chosen key, or nothing for an empty map. Intervals are [lo, hi)
    // except the last, which is [lo, hi]. A null map throws and leaves the
    // interval map of the previous call as it was.
    template <typename Map>
    static auto RandomObjectByWeight(const Map* weightInfo)
        -> std::optional<std::remove_cv_t<std::remove_reference_t<decltype(weightInfo->begin()->first)>>> {
        using Key = std::remove_cv_t<std::remove_reference_t<decltype(weightInfo->begin()->first)>>;
        if (!weightInfo) throw std::invalid_argument("RandomObjectByWeight: weightInfo is null");
        float total = 0;
        for (const auto& [key, weight] : *weightInfo) total += static_cast<float>(weight);
        auto& intervals = RandomIntervalMap<Key>();
        intervals.clear();
        float acc = 0;
        for (const auto& [key, weight] : *weightInfo) {
            float next = acc + static_cast<float>(weight);
            intervals.emplace_back(key, glm::vec2(acc, next));
            acc = next;
        }
        float r = engine::Random::range(0.0f, total);
        std::optional<Key> result;
        std::size_t position = 0;
        for (const auto& [key, range] : intervals) {
            ++position;
            if (position == intervals.size()) {
                if (range.x <= r && r <= range.y) return key;
            } else if (range.x <= r && r < range.y) {
                result = key;
            }
        }
        return result;
    }

    // The intervals of the last draw with keys of type Key, kept until the next one.
    template <typename Key>
    static std::vector<std::pair<Key, glm::vec2>>& RandomIntervalMap() {
        static std::vector<std::pair<Key, glm::vec2>> map;
        return map;
    }
};

} // namespace Client::Library
