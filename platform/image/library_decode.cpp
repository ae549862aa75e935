/*
 * Decodes PNG, JPEG and GIF data with libpng, libjpeg and giflib into 0xAARRGGBB pixels. libpng
 * and libjpeg report errors by jumping back to a setjmp in ReadPng or ReadJpeg, while giflib
 * returns codes that ReadGif checks after each call. Because a jump skips destructors, the public
 * functions own the buffers and error text and pass them in by reference. They decode into a local
 * Picture and move it to the caller only on success, so a failure leaves the caller's picture
 * untouched.
 */
#include "platform/image/library_decode.h"

#include <png.h>
// jpeglib.h needs size_t and FILE declared before it.
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <gif_lib.h>

#include <csetjmp>
#include <memory>
#include <vector>

namespace platform::image {

namespace {

// ---- PNG --------------------------------------------------------------------------

struct PngSource {
  const unsigned char* data;
  size_t size;
  size_t position;
  char message[200];
};

void PngRead(png_structp png, png_bytep out, size_t count) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  // Compared with what is left, not by adding to position, so a huge count cannot wrap around.
  // png_error does not return.
  if (count > source->size - source->position) png_error(png, "the data ends inside a chunk");
  std::memcpy(out, source->data + source->position, count);
  source->position += count;
}

void PngError(png_structp png, png_const_charp message) {
  auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
  std::snprintf(source->message, sizeof source->message, "%s", message ? message : "unknown error");
  // libpng requires that its error handler never returns; the jump lands in ReadPng's setjmp
  // branch.
  png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// Decodes into rows of BGRA bytes (0xAARRGGBB words on this little-endian
// machine). Kept free of objects with destructors: an error jumps back here.
bool ReadPng(PngSource& source, Picture& out, std::vector<png_bytep>& rows) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, &PngError, &PngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  // Reached again by each error raised below, including the png_error calls made here. It frees
  // libpng's structures and returns false, with the message already stored in source.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &source, &PngRead);
  // Makes libpng itself refuse a larger side while it reads the header.
  png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
  // Ancillary chunks are skipped rather than kept: the engine reads none.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
  png_read_info(png, info);

  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  if (!PictureSizeAllowed(width, height)) png_error(png, "the picture's size is out of range");
  const int colorType = png_get_color_type(png, info);
  // Palette, grey and RGB pictures have no alpha channel but may name transparent entries or a
  // transparent colour in a tRNS chunk.
  const bool hasTransparentColor = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || hasTransparentColor;

  // From here the transformations bring each kind of picture to four 8-bit channels. A 1-bit grey
  // pixel, for example, is unpacked to a byte, stretched to 0 or 255, repeated for blue, green and
  // red, and followed by a filler of 0xFF.
  png_set_strip_16(png);
  png_set_packing(png);
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (hasTransparentColor) png_set_tRNS_to_alpha(png);
  if ((colorType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
  png_set_bgr(png);
  if (!hasAlpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // The row pointers below leave exactly width * 4 bytes for each row, 40 for a width of 10; a
  // longer row would write past its place.
  if (png_get_rowbytes(png, info) != size_t{width} * 4) png_error(png, "unexpected row layout");

  out.pixels.resize(size_t{width} * height);
  rows.resize(height);
  // These point into out.pixels, which must not be resized until the image has been read.
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = reinterpret_cast<png_bytep>(&out.pixels[size_t{y} * width]);
  png_read_image(png, rows.data());
  // What follows the pixels (text, time, the end chunk) is not read.
  png_destroy_read_struct(&png, &info, nullptr);
  out.width = static_cast<int32_t>(width);
  out.height = static_cast<int32_t>(height);
  out.hasAlpha = hasAlpha;
  return true;
}

// ---- JPEG -------------------------------------------------------------------------

// A progressive picture may hold any number of scans, each a pass over the
// whole picture; real ones have a handful.
constexpr int kMaxJpegScans = 256;

struct JpegErrors {
  // Must stay the first member: the callbacks get a pointer to it from libjpeg and cast that to
  // JpegErrors.
  jpeg_error_mgr manager;
  jpeg_progress_mgr progress;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void JpegExit(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  (*info->err->format_message)(info, errors->message);
  std::longjmp(errors->jump, 1);
}

void JpegSilent(j_common_ptr) {}

// libjpeg calls this as it works through the data. Scan 257 ends decoding through the same jump as
// a library error, with a message of its own.
void JpegProgress(j_common_ptr info) {
  auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->input_scan_number > kMaxJpegScans) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    std::snprintf(errors->message, sizeof errors->message, "more than %d scans", kMaxJpegScans);
    std::longjmp(errors->jump, 1);
  }
}

bool ReadJpeg(std::string_view data, Picture& out, JpegErrors& errors, jpeg_decompress_struct& info,
              std::vector<unsigned char>& cmykRow) {
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = &JpegExit;
  errors.manager.output_message = &JpegSilent;
  errors.progress.progress_monitor = &JpegProgress;
  // Set before the decompressor is created, since creation can already report an error. The caller
  // passes info zeroed, so destroying it at that point finds nothing to release.
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  // Set after creation, which clears the structure apart from a few fields such as err.
  info.progress = &errors.progress;
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&info, TRUE);
  const bool cmyk = info.num_components == 4;
  // libjpeg does not convert four-component pictures to BGRA, so those come out as CMYK and are
  // converted row by row below. The others are written straight into the picture, with 0xFF as the
  // fourth byte.
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  const JDIMENSION width = info.output_width, height = info.output_height;
  if (!PictureSizeAllowed(width, height)) {
    std::snprintf(errors.message, sizeof errors.message, "the picture's size is out of range");
    jpeg_destroy_decompress(&info);
    return false;
  }
  out.pixels.resize(size_t{width} * height);
  if (cmyk) cmykRow.resize(size_t{width} * 4);
  while (info.output_scanline < height) {
    auto* row = reinterpret_cast<unsigned char*>(&out.pixels[size_t{info.output_scanline} * width]);
    JSAMPROW target = cmyk ? cmykRow.data() : row;
    if (jpeg_read_scanlines(&info, &target, 1) != 1) break;
    if (cmyk) {
      // Stored inverted, as picture programs write it.
      for (JDIMENSION x = 0; x < width; ++x) {
        const unsigned char* p = &cmykRow[size_t{x} * 4];
        // With inverted values 255 means no ink, so each colour is its ink value scaled by black.
        // Red from p[0] = 200 and p[3] = 128 is 200 * 128 / 255 = 100; p[3] = 0 gives black. The
        // order 2, 1, 0 stores blue first.
        row[x * 4 + 0] = static_cast<unsigned char>(p[2] * p[3] / 255);
        row[x * 4 + 1] = static_cast<unsigned char>(p[1] * p[3] / 255);
        row[x * 4 + 2] = static_cast<unsigned char>(p[0] * p[3] / 255);
        row[x * 4 + 3] = 0xFF;
      }
    }
  }
  jpeg_destroy_decompress(&info);
  out.width = static_cast<int32_t>(width);
  out.height = static_cast<int32_t>(height);
  out.hasAlpha = false;
  return true;
}


// ---- GIF --------------------------------------------------------------------------

struct GifSource {
  const unsigned char* data;
  size_t size;
  size_t position;
};

// giflib asks for exact counts; a short read is its read error.
int GifRead(GifFileType* file, GifByteType* out, int count) {
  auto* source = static_cast<GifSource*>(file->UserData);
  if (count < 0 || static_cast<size_t>(count) > source->size - source->position) return 0;
  std::memcpy(out, source->data + source->position, static_cast<size_t>(count));
  source->position += static_cast<size_t>(count);
  return count;
}

// Lets unique_ptr close the file on each early return in ReadGif.
struct GifCloser {
  void operator()(GifFileType* file) const {
    int ignored = 0;
    DGifCloseFile(file, &ignored);
  }
};

std::string GifProblem(int code) {
  const char* text = GifErrorString(code);
  // GifErrorString gives null for a code it does not know, and a string must not be built from
  // null.
  return text ? text : "unknown error";
}

// The first image only, at its own size, record by record (an animation's
// later frames are never decoded). Its transparent colour, when a graphic
// control block names one, becomes alpha 0.
bool ReadGif(GifSource& source, Picture& out, std::string& error) {
  int code = 0;
  std::unique_ptr<GifFileType, GifCloser> file(DGifOpen(&source, &GifRead, &code));
  if (!file) return (error = GifProblem(code)), false;
  // Stays in force until a control block names a colour. The loop reads records up to the first
  // image description, and a later control block replaces an earlier one.
  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(file.get(), &record) == GIF_ERROR) return (error = GifProblem(file->Error)), false;
    if (record == TERMINATE_RECORD_TYPE) return (error = "the picture holds no image"), false;
    if (record == EXTENSION_RECORD_TYPE) {
      int kind = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(file.get(), &kind, &block) == GIF_ERROR) return (error = GifProblem(file->Error)), false;
      // block[0] is the length of the data that follows it, so the control block's own bytes start
      // at block + 1.
      if (kind == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
        GraphicsControlBlock control{};
        if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) transparent = control.TransparentColor;
      }
      // An extension may consist of several blocks. They must be read to the end, where block
      // becomes null, before the next record can be asked for.
      while (block)
        if (DGifGetExtensionNext(file.get(), &block) == GIF_ERROR) return (error = GifProblem(file->Error)), false;
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE) return (error = "unexpected record"), false;
    if (DGifGetImageDesc(file.get()) == GIF_ERROR) return (error = GifProblem(file->Error)), false;
    break;
  }

  const GifImageDesc& image = file->Image;
  if (image.Width <= 0 || image.Height <= 0 || !PictureSizeAllowed(image.Width, image.Height))
    return (error = "the picture's size is out of range"), false;
  // The image's own colour table takes precedence over the one shared by the whole file.
  const ColorMapObject* colours = image.ColorMap ? image.ColorMap : file->SColorMap;
  if (!colours || !colours->Colors || colours->ColorCount <= 0) return (error = "the picture has no colour table"), false;

  const size_t width = static_cast<size_t>(image.Width), height = static_cast<size_t>(image.Height);
  std::vector<GifPixelType> indices(width * height);
  // giflib delivers rows in the order they are stored, so the caller passes the row of the picture
  // where the next one belongs.
  auto readRow = [&](size_t y) { return DGifGetLine(file.get(), &indices[y * width], image.Width) != GIF_ERROR; };
  if (image.Interlace) {
    // Interlaced rows are stored in four passes. A picture of 5 rows holds them as 0, 4, 2, 1, 3.
    static constexpr size_t kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (size_t y = kStart[pass]; y < height; y += kStep[pass])
        if (!readRow(y)) return (error = GifProblem(file->Error)), false;
  } else {
    for (size_t y = 0; y < height; ++y)
      if (!readRow(y)) return (error = GifProblem(file->Error)), false;
  }

  out.pixels.resize(width * height);
  for (size_t i = 0; i < indices.size(); ++i) {
    const int index = indices[i];
    // An index past the table is black, as a decoder with a padded table shows it.
    const GifColorType c = index < colours->ColorCount ? colours->Colors[index] : GifColorType{0, 0, 0};
    // An index is between 0 and 255 and NO_TRANSPARENT_COLOR is -1, so nothing matches when no
    // colour was named. A transparent pixel keeps its table colour under alpha 0: blue becomes
    // 0x000000FF.
    const uint32_t alpha = index == transparent ? 0u : 0xFF000000u;
    out.pixels[i] = alpha | uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue;
  }
  out.width = image.Width;
  out.height = image.Height;
  // Follows from the control block alone, even when no pixel uses the colour.
  out.hasAlpha = transparent != NO_TRANSPARENT_COLOR;
  return true;
}

}  // namespace

