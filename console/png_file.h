// PNG files of the pixel presenter's pictures (libpng).
#pragma once

#include <string>

#include "console/pixel_render.h"

// Writes the image as an 8-bit RGB PNG. The file is written beside `path` under a temporary
// name and renamed over it at the end, so a failure (cannot create, disk full) leaves no half
// file and an older file at `path` as it was. False with a message naming the file and the cause.
bool write_png_file(const std::string& path, const RgbImage& image, std::string& error);

// Reads a PNG into an RGB image (any PNG colour type, converted). False with a message.
bool read_png_file(const std::string& path, RgbImage& image, std::string& error);
