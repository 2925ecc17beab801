-- Demo "tweens" (scripts/run.sh --demo tweens): TweenUtils moves, scales and
-- spins sample objects. At the 30th and 60th update of the move it logs the
-- positions, the scale and the wheel's angle beside the values of the curves
-- worked out here from each tween's elapsed fraction f:
--   out-quad  c(f) = 1 - (1 - f)^2      (moves and scales, the default ease)
--   out-quint c(f) = 1 - (1 - f)^5      (the turntable spin)
-- With --manual-clock at 60 frames a second the fractions are 0.25 and 0.5:
-- the move from (0, 0) to (200, -80) is at (87.5, -35) and then (150, -60).
local TU = Client.Library.TweenUtils

local function outQuad(f) return 1 - (1 - f) * (1 - f) end
local function outQuint(f) return 1 - (1 - f) ^ 5 end
local function fmt(v) return string.format('%.4f', v) end
local function near(a, b) return math.abs(a - b) <= 1e-3 * math.max(1, math.abs(b)) end

local mover = Engine.SceneObject.Create('demo mover').transform
local scaled = Engine.SceneObject.Create('demo scaled').transform
local wheel = Engine.SceneObject.Create('demo wheel').transform
local arrow = Engine.SceneObject.Create('demo arrow').transform
local marker = Engine.SceneObject.Create('demo marker').transform
marker.localEulerAngles = Engine.Vector3(0, 0, 45)

local duration = 2
local rounds = 3
-- The wheel stops where the marker at 45 degrees points at 0: three turns
-- and 360 - 45 degrees.
local spinEnd = 360 * rounds + (360 - 45)
local finished = {}
local failed = false
local updates = 0
local move, scale, spin

local function check(what, got, want)
    local ok = near(got, want)
    if not ok then failed = true end
    print('[demo] ' .. what .. ' ' .. fmt(got) .. ' curve ' .. fmt(want) .. (ok and ' ok' or ' MISMATCH'))
end

local function report(frame)
    local f = move:Elapsed() / move:Duration()
    local p = mover.localPosition
    print('[demo] frame ' .. frame .. ': move fraction ' .. fmt(f))
    check('move x', p.x, 200 * outQuad(f))
    check('move y', p.y, -80 * outQuad(f))
    local g = scale:Elapsed() / scale:Duration()
    local s = scaled.localScale
    check('scale x', s.x, 1 + 0.5 * outQuad(g))
    check('scale y', s.y, 1 + 2 * outQuad(g))
    local h = spin:Elapsed() / spin:Duration()
    check('wheel angle', wheel.localEulerAngles.z, (spinEnd * outQuint(h)) % 360)
end

local function done()
    if finished.move and finished.scale and finished.spin then
        local p = mover.localPosition
        print('[demo] end: move (' .. fmt(p.x) .. ', ' .. fmt(p.y) .. '), scale ' .. fmt(scaled.localScale.x) ..
              ' x ' .. fmt(scaled.localScale.y) .. ', wheel ' .. fmt(wheel.localEulerAngles.z))
        if failed then print('[demo] tweens failed') end
        print('[demo] tweens done')
    end
end

-- The move is built last, so that its update callback runs after the scale
-- and the spin have taken the same frame's step.
scale = TU.ScaleTo(scaled, 1.5, 3, duration, function()
    finished.scale = true
    done()
end)
spin = TU.DoTurnTableLotteryRotate(wheel, arrow, marker, duration, rounds, function()
    finished.spin = true
    done()
end, nil)
move = TU.MoveToWithUpdateCBK(mover, 200, -80, duration, function()
    updates = updates + 1
    if updates == 30 or updates == 60 then report(updates) end
end, function()
    finished.move = true
    done()
end, 6)
print('[demo] tweens started: move to (200, -80), scale to (1.5, 3), spin to ' .. spinEnd .. ' degrees')
