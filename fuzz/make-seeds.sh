#!/usr/bin/env bash
# Regenerates the seed corpora under fuzz/corpus/ from real tools: protoc,
# zip, 7zz, openssl, GStreamer's gst-launch-1.0 (MP4 and QuickTime files) and
# the bundle packer (built by the dev preset).
# Reproducers of mended faults (files named crash-*) are kept.
# Usage: fuzz/make-seeds.sh [path/to/vesk-bundle-packer]
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
PACKER=$(realpath "${1:-$HERE/../build/dev/tools/bundle-packer/vesk-bundle-packer}")
cd "$HERE"
PROTO=$HERE/../tests/engine/pb/proto
C=$HERE/corpus
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT

fresh() { mkdir -p "$C/$1"; find "$C/$1" -type f ! -name 'crash-*' -delete; }
put() { printf '%s' "$2" >"$C/$1"; }   # put target/name text

# ---- json
fresh json
put json/object.json '{"name":"hero","level":3,"ratio":0.5,"tags":["a","b"],"next":null,"ok":true}'
put json/list.json '{"m_target":[1,2,3,-4]}'
put json/dict.json '{"m_keys":["/zips/foredownload/a.zip","b"],"m_values":[{"m_fileName":"a.zip","m_size":12},{"x":1}]}'
put json/nested.json '[[[{"a":[1,{"b":[2.5e3,"\u00e9\ud83d\ude00"]}]}]]]'
put json/numbers.json '[0,-0,1e308,-1e-308,18446744073709551615,-9223372036854775808,3.14159]'

# ---- configuration files (Base64 of ASCII JSON) and plain JSON
fresh config
printf '%s' '{"server":"http://127.0.0.1:8080","Languages":"en,zh","defaultLanguage":"en","fps":60,"scale":1.5,"debug":false}' | base64 -w0 >"$C/config/app.b64"
printf '%s' '{"crashReportAndroidAppId":"abc123"}' | base64 -w0 >"$C/config/thirdparty.b64"
printf '%s' '{"defaultLanguage":"zh","tip":"\u4f60\u597d"}' | base64 >"$C/config/language-wrapped.b64"
put config/plain.json '{"server":"http://localhost","n":1}'

# ---- in-app string table (Base64 of UTF-8 JSON: language -> key -> text)
fresh localres
printf '%s' '{"default":{"ok":"OK","cancel":"Cancel"},"en":{"ok":"OK"},"zh":{"ok":"确定","cancel":"取消"}}' | base64 -w0 >"$C/localres/table.b64"
printf '%s' '{"default":{}}' | base64 -w0 >"$C/localres/empty.b64"

# ---- asset map
fresh asset_map
put asset_map/map.txt $'hero,.png,0,ui/hero\r\natlas_icons,.png,1,ui/atlas\r\nbgm,.wav,0,audio/bgm\r\n'
put asset_map/short.txt $'a,b\nc,d,e\n\n'

# ---- bundle manifest
fresh manifest
put manifest/manifest.json '{"bundles":[{"name":"ui.asset","dependencies":["atlas.asset","font.asset"]},{"name":"atlas.asset","dependencies":["font.asset"]},{"name":"font.asset"}]}'
put manifest/cycle.json '{"bundles":[{"name":"a","dependencies":["b"]},{"name":"b","dependencies":["a","c"]}]}'

# ---- object templates
fresh object_template
put object_template/panel.json '{"version":1,"root":{"id":1,"name":"Panel","active":true,"layer":5,"tag":"Untagged","transform":{"id":2,"type":"Engine.UI.RectTransform","fields":{"anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0]}},"components":[{"id":3,"type":"Engine.UI.Image","enabled":true,"fields":{"color":[1,1,1,1]}},{"id":4,"type":"Engine.UI.Button","fields":{"targetGraphic":{"ref":3}}}],"children":[{"id":5,"name":"Label","transform":{"type":"Engine.UI.RectTransform"}}]}}'
put object_template/plain.json '{"version":1,"root":{"name":"Root","children":[{"name":"A","active":false},{"name":"B","layer":3}]}}'