bool DecodePngData(std::string_view data, Picture& out, std::string& error) {
  // The starting message is what the caller gets when ReadPng fails before libpng has reported
  // anything.
  PngSource source{reinterpret_cast<const unsigned char*>(data.data()), data.size(), 0, "unknown error"};
  std::vector<png_bytep> rows;
  Picture decoded;
  if (!ReadPng(source, decoded, rows)) {
    error = source.message;
    return false;
  }
  out = std::move(decoded);
  return true;
}

bool DecodeJpegData(std::string_view data, Picture& out, std::string& error) {
  JpegErrors errors{};
  std::snprintf(errors.message, sizeof errors.message, "unknown error");
  jpeg_decompress_struct info{};
  std::vector<unsigned char> cmykRow;
  Picture decoded;
  if (!ReadJpeg(data, decoded, errors, info, cmykRow)) {
    error = errors.message;
    return false;
  }
  out = std::move(decoded);
  return true;
}

bool DecodeGifData(std::string_view data, Picture& out, std::string& error) {
  GifSource source{reinterpret_cast<const unsigned char*>(data.data()), data.size(), 0};
  Picture decoded;
  // ReadGif has already filled error on each of its failing paths.
  if (!ReadGif(source, decoded, error)) return false;
  out = std::move(decoded);
  return true;
}

}  // namespace platform::image
