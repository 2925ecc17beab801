-- Demo "controls" (scripts/run.sh --demo controls): a press-scaling control
-- (Client.UI.SelectableZuzeva) on a canvas gets pointer events made here, on
-- a sequence that runs on unscaled time: two clicks 0.05 s apart, the first
-- at least 0.2 s after start-up (clicks in the first 0.1 s are dropped),
-- then a press and a release. The control throttles clicks to one per
-- 0.1 s of real time, so only the first click reaches its callback; the
-- press tweens its scale to 1.1 in 0.1 s, the release through 0.9 back to 1.
local H = Client.Library.OrluHelper
local TU = Client.Library.TweenUtils

local root = H.CreateGO('ControlsDemoCanvas')
H.GetOrAddComponentByName(root, 'Engine.UI.Canvas')
local button = H.CreateNewUIGameObject('DemoButton', root.transform)
button.transform.sizeDelta = Engine.Vector2(240, 80)
H.GetOrAddComponentByName(button, 'Engine.UI.Image')
local control = H.GetOrAddComponentByName(button, 'Client.UI.SelectableZuzeva')

local clicks, downs, ups = 0, 0, 0
control.PointerClick = function() clicks = clicks + 1 end
control.PointerDown = function(notDragging) downs = downs + 1 end
control.PointerUp = function(notDragging) ups = ups + 1 end

local function event()
    local e = Engine.UI.PointerEventData()
    e.button = Engine.UI.PointerButton.Left
    return e
end
local function scale() return string.format('%.4f', button.transform.localScale.x) end

local seq = TU.CreateSequence('controls demo')
seq:SetUpdate(Engine.UpdateType.Normal, true)
seq:AppendInterval(0.2)
seq:AppendCallback(function()
    control:OnPointerClick(event())
    print('[demo] first click: click callbacks ' .. clicks)
end)
seq:AppendInterval(0.05)
seq:AppendCallback(function()
    control:OnPointerClick(event())
    print('[demo] second click 0.05 s later: click callbacks ' .. clicks)
end)
seq:AppendInterval(0.1)
seq:AppendCallback(function()
    control:OnPointerDown(event())
    print('[demo] pressed: down callbacks ' .. downs .. ', pointer down ' .. tostring(control.IsPointerDown))
end)
seq:AppendInterval(0.15)
seq:AppendCallback(function()
    print('[demo] press scale ' .. scale())
    control:OnPointerUp(event())
end)
seq:AppendInterval(0.3)
seq:AppendCallback(function()
    print('[demo] released: up callbacks ' .. ups .. ', scale ' .. scale())
    print('[demo] click callbacks: ' .. clicks)
    print('[demo] controls done')
end)
TU.DoPlay(seq)
print('[demo] controls started')