# ---- assets and bundles, made by the packer
fresh bundle
fresh asset_loaders
mkdir -p "$T/src/ui"
python3 - "$T/src/ui" <<'EOF'
import struct, sys, wave, zlib
d = sys.argv[1]
def chunk(t, b): return struct.pack('>I', len(b)) + t + b + struct.pack('>I', zlib.crc32(t + b) & 0xffffffff)
raw = b''.join(b'\0' + bytes(sum(([x * 30, y * 60, 128, 255] for x in range(4)), [])) for y in range(2))
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 4, 2, 8, 6, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b'')
open(d + '/hero.png', 'wb').write(png)
w = wave.open(d + '/click.wav', 'wb'); w.setnchannels(1); w.setsampwidth(2); w.setframerate(8000); w.writeframes(b'\0\1' * 16); w.close()
EOF
put_src() { printf '%s' "$2" >"$T/src/ui/$1"; }
put_src hero.sprite '{"texture":"hero","rect":[0,0,2,2],"pivot":[0.5,0.5]}'
put_src glow.mat '{"shader":"UI/Glow","floats":{"_Power":2.5},"colors":{"_Color":[1,0,0.5]},"textures":{"_MainTex":"hero"}}'
put_src panel.prefab "$(cat "$C/object_template/plain.json")"
put_src strings.txt $'hello\nworld'
printf 'bundle ui.asset\nfile ui/hero.png\nfile ui/hero.sprite\nfile ui/glow.mat\nfile ui/click.wav\nfile ui/panel.prefab\nfile ui/strings.txt\n' >"$T/src/list.txt"
printf 'bundle text.asset\nfile ui/strings.txt\n' >>"$T/src/list.txt"
(cd "$T/src" && "$PACKER" --list list.txt --out "$T/out" >/dev/null)
find "$T/out" -type f | while read -r f; do cp "$f" "$C/bundle/$(basename "$f")"; done
# Scrambled bundle files: a 20-byte key block, then the bundle XORed with it.
fresh obfuscated_bundle
python3 - "$C/bundle" "$C/obfuscated_bundle" <<'EOF'
import os, sys
key = bytes(range(7, 27))
for name in sorted(os.listdir(sys.argv[1])):
    plain = open(os.path.join(sys.argv[1], name), 'rb').read()
    open(os.path.join(sys.argv[2], name), 'wb').write(key + bytes(b ^ key[i % 20] for i, b in enumerate(plain)))
EOF
# Asset loaders: first byte picks the kind in the sorted kind list
# (AudioClip BundleManifest Material ObjectTemplate Sprite TextAsset Texture2D).
kind() { { printf "\\x$(printf %02x "$1")"; cat "$2"; } >"$C/asset_loaders/$3"; }
kind 0 "$T/src/ui/click.wav" audio.wav
printf '%s' "$(cat "$C/manifest/manifest.json")" >"$T/m.json"; kind 1 "$T/m.json" manifest.json
kind 2 "$T/src/ui/glow.mat" material.json
kind 3 "$T/src/ui/panel.prefab" template.json
kind 4 "$T/src/ui/hero.sprite" sprite.json
kind 5 "$T/src/ui/strings.txt" text.txt
kind 6 "$T/src/ui/hero.png" texture.png

