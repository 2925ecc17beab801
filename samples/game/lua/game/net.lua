-- Game requests: messages encoded with the schema of the script bundles and
-- sent through the game-server client; answers decoded the same way.
local M = {}

local loaded = false
local function schema()
    if loaded then return true end
    local pb = require('pb')
    local bytes = Client.Library.LuaHelper.Instance:ReadFile('proto/game.pb')
    loaded = bytes ~= nil and pb.load(bytes)
    return loaded
end

-- channel: 'LoginHttpRequest' or 'HttpRequest'. Without a game-server client
-- in the build, or without a connected server, the callback gets the
-- request itself.
function M.request(channel, operation, messageType, fields, onAnswer)
    local pb = require('pb')
    local Http = Client.Library.HttpBehaviour
    if Http == nil or not Http.Instance.IsServerConnected or not schema() then
        onAnswer(fields)
        return
    end
    local param = Client.Library.LuaHttpParam.CreateHttpParam(pb.encode(messageType, fields))
    local http = Http.Instance
    if channel ~= 'LoginHttpRequest' and not M.gameUrlSet then
        -- The game and info channels use the address the login used.
        http:SetGameHttpServerURL(http.ServerURL)
        M.gameUrlSet = true
    end
    http[channel](http, operation, param, function(answer)
        local decoded = answer.bytes and pb.decode(messageType, answer.bytes) or nil
        onAnswer(decoded)
    end, function(code, msg)
        require('game.ui').status('UILogin', '请求失败 ' .. tostring(code) .. ' ' .. tostring(msg))
    end, nil, false, false, 0)
end

return M
