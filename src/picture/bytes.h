// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace picture::detail {

static_assert(std::endian::native == std::endian::little,
              "metafile fields are read in place as little-endian values");

// A span of bytes from a file, read with checked offsets: every read outside it gives 0 and
// every check is free of overflow, so a count read from the file can be tested as it is.
class Bytes {
public:
    Bytes() = default;
    Bytes(const char* data, std::size_t size) : data_(data), size_(size) {}

    const char* data() const { return data_; }
    std::size_t size() const { return size_; }

    // Whether `count` items of `itemSize` bytes starting at `offset` lie inside.
    bool has(std::uint64_t offset, std::uint64_t count, std::uint64_t itemSize = 1) const {
        if (offset > size_)
            return false;
        const std::uint64_t left = size_ - offset;
        return itemSize == 0 || count <= left / itemSize;
    }

    // The bytes from `offset` on, `count` long; empty when they are not all inside.
    Bytes sub(std::uint64_t offset, std::uint64_t count) const {
        if (!has(offset, count))
            return {};
        return {data_ + offset, std::size_t(count)};
    }

    // A value or one of the record structs of libUEMF's headers; the part of it past the end
    // reads as zero (those structs end in a one-element array that a record may not have).
    template <class T> T get(std::uint64_t offset = 0) const {
        T value{};
        if (offset < size_) {
            const std::size_t n = std::min<std::uint64_t>(sizeof(T), size_ - offset);
            std::memcpy(static_cast<void*>(&value), data_ + offset, n);
        }
        return value;
    }
    std::uint8_t u8(std::uint64_t offset) const { return get<std::uint8_t>(offset); }
    std::uint16_t u16(std::uint64_t offset) const { return get<std::uint16_t>(offset); }
    std::int16_t s16(std::uint64_t offset) const { return get<std::int16_t>(offset); }
    std::uint32_t u32(std::uint64_t offset) const { return get<std::uint32_t>(offset); }
    std::int32_t s32(std::uint64_t offset) const { return get<std::int32_t>(offset); }

private:
    const char* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace picture::detail
