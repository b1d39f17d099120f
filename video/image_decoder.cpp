/*
 * Keeps fixed lists of decoder and encoder plug-ins and sends each call to one of them. OpenImage
 * offers memory data or a file to the registered decoders in registration order. The first one
 * whose check answers nonzero becomes current, and a file it accepted stays open in the shared
 * list state. The size queries and DecodeImage then go to that decoder, and DecodeImage or
 * AbandonImage closes the file. EncodeImage picks the first encoder whose tag matches.
 */
#include "video/image_decoder.h"

#include "platform/core/error.h"

namespace {

constexpr int kListRoom = 100;

struct DecoderList {
    const ImageDecoder* decoders[kListRoom];
    int count;
    const ImageDecoder* current;  // the decoder of the last successful recognition
    std::FILE* file;              // opened by a recognition by name, closed by DecodeImage
};

struct EncoderList {
    const ImageEncoder* encoders[kListRoom];
    int count;
};

DecoderList decoderList{};
EncoderList encoderList{};

void CloseOpenFile() {
    if (decoderList.file) std::fclose(decoderList.file);
    decoderList.file = nullptr;
}

}  // namespace

void ResetImageDecoders() {
    CloseOpenFile();
    decoderList.count = 0;
}

void RegisterImageDecoder(const ImageDecoder* decoder) {
    // A full list ignores further plug-ins rather than writing past its end.
    if (decoder && decoderList.count < kListRoom) decoderList.decoders[decoderList.count++] = decoder;
}

std::int32_t OpenImage(std::size_t length, const void* memory) {
    // A file left open by an earlier recognition that was never decoded is closed before a new
    // picture is looked for.
    CloseOpenFile();
    if (!memory) return platform::Fail("IMAGE: no data");
    for (int i = 0; i < decoderList.count; ++i) {
        const ImageDecoder* decoder = decoderList.decoders[i];
        if (std::int32_t answer = decoder->check(nullptr, memory, length)) {
            decoderList.current = decoder;
            return answer;
        }
    }
    return platform::Fail("IMAGE: no decoder recognises the data");
}

std::int32_t OpenImage(const char* fileName) {
    CloseOpenFile();
    if (!fileName) return platform::Fail("IMAGE: no file name");
    std::FILE* file = std::fopen(fileName, "rb");
    if (!file) return platform::Fail("IMAGE: can't open the file");
    for (int i = 0; i < decoderList.count; ++i) {
        const ImageDecoder* decoder = decoderList.decoders[i];
        // Each decoder must see the file from its first byte, because an earlier check has read
        // from it. A failed rewind stops the search, and the file is closed below.
        if (std::fseek(file, 0, SEEK_SET) != 0) break;
        if (std::int32_t answer = decoder->check(file, nullptr, 0)) {
            decoderList.current = decoder;
            decoderList.file = file;
            return answer;
        }
    }
    std::fclose(file);
    return platform::Fail("IMAGE: no decoder recognises the file");
}

// DecodeImage does not clear current, so the size stays readable after decoding.
std::uint32_t DecodedImageWidth() { return decoderList.current ? decoderList.current->width() : 0; }

std::uint32_t DecodedImageHeight() { return decoderList.current ? decoderList.current->height() : 0; }

std::int32_t DecodeImage(void* buffer, std::int32_t pitch, std::int32_t flags) {
    std::int32_t result = 0;
    if (decoderList.current)
        result = decoderList.current->decode(buffer, pitch, flags);
    else
        platform::Fail("IMAGE: no picture is open");
    // The file is closed whether decoding succeeded, failed or found no open picture.
    CloseOpenFile();
    return result;
}

void AbandonImage() { DecodeImage(nullptr, 0, 0); }

void RegisterImageEncoder(const ImageEncoder* encoder) {
    if (encoder && encoderList.count < kListRoom) encoderList.encoders[encoderList.count++] = encoder;
}

std::int32_t EncodeImage(const char* path, const void* pixels, std::uint32_t tag, std::int32_t width,
                         std::int32_t height, std::int32_t pitch, std::int32_t quality) {
    for (int i = 0; i < encoderList.count; ++i) {
        const ImageEncoder* encoder = encoderList.encoders[i];
        // Tags compare as whole 32-bit values, such as ImageTag("JPEG") from the JPEG plug-in.
        if (encoder->tag == tag) return encoder->save(path, pixels, width, height, pitch, quality);
    }
    return platform::Fail("IMAGE: no encoder has that tag");
}
