/*
 * Builds tweens for UI elements, materials and cameras by pairing a getter and a setter of the
 * object with an end value and a duration. Most functions hand that pair to tweenProperty, and the
 * fade of a graphic goes through tweenAlpha. Colours are converted to glm::vec4 on the way in and
 * back to Color on each write, since the value tweens interpolate vectors.
 */
#include "engine/tween/UiShortcuts.h"

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/tween/Shortcuts.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <stdexcept>

namespace engine::tween {

namespace {
// Channel order must match toColor, or channels would swap between reading and writing.
glm::vec4 toVec(const Color& c) { return {c.r, c.g, c.b, c.a}; }
Color toColor(const glm::vec4& v) { return {v.r, v.g, v.b, v.a}; }
} // namespace

// Writes both components at every step, so an axis tween running on the same rect has its
// component overwritten.
std::shared_ptr<ValueTween<glm::vec2>> tweenAnchoredPosition(ui::RectTransform* t, const glm::vec2& end,
                                                             float duration) {
    return tweenProperty(t, &ui::RectTransform::anchoredPosition, &ui::RectTransform::setAnchoredPosition, end,
                         duration);
}

std::shared_ptr<ValueTween<float>> tweenAnchoredPositionAxis(ui::RectTransform* t, int axis, float end,
                                                             float duration) {
    // Checked before the axis, so a null target is reported as such even when the axis is wrong
    // too.
    if (!t) detail::throwNoTarget("tweenAnchoredPositionAxis");
    // The axis indexes a glm::vec2 in both lambdas, and anything but 0 or 1 would reach outside
    // it.
    if (axis < 0 || axis > 1) throw std::invalid_argument("tweenAnchoredPositionAxis: axis must be 0 or 1");
    return tweenProperty(
        t, [axis](ui::RectTransform* r) { return r->anchoredPosition()[axis]; },
        [axis](ui::RectTransform* r, float v) {
            // The position is read afresh at each write, which lets an x and a y tween run
            // together: if y has moved to 7 meanwhile, writing x = 30 stores (30, 7).
            glm::vec2 p = r->anchoredPosition();
            p[axis] = v;
            r->setAnchoredPosition(p);
        },
        end, duration);
}

std::shared_ptr<ValueTween<glm::vec3>> tweenAnchoredPosition3D(ui::RectTransform* t, const glm::vec3& end,
                                                               float duration) {
    return tweenProperty(t, &ui::RectTransform::anchoredPosition3D, &ui::RectTransform::setAnchoredPosition3D, end,
                         duration);
}

std::shared_ptr<ValueTween<glm::vec2>> tweenSizeDelta(ui::RectTransform* t, const glm::vec2& end, float duration) {
    return tweenProperty(t, &ui::RectTransform::sizeDelta, &ui::RectTransform::setSizeDelta, end, duration);
}

// Alpha is written along with the other channels, so a tweenFade on the same graphic competes with
// this tween and the later write of a step stays.
std::shared_ptr<ValueTween<glm::vec4>> tweenColor(ui::Graphic* g, const Color& end, float duration) {
    return tweenProperty(
        g, [](ui::Graphic* x) { return toVec(x->color()); },
        [](ui::Graphic* x, const glm::vec4& v) { x->setColor(toColor(v)); }, toVec(end), duration);
}

std::shared_ptr<ValueTween<float>> tweenFade(ui::Graphic* g, float endAlpha, float duration) {
    return tweenAlpha(g, &ui::Graphic::color, &ui::Graphic::setColor, endAlpha, duration);
}

// A group has its own alpha property, so no colour has to be read and rebuilt.
std::shared_ptr<ValueTween<float>> tweenFade(ui::CanvasGroup* group, float endAlpha, float duration) {
    return tweenProperty(group, &ui::CanvasGroup::alpha, &ui::CanvasGroup::setAlpha, endAlpha, duration);
}

// An ease that overshoots hands the setter values past the end: from 0 to 1, an eased factor of
// 1.1 gives 1.1.
std::shared_ptr<ValueTween<float>> tweenFillAmount(ui::Image* image, float end, float duration) {
    return tweenProperty(image, &ui::Image::fillAmount, &ui::Image::setFillAmount, end, duration);
}

std::shared_ptr<ValueTween<float>> tweenMaterialFloat(Material* m, const std::string& property, float end,
                                                      float duration) {
    // The lambdas capture the property name by value because they run long after the call, when
    // the caller's string may be gone.
    return tweenProperty(
        m, [property](Material* x) { return x->getFloat(property); },
        [property](Material* x, float v) { x->setFloat(property, v); }, end, duration);
}

std::shared_ptr<ValueTween<glm::vec4>> tweenMaterialColor(Material* m, const std::string& property, const Color& end,
                                                          float duration) {
    // The name is copied here for the same reason, and both directions pass through the vec4
    // conversion.
    return tweenProperty(
        m, [property](Material* x) { return toVec(x->getColor(property)); },
        [property](Material* x, const glm::vec4& v) { x->setColor(property, toColor(v)); }, toVec(end), duration);
}

std::shared_ptr<ValueTween<float>> tweenOrthoSize(Camera* camera, float end, float duration) {
    return tweenProperty(camera, &Camera::orthographicSize, &Camera::setOrthographicSize, end, duration);
}

} // namespace engine::tween
