// Utils.ScreenShotToPNG: the screen (or the active render target) scaled
// down by its power, written as a PNG inside the app's folders.
#include "support/framework/FrameworkFixture.h"

#include "script/Utils.h"
#include "script/UtilsFiles.h"

#include "engine/core/FileUtil.h"
#include "engine/render/Png.h"
#include "engine/render/Texture.h"

#include <png.h>

#include <filesystem>

using namespace Client::Library;
using engine::LogLevel;
namespace fs = std::filesystem;

namespace {

// Width and height of a PNG file, read with libpng.
std::pair<int, int> pngSize(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {-1, -1};
    std::pair<int, int> size{static_cast<int>(image.width), static_cast<int>(image.height)};
    png_image_free(&image);
    return size;
}

class ScreenshotTest : public vesk::testing::FrameworkTest {
protected:
    ScreenshotTest() { UtilsFiles::ResetForTests(); }
    ~ScreenshotTest() override { UtilsFiles::ResetForTests(); }
    std::string persistent(const std::string& rel) { return m_dir.file("persistent/" + rel); }
    int refusals() { return m_log->count(LogLevel::Error, "path outside the app's folders refused"); }
};

TEST_F(ScreenshotTest, ScreenshotsReadTheActiveRenderTarget) {
    engine::Screen::setResolution(4, 2);
    auto rt = std::make_shared<engine::RenderTexture>(4, 2);
    rt->create();
    rt->clear(engine::Color(0, 0, 1, 1));
    engine::RenderTexture::setActive(rt);
    struct Restore {
        ~Restore() { engine::RenderTexture::setActive(nullptr); }
    } restore;
    std::string file = persistent("small.png");
    Utils::ScreenShotToPNG(1, file);
    auto bytes = engine::readFile(file);
    ASSERT_TRUE(bytes);
    auto image = engine::decodePng(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->height, 1);
    EXPECT_EQ(std::vector<std::uint8_t>(image->rgba.begin(), image->rgba.begin() + 8),
              (std::vector<std::uint8_t>{0, 0, 255, 255, 0, 0, 255, 255}));
}

TEST_F(ScreenshotTest, ScreenshotsScaleDownByPower) {
    engine::Screen::setResolution(1080, 1920);
    struct Case {
        int power, w, h;
    };
    for (auto c : {Case{0, 1080, 1920}, Case{1, 540, 960}, Case{2, 270, 480}, Case{5, 270, 480}}) {
        std::string file = persistent("shot" + std::to_string(c.power) + ".png");
        Utils::ScreenShotToPNG(c.power, file);
        EXPECT_EQ(pngSize(file), std::make_pair(c.w, c.h)) << "power " << c.power;
    }
    Utils::ScreenShotToPNG(0, m_dir.file("outside.png"));
    EXPECT_FALSE(fs::exists(m_dir.file("outside.png")));
    EXPECT_EQ(refusals(), 1);
    EXPECT_TRUE(Utils::RunProcessSync("ls", "/") == std::nullopt);
    EXPECT_TRUE(Utils::RunProcessSyncWithResult("ls", "/") == std::nullopt);
    Utils::ExecuteSync("rm", "-rf /"); // starts nothing
}

} // namespace
