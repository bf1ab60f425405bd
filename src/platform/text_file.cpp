// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_file.h"

#include "cp1252.h"
#include "files.h"

#include <QStringDecoder>

namespace platform {

SmallTextFile ReadSmallTextFile(const std::filesystem::path& file, std::size_t limit) {
    SmallTextFile result;
    bool truncated = false;
    // A file with more than `limit` bytes is TooLong and is not decoded; a failed read leaves the
    // default Unreadable with empty text.
    const auto bytes = ReadFilePrefix(file, limit, &truncated);
    if (!bytes)
        return result;
    if (truncated) {
        result.status = SmallTextFile::TooLong;
        return result;
    }
    // A NUL byte marks the bytes as binary: the result stays Unreadable.
    if (bytes->find('\0') != std::string::npos)
        return result;
    result.status = SmallTextFile::Ok;
    result.text = DecodeText(*bytes);
    return result;
}

QString DecodeText(std::string_view bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    // One invalid sequence anywhere sends the whole text to Windows-1252; the two decodings are
    // never mixed.
    if (utf8.hasError())
        return FromCp1252(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace platform
