#pragma once
// The image decoder and encoder lists. Decoders are plug-ins chosen by content: each one's
// check looks at the data and either opens the picture or declines. One picture at a time is
// open, from a successful OpenImage to the DecodeImage that follows it.
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct ImageDecoder {
    // file: an open file at its start, or null; memory: the data, or null; length: for memory
    // data the most bytes the decoder may read. 0: not this format (or damaged); otherwise the
    // picture is open and the result is 1 (no alpha channel) or 2 (alpha channel).
    std::int32_t (*check)(std::FILE* file, const void* memory, std::size_t length);
    // Writes the open picture top row first, rows pitch bytes apart, as blue, green, red (and
    // alpha when check said 2), then closes it. A null buffer closes it without writing.
    // 1 on success, 0 when the data turned out damaged (rows may be partly written).
    std::int32_t (*decode)(void* buffer, std::int32_t pitch, std::int32_t flags);
    std::uint32_t (*width)();
    std::uint32_t (*height)();
};

struct ImageEncoder {
    std::uint32_t tag;  // four ASCII letters, first letter in the low byte
    // pixels: 24-bit blue, green, red rows, bottom row first, pitch bytes apart. 1 or 0.
    std::int32_t (*save)(const char* path, const void* pixels, std::int32_t width, std::int32_t height,
                         std::int32_t pitch, std::int32_t quality);
};

// The tag of four letters as stored in memory: ImageTag("JPEG") == 0x4745504A.
constexpr std::uint32_t ImageTag(const char (&letters)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(letters[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(letters[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(letters[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(letters[3])) << 24;
}

// What CatchSprite passes as the length of memory data it was given no length for.
constexpr std::size_t kUnknownImageLength = 10000000;

void ResetImageDecoders();
void RegisterImageDecoder(const ImageDecoder* decoder);  // no duplicate check; room for 100

// Recognises memory data of at most length bytes; 1 or 2 from the accepting decoder, else 0.
std::int32_t OpenImage(std::size_t length, const void* memory);
// Recognises a file by name; it stays open until DecodeImage.
std::int32_t OpenImage(const char* fileName);
std::uint32_t DecodedImageWidth();  // 0 when nothing was ever recognised
std::uint32_t DecodedImageHeight();
// Decodes the open picture (see ImageDecoder::decode) and closes the file OpenImage opened.
// 1 on success; 0 when no picture is open or the data is damaged.
std::int32_t DecodeImage(void* buffer, std::int32_t pitch, std::int32_t flags);
// Closes the open picture without decoding it.
void AbandonImage();

void RegisterImageEncoder(const ImageEncoder* encoder);  // room for 100
// The first encoder with tag saves; 0 when none has it or the save fails.
std::int32_t EncodeImage(const char* path, const void* pixels, std::uint32_t tag, std::int32_t width,
                         std::int32_t height, std::int32_t pitch, std::int32_t quality);
