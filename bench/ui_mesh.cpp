// UI meshes. Text: populating a 200-glyph text alone, next to populating it
// and running the outline and the three-colour gradient over it (target:
// at most 4 times the plain populate). Canvas update: a canvas of 200
// images and 200 texts, every graphic dirty, next to the same update with
// nothing dirty (target: at most 0.05 times the dirty one).
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Shader.h"
#include "engine/runtime/Application.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/mesh/CanvasUpdateRegistry.h"
#include "ui/effects/Gradient3.h"
#include "ui/effects/OutlineEx.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using namespace engine;
using namespace engine::ui;

namespace {

// FNV-1a over the vertex bytes and the indices: equal labels in two builds
// mean the effects produced the same mesh, bit for bit.
std::string fingerprint(const MeshBuilder& mesh) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
    };
    mix(mesh.vertices().data(), mesh.vertices().size() * sizeof(UiVertex));
    mix(mesh.indices().data(), mesh.indices().size() * sizeof(int));
    char text[24];
    std::snprintf(text, sizeof text, "mesh %016llx", static_cast<unsigned long long>(h));
    return text;
}

Canvas* freshCanvas() {
    World::instance().reset();
    CanvasUpdateRegistry::reset();
    Screen::setResolution(1080, 1920);
    ShaderRegistry::add(std::make_shared<Shader>("UI/OutlineEx"));
    SceneObject* root = SceneObject::create<RectTransform>("Canvas");
    return root->addComponent<Canvas>();
}

Text* glyphText(Canvas* canvas, const std::string& name) {
    SceneObject* so = SceneObject::create<RectTransform>(name);
    so->transform()->setParent(canvas->transform(), false);
    asRect(so->transform())->setSizeDelta({1000, 400});
    auto* text = so->addComponent<Text>();
    text->setFontSize(20);
    // 200 visible glyphs: ten lines of twenty without spaces.
    std::string s;
    for (int line = 0; line < 10; ++line) s += std::string(20, static_cast<char>('a' + line)) + (line < 9 ? "\n" : "");
    text->setText(s);
    return text;
}

void BM_TextPopulate200Glyphs(benchmark::State& state) {
    Text* text = glyphText(freshCanvas(), "Plain");
    MeshBuilder mesh;
    for (auto _ : state) {
        text->onPopulateMesh(mesh);
        benchmark::DoNotOptimize(mesh.vertexCount());
    }
    if (mesh.vertexCount() != 800) state.SkipWithError("not 200 glyphs");
    state.SetLabel(fingerprint(mesh));
}
BENCHMARK(BM_TextPopulate200Glyphs);

void BM_TextPopulateOutlineGradient3_200Glyphs(benchmark::State& state) {
    Text* text = glyphText(freshCanvas(), "Effects");
    auto* outline = text->sceneObject()->addComponent<Client::Library::OutlineEx>();
    auto* gradient = text->sceneObject()->addComponent<UI::Extension::Gradient3>();
    MeshBuilder mesh;
    for (auto _ : state) {
        text->onPopulateMesh(mesh);
        outline->ModifyMesh(mesh);
        gradient->ModifyMesh(mesh);
        benchmark::DoNotOptimize(mesh.vertexCount());
    }
    if (mesh.vertexCount() != 2400) state.SkipWithError("not 200 glyph quads of 12 vertices");
    state.SetLabel(fingerprint(mesh));
}
BENCHMARK(BM_TextPopulateOutlineGradient3_200Glyphs);

// Gradient3 alone: its own outline step, then the gradient (how a text
// carries the three-colour gradient with its outline).
void BM_TextPopulateGradient3_200Glyphs(benchmark::State& state) {
    Text* text = glyphText(freshCanvas(), "Gradient3");
    auto* gradient = text->sceneObject()->addComponent<UI::Extension::Gradient3>();
    MeshBuilder mesh;
    for (auto _ : state) {
        text->onPopulateMesh(mesh);
        gradient->ModifyMesh(mesh);
        benchmark::DoNotOptimize(mesh.vertexCount());
    }
    if (mesh.vertexCount() != 2400) state.SkipWithError("not 200 glyph quads of 12 vertices");
    state.SetLabel(fingerprint(mesh));
}
BENCHMARK(BM_TextPopulateGradient3_200Glyphs);

std::vector<Graphic*> busyCanvas() {
    Canvas* canvas = freshCanvas();
    std::vector<Graphic*> out;
    for (int i = 0; i < 200; ++i) {
        SceneObject* so = SceneObject::create<RectTransform>("Img");
        so->transform()->setParent(canvas->transform(), false);
        asRect(so->transform())->setSizeDelta({40, 40});
        out.push_back(so->addComponent<Image>());
        SceneObject* to = SceneObject::create<RectTransform>("Txt");
        to->transform()->setParent(canvas->transform(), false);
        asRect(to->transform())->setSizeDelta({200, 40});
        auto* t = to->addComponent<Text>();
        t->setText("label " + std::to_string(i));
        out.push_back(t);
    }
    Canvas::forceUpdateCanvases();
    return out;
}

void BM_CanvasUpdateAllDirty(benchmark::State& state) {
    auto graphics = busyCanvas();
    for (auto _ : state) {
        state.PauseTiming();
        for (Graphic* g : graphics) g->setAllDirty();
        state.ResumeTiming();
        Canvas::forceUpdateCanvases();
    }
    if (CanvasUpdateRegistry::lastGraphicRebuilds() != 400) state.SkipWithError("not every graphic rebuilt");
}
BENCHMARK(BM_CanvasUpdateAllDirty);

void BM_CanvasUpdateNothingDirty(benchmark::State& state) {
    auto graphics = busyCanvas();
    for (auto _ : state) Canvas::forceUpdateCanvases();
    if (CanvasUpdateRegistry::lastGraphicRebuilds() != 0) state.SkipWithError("something rebuilt");
}
BENCHMARK(BM_CanvasUpdateNothingDirty);

} // namespace
