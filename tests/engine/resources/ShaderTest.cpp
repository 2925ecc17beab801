// Shaders: found by name among the added ones, then as "Shaders/<name>.shader"
// files of the resources folder; a miss gives none and is not remembered;
// the file format's faults are refused with the property named; materials
// made from a shader take its queue and defaults; property ids are one per
// name; property blocks and main texture offset/scale; all from Lua too.
#include "support/engine/EngineFixture.h"
#include "support/engine/LuaScripts.h"

#include "engine/bundle/AssetBundle.h"
#include "engine/core/FileUtil.h"
#include "engine/lua/Lua.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/resources/Resources.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// The resources folder is set up before each test body runs, so a test only has to write its files
// with put. The two bases add the engine with its temporary folder and the Lua state.
class ShaderTest : public vesk::testing::EngineTest, public vesk::testing::LuaStateScripts {
protected:
    // The initializer needs m_dir, which is ready because base classes are built before members.
    std::string root = m_dir.file("res");
    // Paths are relative to root, so a shader's path begins with "Shaders/". As the assertion
    // leaves only this helper, a failed write does not stop the test.
    void put(const std::string& rel, const std::string& data) { ASSERT_TRUE(writeFileAtomic(root + "/" + rel, data)); }
    // root is already set when the constructor body runs.
    ShaderTest() { Resources::setRoot(root); }
};

// Holds one property of each of five types, each with a default. The tests, the Lua script
// included, check the count of 5, the queue 3100 and several of the defaults, so a change here
// must be made there too.
const char* kOutline = R"({
  "name": "UI/OutlineEx", "queue": 3100,
  "properties": [
    {"name": "_MainTex", "type": "Texture", "default": "white"},
    {"name": "_OutlineColor", "type": "Color", "default": [0, 0, 0, 1]},
    {"name": "_OutlineWidth", "type": "Range", "range": [0, 6], "default": 2},
    {"name": "_Steps", "type": "Int", "default": 3},
    {"name": "_Offset", "type": "Vector", "default": [1, 2, 3, 4]}
  ]})";

} // namespace

TEST_F(ShaderTest, FoundInTheResourcesFolderAndMaterialsTakeItsDefaults) {
    // The path follows from the shader's name: "UI/OutlineEx" is looked for as
    // Shaders/UI/OutlineEx.shader.
    put("Shaders/UI/OutlineEx.shader", kOutline);
    auto s = Shader::find("UI/OutlineEx");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->shaderName(), "UI/OutlineEx");
    EXPECT_EQ(s->renderQueue(), 3100);
    ASSERT_EQ(s->properties().size(), 5u);
    EXPECT_EQ(s->findProperty("_OutlineWidth")->range, glm::vec2(0, 6));
    EXPECT_EQ(Shader::find("UI/OutlineEx"), s) << "kept";

    Material m(s);
    EXPECT_EQ(m.shaderName(), "UI/OutlineEx");
    EXPECT_EQ(m.shader(), s);
    EXPECT_EQ(m.renderQueue(), 3100);
    EXPECT_EQ(m.getFloat("_OutlineWidth"), 2.0f);
    EXPECT_EQ(m.getColor("_OutlineColor"), Color(0, 0, 0, 1));
    EXPECT_EQ(m.getInt("_Steps"), 3);
    EXPECT_EQ(m.getVector("_Offset"), glm::vec4(1, 2, 3, 4));
    // Declaring a texture property is enough for it to be listed, though no texture was set. The
    // properties of the other four types are left out.
    EXPECT_EQ(m.textureNames(), std::vector<std::string>{"_MainTex"});
    // Spelling out the pointer type picks the constructor that takes a shader over the one that
    // takes a name. No shader gives an empty name, not a failure.
    Material none(std::shared_ptr<Shader>{});
    EXPECT_EQ(none.shaderName(), "");
}

TEST_F(ShaderTest, AMissGivesNoneAndIsNotRemembered) {
    EXPECT_EQ(Shader::find("UI/OutlineEx"), nullptr);
    // A name leaving the folder and an empty name count as plain misses: null, no exception.
    EXPECT_EQ(Shader::find("../escape"), nullptr);
    EXPECT_EQ(Shader::find(""), nullptr);
    // A shader added in code is found though no file of that name exists yet. Once it is removed
    // the lookup falls back to files and misses again.
    ShaderRegistry::add(std::make_shared<Shader>("UI/OutlineEx"));
    ASSERT_TRUE(Shader::find("UI/OutlineEx"));
    ShaderRegistry::remove("UI/OutlineEx");
    EXPECT_EQ(Shader::find("UI/OutlineEx"), nullptr);
    // The same name has missed twice by now, so a remembered miss would hide this file.
    put("Shaders/UI/OutlineEx.shader", kOutline);
    EXPECT_TRUE(Shader::find("UI/OutlineEx")) << "a file added after a miss is found";
}

