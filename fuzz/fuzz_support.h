// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the fuzz targets share: a private folder for the files they hand to the readers.

#include <QByteArray>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace fuzz {

// A folder of this process, made on first use, in memory where the system has one: the readers
// take paths, and each input is written once per run.
inline const std::filesystem::path& WorkFolder() {
    static const std::filesystem::path folder = [] {
        const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/quirlano-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        // Removed at exit, so runs of many hours leave nothing behind.
        static const std::string made = pattern;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(made, ec);
        });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

inline void WriteFile(const std::filesystem::path& file, const uint8_t* data, std::size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    if (!out)
        std::abort();
}

inline std::string_view AsText(const uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The longest one input may take: QUIRLANO_FUZZ_SLOW_MS milliseconds, 2000 when unset (the
// readers run under the sanitizers, several times slower than in the programs).
inline std::chrono::milliseconds SlowInputBound() {
    static const std::chrono::milliseconds bound = [] {
        const char* set = std::getenv("QUIRLANO_FUZZ_SLOW_MS");
        const long ms = set ? std::strtol(set, nullptr, 10) : 0;
        return std::chrono::milliseconds(ms > 0 ? ms : 2000);
    }();
    return bound;
}

// A slow input is a finding, as a crash is: a picture that keeps a window waiting. Held for the
// whole of one input, it aborts when that took longer than SlowInputBound, so libFuzzer keeps
// the input as a crash.
class SlowInputAlarm {
public:
    SlowInputAlarm() = default;
    SlowInputAlarm(const SlowInputAlarm&) = delete;
    SlowInputAlarm& operator=(const SlowInputAlarm&) = delete;
    ~SlowInputAlarm() {
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start_);
        if (took > SlowInputBound()) {
            std::fprintf(stderr, "==slow input== %lld ms, more than %lld ms\n",
                         static_cast<long long>(took.count()),
                         static_cast<long long>(SlowInputBound().count()));
            std::abort();
        }
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

} // namespace fuzz