# ---- zip archives, made by zip and 7zz
fresh zip
mkdir -p "$T/z/dir/sub"
printf 'hello' >"$T/z/a.txt"; printf 'data %.0s' $(seq 40) >"$T/z/dir/b.txt"; printf '' >"$T/z/dir/sub/empty"
(cd "$T/z" && zip -q -X -r "$C/zip/deflate.zip" a.txt dir)
(cd "$T/z" && zip -q -X -0 "$C/zip/stored.zip" a.txt)
(cd "$T/z" && zip -q -X -P secret "$C/zip/encrypted.zip" a.txt)
(cd "$T/z" && printf 'streamed' | zip -q -X -fz- "$C/zip/stream.zip" -)
(cd "$T/z" && ln -s a.txt link && zip -q -X -y "$C/zip/symlink.zip" link && rm link)
(cd "$T/z" && 7zz a -tzip -bso0 -bsp0 "$C/zip/7zip.zip" a.txt dir >/dev/null)
python3 - "$C/zip/escape.zip" <<'EOF'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('../outside.txt', 'x')
    z.writestr('/abs.txt', 'y')
    z.writestr('ok/in.txt', 'z')
EOF

# ---- zip archives through the file-path form of the hot update: the ones
# above, and what archives on disk also carry: data in front (a
# self-extractor, offsets mended by zip -A), forced zip64 records, UTF-8 names
fresh zip_path
find "$C/zip" -type f ! -name 'crash-*' -exec cp {} "$C/zip_path/" \;
(cd "$T/z" && zip -q -X "$T/inner.zip" a.txt dir/b.txt)
{ printf 'stub %.0s' $(seq 12); cat "$T/inner.zip"; } >"$C/zip_path/prefixed.zip"
zip -q -A "$C/zip_path/prefixed.zip"
(cd "$T/z" && zip -q -X -fz "$C/zip_path/zip64.zip" a.txt dir/b.txt)
mkdir -p "$T/u" && printf '中文' >"$T/u/资源.txt" && printf 'x' >"$T/u/ok.txt"
(cd "$T/u" && LC_ALL=C.UTF-8 zip -q -X "$C/zip_path/utf8-zip.zip" 资源.txt ok.txt)
(cd "$T/u" && 7zz a -tzip -bso0 -bsp0 "$C/zip_path/utf8-7zip.zip" 资源.txt ok.txt >/dev/null)

# ---- MP4 and QuickTime files made by GStreamer: the movie header after the
# media data, before it (faststart), a fragmented movie, MP3 audio, JPEG
# video in QuickTime; then two forms this muxer does not write, made from
# the first by rewriting its boxes: a version-1 movie header (64-bit
# duration) and a media data box with a 64-bit size.
fresh mp4_info
opus=(audiotestsrc num-buffers=3 ! audio/x-raw,rate=48000,channels=1 ! opusenc)
gst-launch-1.0 -q "${opus[@]}" ! mp4mux ! filesink location="$C/mp4_info/opus.mp4"
gst-launch-1.0 -q "${opus[@]}" ! mp4mux faststart=true ! filesink location="$C/mp4_info/faststart.mp4"
gst-launch-1.0 -q "${opus[@]}" ! mp4mux fragment-duration=20 ! filesink location="$C/mp4_info/fragmented.mp4"
gst-launch-1.0 -q audiotestsrc num-buffers=2 ! audio/x-raw,rate=8000,channels=1 ! lamemp3enc ! mp4mux ! \
  filesink location="$C/mp4_info/mp3.mp4"
gst-launch-1.0 -q videotestsrc num-buffers=3 ! video/x-raw,width=16,height=16,framerate=5/1 ! jpegenc quality=10 ! \
  qtmux ! filesink location="$C/mp4_info/jpeg.mov"
python3 - "$C/mp4_info" <<'EOF'
import os, struct, sys
d = sys.argv[1]
src = open(os.path.join(d, 'opus.mp4'), 'rb').read()
def top(b):
    p, out = 0, []
    while p + 8 <= len(b):
        size, kind = struct.unpack('>I4s', b[p:p + 8])
        out.append((kind, b[p:p + size]))
        p += size
    return out
