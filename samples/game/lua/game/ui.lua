-- Panels of the sample game: built-in templates shown by name; texts are
-- set on their named children.
local M = {}

local panels = Client.Library.ResourcesUIManager

-- The text component of the child `childName` of a shown panel.
local function textOf(panel, childName)
    local child = panel.transform:Find(childName)
    if child == nil then return nil end
    local so = child.sceneObject
    for i = 0, so.componentCount - 1 do
        local c = so:GetComponentAt(i)
        local ok, value = pcall(function() return c.text end)
        if ok and type(value) == 'string' then return c end
    end
    return nil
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
    local t = textOf(panel, childName)
    if t ~= nil then t.text = text end
end

function M.status(name, text)
    M.set(name, 'Status', text)
end

return M