TEST_F(ShaderTest, FaultyFilesAreRefusedWithThePropertyNamed) {
    // body is the whole shader file and error a part of the message it must cause.
    struct Case {
        const char* body;
        const char* error;
    };
    // Most cases break a single rule. The two "_A" entries clash although their types differ, and
    // the range [6, 0] is refused because its minimum 6 is above its maximum 0. For the unknown
    // type only the property's name is checked, not the wording.
    const Case cases[] = {
        {R"([])", "a shader is a JSON object"},
        {R"({"queue": 1})", "a shader has a name"},
        {R"({"name": "X", "queue": 1.5})", "queue is an integer"},
        {R"({"name": "X", "properties": [{"name": "_A", "type": "Float"}, {"name": "_A", "type": "Int"}]})",
         "named twice (shader property _A)"},
        {R"({"name": "X", "properties": [{"name": "_W", "type": "Range", "default": 1}]})",
         "\"range\": [minimum, maximum] (shader property _W)"},
        {R"({"name": "X", "properties": [{"name": "_W", "type": "Range", "range": [6, 0]}]})",
         "minimum exceeds its maximum (shader property _W)"},
        {R"({"name": "X", "properties": [{"name": "_N", "type": "Int", "default": 1.5}]})",
         "whole number (shader property _N)"},
        {R"({"name": "X", "properties": [{"name": "_Q", "type": "Quaternion"}]})", "(shader property _Q)"},
        {R"({"name": "X", "properties": [{"name": "_T", "type": "Texture", "default": 3}]})",
         "names a texture (shader property _T)"},
    };
    for (const Case& c : cases) {
        put("Shaders/Bad.shader", c.body);
        // Every case reuses the same path, so whatever was kept from the previous round is dropped
        // before the file is read again.
        Resources::unloadAll();
        // If a faulty file did load, this text stays in place, the search below fails and the
        // output says why.
        std::string error = "(no error)";
        try {
            // Loading through Resources lets the message out; Shader::find below turns the same
            // failure into null and could not show it.
            Resources::load<Shader>("Shaders/Bad");
        } catch (const BundleError& e) {
            error = e.what();
        }
        EXPECT_NE(error.find(c.error), std::string::npos) << c.body << " -> " << error;
        EXPECT_EQ(Shader::find("Bad"), nullptr) << "a file that does not load gives none";
    }
}

TEST_F(ShaderTest, PropertyIdsNameTheSameProperties) {
    const int width = Shader::propertyToID("_OutlineWidth");
    EXPECT_EQ(Shader::propertyToID("_OutlineWidth"), width);
    EXPECT_NE(Shader::propertyToID("_OutlineColor"), width);
    EXPECT_EQ(Shader::propertyName(width), "_OutlineWidth");
    // An id that was not handed out is an error, not an empty name.
    EXPECT_THROW(Shader::propertyName(-1), std::out_of_range);
    Material m("UI/Default");
    // Set by id and read by name: both lead to the same value.
    m.setFloat(width, 1.5f);
    EXPECT_EQ(m.getFloat("_OutlineWidth"), 1.5f);
    EXPECT_TRUE(m.hasProperty(width));
    EXPECT_EQ(m.mainTextureOffset(), glm::vec2(0, 0));
    EXPECT_EQ(m.mainTextureScale(), glm::vec2(1, 1));
    // The offset is set through the main texture and read by "_MainTex", the scale the other way
    // round, so both spellings must share one store. The fractions are exact in binary, which
    // allows plain equality.
    m.setMainTextureOffset({0.25f, 0.5f});
    m.setTextureScale("_MainTex", {2, 3});
    EXPECT_EQ(m.getTextureOffset("_MainTex"), glm::vec2(0.25f, 0.5f));
    EXPECT_EQ(m.mainTextureScale(), glm::vec2(2, 3));
    Material copy(m);
    // A copied material takes its texture offset along.
    EXPECT_EQ(copy.mainTextureOffset(), glm::vec2(0.25f, 0.5f));
}

TEST_F(ShaderTest, PropertyBlocksLeaveTheMaterialAlone) {
    MaterialPropertyBlock b;
    EXPECT_TRUE(b.isEmpty());
    b.setColor("_Color", Color(1, 0, 0, 1));
    b.setFloat(Shader::propertyToID("_Cutoff"), 0.3f);
    EXPECT_EQ(b.getFloat("_Cutoff"), 0.3f);
    // A property the block does not hold reads as zeros.
    EXPECT_EQ(b.getVector("_Missing"), glm::vec4(0.0f));
    SceneObject* so = SceneObject::create("R");
    auto* r = so->addComponent<Renderer>();
    EXPECT_FALSE(r->hasPropertyBlock());
    r->setPropertyBlock(b);
    // Clearing the block after handing it over shows that the renderer keeps its own contents: the
    // colour is still there when read back into out.
    b.clear();
    MaterialPropertyBlock out;
    r->getPropertyBlock(out);
    EXPECT_EQ(out.getColor("_Color"), Color(1, 0, 0, 1));
    // Setting an empty block takes the renderer's block away, so hasPropertyBlock is false again.
    r->setPropertyBlock(MaterialPropertyBlock{});
    EXPECT_FALSE(r->hasPropertyBlock());
}

