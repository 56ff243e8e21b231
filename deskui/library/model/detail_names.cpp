/*
 * Breaks a long name into display lines by walking through it in steps of 15 bytes.
 */
#include "deskui/library/model/detail_names.h"

namespace {
constexpr size_t kPieceBytes = 15;
constexpr size_t kMaxPieces = 4;

bool continuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
} // namespace

std::vector<std::string> splitNames(const std::string &name)
{
    std::vector<std::string> lines;
    if (name.empty())
        return lines;
    size_t at = 0;
    while (name.size() - at > kPieceBytes && lines.size() < kMaxPieces) {
        size_t end = at + kPieceBytes;
        // Moves the cut past continuation bytes, so a piece may exceed 15 bytes but ends on a
        // whole character.
        while (end < name.size() && continuationByte(name[end]))
            ++end;
        std::string piece = name.substr(at, end - at);
        // A fourth piece gets no dash: 32 letters give 15 and a dash, 15 and a dash, then 2; of 70
        // letters the last 10 are dropped.
        if (end < name.size() && piece.back() != ' ' && lines.size() + 1 < kMaxPieces)
            piece += '-';
        lines.push_back(std::move(piece));
        at = end;
    }
    if (lines.size() < kMaxPieces && at < name.size())
        lines.push_back(name.substr(at));
    return lines;
}
