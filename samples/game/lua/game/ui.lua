-- Panels of the sample game: built-in templates shown by name; texts are
-- set on their named children, buttons found by their child's name.
local M = {}

local panels = Client.Library.ResourcesUIManager

-- The first component of the child `childName` of a shown panel that has
-- the member `member` ('text', 'onClick').
local function componentOf(panel, childName, member)
    local child = panel.transform:Find(childName)
    if child == nil then return nil, nil end
    local so = child.sceneObject
    for i = 0, so.componentCount - 1 do
        local c = so:GetComponentAt(i)
        local ok, value = pcall(function() return c[member] end)
        if ok and value ~= nil then return c, so end
    end
    return nil, so
end

-- A string of the app configuration, or the default.
function M.config(key, default)
    local ok, value = pcall(function()
        return Client.Library.ConfigUtil.instance:LoadStrValue(key, default)
    end)
    if ok and value ~= nil then return value end
    return default
end

function M.show(name)
    return panels.instance:ShowUI(name, {})
end

function M.close(name)
    if panels.instance:IsUIExist(name) then panels.instance:CloseUI(name, true) end
end

function M.set(name, childName, text)
    local panel = M.show(name)
    if panel == nil then return end
    local t = componentOf(panel, childName, 'text')
    if t ~= nil then t.text = text end
end

function M.status(name, text)
    M.set(name, 'Status', text)
end

-- Shows the button `childName` of the panel and makes onClick its only action.
function M.button(name, childName, onClick)
    local panel = M.show(name)
    if panel == nil then return end
    local button, so = componentOf(panel, childName, 'onClick')
    if button == nil then return end
    button.onClick:RemoveAllListeners()
    button.onClick:AddListener(onClick)
    so:SetActive(true)
end

return M
