#pragma once
// Camera: projects the world onto the screen or onto a render target.
// The camera looks along its transform's forward axis (+z) with +y up; its
// scale does not count. Screen points are pixels from the lower left corner
// of the target (x, y) with z the distance in front of the camera.
// Orthographic cameras show 2 * orthographicSize world units from bottom to
// top; perspective ones fieldOfView degrees.
#include "engine/core/Component.h"
#include "engine/render/Color.h"
#include "engine/render/Rect.h"
#include "engine/render/Texture.h"

#include <glm/glm.hpp>

#include <memory>
#include <vector>

namespace engine {

class Camera : public Component {
public:
    enum class ClearFlags { Skybox, SolidColor, Depth, Nothing };

    bool orthographic() const { return m_orthographic; }
    void setOrthographic(bool v) { m_orthographic = v; }
    float orthographicSize() const { return m_orthographicSize; }
    void setOrthographicSize(float v) { m_orthographicSize = v; }
    float fieldOfView() const { return m_fieldOfView; }
    void setFieldOfView(float v) { m_fieldOfView = v; }
    float nearClipPlane() const { return m_near; }
    void setNearClipPlane(float v) { m_near = v; }
    float farClipPlane() const { return m_far; }
    void setFarClipPlane(float v) { m_far = v; }
    // Normalised viewport rectangle within the target.
    Rect rect() const { return m_rect; }
    void setRect(const Rect& r) { m_rect = r; }
    // Render order: higher draws later (on top).
    float depth() const { return m_depth; }
    void setDepth(float d) { m_depth = d; }
    int cullingMask() const { return m_cullingMask; }
    void setCullingMask(int m) { m_cullingMask = m; }
    ClearFlags clearFlags() const { return m_clearFlags; }
    void setClearFlags(ClearFlags f) { m_clearFlags = f; }
    Color backgroundColor() const { return m_background; }
    void setBackgroundColor(const Color& c) { m_background = c; }
    int targetDisplay() const { return m_targetDisplay; }
    void setTargetDisplay(int d) { m_targetDisplay = d; }
    const std::shared_ptr<RenderTexture>& targetTexture() const { return m_target; }
    void setTargetTexture(std::shared_ptr<RenderTexture> rt) { m_target = std::move(rt); }

    // Size of the target (render texture, else the screen) and the viewport in pixels.
    glm::vec2 targetSize() const;
    Rect pixelRect() const;
    int pixelWidth() const { return static_cast<int>(pixelRect().width); }
    int pixelHeight() const { return static_cast<int>(pixelRect().height); }
    float aspect() const;

    glm::vec3 worldToScreenPoint(const glm::vec3& world) const;
    glm::vec3 screenToWorldPoint(const glm::vec3& screen) const;
    glm::vec3 worldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 viewportToWorldPoint(const glm::vec3& viewport) const;
    glm::vec3 screenToViewportPoint(const glm::vec3& screen) const;
    glm::vec3 viewportToScreenPoint(const glm::vec3& viewport) const;
    // Ray from the near plane through the screen point.
    Ray screenPointToRay(const glm::vec2& screen) const;

    // Renders one frame: the headless renderer clears the target (render
    // texture) to the background colour when the clear flags ask for it and
    // draws nothing else.
    void render();
    int renderCount() const { return m_renders; }

    // The first enabled camera tagged "MainCamera"; null when none.
    static Camera* main();
    // Enabled cameras in the order they were enabled.
    static const std::vector<Camera*>& allCameras();

    void onEnable() override;
    void onDisable() override;

private:
    // View-space point (camera at the origin looking along +z).
    glm::vec3 toView(const glm::vec3& world) const;
    glm::vec3 fromView(const glm::vec3& view) const;

    bool m_orthographic = false;
    float m_orthographicSize = 5.0f;
    float m_fieldOfView = 60.0f;
    float m_near = 0.3f;
    float m_far = 1000.0f;
    Rect m_rect{0, 0, 1, 1};
    float m_depth = 0.0f;
    int m_cullingMask = -1;
    ClearFlags m_clearFlags = ClearFlags::Skybox;
    Color m_background{0.192f, 0.302f, 0.475f, 0.0f};
    int m_targetDisplay = 0;
    std::shared_ptr<RenderTexture> m_target;
    int m_renders = 0;
};

} // namespace engine
