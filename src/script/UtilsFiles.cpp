#include "script/UtilsFiles.h"

#include "core/LogUtils.h"
#include "core/ObjectArray.h"
#include "script/ScriptFiles.h"
#include "script/Utils.h"

#include "engine/core/FileUtil.h"
#include "engine/core/World.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Messages.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace Client::Library {

namespace fs = std::filesystem;

namespace {
std::optional<std::string>& streamingDir() {
    static std::optional<std::string> dir;
    return dir;
}

[[noreturn]] void refused(const char* operation, const std::string& path) {
    throw std::runtime_error(std::string(operation) + ": path outside the app's folders: " + path);
}

// One mip level down: each pixel the mean of the 2x2 block it covers.
std::vector<engine::Color32> halve(const std::vector<engine::Color32>& px, int w, int h, int& nw, int& nh) {
    nw = std::max(1, w / 2);
    nh = std::max(1, h / 2);
    std::vector<engine::Color32> out(static_cast<std::size_t>(nw) * nh);
    for (int y = 0; y < nh; ++y)
        for (int x = 0; x < nw; ++x) {
            int r = 0, g = 0, b = 0, a = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const auto& c =
                        px[static_cast<std::size_t>(std::min(h - 1, 2 * y + dy)) * w + std::min(w - 1, 2 * x + dx)];
                    r += c.r;
                    g += c.g;
                    b += c.b;
                    a += c.a;
                }
            out[static_cast<std::size_t>(y) * nw + x] = {static_cast<std::uint8_t>((r + 2) / 4),
                                                         static_cast<std::uint8_t>((g + 2) / 4),
                                                         static_cast<std::uint8_t>((b + 2) / 4),
                                                         static_cast<std::uint8_t>((a + 2) / 4)};
        }
    return out;
}
} // namespace

const std::string& UtilsFiles::StreamingAssetsDir() {
    if (!streamingDir()) streamingDir() = engine::Application::temporaryCachePath();
    return *streamingDir();
}

void UtilsFiles::ResetForTests() { streamingDir().reset(); }

std::string UtilsFiles::ReadAllText(const std::string& fileName, const char* operation) {
    auto path = ScriptFiles::Allowed(fileName, operation);
    if (!path) refused(operation, fileName);
    auto text = engine::readFile(*path);
    if (!text) throw std::runtime_error(std::string(operation) + ": cannot open " + fileName);
    return *text;
}

void UtilsFiles::WriteAllText(const std::string& text, const std::string& fileName, const char* operation) {
    auto path = ScriptFiles::Allowed(fileName, operation);
    if (!path) refused(operation, fileName);
    // The folder must exist, as for any file write.
    fs::path parent = fs::path(*path).parent_path();
    if (!parent.empty() && !fs::is_directory(parent))
        throw std::runtime_error(std::string(operation) + ": no folder for " + fileName);
    std::string error;
    if (!engine::writeFileAtomic(*path, text, &error))
        throw std::runtime_error(std::string(operation) + ": cannot write " + fileName + ": " + error);
}

void UtilsFiles::SaveText(const std::string& text, const std::string& fileName) {
    WriteAllText(text, fileName, "SaveText");
}

std::optional<std::string> UtilsFiles::LoadText(const std::string& fileName) {
    auto path = ScriptFiles::Allowed(fileName, "LoadText");
    if (!path) return std::nullopt;
    std::error_code ec;
    if (!fs::is_regular_file(*path, ec)) return std::nullopt;
    auto text = engine::readFile(*path);
    if (!text) throw std::runtime_error("LoadText: cannot open " + fileName);
    return text;
}

void UtilsFiles::ForeachFile(const std::string& fileDir, const FileAction& eachFile) {
    auto dir = ScriptFiles::Allowed(fileDir, "ForeachFile");
    if (!dir) return;
    if (!fs::is_directory(*dir)) throw std::runtime_error("ForeachFile: could not find a part of the path " + fileDir);
    std::vector<FileEntry> files;
    for (const auto& e : fs::directory_iterator(*dir)) {
        if (!e.is_regular_file()) continue;
        FileEntry f;
        f.FullName = e.path().string();
        f.Name = e.path().filename().string();
        f.Extension = e.path().extension().string();
        f.DirectoryName = e.path().parent_path().string();
        f.Length = static_cast<std::int64_t>(e.file_size());
        files.push_back(std::move(f));
    }
    for (auto it = files.rbegin(); it != files.rend(); ++it)
        if (eachFile) eachFile(*it);
}

void UtilsFiles::LoadScene(const std::string& name, const std::any& msg) {
    engine::SceneObject* fade = nullptr;
    for (auto* obj : engine::World::instance().objects())
        if (!obj->isDestroyed() && obj->activeInHierarchy() && obj->compareTag("FadeScene")) {
            fade = obj;
            break;
        }
    if (!fade) throw std::runtime_error("LoadScene: no scene object is tagged FadeScene");
    engine::Messages::send(*fade, "LoadScene", std::any(MakeObjectArray(name, msg)));
}

void UtilsFiles::ScreenShotToPNG(int power, const std::string& dir) {
    auto path = ScriptFiles::Allowed(dir, "ScreenShotToPNG");
    if (!path) return;
    if (power < 0) throw std::invalid_argument("ScreenShotToPNG: power must not be negative");
    if (power > 2) power = 2;
    // The screen (or the active render target) into a 24-bit texture with mip levels.
    int w = engine::Screen::width(), h = engine::Screen::height();
    auto screen = std::make_shared<engine::Texture2D>(w, h, engine::TextureFormat::RGB24, true);
    screen->readPixels(engine::Rect(0, 0, static_cast<float>(w), static_cast<float>(h)), 0, 0);
    screen->apply();
    std::vector<engine::Color32> level = screen->pixels32();
    for (int i = 0; i < power; ++i) {
        int nw = 0, nh = 0;
        level = halve(level, w, h, nw, nh);
        w = nw;
        h = nh;
    }
    // The mip level `power` in a texture of the default format.
    auto small = std::make_shared<engine::Texture2D>(w, h);
    small->setPixels32(level);
    small->apply();
    auto png = small->encodeToPNG();
    screen.reset();
    small.reset();
    if (png.empty()) throw std::runtime_error("ScreenShotToPNG: the image cannot be encoded");
    std::string error;
    if (!engine::writeFileAtomic(*path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()),
                                 &error))
        throw std::runtime_error("ScreenShotToPNG: " + error);
}

} // namespace Client::Library
