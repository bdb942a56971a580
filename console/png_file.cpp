#include "console/png_file.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/text_stream.h"

namespace {

std::string failure(const std::string& path, const char* what, int err) {
    return path + " " + what + " (" + std::strerror(err) + ")";
}

}  // namespace

bool write_png_file(const std::string& path, const RgbImage& image, std::string& error) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgb.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3) {
        error = path + " を書けません (画像の大きさが正しくありません)";
        return false;
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.rgb.data(), 0, nullptr)) {
        error = path + " を書けません (libpng: " + png.message + ")";
        png_image_free(&png);
        return false;
    }
    std::vector<uint8_t> encoded(size);
    if (!png_image_write_to_memory(&png, encoded.data(), &size, 0, image.rgb.data(), 0, nullptr)) {
        error = path + " を書けません (libpng: " + png.message + ")";
        png_image_free(&png);
        return false;
    }
    png_image_free(&png);

    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        error = failure(path, "を作れません", errno);
        return false;
    }
    // mkstemp's file is private; the picture gets the mode a new file gets.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    int err = 0;
    if (!write_all(fd, reinterpret_cast<const char*>(encoded.data()), size) || fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && std::rename(temp.c_str(), path.c_str()) != 0) {
        err = errno;
        unlink(temp.c_str());
        error = failure(path, "を作れません", err);
        return false;
    }
    if (err != 0) {
        unlink(temp.c_str());
        error = failure(path, "を書けません", err);
        return false;
    }
    return true;
}

bool read_png_file(const std::string& path, RgbImage& image, std::string& error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        error = path + " を読めません (libpng: " + png.message + ")";
        png_image_free(&png);
        return false;
    }
    png.format = PNG_FORMAT_RGB;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgb.assign(PNG_IMAGE_SIZE(png), 0);
    if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) {
        error = path + " を読めません (libpng: " + png.message + ")";
        png_image_free(&png);
        return false;
    }
    return true;
}
