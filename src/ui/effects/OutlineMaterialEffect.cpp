/*
 * Chooses the outline material of a graphic and grows its mesh to match. SetOutline and SetGrey
 * store settings, then UpdateMaterial finds or makes the material, assigns it and calls Refresh,
 * which a subclass may override. Material width and mesh growth both use OutlineWidth times param,
 * so takeScreenFactor has to run before either.
 */
#include "ui/effects/OutlineMaterialEffect.h"

#include "script/OrluHelperValues.h"

#include "engine/runtime/Application.h"

#include <algorithm>

namespace Client::Library {

// Only the settings are copied. The own materials stay behind, because onDestroy marks them
// destroyed and would take them from the other effect; the copy makes its own when needed.
OutlineMaterialEffect::OutlineMaterialEffect(const OutlineMaterialEffect& other)
    : MeshEffect(other), OutlineColor(other.OutlineColor), OutlineWidth(other.OutlineWidth),
      EnableUpdate(other.EnableUpdate), m_shaderName(other.m_shaderName) {}

void OutlineMaterialEffect::SetOutline(const std::string& hexColor, float width) {
    OutlineColor = OrluHelperValues::HexToColor(hexColor);
    OutlineWidth = width;
    UpdateMaterial();
}

void OutlineMaterialEffect::SetGrey(bool isGrey) {
    m_isGrey = isGrey;
    UpdateMaterial();
}

void OutlineMaterialEffect::takeScreenFactor() {
    param = OutlineScreenFactor(engine::Screen::width(), engine::Screen::height());
}

void OutlineMaterialEffect::CacheComponents() {
    if (m_cached) return;
    // Set before the lookup and whatever it returns, so a null graphic is remembered too.
    m_cached = true;
    m_cachedGraphic = graphic();
}

std::shared_ptr<engine::Shader> OutlineMaterialEffect::GetShader() {
    return classState().Shaders.get(m_shaderName, m_isGrey);
}

void OutlineMaterialEffect::UpdateMaterial() {
    CacheComponents();
    OutlineClassState& cs = classState();
    std::shared_ptr<engine::Material> material;
    const float width = OutlineWidth * param;
    if (EnableUpdate) {
        auto shader = GetShader();
        // Without a shader the name is built from the settings, so normal and grey still get
        // separate entries.
        const std::string name = shader ? shader->shaderName() : (m_isGrey ? m_shaderName + "_Grey" : m_shaderName);
        auto it = std::find_if(m_materials.begin(), m_materials.end(), [&](const auto& p) { return p.first == name; });
        if (it == m_materials.end()) {
            m_materials.emplace_back(name, std::make_shared<engine::Material>(shader));
            it = std::prev(m_materials.end());
        }
        material = it->second;
        material->setColor(cs.PropertyColor, OutlineColor);
        material->setFloat(cs.PropertyWidth, width);
    } else {
        // The key holds the unscaled width, the material the scaled one: width 2 with factor 1.5
        // is stored under 2 and drawn with 3.
        const OutlineExData key{OutlineColor, OutlineWidth, m_isGrey};
        material = cs.CachedMaterials.find(key);
        if (!material) {
            material = std::make_shared<engine::Material>(GetShader());
            material->setColor(cs.PropertyColor, OutlineColor);
            material->setFloat(cs.PropertyWidth, width);
            cs.CachedMaterials.add(key, material);
        }
    }
    if (m_cachedGraphic) m_cachedGraphic->setMaterial(material);
    Refresh();
}

void OutlineMaterialEffect::Refresh() {
    if (!m_cachedGraphic) return;
    m_cachedGraphic->setMaterialDirty();
    m_cachedGraphic->setVerticesDirty();
}

bool OutlineMaterialEffect::pushColor() {
    engine::ui::Graphic* g = graphic();
    if (!g) return false;
    const auto& current = g->customMaterial();
    if (!current) return false;
    // Compared by pointer, so a shared material with equal settings does not count as own.
    const bool own = std::any_of(m_materials.begin(), m_materials.end(),
                                 [&](const auto& p) { return p.second == current; });
    if (!own) return false;
    current->setColor(classState().PropertyColor, OutlineColor);
    return true;
}

void OutlineMaterialEffect::expandMesh(engine::ui::MeshBuilder& mesh) {
    // The working list belongs to the whole class, so two meshes must not be expanded at the same
    // time.
    auto& list = classState().ModifiedVertices;
    mesh.moveTriangleStreamOut(list);
    ExpandOutlineTriangles(list, OutlineWidth * param);
    mesh.takeTriangleStream(list);
}

void OutlineMaterialEffect::onDestroy() {
    engine::ui::Graphic* g = graphic();
    // The graphic lets go of an own material before it is marked destroyed; a shared one stays
    // assigned, as other effects may use it.
    if (g && std::any_of(m_materials.begin(), m_materials.end(),
                         [&](const auto& p) { return p.second == g->customMaterial(); }))
        g->setMaterial(nullptr);
    for (auto& [name, m] : m_materials) m->markDestroyed();
    m_materials.clear();
    MeshEffect::onDestroy();
}

} // namespace Client::Library
