#pragma once
// Shortcuts of the UI model, materials and cameras: each tween is registered
// under the object it moves (the rect transform, graphic, group, image,
// material or camera), so killTarget/completeTarget/isTweening by that object
// reach it. Colours tween as glm::vec4 (r, g, b, a). An absent object throws
// std::invalid_argument.
#include "engine/render/Color.h"
#include "engine/tween/ValueTween.h"

#include <memory>
#include <string>

namespace engine {
class Camera;
class Material;
} // namespace engine

namespace engine::ui {
class CanvasGroup;
class Graphic;
class Image;
class RectTransform;
} // namespace engine::ui

namespace engine::tween {

// ---- rect transforms ----
std::shared_ptr<ValueTween<glm::vec2>> tweenAnchoredPosition(ui::RectTransform* t, const glm::vec2& end,
                                                             float duration);
// One axis of the anchored position (0 x, 1 y); the other is kept as it is at each step.
std::shared_ptr<ValueTween<float>> tweenAnchoredPositionAxis(ui::RectTransform* t, int axis, float end, float duration);
inline std::shared_ptr<ValueTween<float>> tweenAnchoredPositionX(ui::RectTransform* t, float end, float duration) {
    return tweenAnchoredPositionAxis(t, 0, end, duration);
}
inline std::shared_ptr<ValueTween<float>> tweenAnchoredPositionY(ui::RectTransform* t, float end, float duration) {
    return tweenAnchoredPositionAxis(t, 1, end, duration);
}
std::shared_ptr<ValueTween<glm::vec3>> tweenAnchoredPosition3D(ui::RectTransform* t, const glm::vec3& end,
                                                               float duration);
std::shared_ptr<ValueTween<glm::vec2>> tweenSizeDelta(ui::RectTransform* t, const glm::vec2& end, float duration);

// ---- graphics and groups ----
std::shared_ptr<ValueTween<glm::vec4>> tweenColor(ui::Graphic* g, const Color& end, float duration);
// The alpha of the graphic's colour; red, green and blue stay as they are at each step.
std::shared_ptr<ValueTween<float>> tweenFade(ui::Graphic* g, float endAlpha, float duration);
std::shared_ptr<ValueTween<float>> tweenFade(ui::CanvasGroup* group, float endAlpha, float duration);
std::shared_ptr<ValueTween<float>> tweenFillAmount(ui::Image* image, float end, float duration);

// ---- materials and cameras ----
std::shared_ptr<ValueTween<float>> tweenMaterialFloat(Material* m, const std::string& property, float end,
                                                      float duration);
std::shared_ptr<ValueTween<glm::vec4>> tweenMaterialColor(Material* m, const std::string& property, const Color& end,
                                                          float duration);
std::shared_ptr<ValueTween<float>> tweenOrthoSize(Camera* camera, float end, float duration);

} // namespace engine::tween
