/*
 * Gives a graphic an outline material and grows its mesh to make room for the outline. Init picks
 * or makes the material, hands it to the graphic, enables the canvas channels and requests a mesh
 * rebuild, during which ModifyMesh expands the triangles. A material is either owned by one
 * component, which marks it destroyed when done, or shared through a static cache, which no
 * component may destroy. m_ownMaterial records which case holds and must change together with
 * _material.
 */
#include "ui/effects/RenderTextureOutline.h"

#include "engine/core/Serialized.h"
#include "engine/ui/Canvas.h"

#include <cmath>

using engine::ui::VertexChannel::Tangent;
using engine::ui::VertexChannel::TexCoord1;
using engine::ui::VertexChannel::TexCoord2;

bool RenderTextureOutlineData::Equals(const RenderTextureOutlineData& x, const RenderTextureOutlineData& y) const {
    return Client::Library::OutlineColorsEqual(x.OutlineColor, y.OutlineColor) &&
           std::abs(x.OutlineWidth - y.OutlineWidth) <= MIN_DELTA;
}

std::int32_t RenderTextureOutlineData::GetHashCode(const RenderTextureOutlineData&) const { return 0; }

Client::Library::OutlineMaterialCache<RenderTextureOutlineData>& RenderTextureOutline::cachedMaterials() {
    // Allocated once and never deleted, so components destroyed late at program exit can still
    // reach it.
    static auto* c = new Client::Library::OutlineMaterialCache<RenderTextureOutlineData>();
    return *c;
}

namespace {
// One buffer serves every instance, so its contents mean nothing between calls and mesh changes
// must not overlap or run on several threads.
std::vector<engine::ui::UiVertex>& workingList() {
    static auto* v = new std::vector<engine::ui::UiVertex>();
    return *v;
}

std::shared_ptr<engine::Material> outlineMaterial(const engine::Color& color, float width) {
    auto m = std::make_shared<engine::Material>(engine::Shader::find("RenderTexture/OutlineEx"));
    m->setColor("_OutlineColor", color);
    m->setFloat("_OutlineWidth", width);
    return m;
}
} // namespace

void RenderTextureOutline::awake() {
    MeshEffect::awake();
    Init();
}

void RenderTextureOutline::releaseOwn() {
    // A shared material is skipped here because other components with an equal key may still be
    // drawing with it.
    if (m_ownMaterial && _material) _material->markDestroyed();
    m_ownMaterial = false;
}

void RenderTextureOutline::Init() {
    engine::ui::Graphic* g = graphic();
    std::shared_ptr<engine::Material> next;
    const bool own = EnableUpdate;
    if (own) {
        next = outlineMaterial(OutlineColor, OutlineWidth);
    } else {
        const RenderTextureOutlineData key{OutlineColor, OutlineWidth};
        next = cachedMaterials().find(key);
        if (!next) {
            next = outlineMaterial(OutlineColor, OutlineWidth);
            cachedMaterials().add(key, next);
        }
    }
    // The graphic receives the new material before the old one is marked destroyed, so it is not
    // left holding a destroyed one. releaseOwn must also run before _material and m_ownMaterial
    // are overwritten, since it reads both.
    if (g) g->setMaterial(next);
    releaseOwn();
    _material = std::move(next);
    m_ownMaterial = own;
    if (g) {
        engine::ui::Canvas* canvas = g->canvas() ? g->canvas() : g->findCanvas();
        const int needed = Tangent | TexCoord1 | TexCoord2;
        if (canvas && (canvas->additionalShaderChannels() & needed) != needed)
            canvas->setAdditionalShaderChannels(canvas->additionalShaderChannels() | needed);
    }
    _Refresh();
}

void RenderTextureOutline::_Refresh() {
    if (engine::ui::Graphic* g = graphic()) g->setVerticesDirty();
}

void RenderTextureOutline::ModifyMesh(engine::ui::MeshBuilder& mesh) {
    auto& list = workingList();
    mesh.moveTriangleStreamOut(list);
    // The width is read afresh at each rebuild, while the material keeps the width and colour it
    // was made with. After changing either field, call Reactive to bring both into step.
    Client::Library::ExpandOutlineTriangles(list, OutlineWidth);
    mesh.takeTriangleStream(list);
}

void RenderTextureOutline::onDestroy() {
    engine::ui::Graphic* g = graphic();
    // The graphic is cleared only if it still uses this component's own material; one set by other
    // code since then stays.
    if (m_ownMaterial && g && g->customMaterial() == _material) g->setMaterial(nullptr);
    releaseOwn();
    _material.reset();
    MeshEffect::onDestroy();
}

VESK_SERIALIZED_COMPONENT(RenderTextureOutline, "RenderTextureOutline") {
    fields.add("OutlineColor", &RenderTextureOutline::OutlineColor)
        .add("OutlineWidth", &RenderTextureOutline::OutlineWidth)
        .add("EnableUpdate", &RenderTextureOutline::EnableUpdate);
}
