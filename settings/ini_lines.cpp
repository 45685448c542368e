/*
 * Finds and rewrites plain key=value lines of the general section in a settings file's raw bytes,
 * so that values which are not UTF-8 survive a round trip. FindValue walks the file line by line
 * and gives the value's byte span. RawIniValue copies that span out and WithRawIniValue splices a
 * new value into it, while IsUtf8 decides when the raw bytes are needed.
 */
#include "settings/ini_lines.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rcterm {

namespace {

// Where the value of key's plain line begins and ends in file.
struct ValueSpan {
    std::size_t begin;
    std::size_t end;
};

std::optional<ValueSpan> FindValue(const std::string& file, const std::string& key) {
    bool general = true;  // lines before the first section belong to the general one
    std::size_t start = 0;
    while (start < file.size()) {
        std::size_t end = file.find('\n', start);
        if (end == std::string::npos) {
            end = file.size();
        }
        std::size_t valueEnd = end;
        // A CRLF line end leaves its \r outside the value, so a rewrite keeps it.
        if (valueEnd > start && file[valueEnd - 1] == '\r') {
            --valueEnd;
        }
        const std::string_view line(file.data() + start, valueEnd - start);
        if (line.starts_with('[')) {
            // Any other header, even "[general]", hides the lines under it until "[General]"
            // appears again.
            general = line == "[General]";
        } else if (general && line.size() > key.size() && line.starts_with(key) &&
                   line[key.size()] == '=') {
            // Example: in "a=1\r\n" the key a gives begin 2 and end 3. A line "a = 1" or "ab=1"
            // does not match, and only the first matching line counts.
            return ValueSpan{start + key.size() + 1, valueEnd};
        }
        start = end + 1;
    }
    return std::nullopt;
}

}  // namespace

bool IsUtf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        std::size_t length = 0;
        std::uint32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The lead byte fixes the length; a continuation byte 0x80–0xBF, or a byte 0xF8 or above,
        // fails as a lead.
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<std::uint8_t>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and code points beyond U+10FFFF are not UTF-8 either.
        static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // Example: C0 80 decodes to 0, below the 0x80 minimum for two bytes, so the overlong form
        // fails; ED A0 80 gives 0xD800, a surrogate, and fails too.
        if (code < kSmallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
            return false;
        }
        i += length;
    }
    return true;
}

std::optional<std::string> RawIniValue(const std::string& file, const std::string& key) {
    const std::optional<ValueSpan> span = FindValue(file, key);
    if (!span) {
        return std::nullopt;
    }
    std::string value = file.substr(span->begin, span->end - span->begin);
    if (value.find_first_of("\\\"") != std::string::npos) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> WithRawIniValue(const std::string& file, const std::string& key,
                                           const std::string& value) {
    const std::optional<ValueSpan> span = FindValue(file, key);
    if (!span) {
        return std::nullopt;
    }
    return file.substr(0, span->begin) + value + file.substr(span->end);
}

}  // namespace rcterm
