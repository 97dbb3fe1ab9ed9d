/*
 * Decodes a JPEG row by row with libjpeg, which draws its input from a ByteSource through the
 * callbacks here. start() installs them, reads the header, checks the size, picks the output
 * colours and starts decompression; after that decodeRow() fetches one scanline per call. A fatal
 * error or a damaging warning stores its message in errors_ and jumps back into guarded(), which
 * turns it into a false return. libjpeg calls that can fail therefore have to run inside
 * guarded().
 */
#include "host/image/jpeg_reader.hpp"

#include <cstdio>  // jpeglib.h needs FILE
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>
#include <cstring>
#include <vector>

#include "host/image/image_limits.hpp"

namespace image {

namespace {

// CMYK as the decoder gives it, over white paper, as RGB. Adobe's files store every sample
// inverted (255 = no ink); others store ink amounts.
inline std::uint8_t fromCmyk(unsigned colour, unsigned black, bool inverted) {
    if (!inverted) {
        colour = 255u - colour;
        black = 255u - black;
    }
    // Light left by the colour times light left by black, rounded to nearest. Inverted samples 200
    // and 128 give (25600 + 127) / 255 = 100; the same inks stored as amounts, 55 and 127, become
    // 200 and 128 above and give the same.
    return static_cast<std::uint8_t>((colour * black + 127u) / 255u);
}

// libjpeg's error manager, extended with the jump back into the reader and the message.
struct ErrorManager {
    // Must stay the first member: libjpeg hands the callbacks a pointer to it, which they cast
    // back to ErrorManager.
    jpeg_error_mgr base;
    std::jmp_buf jump;
    std::string message;
};

// Warnings that mean the picture would come out damaged: a fault like any other.
bool damagesPicture(int code) {
    return code == JWRN_HIT_MARKER || code == JWRN_HUFF_BAD_CODE || code == JWRN_ARITH_BAD_CODE ||
           code == JWRN_JPEG_EOF || code == JWRN_MUST_RESYNC;
}

class JpegReader : public RowReader {
  public:
    explicit JpegReader(ByteSource& source) : source_(source) {}
    ~JpegReader() override {
        // created_ is set only after jpeg_create_decompress has returned, so a decoder that was
        // not set up is not destroyed.
        if (created_) jpeg_destroy_decompress(&decoder_);
    }
    // decoder_ keeps pointers to this object and to its errors_ and input_, so a copy would point
    // into the original.
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;

    bool start(std::string* error);

  protected:
    bool decodeRow(std::span<std::uint8_t> row) override;

  private:
    // Runs libjpeg calls; a fatal error inside them lands back here. `body` must hold
    // nothing that needs destroying, as the jump skips it.
    template <class Body>
    bool guarded(Body&& body) {
        // setjmp returns 0 when the jump is armed and non-zero when a longjmp lands here. The jump
        // target is valid only while this call is running, and each call arms it anew.
        if (setjmp(errors_.jump)) return false;
        body();
        return true;
    }
    static void onError(j_common_ptr decoder);
    static void onMessage(j_common_ptr decoder, int level);
    // Nothing to prepare: input_ starts with no bytes in its buffer, so the first demand for data
    // goes to fillInput().
    static void initSource(j_decompress_ptr) {}
    static boolean fillInput(j_decompress_ptr decoder);
    static void skipInput(j_decompress_ptr decoder, long count);
    static void termSource(j_decompress_ptr) {}

