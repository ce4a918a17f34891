// JpegDecoder.cpp - libjpeg with quiet error handlers and a progress monitor
// that counts scans.
#include "JpegDecoder.h"

#include "Printable.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <jpeglib.h>

namespace olt {

namespace {

// libjpeg hands its callbacks only a pointer to the base struct; deriving from it lets them cast
// back and reach the jump target and the message. An empty message means that no reason was
// recorded here.
struct Errors : jpeg_error_mgr {
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];  // why the decode stopped
};

// Carries the limits to onProgress in the same way. It only points at them, so they must outlive
// the decode.
struct Progress : jpeg_progress_mgr {
    const DecodeLimits* limits;
};

// Ends the decode from within a callback or from decodeOrJump itself. The jump runs no
// destructors, so no frame it leaves may hold an object that needs one.
[[noreturn]] void stopWith(j_common_ptr cinfo, const char* message) {
    auto* errors = static_cast<Errors*>(cinfo->err);
    std::snprintf(errors->message, sizeof errors->message, "%s", message);
    std::longjmp(errors->jump, 1);
}

[[noreturn]] void onError(j_common_ptr cinfo) {
    auto* errors = static_cast<Errors*>(cinfo->err);
    char text[JMSG_LENGTH_MAX] = {};
    errors->format_message(cinfo, text);
    // libjpeg is C code, so no exception may pass through it. The block also ends the string's
    // life before the jump, which would skip its destructor.
    try {
        const std::string shown = printable(text);
        std::snprintf(errors->message, sizeof errors->message, "the JPEG file is damaged (%s)",
                      shown.c_str());
    } catch (...) {
        std::snprintf(errors->message, sizeof errors->message, "the JPEG file is damaged");
    }
    std::longjmp(errors->jump, 1);
}

// Warnings (a damaged segment, which libjpeg fills in grey; a scan that
// repeats another) are not the player's business: what they cost in time
// the scan limit bounds.
void onMessage(j_common_ptr, int) {}

void onProgress(j_common_ptr cinfo) {
    const auto* progress = static_cast<const Progress*>(cinfo->progress);
    const auto* decoder = reinterpret_cast<j_decompress_ptr>(cinfo);
    // With maxScans at 100, the decode stops when scan 101 begins.
    if (decoder->input_scan_number > progress->limits->maxScans) {
        char text[JMSG_LENGTH_MAX];
        std::snprintf(text, sizeof text,
                      "the JPEG file has more than %d scans (OLT_INT_JPEG_SCANS, ORLITH_JPEG_SCANS)",
                      progress->limits->maxScans);
        stopWith(cinfo, text);
    }
    // The stop callback is optional. libjpeg calls the monitor throughout the work, so a stop
    // takes effect in the middle of a file.
    if (progress->limits->stop != nullptr && progress->limits->stop()) {
        stopWith(cinfo, "the load was interrupted");
    }
}

// Adobe's CMYK is stored inverted: each channel times black is the colour.
void cmykToArgb(const JSAMPLE* cmyk, int width, std::uint32_t* out) {
    for (int x = 0; x < width; ++x, cmyk += 4) {
        const unsigned k = cmyk[3];
        // Adding 127 rounds to nearest: 200 with black 128 is 25600, and 25727 / 255 gives 100. A
        // black of 0 gives 0 whatever the channel holds.
        const auto channel = [k](unsigned v) { return (v * k + 127) / 255; };
        out[x] = 0xFF000000u | channel(cmyk[0]) << 16 | channel(cmyk[1]) << 8 | channel(cmyk[2]);
    }
}

// Everything setjmp's frame keeps across the jump is plain or volatile.
bool decodeOrJump(jpeg_decompress_struct& cinfo, Errors& errors, const void* data,
                  std::size_t size, ImageSink& sink, std::string& why,
                  std::uint32_t* volatile& band, JSAMPLE* volatile& cmykRow) {
    // Takes over the jump target from decode: from here on, an error returns to this line, and the
    // caller sees false.
    if (setjmp(errors.jump) != 0) {
        return false;
    }
    jpeg_mem_src(&cinfo, static_cast<const unsigned char*>(data), static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    const bool cmyk = cinfo.num_components == 4;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;  // BGRA bytes: ARGB words
    // libjpeg otherwise fills in the output size only in jpeg_start_decompress, and the sink must
    // be able to refuse it before any memory is taken.
    jpeg_calc_output_dimensions(&cinfo);
    const auto width = static_cast<int>(cinfo.output_width);
    const auto height = static_cast<int>(cinfo.output_height);
    if (!sink.start(width, height, why)) {
        // The empty message leaves standing the reason the sink put in `why`.
        stopWith(reinterpret_cast<j_common_ptr>(&cinfo), "");
    }
    const int rows = bandRows(width);
    // Stored through a reference to a volatile pointer in decode, which can therefore still free
    // the buffer after a jump.
    band = static_cast<std::uint32_t*>(
        std::malloc(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows) * 4));
    cmykRow = cmyk ? static_cast<JSAMPLE*>(std::malloc(static_cast<std::size_t>(width) * 4)) : nullptr;
    if (band == nullptr || (cmyk && cmykRow == nullptr)) {
        stopWith(reinterpret_cast<j_common_ptr>(&cinfo), "out of memory");
    }
    // A progressive file is read whole here: every scan, under the monitor.
    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
        const auto y = static_cast<int>(cinfo.output_scanline);
        // The last band may be shorter: with 100 lines and 64 rows a band, the second starts at 64
        // and has 36.
        const int count = rows < height - y ? rows : height - y;
        for (int i = 0; i < count;) {
            std::uint32_t* out = band + static_cast<std::size_t>(i) * static_cast<std::size_t>(width);
            // CMYK lines go through a row of their own; others are decoded straight into their
            // place in the band.
            JSAMPROW row = cmyk ? cmykRow : reinterpret_cast<JSAMPROW>(out);
            const JDIMENSION got = jpeg_read_scanlines(&cinfo, &row, 1);
            // Without this test, i would not advance and the loop would never end.
            if (got == 0) {
                stopWith(reinterpret_cast<j_common_ptr>(&cinfo), "the JPEG file is cut short");
            }
            if (cmyk) cmykToArgb(cmykRow, width, out);
            i += static_cast<int>(got);
        }
        // The band is reused for the next rows, so the sink must be done with it when this
        // returns.
        sink.rows(y, count, band);
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

}  // namespace

bool JpegDecoder::decode(const void* data, std::size_t size, const DecodeLimits& limits,
                         ImageSink& sink, std::string& why) noexcept {
    jpeg_decompress_struct cinfo{};
    Errors errors{};
    // jpeg_std_error fills in every handler, so the two replacements have to come after it.
    cinfo.err = jpeg_std_error(&errors);
    errors.error_exit = onError;
    errors.emit_message = onMessage;
    Progress progress{};
    progress.progress_monitor = onProgress;
    progress.limits = &limits;
    std::uint32_t* volatile band = nullptr;
    JSAMPLE* volatile cmykRow = nullptr;
    bool done = false;
    // Catches errors raised while the decompressor is being created, before decodeOrJump sets its
    // own target.
    if (setjmp(errors.jump) == 0) {
        jpeg_create_decompress(&cinfo);
        // Must follow the create call, which clears the struct except for a few fields such as
        // err.
        cinfo.progress = &progress;
        try {
            done = decodeOrJump(cinfo, errors, data, size, sink, why, band, cmykRow);
        } catch (...) {
            // The sink's doing: it says why itself.
            if (why.empty()) std::snprintf(errors.message, sizeof errors.message, "out of memory");
        }
    }
    // Reached on success, error and exception alike. It releases libjpeg's memory only; the two
    // buffers came from malloc.
    jpeg_destroy_decompress(&cinfo);
    std::free(band);
    std::free(cmykRow);
    if (!done && errors.message[0] != '\0') {
        // Copying the message may itself run out of memory, and an exception leaving this noexcept
        // function would end the program.
        try {
            why = errors.message;
        } catch (...) {
        }
    }
    return done;
}

}  // namespace olt
