-- Login: the login panel, then the request "gameLabLogin" on the login
-- channel of the game server, with a message encoded by pb.
local ui = require('game.ui')
local net = require('game.net')

local M = {}

function M.start(onLoggedIn)
    local name = '玩家' .. tostring(require('game.version'))
    ui.status('UILogin', '正在登录…')
    net.request('UILogin', 'LoginHttpRequest', 'gameLabLogin', 'sample.LoginReq',
        { name = name, version = require('game.version') },
        function(answer)
            ui.status('UILogin', '登录成功: ' .. tostring(answer.name or name) .. (net.offline() and ' (离线)' or ''))
            ui.close('UILogin')
            onLoggedIn(name)
        end)
end

return M
