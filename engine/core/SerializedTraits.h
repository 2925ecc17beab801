#pragma once
// Light traits of saved values, for headers of value and asset types
// (the field machinery itself is in engine/core/Serialized.h).
//
// FloatTuple<T>: a small value type of floats, saved as a JSON array:
//   template <> struct engine::FloatTuple<Color> {
//       static constexpr int size = 4;
//       static void get(const Color& c, float* out);
//       static Color make(const float* in);
//   };
// AssetKind<T>: the kind name of an asset type, declared with
//   VESK_ASSET_KIND(engine::Sprite, "Sprite")
namespace engine {

template <typename T>
struct FloatTuple {
    static constexpr int size = 0;
};

template <typename T>
struct AssetKind {
    static constexpr const char* name = nullptr;
};

} // namespace engine

#define VESK_ASSET_KIND(Type, Name)               \
    template <>                                   \
    struct engine::AssetKind<Type> {              \
        static constexpr const char* name = Name; \
    };
