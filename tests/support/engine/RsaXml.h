#pragma once
// A Python script (argument: a PEM private key file) that prints the key in
// the XML form the key holder reads, from `openssl rsa -text`.
namespace vesk::testing {

inline constexpr const char* kPythonRsaXml = R"PY(
import base64, re, subprocess, sys
text = subprocess.run(['openssl', 'rsa', '-in', sys.argv[1], '-text', '-noout'],
                      capture_output=True, text=True, check=True).stdout
fields = {}
name = None
for line in text.splitlines():
    m = re.match(r'^(\w+):\s*(.*)$', line)
    if m and not line.startswith(' '):
        name = m.group(1); fields[name] = m.group(2); continue
    if name: fields[name] += line.strip()
def num(key):
    v = fields[key]
    m = re.search(r'\(0x([0-9a-f]+)\)', v)
    h = m.group(1) if m else v.replace(':', '')
    if len(h) % 2: h = '0' + h
    return base64.b64encode(bytes.fromhex(h).lstrip(b'\0')).decode()
parts = [('Modulus','modulus'),('Exponent','publicExponent'),('P','prime1'),('Q','prime2'),
         ('DP','exponent1'),('DQ','exponent2'),('InverseQ','coefficient'),('D','privateExponent')]
print('<RSAKeyValue>' + ''.join('<%s>%s</%s>' % (t, num(k), t) for t, k in parts) + '</RSAKeyValue>')
)PY";

} // namespace vesk::testing
