-- The lobby: the lobby panel, the request "enterGame", a short intro tween,
-- a sound, and the chat room of the event bus.
local ui = require('game.ui')
local net = require('game.net')

local M = {}

local function config(key, default)
    local ok, value = pcall(function()
        return Client.Library.ConfigUtil.instance:LoadStrValue(key, default)
    end)
    if ok and value ~= nil then return value end
    return default
end

-- The lobby counts as entered once its sound has loaded and started, so a
-- player leaving at once leaves no load behind.
local function playSound(onPlayed)
    local assets = Client.Library.AssetManager.Instance
    assets:LoadAssets('ui_sound', function()
        local clip = assets:GetCachedAudioClip('click')
        local audio = Client.Library.AudioManager.Instance
        if clip == nil or audio == nil then
            onPlayed()
            return
        end
        local cfg = Client.Library.AudioConfig()
        cfg.volume = 0.8
        cfg.priority = 3
        cfg.type = 3 -- a sound effect
        audio:Play(audio:GetFromPool(), clip, cfg, function() end, 0, true)
        print('[sound] ♪ click')
        onPlayed()
    end, { 'click' })
end

local function joinChat(name, onJoined)
    local port = tonumber(config('chatPort', '0')) or 0
    if port == 0 then
        onJoined(false)
        return
    end
    local chat = Client.Library.ChatManager.Instance
    chat:Connect(config('chatHost', '127.0.0.1'), port, 4096, 5000, 30000, 3, 1000, function(times, onRetry) end)
    local joined = false
    chat:Register('chat.room', function(content)
        ui.set('UILobby', 'Chat', '[chat] ' .. tostring(content))
        if not joined then
            joined = true
            onJoined(true)
        end
    end)
    chat:Publish('chat.room', nil, name .. ' 进入了大厅')
end

function M.enter(name)
    ui.set('UILobby', 'Title', '大厅 · 资源版本 ' .. tostring(require('game.version')))
    ui.status('UILobby', '正在进入大厅…')
    net.request('HttpRequest', 'enterGame', 'sample.EnterLobbyReq', { name = name, room = 'chat.room' },
        function(answer)
            local seq = Client.Library.TweenUtils.CreateSequence('lobby.intro')
            seq:AppendInterval(0.5)
            seq:AppendCallback(function()
                playSound(function()
                    joinChat(name, function(chatting)
                        ui.status('UILobby', chatting and '大厅已就绪' or '大厅已就绪 (无聊天)')
                    end)
                end)
            end)
            seq:Play()
        end)
end

return M
