/*
 * Keeps the list of enabled cameras and converts points between world, viewport and screen space.
 * A world point first goes into view space, along the camera's own axes, then to viewport
 * coordinates running from 0 to 1 across the view, then to pixels through pixelRect; the way back
 * undoes these steps in reverse. The z value carries the depth from the camera all the way, which
 * is what makes the way back possible.
 */
#include "engine/render/Camera.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Serialized.h"
#include "engine/runtime/Application.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Holds raw pointers, so a camera must leave through onDisable before its memory goes.
std::vector<Camera*>& enabledCameras() {
    static std::vector<Camera*> cams;
    return cams;
}
} // namespace

void Camera::onEnable() { enabledCameras().push_back(this); }

void Camera::onDisable() {
    auto& v = enabledCameras();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

// This is the live list, not a copy: enabling or disabling a camera while looping over it
// invalidates the loop's iterators.
const std::vector<Camera*>& Camera::allCameras() { return enabledCameras(); }

// With several tagged cameras, the one enabled earliest wins, as the list is in enabling order.
Camera* Camera::main() {
    for (Camera* c : enabledCameras())
        if (auto* so = c->sceneObject(); so && so->compareTag("MainCamera")) return c;
    return nullptr;
}

glm::vec2 Camera::targetSize() const {
    if (m_target) return {static_cast<float>(m_target->width()), static_cast<float>(m_target->height())};
    return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

Rect Camera::pixelRect() const {
    glm::vec2 t = targetSize();
    // The viewport is clipped to the target.
    float x0 = std::clamp(m_rect.xMin(), 0.0f, 1.0f), x1 = std::clamp(m_rect.xMax(), 0.0f, 1.0f);
    // The edges are clipped, not the size: a rect from -0.5 to 0.5 on a target 800 wide gives x 0
    // and width 400.
    float y0 = std::clamp(m_rect.yMin(), 0.0f, 1.0f), y1 = std::clamp(m_rect.yMax(), 0.0f, 1.0f);
    return Rect(x0 * t.x, y0 * t.y, (x1 - x0) * t.x, (y1 - y0) * t.y);
}

float Camera::aspect() const {
    Rect r = pixelRect();
    return r.height > 0 ? r.width / r.height : 1.0f;
}

glm::vec3 Camera::toView(const glm::vec3& world) const {
    const Transform* t = transform();
    if (!t) return world;
    // Undoes position, then rotation. The object's scale is left out, so view space keeps world
    // units.
    return glm::inverse(t->rotation()) * (world - t->position());
}

glm::vec3 Camera::fromView(const glm::vec3& view) const {
    const Transform* t = transform();
    if (!t) return view;
    return t->position() + t->rotation() * view;
}

glm::vec3 Camera::worldToViewportPoint(const glm::vec3& world) const {
    glm::vec3 v = toView(world);
    float halfH, halfW;
    if (m_orthographic) {
        halfH = m_orthographicSize;
        halfW = halfH * aspect();
        // The orthographic size is half the visible height. With size 5 and aspect 2, halfW is 10,
        // and a view x of 5 lands at 0.75.
        return {v.x / halfW * 0.5f + 0.5f, v.y / halfH * 0.5f + 0.5f, v.z};
    }
    float tanHalf = std::tan(glm::radians(m_fieldOfView) * 0.5f);
    // The visible extent grows with depth: at a field of view of 90 degrees and depth 10, halfH is
    // 10. Behind the camera it turns negative and mirrors x and y, so callers should look at the
    // sign of the returned z.
    halfH = v.z * tanHalf;
    halfW = halfH * aspect();
    // Both extents are 0 at this depth, so the division below would have no usable result.
    if (v.z == 0.0f) return {0.5f, 0.5f, 0.0f};
    return {v.x / halfW * 0.5f + 0.5f, v.y / halfH * 0.5f + 0.5f, v.z};
}

glm::vec3 Camera::viewportToWorldPoint(const glm::vec3& vp) const {
    // In perspective, vp.z must be the depth from the camera; at 0 every viewport point falls on
    // the camera's position.
    float halfH = m_orthographic ? m_orthographicSize : vp.z * std::tan(glm::radians(m_fieldOfView) * 0.5f);
    float halfW = halfH * aspect();
    // Reverses the scaling of worldToViewportPoint: 0.75 with halfW 10 gives back a view x of 5.
    return fromView({(vp.x - 0.5f) * 2.0f * halfW, (vp.y - 0.5f) * 2.0f * halfH, vp.z});
}

glm::vec3 Camera::screenToViewportPoint(const glm::vec3& s) const {
    Rect r = pixelRect();
    // An empty viewport gives 0 instead of a division by zero.
    return {r.width > 0 ? (s.x - r.x) / r.width : 0.0f, r.height > 0 ? (s.y - r.y) / r.height : 0.0f, s.z};
}

glm::vec3 Camera::viewportToScreenPoint(const glm::vec3& v) const {
    Rect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

glm::vec3 Camera::worldToScreenPoint(const glm::vec3& world) const {
    return viewportToScreenPoint(worldToViewportPoint(world));
}

glm::vec3 Camera::screenToWorldPoint(const glm::vec3& screen) const {
    return viewportToWorldPoint(screenToViewportPoint(screen));
}

Ray Camera::screenPointToRay(const glm::vec2& screen) const {
    Ray ray;
    // The ray starts on the near plane, not at the camera.
    ray.origin = screenToWorldPoint({screen.x, screen.y, m_near});
    const Transform* t = transform();
    // Orthographic rays are parallel and share the camera's forward direction. Perspective rays
    // run from the camera through the origin found above, which needs a near distance other than 0
    // to give a direction.
    if (m_orthographic) ray.direction = t ? t->forward() : glm::vec3(0, 0, 1);
    else ray.direction = glm::normalize(ray.origin - (t ? t->position() : glm::vec3(0.0f)));
    return ray;
}

void Camera::render() {
    ++m_renders;
    if (!m_target) return;
    // Skybox clears to the background colour just as SolidColor does; for Depth and Nothing, only
    // create is called on the target.
    if (m_clearFlags == ClearFlags::SolidColor || m_clearFlags == ClearFlags::Skybox) m_target->clear(m_background);
    else m_target->create();
}

} // namespace engine

using engine::Camera;

// The clear flags are registered by name, so each enum value added to ClearFlags needs its own
// entry in this table.
VESK_SERIALIZED_COMPONENT(engine::Camera, "Engine.Camera") {
    fields.add("orthographic", &Camera::orthographic, &Camera::setOrthographic)
        .add("orthographicSize", &Camera::orthographicSize, &Camera::setOrthographicSize)
        .add("fieldOfView", &Camera::fieldOfView, &Camera::setFieldOfView)
        .add("nearClipPlane", &Camera::nearClipPlane, &Camera::setNearClipPlane)
        .add("farClipPlane", &Camera::farClipPlane, &Camera::setFarClipPlane)
        .add("rect", &Camera::rect, &Camera::setRect)
        .add("depth", &Camera::depth, &Camera::setDepth)
        .add("cullingMask", &Camera::cullingMask, &Camera::setCullingMask)
        .enumeration("clearFlags", &Camera::clearFlags, &Camera::setClearFlags,
                     {{"Skybox", Camera::ClearFlags::Skybox},
                      {"SolidColor", Camera::ClearFlags::SolidColor},
                      {"Depth", Camera::ClearFlags::Depth},
                      {"Nothing", Camera::ClearFlags::Nothing}})
        .add("backgroundColor", &Camera::backgroundColor, &Camera::setBackgroundColor)
        .add("targetDisplay", &Camera::targetDisplay, &Camera::setTargetDisplay);
}
