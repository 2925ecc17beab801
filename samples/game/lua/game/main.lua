-- The sample game: a login that sends a real game request, then the lobby.
local ui = require('game.ui')
local login = require('game.login')
local lobby = require('game.lobby')

local M = {}

local texts = {
    __STR_LOBBY = '大厅',
}

function M.enter()
    -- Panels of an earlier run of the game stay on the canvas.
    ui.close('UILobby')
    require('game.net').gameUrlSet = false
    login.start(function(name)
        lobby.enter(name)
    end)
end

function M.native(arg)
    ui.status('UILobby', 'SDK: ' .. tostring(arg))
end

function M.text(key)
    return texts[key] or key
end

return M