    ByteSource& source_;
    jpeg_decompress_struct decoder_{};
    ErrorManager errors_{};
    jpeg_source_mgr input_{};
    bool created_ = false;
    bool cmyk_ = false;
    bool inverted_ = false;
    // One CMYK row, four bytes a pixel, waiting for conversion to RGB.
    std::vector<std::uint8_t> decoded_;
};

void JpegReader::onError(j_common_ptr decoder) {
    auto* errors = reinterpret_cast<ErrorManager*>(decoder->err);
    // The first message is kept, as it names the fault that came first.
    if (errors->message.empty()) {
        const int code = errors->base.msg_code;
        // Running out of memory is reported as the limit start() sets in max_memory_to_use, not as
        // damage to the file.
        if (code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE) {
            errors->message = "the JPEG needs more than " + std::to_string(kMaxHeldImageBytes) +
                              " bytes to decode";
        } else {
            char text[JMSG_LENGTH_MAX];
            errors->base.format_message(decoder, text);
            // libjpeg's warnings about damaged data start "Corrupt JPEG data: " already.
            static constexpr char kDamaged[] = "Corrupt JPEG data: ";
            // "Corrupt JPEG data: bad Huffman code" only has its first letter lowered, while other
            // texts get "corrupt JPEG: " in front. The - 1 leaves the terminating zero out of the
            // comparison.
            const bool damaged = std::strncmp(text, kDamaged, sizeof kDamaged - 1) == 0;
            errors->message =
                damaged ? std::string("corrupt JPEG data: ") + (text + sizeof kDamaged - 1)
                        : std::string("corrupt JPEG: ") + text;
        }
    }
    // libjpeg requires its error handler not to return, as the decoder cannot continue from the
    // point of the error.
    std::longjmp(errors->jump, 1);
}

void JpegReader::onMessage(j_common_ptr decoder, int level) {
    if (level >= 0) return;  // trace messages
    auto* errors = reinterpret_cast<ErrorManager*>(decoder->err);
    // The warning's code is still in the error manager, so onError() can format it like a fatal
    // error. Other warnings return and decoding goes on.
    if (damagesPicture(errors->base.msg_code)) onError(decoder);
}

// Lends libjpeg the source's buffered bytes without copying them, so nothing else may read from
// the source while libjpeg is still working through the chunk. It either returns TRUE with at
// least one byte or jumps.
boolean JpegReader::fillInput(j_decompress_ptr decoder) {
    auto* reader = static_cast<JpegReader*>(decoder->client_data);
    const std::span<const std::uint8_t> chunk = reader->source_.takeBuffered();
    if (chunk.empty()) {
        ErrorManager& errors = reader->errors_;
        if (errors.message.empty()) {
            errors.message = reader->source_.readError().empty()
                                 ? "the JPEG file is cut short"
                                 : "cannot be read: " + reader->source_.readError();
        }
        std::longjmp(errors.jump, 1);
    }
    reader->input_.next_input_byte = chunk.data();
    reader->input_.bytes_in_buffer = chunk.size();
    return TRUE;
}

void JpegReader::skipInput(j_decompress_ptr decoder, long count) {
    auto* reader = static_cast<JpegReader*>(decoder->client_data);
    jpeg_source_mgr& input = reader->input_;
    // A skip may reach past the buffer: 5000 bytes with 4096 buffered take a step of 4096, a
    // refill, then 904 if the new chunk holds that many. At the end of the input fillInput() jumps
    // out, so the loop cannot spin on an empty buffer.
    while (count > 0) {
        if (input.bytes_in_buffer == 0) fillInput(decoder);
        const std::size_t step =
            std::min<std::size_t>(static_cast<std::size_t>(count), input.bytes_in_buffer);
        input.next_input_byte += step;
        input.bytes_in_buffer -= step;
        count -= static_cast<long>(step);
    }
}

bool JpegReader::start(std::string* error) {
    // The error handlers must be in place before jpeg_create_decompress, which can itself raise an
    // error.
    decoder_.err = jpeg_std_error(&errors_.base);
    errors_.base.error_exit = onError;
    errors_.base.emit_message = onMessage;
    decoder_.client_data = this;
    input_.init_source = initSource;
    input_.fill_input_buffer = fillInput;
    input_.skip_input_data = skipInput;
    input_.resync_to_restart = jpeg_resync_to_restart;
    input_.term_source = termSource;

    const bool headerRead = guarded([&] {
        jpeg_create_decompress(&decoder_);
        created_ = true;
        // Creation clears the decoder apart from err and client_data, and makes the memory
        // manager, so the source and the limit can only be set after it.
        decoder_.src = &input_;
        decoder_.mem->max_memory_to_use = static_cast<long>(kMaxHeldImageBytes);
        jpeg_read_header(&decoder_, TRUE);
    });
    if (!headerRead) {
        *error = errors_.message;
        return false;
    }
    *error = checkImageSize(decoder_.image_width, decoder_.image_height);
    // Sizes are refused before decompression starts, as that is when libjpeg allocates its working
    // buffers.
    if (!error->empty()) return false;

    switch (decoder_.jpeg_color_space) {
        case JCS_GRAYSCALE:
            decoder_.out_color_space = JCS_GRAYSCALE;
            break;
        case JCS_CMYK:
        // libjpeg converts YCCK to CMYK but not on to RGB, so decodeRow() does the last step. An
        // Adobe marker is taken to mean inverted samples.
        case JCS_YCCK:
            decoder_.out_color_space = JCS_CMYK;
            cmyk_ = true;
            inverted_ = decoder_.saw_Adobe_marker;
            break;
        default:
            decoder_.out_color_space = JCS_RGB;
            break;
    }
    // For a progressive file libjpeg reads all the scans in this call, so damage or a lack of
    // memory can show up before the first row.
    if (!guarded([&] { jpeg_start_decompress(&decoder_); })) {
        *error = errors_.message;
        return false;
    }
    header_.width = decoder_.output_width;
    header_.height = decoder_.output_height;
    header_.kind = decoder_.out_color_space == JCS_GRAYSCALE ? PixelKind::grey : PixelKind::rgb;
    // Unit 1 is dots per inch and unit 2 dots per centimetre: 118 becomes 118 * 2.54 = 299.72 dpi.
    // Other units give just an aspect ratio, and the resolution is set to 0.
    if (decoder_.saw_JFIF_marker && decoder_.X_density != 0 && decoder_.Y_density != 0) {
        const double perInch = decoder_.density_unit == 1   ? 1.0
                               : decoder_.density_unit == 2 ? 2.54
                                                            : 0.0;
        header_.dpiX = decoder_.X_density * perInch;
        header_.dpiY = decoder_.Y_density * perInch;
    }
    decoded_.resize(std::size_t{header_.width} * decoder_.output_components);
    return true;
}

bool JpegReader::decodeRow(std::span<std::uint8_t> row) {
    // Grey and RGB rows are decoded straight into the caller's row; CMYK needs four bytes a pixel
    // where the row has three, so it goes through decoded_.
    JSAMPROW target = cmyk_ ? decoded_.data() : row.data();
    if (!guarded([&] { jpeg_read_scanlines(&decoder_, &target, 1); })) {
        return fail(errors_.message);
    }
    if (cmyk_) {
        for (std::uint32_t x = 0; x < header_.width; ++x) {
            const std::uint8_t* pixel = &decoded_[4 * x];
            for (unsigned c = 0; c < 3; ++c)
                row[3 * x + c] = fromCmyk(pixel[c], pixel[3], inverted_);
        }
    }
    return true;
}

}  // namespace

std::unique_ptr<RowReader> openJpeg(ByteSource& source, std::string* error) {
    // The reader is on the heap before start() runs, so the pointers to it that start() stores
    // stay valid when ownership passes to the caller.
    auto reader = std::make_unique<JpegReader>(source);
    if (!reader->start(error)) return nullptr;
    return reader;
}

}  // namespace image
