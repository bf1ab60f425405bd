// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whole files as bytes, for fixtures.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fakes {

// Writes `bytes` to `file`, making its folders.
inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace fakes