TEST_F(ShaderTest, ScriptsReachShadersMaterialsAndBlocks) {
    put("Shaders/UI/OutlineEx.shader", kOutline);
    SceneObject* so = SceneObject::create("R");
    lua().setGlobal("renderer", so->addComponent<Renderer>());
    // The file has to be written first; otherwise find would give null and the material would have
    // no defaults for the script to read.
    auto material = std::make_shared<Material>(Shader::find("UI/OutlineEx"));
    lua().setGlobal("material", material);
    // Values are mostly written with an id and read by name, or the reverse: SetFloat(id, 4) must
    // show as 4 under "_OutlineWidth". In the block, "_I" and "_J" are set to nil, so GetTexture
    // gives nil while HasProperty is still true. out is filled before b:Clear(), and b must be
    // empty afterwards.
    check(R"(
        local S = Engine.Shader
        assert(S.Find("UI/Nothing") == nil)
        local s = S.Find("UI/OutlineEx")
        assert(s.shaderName == "UI/OutlineEx" and s.renderQueue == 3100 and s.propertyCount == 5)
        assert(s:HasProperty("_OutlineWidth") and not s:HasProperty("_Nope"))
        local id = S.PropertyToID("_OutlineWidth")
        assert(S.PropertyToID("_OutlineWidth") == id)
        assert(material.shader.shaderName == "UI/OutlineEx" and material.shaderName == "UI/OutlineEx")
        assert(material:GetFloat(id) == 2)
        material:SetFloat(id, 4)
        assert(material:GetFloat("_OutlineWidth") == 4 and material:HasProperty(id))
        material:SetInt(S.PropertyToID("_Steps"), 7)
        assert(material:GetInt("_Steps") == 7)
        material:SetColor(S.PropertyToID("_OutlineColor"), Engine.Color(1, 0, 0, 1))
        assert(material:GetColor(S.PropertyToID("_OutlineColor")).r == 1)
        material:SetVector(S.PropertyToID("_Offset"), Engine.Vector4(4, 3, 2, 1))
        assert(material:GetVector(S.PropertyToID("_Offset")).x == 4)
        material.mainTextureOffset = Engine.Vector2(0.5, 0.25)
        material.mainTextureScale = Engine.Vector2(2, 2)
        assert(material.mainTextureOffset.y == 0.25 and material.mainTextureScale.x == 2)
        material:SetTextureOffset("_MainTex", Engine.Vector2(0.125, 0))
        assert(material:GetTextureOffset("_MainTex").x == 0.125)
        material:SetTextureScale("_MainTex", Engine.Vector2(3, 1))
        assert(material:GetTextureScale("_MainTex").x == 3)
        assert(material.mainTexture == nil and material:GetTexture(S.PropertyToID("_MainTex")) == nil)
        local b = Engine.MaterialPropertyBlock()
        assert(b.isEmpty)
        b:SetFloat("_A", 1); b:SetFloat(S.PropertyToID("_B"), 2)
        b:SetInt("_C", 3); b:SetInt(S.PropertyToID("_D"), 4)
        b:SetVector("_E", Engine.Vector4(1, 0, 0, 0)); b:SetVector(S.PropertyToID("_F"), Engine.Vector4(0, 1, 0, 0))
        b:SetColor("_G", Engine.Color(0, 0, 1, 1)); b:SetColor(S.PropertyToID("_H"), Engine.Color(0, 1, 0, 1))
        b:SetTexture("_I", nil); b:SetTexture(S.PropertyToID("_J"), nil)
        assert(b:GetFloat("_B") == 2 and b:GetFloat(S.PropertyToID("_A")) == 1)
        assert(b:GetInt("_D") == 4 and b:GetInt(S.PropertyToID("_C")) == 3)
        assert(b:GetVector("_F").y == 1 and b:GetVector(S.PropertyToID("_E")).x == 1)
        assert(b:GetColor("_H").g == 1 and b:GetColor(S.PropertyToID("_G")).b == 1)
        assert(b:GetTexture("_I") == nil and b:GetTexture(S.PropertyToID("_J")) == nil)
        assert(b:HasProperty("_J") and b:HasProperty(S.PropertyToID("_I")) and not b:HasProperty("_Z"))
        renderer:SetPropertyBlock(b)
        assert(renderer:HasPropertyBlock())
        local out = Engine.MaterialPropertyBlock()
        renderer:GetPropertyBlock(out)
        assert(out:GetFloat("_A") == 1)
        b:Clear()
        assert(b.isEmpty)
    )");
}
