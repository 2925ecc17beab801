-- The lobby: the lobby panel, the request "enterGame", a short intro tween,
-- a sound, the chat room of the event bus, and the logout button.
local ui = require('game.ui')
local net = require('game.net')

local M = {}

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

local function chatLine(text)
    ui.set('UILobby', 'Chat', '[chat] ' .. text)
end

-- onJoined(chatting, why): once the room echoed our line, or at once without chat.
local function joinChat(name, onJoined)
    local port = tonumber(ui.config('chatPort', '0')) or 0
    if port == 0 then
        onJoined(false, '无聊天')
        return
    end
    local chat = Client.Library.ChatManager.Instance
    chat:Init() -- a bridge again after a logout cleared it
    local joined = false
    local function lost(why)
        chatLine(why)
        if not joined then
            joined = true
            onJoined(false, why)
        end
    end
    local result = chat:Connect(ui.config('chatHost', '127.0.0.1'), port, 4096, 5000, 30000, 3, 1000,
        function(times, onRetry)
            lost('聊天已断开: 重连 ' .. tostring(times) .. ' 次未成功')
        end)
    if result == 1 then
        lost('聊天连接失败')
        return
    end
    chat:Register('chat.room', function(content)
        chatLine(tostring(content))
        if not joined then
            joined = true
            onJoined(true)
        end
    end)
    if not chat:Publish('chat.room', nil, name .. ' 进入了大厅') then lost('聊天消息未发出') end
end

function M.enter(name)
    ui.set('UILobby', 'Title', '大厅 · 资源版本 ' .. tostring(require('game.version')))
    ui.status('UILobby', '正在进入大厅…')
    net.request('UILobby', 'HttpRequest', 'enterGame', 'sample.EnterLobbyReq', { name = name, room = 'chat.room' },
        function(answer)
            local seq = Client.Library.TweenUtils.CreateSequence('lobby.intro')
            seq:AppendInterval(0.5)
            seq:AppendCallback(function()
                playSound(function()
                    joinChat(name, function(chatting, why)
                        ui.status('UILobby', chatting and '大厅已就绪' or ('大厅已就绪 (' .. why .. ')'))
                        -- Logging out leaves the chat room (its handlers belong to
                        -- this Lua environment) and walks the framework's way
                        -- back to the update state.
                        ui.button('UILobby', 'LogoutBtn', function()
                            if chatting then Client.Library.ChatManager.Instance:Clear() end
                            Client.Library.OrluHelper.BoardCastLogout()
                        end)
                    end)
                end)
            end)
            seq:Play()
        end)
end

return M