def v1(moov):
    body, p, out = moov[8:], 0, b''
    while p + 8 <= len(body):
        size, kind = struct.unpack('>I4s', body[p:p + 8])
        box = body[p:p + size]
        if kind == b'mvhd':
            created, modified, scale, units = struct.unpack('>IIII', box[12:28])
            payload = b'\x01\0\0\0' + struct.pack('>QQIQ', created, modified, scale, units + (1 << 33)) + box[28:]
            box = struct.pack('>I4s', 8 + len(payload), b'mvhd') + payload
        out += box
        p += size
    return struct.pack('>I4s', 8 + len(out), b'moov') + out
boxes = top(src)
open(os.path.join(d, 'mvhd-v1.mp4'), 'wb').write(b''.join(v1(b) if k == b'moov' else b for k, b in boxes))
large = b''.join(struct.pack('>I4sQ', 1, k, len(b) + 8) + b[8:] if k == b'mdat' else b for k, b in boxes)
open(os.path.join(d, 'mdat-64bit.mp4'), 'wb').write(large)
EOF

# ---- version numbers: two texts split at a NUL
fresh version_number
put version_number/equal.txt $'1.2\0001.2'
put version_number/shorter.txt $'1.2\0001.2.0'
put version_number/four.txt $'2147483647.0.0.1\0000.0'
put version_number/spaces.txt $' 3.10.2 \000\t3.9.12\n'
put version_number/five.txt $'1.0.0.0.0\0001..2'

# ---- RSA key (XML form), NUL, Base64 cipher text of a 16-byte bundle key
fresh rsa_key
openssl genrsa -out "$T/k.pem" 1024 2>/dev/null
printf '0123456789abcdef' | openssl pkeyutl -encrypt -pubin -inkey <(openssl rsa -in "$T/k.pem" -pubout 2>/dev/null) \
  -pkeyopt rsa_padding_mode:pkcs1 | base64 -w0 >"$T/c.b64"
python3 - "$T/k.pem" "$T/c.b64" "$C/rsa_key/key.bin" "$T/key.xml" <<'EOF'
import base64, re, subprocess, sys
txt = subprocess.run(['openssl', 'rsa', '-in', sys.argv[1], '-text', '-noout'], capture_output=True, text=True).stdout
def num(label):
    m = re.search(label + r':\s*\n((?:\s+[0-9a-f:]+\n)+)', txt)
    return int(m.group(1).replace(':', '').replace(' ', '').replace('\n', ''), 16)
e = int(re.search(r'publicExponent: (\d+)', txt).group(1))
parts = [('Modulus', num('modulus')), ('Exponent', e), ('P', num('prime1')), ('Q', num('prime2')),
         ('DP', num('exponent1')), ('DQ', num('exponent2')), ('InverseQ', num('coefficient')), ('D', num('privateExponent'))]
