-- Game requests: messages encoded with the schema of the script bundles and
-- sent through the game-server client; answers decoded the same way. A
-- failure is shown on the panel that asked. With the app configuration's
-- "offline" set to "1" the game plays without a game server: a request is
-- answered with its own fields, and the panels say so.
local ui = require('game.ui')

local M = {}

local loaded = false
local function schema()
    if loaded then return true end
    local pb = require('pb')
    local bytes = Client.Library.LuaHelper.Instance:ReadFile('proto/game.pb')
    loaded = bytes ~= nil and pb.load(bytes)
    return loaded
end

function M.offline()
    return ui.config('offline', '0') == '1'
end

-- panel: the panel that asks (its status line shows a failure);
-- channel: 'LoginHttpRequest' or 'HttpRequest'.
function M.request(panel, channel, operation, messageType, fields, onAnswer)
    if M.offline() then
        onAnswer(fields)
        return
    end
    local function failed(why)
        ui.status(panel, '请求失败 ' .. operation .. ': ' .. why)
    end
    local Http = Client.Library.HttpBehaviour
    if Http == nil then return failed('这个版本没有游戏服务器客户端') end
    local http = Http.Instance
    if not http.IsServerConnected then return failed('未连接游戏服务器') end
    if not schema() then return failed('读不到消息定义 proto/game.pb') end
    local pb = require('pb')
    local param = Client.Library.LuaHttpParam.CreateHttpParam(pb.encode(messageType, fields))
    if channel ~= 'LoginHttpRequest' and not M.gameUrlSet then
        -- The game and info channels use the address the login used.
        http:SetGameHttpServerURL(http.ServerURL)
        M.gameUrlSet = true
    end
    local function onFailure(code, msg)
        failed(tostring(code) .. ' ' .. tostring(msg))
    end
    http[channel](http, operation, param, function(answer)
        local ok, decoded = pcall(pb.decode, messageType, answer.bytes or '')
        if not ok or decoded == nil then return failed('回答无法解码') end
        onAnswer(decoded)
    end, onFailure, onFailure, false, false, 0)
end

return M
