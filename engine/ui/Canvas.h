#pragma once
// Canvas: the root of a UI drawn as one. Screen-space overlay canvases cover
// the screen in pixels (world x, y = screen pixels); screen-space camera
// canvases fill their camera's view at planeDistance (without a camera they
// act as overlays); world-space canvases are placed like any object. The
// rect transform of a root screen-space canvas is driven: size = pixels /
// scaleFactor. The canvas update (once a frame in late update, or on
// forceUpdateCanvases) applies the canvas scaler, drives the rectangles,
// re-homes graphics whose canvas changed, gives every drawn graphic its
// depth (its place in the draw order, depth first through the hierarchy),
// then runs the canvas update registry (engine/ui/mesh): the queued layout
// and the dirty meshes and materials.
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/render/Rect.h"
#include "engine/ui/UIBehaviour.h"

#include <string>
#include <vector>

namespace engine::ui {

class RectTransform;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public UIBehaviour {
public:
    Canvas() = default;
    Canvas(const Canvas& other);

    RenderMode renderMode() const { return m_renderMode; }
    void setRenderMode(RenderMode m) { m_renderMode = m; }
    Camera* worldCamera() const { return m_worldCamera.get(); }
    void setWorldCamera(Camera* c) { m_worldCamera = Ref<Camera>(c); }
    float planeDistance() const { return m_planeDistance; }
    void setPlaneDistance(float d) { m_planeDistance = d; }
    int sortingOrder() const { return m_sortingOrder; }
    void setSortingOrder(int o) { m_sortingOrder = o; }
    int sortingLayerID() const { return m_sortingLayerID; }
    void setSortingLayerID(int id) { m_sortingLayerID = id; }
    std::string sortingLayerName() const;
    void setSortingLayerName(const std::string& name);
    // A nested canvas with override sorting draws by its own layer and order.
    bool overrideSorting() const { return m_overrideSorting; }
    void setOverrideSorting(bool v);
    int targetDisplay() const { return m_targetDisplay; }
    void setTargetDisplay(int d) { m_targetDisplay = d; }
    float scaleFactor() const { return m_scaleFactor; }
    void setScaleFactor(float s) { m_scaleFactor = s > 0 ? s : m_scaleFactor; }
    float referencePixelsPerUnit() const { return m_referencePixelsPerUnit; }
    void setReferencePixelsPerUnit(float v) { m_referencePixelsPerUnit = v; }
    bool pixelPerfect() const { return m_pixelPerfect; }
    void setPixelPerfect(bool v) { m_pixelPerfect = v; }
    // Bit set of extra vertex streams for shaders (1 uv1, 2 uv2, 4 uv3, 8 normal, 16 tangent).
    int additionalShaderChannels() const { return m_shaderChannels; }
    void setAdditionalShaderChannels(int v) { m_shaderChannels = v; }

    // Screen-space overlay, also for a camera canvas without a camera.
    bool actsAsOverlay() const;
    bool isRootCanvas() const;
    // The outermost enabled canvas above (self when root).
    Canvas* rootCanvas() const;
    // Place among the root canvases in draw order, from the last update.
    int renderOrder() const { return m_renderOrder; }
    // Screen pixels the canvas covers (screen-space canvases).
    Rect pixelRect() const;
    RectTransform* rectTransform() const;

    // Runs the canvas update now.
    static void forceUpdateCanvases();
    // Enabled canvases, in the order they were enabled.
    static const std::vector<Canvas*>& allCanvases();

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void lateUpdate() override;

private:
    void driveRect();

    RenderMode m_renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> m_worldCamera;
    float m_planeDistance = 100.0f;
    int m_sortingOrder = 0;
    int m_sortingLayerID = 0;
    bool m_overrideSorting = false;
    int m_targetDisplay = 0;
    float m_scaleFactor = 1.0f;
    float m_referencePixelsPerUnit = 100.0f;
    bool m_pixelPerfect = false;
    int m_shaderChannels = 0;
    int m_renderOrder = 0;
};

} // namespace engine::ui
