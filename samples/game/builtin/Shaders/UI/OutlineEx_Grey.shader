{
  "name": "UI/OutlineEx_Grey",
  "queue": 3000,
  "properties": [
    { "name": "_MainTex", "type": "Texture", "default": "white" },
    { "name": "_Color", "type": "Color", "default": [1, 1, 1, 1] },
    { "name": "_OutlineColor", "type": "Color", "default": [0, 0, 0, 1] },
    { "name": "_OutlineWidth", "type": "Range", "range": [0, 6], "default": 2 }
  ]
}
