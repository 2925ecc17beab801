-- The sample game's bridge: the entry functions the framework calls.
local main = require('game.main')

function EnterGame(arg)
    main.enter()
end

function OnNativeCall(arg)
    main.native(arg)
end

function GetLanguage()
    return 'zh-CN'
end

function GetLocalStr(key)
    return main.text(key)
end

function GetServerErrorLocalStr(code)
    return '服务器错误 ' .. tostring(code)
end

function GetAppDataVersion()
    return tostring(require('game.version'))
end
