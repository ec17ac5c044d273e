// JPEG reader: libjpeg decodes, this file owns the buffers and turns the rows bottom first.
//
// A fatal library error jumps back to DecodeFile through the error manager (setjmp/longjmp),
// so no C++ object with a destructor may live in the frames that the jump crosses: what the
// decode acquires sits in the image record (pixels) or the library's pools (everything else).
// The file and the record are owned by ReadJpeg, which releases them on either outcome.
#include "assets/JpegReader.h"

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <jpeglib.h>
#include <jerror.h>

#include "assets/LoadBudget.h"
#include "assets/TextureLoader.h"
#include "platform/RegularFile.h"

namespace {

// The library's standard handler, except that a fatal error returns to the reader with the
// library's message text instead of ending the process.
struct ErrorManager {
    jpeg_error_mgr standard;  // first, so the library's err pointer also points at the whole
    std::jmp_buf returnPoint;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void ReturnToReader(j_common_ptr info) {
    ErrorManager* errors = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->returnPoint, 1);
}

// The work of one decode. A file of several scans is gathered scan by scan, and every scan
// walks all blocks of its components, whether or not it has data: a file of a few KB that
// repeats one empty scan thousands of times keeps the library busy for a minute. The
// library's progress monitor, called before each row of a scan is consumed, counts the
// scans and the blocks they walk, and a scan beyond either limit is refused before it is
// walked. Neither is reached by a real picture: libjpeg's own progressive script has 10 scans
// for a colour picture (6 for grey), and walks each block about 5 times; the largest colour
// picture the load budget admits has under 2 million blocks, so it could be walked 16 times.
// At about 30 ns a block for an arithmetic-coded scan the limit is about a second.
constexpr int MaxScans = 100;
constexpr std::uint64_t MaxScanBlocks = std::uint64_t{1} << 25;

struct WorkMonitor {
    jpeg_progress_mgr progress;  // first, so the library's progress pointer points at the whole
    int countedScans;
    std::uint64_t blocks;
};

// The blocks one scan walks: each of its components' blocks once (a single component is
// walked block by block, an interleaved scan MCU by MCU).
std::uint64_t ScanBlocks(const jpeg_decompress_struct& record) {
    if (record.comps_in_scan == 1) {
        const jpeg_component_info& component = *record.cur_comp_info[0];
        return std::uint64_t{component.width_in_blocks} * component.height_in_blocks;
    }
    return std::uint64_t{record.MCUs_per_row} * record.MCU_rows_in_scan *
           static_cast<std::uint64_t>(record.blocks_in_MCU);
}

void CountScanWork(j_common_ptr info) {
    auto& record = *reinterpret_cast<jpeg_decompress_struct*>(info);
    auto& monitor = *reinterpret_cast<WorkMonitor*>(record.progress);
    if (record.input_scan_number <= monitor.countedScans) return;
    monitor.countedScans = record.input_scan_number;
    monitor.blocks += ScanBlocks(record);
    if (record.input_scan_number > MaxScans || monitor.blocks > MaxScanBlocks)
        ERREXIT1(&record, JERR_BAD_SCAN_SCRIPT, record.input_scan_number);
}

// What the library allocates for the whole image once decompression starts: a file of
// several scans (progressive, or components in scans of their own) is gathered into
// coefficient buffers of 64 two-byte coefficients per block of every component, in whole
// MCUs. A file of one scan needs only a row of MCUs, which is not counted.
std::uint64_t WholeImageBytes(jpeg_decompress_struct& record) {
    if (!jpeg_has_multiple_scans(&record)) return 0;
    std::uint64_t bytes = 0;
    for (int i = 0; i < record.num_components; ++i) {
        const jpeg_component_info& component = record.comp_info[i];
        const auto whole = [](std::uint64_t blocks, std::uint64_t perMcu) {
            return perMcu > 1 ? (blocks + perMcu - 1) / perMcu * perMcu : blocks;
        };
        bytes += whole(component.width_in_blocks, component.h_samp_factor) *
                 whole(component.height_in_blocks, component.v_samp_factor) * DCTSIZE2 *
                 sizeof(JCOEF);
    }
    return bytes;
}

// Fills image from a record that has a data source attached, top row first. The pixel buffer
// is stored in the image as soon as it exists and the row pointers come from the library's
// image pool, so after a fatal error only image.pixels is left for the caller to free.
void DecodeJpeg(jpeg_decompress_struct& record, JpegImage& image, std::int32_t maxTextureSide) {
    jpeg_read_header(&record, TRUE);
    // A few hundred bytes of header may declare 65500 x 65500 pixels; a load beyond the
    // budget is refused like a failed allocation instead of being decoded from missing data.
    jpeg_calc_output_dimensions(&record);
    if (TextureLoadBytes(WholeImageBytes(record), record.output_width, record.output_height,
                         static_cast<std::uint64_t>(record.output_components),
                         maxTextureSide) > LoadBytesLeft())
        ERREXIT1(&record, JERR_OUT_OF_MEMORY, 0);
    jpeg_start_decompress(&record);

    image.rowBytes = record.output_components * static_cast<std::int32_t>(record.output_width);
    image.width = static_cast<std::int32_t>(record.output_width);
    image.height = static_cast<std::int32_t>(record.output_height);

    const std::size_t rowBytes = static_cast<std::size_t>(image.rowBytes);
    const std::size_t height = record.output_height;
    image.pixels = static_cast<std::uint8_t*>(std::malloc(rowBytes * height));
    if (!image.pixels) ERREXIT1(&record, JERR_OUT_OF_MEMORY, 0);
    JSAMPARRAY rows = static_cast<JSAMPARRAY>((*record.mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(&record), JPOOL_IMAGE, height * sizeof(JSAMPROW)));
    for (std::size_t i = 0; i < height; ++i) rows[i] = image.pixels + i * rowBytes;

    JDIMENSION rowsDone = 0;
    while (record.output_scanline < record.output_height) {
        const JDIMENSION lines = jpeg_read_scanlines(&record, rows + rowsDone,
                                                     record.output_height - rowsDone);
        // The stdio source never suspends; should no line come, finishing reports the
        // missing rows as an error.
        if (lines == 0) break;
        rowsDone += lines;
    }
    jpeg_finish_decompress(&record);
}

// Runs the library over the open file into image; false after a fatal error, whose text is
// then in errors.message. The decompression object is destroyed either way. Only the record,
// which lives in memory, is touched after the jump back.
bool DecodeFile(std::FILE* file, JpegImage& image, ErrorManager& errors, WorkMonitor& work,
                std::int32_t maxTextureSide) {
    jpeg_decompress_struct record{};
    record.err = jpeg_std_error(&errors.standard);
    errors.standard.error_exit = ReturnToReader;
    if (setjmp(errors.returnPoint)) {
        jpeg_destroy_decompress(&record);
        return false;
    }
    jpeg_create_decompress(&record);  // clears the record but for its error handler
    work.progress.progress_monitor = CountScanWork;
    record.progress = &work.progress;
    jpeg_stdio_src(&record, file);
    DecodeJpeg(record, image, maxTextureSide);
    jpeg_destroy_decompress(&record);
    return true;
}

// What the Slovak texts say for a JPEG file that cannot be opened.
constexpr const char* OpenFailureText = "Unable to load JPG File!";

// The library's message is the reason in both languages; in English it is said what it is.
LoadReason DecodeFailureReason(const ErrorManager& errors) {
    const std::string library = errors.message;
    if (errors.standard.msg_code == JERR_OUT_OF_MEMORY)
        return {"the picture needs more memory than loading may take (the JPEG library says: " +
                    library + ").",
                library};
    return {"it cannot be decoded as a JPEG picture (the JPEG library says: " + library + ").",
            library};
}

void ReverseRows(JpegImage& image) {
    const std::size_t rowBytes = static_cast<std::size_t>(image.rowBytes);
    std::uint8_t* top = image.pixels;
    std::uint8_t* bottom = image.pixels + (static_cast<std::size_t>(image.height) - 1) * rowBytes;
    for (; top < bottom; top += rowBytes, bottom -= rowBytes)
        std::swap_ranges(top, top + rowBytes, bottom);
}

}  // namespace

JpegImage* ReadJpeg(const char* path, std::int32_t maxTextureSide, LoadReason* why) {
    const LoadScope scope;
    const platform::OpenedFile opened = platform::OpenRegularFile(path, true);
    std::FILE* file = opened.file;
    if (!file) {
        GiveReason(why, OpenFailureReason(opened, OpenFailureText));
        return nullptr;
    }
    JpegImage* image = static_cast<JpegImage*>(std::calloc(1, sizeof(JpegImage)));
    if (!image) {
        std::fclose(file);
        GiveReason(why, {"there is not enough memory to read the picture.", ""});
        return nullptr;
    }

    ErrorManager errors{};
    WorkMonitor work{};
    const bool decoded = DecodeFile(file, *image, errors, work, maxTextureSide);
    std::fclose(file);
    if (!decoded) {
        std::free(image->pixels);
        std::free(image);
        GiveReason(why, DecodeFailureReason(errors));
        return nullptr;
    }
    ReverseRows(*image);
    return image;
}
