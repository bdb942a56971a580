// PNG files of the pixel presenter's pictures (libpng).
#pragma once

#include <string>

#include "console/pixel_render.h"

// The image as an 8-bit RGB PNG in `bytes`. False with a message naming `path`.
bool encode_png(const RgbImage& image, const std::string& path, std::string& bytes, std::string& error);

// Writes the image as an 8-bit RGB PNG to `path` by write_named_file (a failure leaves no half
// file and an older file at `path` as it was; a FIFO, device or symbolic link there is refused),
// or to standard output when `path` is "-". False with a message naming the file and the cause.
bool write_png_file(const std::string& path, const RgbImage& image, std::string& error);

// Reads a PNG into an RGB image (any PNG colour type, converted). False with a message.
bool read_png_file(const std::string& path, RgbImage& image, std::string& error);
