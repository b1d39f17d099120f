#pragma once
// Turns palette BMPs into 24-bit blue, green, red rows, and 8-bit run-length data into index rows.
// Rows keep the file's order: row r of the file lands at block + r * stride. Every write stays
// inside width x height; pixels the data leaves undefined are not written.
#include <cstddef>
#include <cstdint>

#include "video/bmp_header.h"

// The row length of a 24-bit picture, rounded up to a multiple of 4.
constexpr std::size_t ExpansionStride(std::int32_t width) {
    return static_cast<std::size_t>(width) * 3 + (static_cast<std::size_t>(width) & 3);
}

// 1-bit pictures come out black and white whatever their colour table says; 4- and 8-bit ones
// take each index's table entry (black past the table's end). stride >= width * 3.
void ExpandBitmap(const BmpView& bitmap, std::uint8_t* block, std::size_t stride);

// Decodes 8-bit run-length data into one index byte a pixel. stride >= width.
void UnpackRunLengthIndices(const BmpView& bitmap, std::uint8_t* block, std::size_t stride);
