/*
 * Converts between RgbImage and PNG through libpng's simplified API, with rows packed at three
 * bytes a pixel. Writing encodes the whole picture in memory first, so a failed encoding puts
 * nothing out; reading decodes straight into the caller's image.
 */
#include "console/png_file.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/named_file.h"
#include "core/text_stream.h"

bool encode_png(const RgbImage& image, const std::string& path, std::string& bytes, std::string& error) {
    // libpng takes the buffer's length on trust: 640 x 400 must hold exactly 768000 bytes.
    // Widening before the product keeps it from overflowing int.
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
    // With no buffer this pass only finds the size; the second fills the buffer and sets the size
    // really used.
    bool ok = png_image_write_to_memory(&png, nullptr, &size, 0, image.rgb.data(), 0, nullptr);
    if (ok) {
        bytes.resize(size);
        ok = png_image_write_to_memory(&png, bytes.data(), &size, 0, image.rgb.data(), 0, nullptr);
        bytes.resize(size);
    }
    if (!ok) error = path + " を書けません (libpng: " + png.message + ")";
    png_image_free(&png);
    return ok;
}

bool write_png_file(const std::string& path, const RgbImage& image, std::string& error) {
    std::string bytes;
    if (!encode_png(image, path == "-" ? "標準出力" : path, bytes, error)) return false;
    if (path != "-") return write_named_file(path, bytes, error);
    if (!write_all(STDOUT_FILENO, bytes.data(), bytes.size())) {
        error = std::string("標準出力に書けません (") + std::strerror(errno) + ")";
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
    // The format must be set before this, as PNG_IMAGE_SIZE depends on it. With no background
    // given, libpng blends transparent pixels onto what the buffer holds, so the zeros make them
    // black. If decoding then fails, the image keeps its new size.
    image.rgb.assign(PNG_IMAGE_SIZE(png), 0);
    if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) {
        error = path + " を読めません (libpng: " + png.message + ")";
        png_image_free(&png);
        return false;
    }
    return true;
}
