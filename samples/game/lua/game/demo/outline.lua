-- Demo "outline" (scripts/run.sh --demo outline): a text of three glyphs
-- on a canvas gets an outline effect; Lua sets its colour and width, the
-- canvas update rebuilds the mesh, and the demo logs what the mesh and the
-- material now hold. The headless renderer draws nothing: these numbers are
-- what a draw would read.
local H = Client.Library.OrluHelper
local root = H.CreateGO('OutlineDemoCanvas')
H.GetOrAddComponentByName(root, 'Engine.UI.Canvas')
local label = H.CreateNewUIGameObject('Label', root.transform)
label.transform.sizeDelta = Engine.Vector2(200, 40)
local text = H.GetOrAddComponentByName(label, 'Engine.UI.Text')
text.text = 'abc'
text.fontSize = 20
Engine.UI.Canvas.ForceUpdateCanvases()
print('[demo] plain text: ' .. text.mesh.vertexCount .. ' vertices, ' .. text.mesh.triangleCount .. ' triangles')

local outline = H.GetOrAddComponentByName(label, 'Client.Library.OutlineEx')
outline:SetOutline('#FF8800', 3)
Engine.UI.Canvas.ForceUpdateCanvases()
local mesh = text.mesh
local material = text.material
local c = material:GetColor('_OutlineColor')
print(string.format('[demo] outlined text: %d vertices, %d triangles', mesh.vertexCount, mesh.triangleCount))
print(string.format('[demo] material shader "%s", _OutlineColor (%.3f, %.3f, %.3f, %.3f), _OutlineWidth %.2f',
    material.shaderName, c.r, c.g, c.b, c.a, material:GetFloat('_OutlineWidth')))
local v = mesh:GetVertex(0)
print(string.format('[demo] first corner (%.1f, %.1f), uv1 (%.4f, %.4f), uv2 (%.4f, %.4f)',
    v.position.x, v.position.y, v.uv1.x, v.uv1.y, v.uv2.x, v.uv2.y))
print('[demo] outline done')
