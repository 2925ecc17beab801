// MD5, XXTEA and the bundle key decoder against md5sum, a Python reference
// of the published XXTEA algorithm and keys made by openssl.
#include "TestHelpers.h"
#include "support/engine/RsaXml.h"

#include "support/framework/FrameworkFixture.h"

#include "platform/FileTools.h"
#include "platform/RSADecoder.h"
#include "platform/XXTEA.h"

#include "engine/async/Worker.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

using namespace vesk::testing;
using namespace vesk::testing::update;
using Client::Library::RSADecoder;
using Client::Library::RSADecoderError;
using Client::Library::XXTEA;
using Client::Library::VESKUtility::FileTools;

namespace {

// Reference XXTEA (Wheeler and Needham's corrected block TEA) and the byte
// form: plain bytes zero-padded to 4, then their length as a LE word.
const char* kPythonXxtea = R"PY(
import struct, sys
DELTA = 0x9E3779B9
M = 0xFFFFFFFF
def mx(s, y, z, p, e, k):
    return ((((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((s ^ y) + (k[(p & 3) ^ e] ^ z))) & M
def encrypt_words(v, k):
    n = len(v)
    if n < 2: return v
    rounds = 6 + 52 // n
    s = 0; z = v[n - 1]
    for _ in range(rounds):
        s = (s + DELTA) & M
        e = (s >> 2) & 3
        for p in range(n):
            y = v[(p + 1) % n]
            v[p] = (v[p] + mx(s, y, z, p, e, k)) & M
            z = v[p]
    return v
def encrypt(data, key):
    key = (key + b'\0' * 16)[:16]
    k = list(struct.unpack('<4I', key))
    padded = data + b'\0' * ((4 - len(data) % 4) % 4)
    v = list(struct.unpack('<%dI' % (len(padded) // 4), padded)) + [len(data)]
    v = encrypt_words(v, k)
    return struct.pack('<%dI' % len(v), *v)
for line in open(sys.argv[1]):
    parts = line.split()
    if not parts: continue
    key = bytes.fromhex(parts[0]); data = bytes.fromhex(parts[1]) if len(parts) > 1 else b''
    print(encrypt(data, key).hex())
)PY";

using vesk::testing::kPythonRsaXml;

// The same n and seed have to give the same bytes on each call: some tests below build a key twice
// from its seed instead of keeping it.
Bytes patternBytes(std::size_t n, unsigned seed) {
    auto s = randomText(n, seed);
    return Bytes(s.begin(), s.end());
}

} // namespace

// ---------------------------------------------------------------- MD5

TEST(Md5, Rfc1321VectorsInLowerCaseHex) {
    // Two of the inputs also cover the padding. 62 bytes plus the marker byte and the 8-byte
    // length no longer fit one 64-byte block, and 80 bytes fill more than one block before any
    // padding.
    const std::pair<const char*, const char*> vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (auto [in, out] : vectors) EXPECT_EQ(FileTools::GetMD5HashFromStr(in), out) << in;
}

TEST(Md5, FilesMatchMd5sumIncludingEmptyAndMissing) {
    TempDir dir;
    // 63, 64 and 65 lie around MD5's block size of 64 bytes, where padding and the carry into a
    // further block go wrong most easily. The last size is a megabyte and 7 bytes, so it ends in a
    // partial block.
    for (std::size_t size : {0u, 1u, 63u, 64u, 65u, 1024u * 1024u + 7u}) {
        std::string path = dir.file("f" + std::to_string(size));
        writeText(path, randomText(size, static_cast<unsigned>(size)));
        EXPECT_EQ(FileTools::GetMD5HashFromFile(path), md5sumOf(path)) << size;
    }
    // An empty file has a digest of its own, whereas a missing one gives an empty string. Callers
    // can tell the two apart.
    EXPECT_EQ(FileTools::GetMD5HashFromFile(dir.file("f0")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(FileTools::GetMD5HashFromFile(dir.file("missing")), "");
}

TEST(Md5, FileOverHundredMegabytesMatchesMd5sum) {
    TempDir dir;
    std::string path = dir.file("big.bin");
    {
        // The stream lives in its own block, so it is flushed and closed before the file is
        // measured and hashed.
        std::ofstream out(path, std::ios::binary);
        std::string block = randomText(1 << 20, 42);
        for (int i = 0; i < 101; ++i) {
            // The flips add up: the block written at i = 3 has bytes 0 to 3 changed. With equal
            // blocks, a reader that repeated one and skipped another would still arrive at the
            // right digest.
            block[static_cast<std::size_t>(i)] ^= 0x5a; // every megabyte differs
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
    }
    ASSERT_GT(std::filesystem::file_size(path), 100u * 1024 * 1024);
    EXPECT_EQ(FileTools::GetMD5HashFromFile(path), md5sumOf(path));
}

// ---------------------------------------------------------------- XXTEA

class XxteaReference : public ::testing::Test {
protected:
    TempDir m_dir;
};

TEST_F(XxteaReference, EncryptMatchesPythonReferenceAndRoundTripsForLengths0To40) {
    std::vector<std::pair<Bytes, Bytes>> cases; // key, data
    std::ostringstream lines;
    // The lengths run through each remainder of 4, and so through each amount of padding. The test
    // for 5 comes first, so length 35 gets a 15-byte key although it also divides by 7.
    for (std::size_t len = 0; len <= 40; ++len) {
        // Keys of 16 bytes, and a few short and long ones.
        std::size_t keyLen = len % 5 == 0 ? 15 : len % 7 == 0 ? 20 : 16;
        // The offset of 1000 keeps the key seeds clear of the data seeds 0 to 40.
        Bytes key = patternBytes(keyLen, static_cast<unsigned>(1000 + len));
        Bytes data = patternBytes(len, static_cast<unsigned>(len));
        cases.emplace_back(key, data);
        // For length 0 the line holds only the key, which the script reads as empty data. Its
        // answer is 00000000: a lone length word is below the two words the cipher needs and stays
        // as it is.
        lines << hex(key) << " " << hex(data) << "\n";
    }
    writeText(m_dir.file("cases.txt"), lines.str());
    // One Python run serves all cases. It prints one line per case in the same order, which is
    // what lets the loop below pair them up.
    std::istringstream out(runPython(m_dir, "xxtea.py", kPythonXxtea, quote(m_dir.file("cases.txt"))));
    std::string expected;
    for (const auto& [key, data] : cases) {
        ASSERT_TRUE(std::getline(out, expected)) << "python produced too few lines";
        Bytes ours = XXTEA::Encrypt(data, key);
        EXPECT_EQ(hex(ours), expected) << "length " << data.size();
        // Decrypts the reference's output and not ours, so an error shared by our Encrypt and
        // Decrypt cannot cancel itself out.
        auto back = XXTEA::Decrypt(unhex(expected), key);
        ASSERT_TRUE(back.has_value()) << "length " << data.size();
        EXPECT_EQ(*back, data);
    }
}

TEST(Xxtea, KeyIsPaddedOrCutToSixteenBytes) {
    Bytes data = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    Bytes k15 = patternBytes(15, 7);
    Bytes k16 = k15;
    k16.push_back(0);
    EXPECT_EQ(XXTEA::Encrypt(data, k15), XXTEA::Encrypt(data, k16));
    Bytes k20 = patternBytes(20, 9);
    Bytes k20cut(k20.begin(), k20.begin() + 16);
    EXPECT_EQ(XXTEA::Encrypt(data, k20), XXTEA::Encrypt(data, k20cut));
}

TEST(Xxtea, InvalidLengthWordsGiveNoResult) {
    Bytes key = patternBytes(16, 3);
    Bytes data = patternBytes(33, 4);
    Bytes enc = XXTEA::Encrypt(data, key);
    // Decrypt, then re-encrypt with a forged length word for each bad value.
    std::uint32_t k[4];
    // Packs the key as little-endian words, as Encrypt does with its bytes. The top byte is
    // widened first because a value of 128 or more shifted by 24 would not fit an int.
    for (int i = 0; i < 4; ++i)
        k[i] = key[4 * i] | key[4 * i + 1] << 8 | key[4 * i + 2] << 16 | std::uint32_t(key[4 * i + 3]) << 24;
    const std::size_t n = enc.size() / 4; // 10 words: L = 36, valid m in 33..36
    // 33 bytes take 9 words, so a true length can be at most 36 and, with no more than three bytes
    // of padding, at least 33. The list holds both limits, their neighbours 32 and 37, and the two
    // extremes.
    for (std::uint32_t forged : {0u, 32u, 37u, 0xffffffffu, 33u, 36u}) {
        // Built anew for each value, because EncryptWords overwrites the words in place.
        std::vector<std::uint32_t> v(n, 0);
        for (std::size_t i = 0; i < data.size(); ++i) v[i / 4] |= std::uint32_t(data[i]) << (8 * (i % 4));
        v[n - 1] = forged;
        // Encrypt would append the true length by itself. Working on the words directly is what
        // allows a false one to be put in.
        XXTEA::EncryptWords(v.data(), n, k);
        Bytes bytes(n * 4);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(v[i / 4] >> (8 * (i % 4)));
        auto r = XXTEA::Decrypt(bytes, key);
        bool valid = forged >= 33 && forged <= 36;
        EXPECT_EQ(r.has_value(), valid) << forged;
        if (valid) {
            // The length word alone sets the size of the result: at 36 the three padding zeros
            // come back as data.
            EXPECT_EQ(r->size(), forged);
        }
    }
    // A wrong key leaves a scrambled length word, of which only 33 to 36 would pass. That is very
    // unlikely but not impossible, so the fixed seeds matter: they make the outcome the same in
    // each run.
    EXPECT_FALSE(XXTEA::Decrypt(enc, patternBytes(16, 99)).has_value()) << "a wrong key is caught by the length word";
}

// ---------------------------------------------------------------- RSA key decoder

class RsaKeyTest : public EngineTest {
protected:
    // Making a 2048-bit key is slow, so the two key pairs are made once and shared by the tests of
    // this suite, which only read them.
    static void SetUpTestSuite() {
        s_dir = new TempDir();
        std::string pem = s_dir->file("key.pem");
        ASSERT_EQ(runCommand("openssl genrsa -out " + quote(pem) + " 2048 2>/dev/null"), 0);
        s_xml = runPython(*s_dir, "toxml.py", kPythonRsaXml, quote(pem));
        while (!s_xml.empty() && (s_xml.back() == '\n' || s_xml.back() == '\r')) s_xml.pop_back();
        std::string other = s_dir->file("other.pem");
        // A second, unrelated pair serves the tests that need a well-formed private key that does
        // not match the encrypted text.
        ASSERT_EQ(runCommand("openssl genrsa -out " + quote(other) + " 2048 2>/dev/null"), 0);
        s_otherXml = runPython(*s_dir, "toxml.py", kPythonRsaXml, quote(other));
        while (!s_otherXml.empty() && s_otherXml.back() == '\n') s_otherXml.pop_back();
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }

    // The key encrypted by openssl pkeyutl with PKCS#1 v1.5, as Base64.
    static std::string encryptKey(const Bytes& key) {
        // The file names are reused, so each call overwrites the last one's files; the result is
        // read back before returning. PKCS#1 v1.5 pads with random bytes, so two calls with one
        // key give different texts. A test that needs the same text twice has to keep the string.
        std::string in = s_dir->file("bundle.key"), out = s_dir->file("bundle.enc");
        writeText(in, std::string(key.begin(), key.end()));
        // EXPECT and not ASSERT, because ASSERT returns without a value and works only in
        // functions that return void.
        EXPECT_EQ(runCommand("openssl pkeyutl -encrypt -inkey " + quote(s_dir->file("key.pem")) +
                             " -pkeyopt rsa_padding_mode:pkcs1 -in " + quote(in) + " -out " + quote(out)),
                  0);
        // The -A option puts the Base64 on one line. The 256 bytes of a 2048-bit result become 344
        // characters.
        std::string b64 = commandOutput("openssl base64 -A -in " + quote(out));
        while (!b64.empty() && b64.back() == '\n') b64.pop_back();
        return b64;
    }

    static TempDir* s_dir;
    static std::string s_xml, s_otherXml;
};
TempDir* RsaKeyTest::s_dir = nullptr;
std::string RsaKeyTest::s_xml;
std::string RsaKeyTest::s_otherXml;

TEST_F(RsaKeyTest, DecryptsTheOpensslEncryptedKeyAndDecodesBundles) {
    ASSERT_NE(s_xml.find("<RSAKeyValue><Modulus>"), std::string::npos) << s_xml;
    Bytes bundleKey = patternBytes(16, 5);
    RSADecoder decoder;
    // The decoder gets the private key as XML and the bundle key only in its encrypted form.
    // Decode can succeed below only if it recovered the same 16 bytes.
    decoder.ResetXxKey(s_xml, encryptKey(bundleKey));
    Bytes plain = toBytes("local function main() return 42 end");
    auto decoded = decoder.Decode(XXTEA::Encrypt(plain, bundleKey));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, plain);
}

TEST_F(RsaKeyTest, KeyOfFifteenOrTwentyBytesActsPaddedOrCut) {
    RSADecoder decoder;
    Bytes k15 = patternBytes(15, 11);
    decoder.ResetXxKey(s_xml, encryptKey(k15));
    Bytes k16 = k15;
    k16.push_back(0);
    Bytes plain = toBytes("abcdefgh");
    EXPECT_EQ(decoder.Decode(XXTEA::Encrypt(plain, k16)), plain);
    Bytes k20 = patternBytes(20, 12);
    // The same decoder takes a second key, so this also shows that a later reset replaces the
    // earlier key.
    decoder.ResetXxKey(s_xml, encryptKey(k20));
    EXPECT_EQ(decoder.Decode(XXTEA::Encrypt(plain, Bytes(k20.begin(), k20.begin() + 16))), plain);
}

TEST_F(RsaKeyTest, BadInputRaisesAndKeepsTheEarlierKey) {
    RSADecoder decoder;
    Bytes good = patternBytes(16, 21);
    std::string encrypted = encryptKey(good);
    decoder.ResetXxKey(s_xml, encrypted);
    // Cuts off D, the private exponent, with whatever follows it, and closes the root again. The
    // XML stays well formed and only the content is incomplete.
    std::string noD = s_xml.substr(0, s_xml.find("<D>")) + "</RSAKeyValue>";
    // Each pair spoils one input and leaves the other good. Dropping the first character leaves
    // 343 of 344, which is no longer a multiple of four and so not valid Base64.
    const std::pair<std::string, std::string> bad[] = {
        {"not xml", encrypted},
        {noD, encrypted},
        {s_xml, "***not base64***"},
        {s_xml, encrypted.substr(1)},
        {s_otherXml, encrypted}, // the wrong private key
        {s_xml, ""},
    };
    Bytes plain = toBytes("payload");
    for (const auto& [xml, key] : bad) {
        EXPECT_THROW(decoder.ResetXxKey(xml, key), RSADecoderError);
        // Checked after each failure and not once at the end, so a reset that stored a half-made
        // key before raising is caught at the input that caused it.
        EXPECT_EQ(decoder.Decode(XXTEA::Encrypt(plain, good)), plain) << "the earlier key stays";
    }
}

TEST_F(RsaKeyTest, DecodeFailuresAreDefined) {
    RSADecoder decoder;
    EXPECT_EQ(decoder.Decode({}), Bytes{}) << "empty input needs no key";
    // Having no key is an error in the order of calls and raises, whereas data that does not fit
    // the key gives nullopt. Callers have to handle both.
    EXPECT_THROW(decoder.Decode({1, 2, 3, 4, 5, 6, 7, 8}), RSADecoderError);
    decoder.ResetXxKey(s_xml, encryptKey(patternBytes(16, 31)));
    Bytes other = XXTEA::Encrypt(toBytes("some bundle bytes"), patternBytes(16, 32));
    EXPECT_EQ(decoder.Decode(other), std::nullopt) << "a wrong key gives no result, not garbage";
    Bytes damaged = XXTEA::Encrypt(toBytes("some bundle bytes"), patternBytes(16, 31));
    // The 17 bytes become 20 with padding plus 4 for the length, and this flips one bit in the
    // last word. XXTEA mixes the whole block, so the decrypted length no longer falls within 17 to
    // 20.
    damaged[damaged.size() - 1] ^= 0x40;
    EXPECT_EQ(decoder.Decode(damaged), std::nullopt);
}

TEST_F(RsaKeyTest, EncodeIsIdentityAndMd5StrIsLowerHex) {
    RSADecoder decoder;
    Bytes data = {1, 2, 3};
    // Compares addresses: Encode returns a reference to its argument, so the result lives only as
    // long as the caller's array.
    EXPECT_EQ(&decoder.Encode(data), &data) << "the very same array";
    // Despite the name no digest is computed here. Each byte is written as two digits, and 0x0A
    // keeps its leading zero.
    EXPECT_EQ(RSADecoder::GetMD5Str({0x0A, 0xFF}), "0aff");
    EXPECT_EQ(RSADecoder::GetMD5Str({}), "");
}

TEST_F(RsaKeyTest, AsyncResetCallsBackOnTheMainThreadInALaterFrame) {
    RSADecoder decoder;
    Bytes key = patternBytes(16, 41);
    std::string encrypted = encryptKey(key);
    int calls = 0;
    std::thread::id callbackThread;
    tick();
    long startFrame = engine::Time::frameCount();
    long callbackFrame = -1;
    // The lambda refers to locals of this test, so the test has to wait for the call before it
    // returns. A plain int is enough as a counter because the callback runs inside tick() on this
    // thread.
    decoder.ResetXxKeyAsync(s_xml, encrypted, [&] {
        ++calls;
        callbackThread = std::this_thread::get_id();
        callbackFrame = engine::Time::frameCount();
    });
    EXPECT_EQ(calls, 0) << "never inside the call";
    // The bound turns a lost callback into a failed check instead of a hang, and yield gives the
    // worker a chance to run between frames.
    for (int i = 0; i < 2'000'000 && calls == 0; ++i) {
        tick();
        std::this_thread::yield();
    }
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(callbackThread, std::this_thread::get_id());
    EXPECT_GT(callbackFrame, startFrame);
    Bytes plain = toBytes("bundle");
    EXPECT_EQ(decoder.Decode(XXTEA::Encrypt(plain, key)), plain);
    // Further frames give a callback that was queued twice the time to show itself.
    ticks(3);
    EXPECT_EQ(calls, 1) << "once only";
}

TEST_F(RsaKeyTest, AsyncFailureLogsWithoutKeyMaterialAndSkipsTheCallback) {
    RSADecoder decoder;
    std::string encrypted = encryptKey(patternBytes(16, 51));
    bool called = false;
    decoder.ResetXxKeyAsync(s_otherXml, encrypted, [&] { called = true; });
    // A failed reset makes no call, so the logged exception is the only sign that the job has
    // ended.
    for (int i = 0; i < 2'000'000 && m_log->count(engine::LogLevel::Exception) == 0; ++i) {
        tick();
        std::this_thread::yield();
    }
    // Runs on for two frames, so a callback that came after the log entry would still be noticed.
    ticks(2);
    EXPECT_FALSE(called);
    ASSERT_EQ(m_log->count(engine::LogLevel::Exception), 1);
    // Skips the 9 characters of the tag and takes the first 40 of the modulus. Looking for a short
    // beginning also finds a message that logged only part of it.
    std::string modulus = s_otherXml.substr(s_otherXml.find("<Modulus>") + 9, 40);
    for (const auto& e : m_log->entries()) {
        EXPECT_EQ(e.message.find(encrypted.substr(0, 20)), std::string::npos) << e.message;
        EXPECT_EQ(e.message.find(modulus), std::string::npos) << e.message;
    }
}

TEST_F(RsaKeyTest, AsyncWithNullCallbackSetsTheKey) {
    RSADecoder decoder;
    Bytes key = patternBytes(16, 61);
    decoder.ResetXxKeyAsync(s_xml, encryptKey(key), nullptr);
    // Without a callback the test has to poll for the key itself.
    for (int i = 0; i < 2'000'000 && !decoder.HasKey(); ++i) {
        tick();
        std::this_thread::yield();
    }
    // A null callback that was called all the same would fail in one of these frames and leave an
    // entry in the log.
    ticks(2);
    ASSERT_TRUE(decoder.HasKey());
    EXPECT_EQ(m_log->entries().size(), 0u);
}

TEST_F(RsaKeyTest, DecoderDestroyedBeforeItsAsyncResetEndsIsNotTouched) {
    std::string encrypted = encryptKey(patternBytes(16, 71));
    // The counter is shared with the lambda, so its use count tells whether a copy of the callback
    // is still alive somewhere.
    auto calls = std::make_shared<int>(0);
    {
        auto decoder = std::make_unique<RSADecoder>();
        decoder->ResetXxKeyAsync(s_xml, encrypted, [calls] { ++*calls; });
    } // gone while the worker derives the key
    // Waits for the worker first and runs frames after that: whatever the job handed to the main
    // thread is then certain to get its turn before the checks.
    engine::async::WorkerPool::shared().waitIdle();
    ticks(3);
    EXPECT_EQ(*calls, 0) << "the callback belongs to a decoder that no longer exists";
    EXPECT_EQ(calls.use_count(), 1) << "the job let go of its callback";
    EXPECT_EQ(m_log->entries().size(), 0u);
}

// ---------------------------------------------------------------- module shell

class RsaModuleTest : public FrameworkTest {
protected:
    // The instance outlives a single test, so it is dropped before and after: each test starts
    // without a key and leaves nothing behind for the next.
    RsaModuleTest() { RSADecoder::ResetSingletonForTests(); }
    // Runs before the destructor of the base fixture, so the module goes while the framework is
    // still there.
    ~RsaModuleTest() override { RSADecoder::ResetSingletonForTests(); }
};

TEST_F(RsaModuleTest, InstanceIsOneRegisteredModuleWithDefaultSlots) {
    auto a = RSADecoder::Instance();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, RSADecoder::Instance());
    EXPECT_EQ(a->Priority(), 0);
    EXPECT_EQ(a->ShutDownPriority(), 0);
    EXPECT_EQ(a->RestartPriority(), 0);
    EXPECT_FALSE(a->EnableUpdate());
    EXPECT_FALSE(a->EnableRestart());
    Client::Library::Base::VESKBaseComponent::ModuleUpdate(0.0f, 0.0f);
    // The lookup by type has to return the very instance that Instance() gave, not a second one
    // made for the registry.
    EXPECT_EQ(Client::Library::Base::VESKBaseComponent::GetModule(typeid(RSADecoder)), a);
    EXPECT_EQ(a->ModuleText(), "Client.Library.RSADecoder");
    EXPECT_FALSE(a->HasKey());
}
