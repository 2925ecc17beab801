-- Demo "layout" (scripts/run.sh --demo layout): a grid of seven cells and
-- two rings of four are built from Lua; the canvas update lays them out and
-- the demo logs where each child sits. Grid: cell 100 x 50, spacing 10 x 5,
-- padding 5, 3 fixed columns from the upper left along rows: the cells'
-- upper left corners are (5 + 110 c, -5 - 55 r) from the grid's upper left
-- corner. Rings: radius 100, first child straight up, then to the right
-- (clockwise) or to the left (counter-clockwise, the default).
local H = Client.Library.OrluHelper
local G = Engine.UI.GridLayout
local root = H.CreateGO('LayoutDemoCanvas')
H.GetOrAddComponentByName(root, 'Engine.UI.Canvas')

local gridObject = H.CreateNewUIGameObject('Grid', root.transform)
gridObject.transform.sizeDelta = Engine.Vector2(400, 300)
local grid = H.GetOrAddComponentByName(gridObject, 'Engine.UI.GridLayout')
grid.cellSize = Engine.Vector2(100, 50)
grid.spacing = Engine.Vector2(10, 5)
grid.padding = Engine.UI.LayoutPadding(5, 5, 5, 5)
grid.startCorner = G.Corner.UpperLeft
grid.startAxis = G.Axis.Horizontal
grid.constraint = G.Constraint.FixedColumns
grid.constraintCount = 3
local cells = {}
for i = 1, 7 do cells[i] = H.CreateNewUIGameObject('Cell' .. i, gridObject.transform).transform end

local function ring(name, clockwise)
    local o = H.CreateNewUIGameObject(name, root.transform)
    local g = H.GetOrAddComponentByName(o, 'Client.UI.CircleLayoutGroup')
    g.Radius = 100
    if clockwise then g.Clockwise = true end
    local kids = {}
    for i = 1, 4 do kids[i] = H.CreateNewUIGameObject(name .. i, o.transform).transform end
    return kids
end
local cw = ring('Clockwise', true)
local ccw = ring('CounterClockwise', false)

Engine.UI.Canvas.ForceUpdateCanvases()

local function fmt(v) return string.format('%d', math.floor(v + 0.5)) end
for i, c in ipairs(cells) do
    -- The upper left corner from the grid's upper left corner (the grid drives the anchors there).
    local p, size, pivot = c.anchoredPosition, c.sizeDelta, c.pivot
    local x = p.x - size.x * pivot.x
    local y = p.y + size.y * (1 - pivot.y)
    print(string.format('[demo] cell %d at (%s, %s) size %s x %s', i, fmt(x), fmt(y), fmt(size.x), fmt(size.y)))
end
local function show(label, kids)
    local parts = {}
    for i, k in ipairs(kids) do
        local p = k.anchoredPosition
        parts[i] = '(' .. fmt(p.x) .. ', ' .. fmt(p.y) .. ')'
    end
    print('[demo] ' .. label .. ': ' .. table.concat(parts, ' '))
end
show('clockwise ring', cw)
show('counter-clockwise ring', ccw)
print('[demo] layout done')