b64 = lambda n: base64.b64encode(n.to_bytes((n.bit_length() + 7) // 8, 'big')).decode()
xml = '<RSAKeyValue>' + ''.join('<%s>%s</%s>' % (k, b64(v), k) for k, v in parts) + '</RSAKeyValue>'
open(sys.argv[3], 'wb').write(xml.encode() + b'\0' + open(sys.argv[2], 'rb').read())
open(sys.argv[4], 'w').write(xml)
EOF

# ---- first-connect answers (the resp bytes after the envelope), encoded by
# protoc; the handshake of fuzz/connect_answer.cpp sent the IV "fuzz-session-iv!"
fresh connect_answer
connect() { # file text
  printf '%s' "$2" | protoc --proto_path="$HERE/../proto" --encode=vesk.net.ConnectResp "$HERE/../proto/connect.proto" \
    >"$C/connect_answer/$1"
}
connect answer.bin "sessionId: \"s-1\" randomBytes: \"fuzz-session-iv!\" rsaPrivateKey: \"$(cat "$T/key.xml")\"
  rsaDescriptionKey: \"$(cat "$T/c.b64")\" smallGameDownloadEnabled: true"
connect other-handshake.bin 'sessionId: "s-2" randomBytes: "another-iv-00001" rsaPrivateKey: "" rsaDescriptionKey: ""
  smallGameDownloadEnabled: false'
# The echo alone: protoc does not encode a message whose required fields are missing.
printf '\x12\x10fuzz-session-iv!' >"$C/connect_answer/echo-only.bin"

# ---- TCP frames (first byte: chunk size), event-bus JSON frames
fresh tcp_frames
fresh bridge_msg
put bridge_msg/message.json '{"type":"message","address":"chat.world","headers":{"uid":"7"},"body":{"msg":"hello"}}'
put bridge_msg/reply.json '{"type":"send","address":"chat.login","replyAddress":"3f1c2d4e-0000-4000-8000-000000000001","body":{"msg":"{\"token\":\"t\"}"},"headers":{}}'
put bridge_msg/register.json '{"type":"register","address":"chat.private.7"}'
put bridge_msg/error.json '{"type":"err","failureCode":-1,"message":"access denied","body":{"msg":12}}'
python3 - "$C/tcp_frames" "$C/bridge_msg" <<'EOF'
import os, struct, sys
out, msgs = sys.argv[1], sys.argv[2]
frames = [open(os.path.join(msgs, f), 'rb').read() for f in sorted(os.listdir(msgs))]
def frame(p): return struct.pack('>I', len(p)) + p
open(os.path.join(out, 'one.bin'), 'wb').write(b'\x03' + frame(frames[0]))
open(os.path.join(out, 'many.bin'), 'wb').write(b'\x00' + b''.join(frame(f) for f in frames))
open(os.path.join(out, 'cut.bin'), 'wb').write(b'\x07' + frame(frames[1])[:20])
open(os.path.join(out, 'empty-frame.bin'), 'wb').write(b'\x01' + frame(b'') + frame(b'x'))
EOF

# ---- pb: messages encoded by protoc; first byte is the type's place in
# fuzz/pb_decode.cpp's list
fresh pb_decode
enc() { # index type file text
  { printf "\\x$(printf %02x "$1")"; printf '%s' "$4" | protoc -I"$PROTO" --encode="$2" test2.proto test3.proto; } >"$C/pb_decode/$3"
}
enc 0 vesk.common.Point point.bin 'x: 1 y: -2'
enc 1 vesk.test2.Defaults defaults.bin 'i32: 7 s: "abc" level: HIGH next { u64: 5 } list: 1 list: 2'
enc 2 vesk.test2.Person person.bin 'id: 1 name: "ann" scores: 3 packed_scores: 4 packed_scores: 5 Extra { a: 8 } friends { key: "bob" value { id: 2 name: "bob" } } phone: "123"'
enc 3 vesk.test2.Aliased aliased.bin 'a: A_ONE list: A_TWO'
enc 4 vesk.test3.Scalars scalars.bin 'i32: -1 si64: -5 sfx64: 7 si32: 3'
enc 5 vesk.test3.Repeats repeats.bin 'i32: [1, -2] si64: 3 d: 0.5 fx32: 9 b: true s: "x" pts { x: 1 } unpacked: 4 unpacked: 5 colors: RED u64: 10'
enc 6 vesk.test3.Maps maps.bin 'counts { key: "a" value: 1 } names { key: -5 value: "n" } flags { key: true value: DARK } blobs { key: 18446744073709551615 value: "\\001\\377" }'
enc 7 vesk.test3.Choice choice.bin 'id: 3 at { x: 1 } maybe: 0'
enc 8 vesk.test3.Tree tree.bin 'name: "root" children { name: "c" parent { name: "p" } } data { }'
enc 9 vesk.test3.Outer outer.bin 'inner { kind: K1 v: -1 } inners { v: 9 } where { y: 4 }'

fresh pb_schema
protoc -I"$PROTO" -o "$C/pb_schema/all.pb" --include_imports test2.proto test3.proto
protoc -I"$PROTO" -o "$C/pb_schema/common.pb" common.proto

fresh pb_slice
# format letters, NUL, bytes
{ printf 'v[vs]d\0'; cat "$C/pb_decode/point.bin"; } >"$C/pb_slice/varints.bin"
{ printf 'vsvvv\0'; tail -c +2 "$C/pb_decode/person.bin"; } >"$C/pb_slice/person.bin"
{ printf 'fFdDiuqQ\0'; printf '\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15\x16'; } >"$C/pb_slice/fixed.bin"

# ---- update protocol answers, file-info lists, archive lists
fresh update_protocol
put update_protocol/answer.json '{"status":3,"updateFiles":[{"url":"http://127.0.0.1/a.zip","size":10,"md5":"0cc175b9c0f1b6a831c399e269772661"}],"backUpdateFiles":[],"storeUrl":"","version":"1.0.2","noHintSize":0,"bundleUrl":"http://127.0.0.1/b/","updateSavedFiles":[{"filePath":"a.asset","md5":"x","size":1,"resStep":0}],"backUpdateSavedFiles":null}'
put update_protocol/null.json 'null'
fresh file_infos
put file_infos/list.txt $'lua/luacode.asset,0cc175b9c0f1b6a831c399e269772661,1024,0\nui.asset,92eb5ffee6ae2fec3ad71c777531578f,20,1\n\nbad line\n'
printf 'ui.asset,92eb5ffee6ae2fec3ad71c777531578f,20,1\n' | base64 -w0 >"$C/file_infos/base64.txt"
put file_infos/fileList.cfg '{"m_keys":["/zips/foredownload/a.zip"],"m_values":[{"m_downloadUrl":"http://127.0.0.1/a.zip","m_fileName":"/zips/foredownload/a.zip","m_savePath":"/zips/foredownload/","m_md5":"x","m_version":1,"m_size":10,"m_forceMd5":false,"m_downLoadPos":0,"m_optional":false,"m_optionalTag":0}]}'

# ---- hot-fix patch files (the layout of docs/patch-format.md)
fresh patch_file
python3 - "$C/patch_file" <<'EOF'
import hashlib, os, struct, sys
def patch(module, entries):
    body = struct.pack("<I", len(entries))
    for name, src in entries:
        body += struct.pack("<H", len(name)) + name + struct.pack("<I", len(src)) + src
    return b"VPAT" + struct.pack("<HH", 1, len(module)) + module + hashlib.md5(body).digest() + body
open(os.path.join(sys.argv[1], 'one.patch'), 'wb').write(patch(b"UpdateManager", [(b"UpdateManager.CheckStepVersion", b"return function(self) return true end")]))
open(os.path.join(sys.argv[1], 'two.patch'), 'wb').write(patch(b"ui", [(b"a", b"return 1"), (b"b.c", b"")]))
EOF

# ---- game-server answers: a mode byte (1: take the status byte, 2: encrypt),
# the status byte, then the payload the target wraps with its digest
fresh http_answer
printf 'resp: "hello" version: 2 serverTime: 1767000000 sysTblVersion: 3 datas { key: "k" data: "v" opType: 1 version: 2 }' |
  protoc --proto_path="$HERE/../proto" --encode=vesk.net.HttpResp "$HERE/../proto/game_http.proto" > "$T/resp.bin"
printf 'code: 1001 action: 2 desp: "busy" serverTime: 1767000000 sysTblVersion: 3 version: 2' |
  protoc --proto_path="$HERE/../proto" --encode=vesk.net.ExceptionDesp "$HERE/../proto/game_http.proto" > "$T/error.bin"
printf '\x00\x00' | cat - "$T/resp.bin" > "$C/http_answer/ok-plain.bin"
printf '\x02\x00' | cat - "$T/resp.bin" > "$C/http_answer/ok-encrypted.bin"
printf '\x01\x91' | cat - "$T/error.bin" > "$C/http_answer/error.bin"

for d in "$C"/*/; do printf '%-16s %3d files\n' "$(basename "$d")" "$(find "$d" -type f | wc -l)"; done
