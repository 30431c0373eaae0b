/*
 * Encodes a Raster as an 8-bit RGB PNG in memory, decodes PNG bytes into a Raster, and saves a
 * picture to disk through the encoder. libpng reads and writes through callbacks over byte
 * vectors. The public functions own the libpng structs and all buffers, while EncodeRows and
 * DecodeRows set the error jump and turn a libpng failure into false, so the structs are destroyed
 * in one place either way. Failure reaches the caller as an empty vector, nullopt or false.
 */
#include "platform/gfx/png.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

namespace platform::gfx {

namespace {

struct WriteTarget {
  std::vector<std::uint8_t>* out;
};

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* target = static_cast<WriteTarget*>(png_get_io_ptr(png));
  target->out->insert(target->out->end(), data, data + length);
}

// Passing null instead would select libpng's own flush, which takes the io pointer for a FILE.
void NoFlush(png_structp) {}

struct ReadSource {
  const std::vector<std::uint8_t>* in;
  std::size_t offset;
};

void TakeBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* source = static_cast<ReadSource*>(png_get_io_ptr(png));
  // The offset never passes the size, so the subtraction cannot wrap. png_error does not return:
  // it jumps back into DecodeRows.
  if (length > source->in->size() - source->offset) png_error(png, "truncated PNG data");
  std::memcpy(data, source->in->data() + source->offset, length);
  source->offset += length;
}

// libpng reports failures by longjmp; keeping every C++ object with a
// destructor out of the functions that set the jump keeps that safe.
bool EncodeRows(png_structp png, png_infop info, const Raster& raster, png_bytep* rows) {
  // setjmp gives zero on the first pass; a libpng error lands here again with a nonzero value.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, raster.Width(), raster.Height(), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

// The results go through pointers to the caller's variables, so the vector is still destroyed
// normally after a jump.
bool DecodeRows(png_structp png, png_infop info, std::vector<std::uint8_t>* pixels, png_uint_32* width,
                png_uint_32* height) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  // These settings bring palette, grey, 16-bit and transparent pictures alike to three bytes per
  // pixel, the size the buffer below relies on. Alpha is dropped, not blended. They must come
  // before png_read_update_info, which puts them into effect.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  png_read_update_info(png, info);
  *width = png_get_image_width(png, info);
  *height = png_get_image_height(png, info);
  // The sides come from the data, so they are bounded before the buffer is sized from them.
  if (*width == 0 || *height == 0 || *width > 65536 || *height > 65536) return false;
  pixels->resize(static_cast<std::size_t>(*width) * *height * 3);
  for (png_uint_32 y = 0; y < *height; ++y)
    png_read_row(png, pixels->data() + static_cast<std::size_t>(y) * *width * 3, nullptr);
  // Reading on to the end chunk makes data cut off after the last row fail too.
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const Raster& raster) {
  std::vector<std::uint8_t> out;
  if (raster.Width() == 0 || raster.Height() == 0) return out;
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(raster.Width()) * raster.Height() * 3);
  std::size_t i = 0;
  for (Rgb c : raster.Pixels()) {
    rgb[i++] = static_cast<std::uint8_t>(RedOf(c));
    rgb[i++] = static_cast<std::uint8_t>(GreenOf(c));
    rgb[i++] = static_cast<std::uint8_t>(BlueOf(c));
  }
  // The row pointers point into rgb, which must not be resized until encoding is over.
  std::vector<png_bytep> rows(raster.Height());
  for (int y = 0; y < raster.Height(); ++y) rows[y] = rgb.data() + static_cast<std::size_t>(y) * raster.Width() * 3;

  // Null handlers leave libpng's default error handling, which ends in the jump that EncodeRows
  // catches.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return out;
  png_infop info = png_create_info_struct(png);
  // libpng keeps this address, so target must outlive the EncodeRows call.
  WriteTarget target{&out};
  bool ok = info != nullptr;
  if (ok) {
    png_set_write_fn(png, &target, AppendBytes, NoFlush);
    ok = EncodeRows(png, info, raster, rows.data());
  }
  png_destroy_write_struct(&png, info ? &info : nullptr);
  // A failed encode may already have appended bytes; clearing them keeps an empty result as the
  // sign of failure.
  if (!ok) out.clear();
  return out;
}

std::optional<Raster> DecodePng(const std::vector<std::uint8_t>& data) {
  // The size is tested first because the signature check reads eight bytes. The source still
  // starts at offset 0, since libpng reads the signature again itself.
  if (data.size() < 8 || png_sig_cmp(data.data(), 0, 8) != 0) return std::nullopt;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return std::nullopt;
  png_infop info = png_create_info_struct(png);
  ReadSource source{&data, 0};
  std::vector<std::uint8_t> pixels;
  png_uint_32 width = 0, height = 0;
  bool ok = info != nullptr;
  if (ok) {
    png_set_read_fn(png, &source, TakeBytes);
    ok = DecodeRows(png, info, &pixels, &width, &height);
  }
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  if (!ok) return std::nullopt;
  Raster raster(static_cast<int>(width), static_cast<int>(height));
  for (png_uint_32 y = 0; y < height; ++y)
    for (png_uint_32 x = 0; x < width; ++x) {
      // With width 4, the pixel at x = 1, y = 2 starts at byte (2 * 4 + 1) * 3 = 27.
      const std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * width + x) * 3;
      raster.SetPixel(static_cast<int>(x), static_cast<int>(y), MakeRgb(p[0], p[1], p[2]));
    }
  return raster;
}

bool WritePng(const Raster& raster, const std::string& hostPath, std::string* error) {
  const std::vector<std::uint8_t> bytes = EncodePng(raster);
  if (bytes.empty()) {
    if (error) *error = "the picture could not be encoded";
    return false;
  }
  // Written beside the target and renamed, so a viewer never sees half a picture.
  const std::string temporary = hostPath + ".part";
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(temporary.c_str(), "wb"), std::fclose);
  if (!file) {
    if (error) *error = "cannot create " + temporary + ": " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
  // Buffered bytes may reach the disk only on closing, so the result of fclose counts. release()
  // keeps the pointer's deleter from closing the file twice.
  const bool closed = std::fclose(file.release()) == 0;
  // The rename is tried only after a complete write and close, so a failure before it leaves an
  // existing target as it was.
  if (!written || !closed || std::rename(temporary.c_str(), hostPath.c_str()) != 0) {
    // The message is built before std::remove, which could change errno.
    if (error) *error = "cannot write " + hostPath + ": " + std::strerror(errno);
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace platform::gfx
