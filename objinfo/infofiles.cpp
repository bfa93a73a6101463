/*
 * Resolves a virtual path, reads the file in chunks under a size limit and hands the text to the
 * line splitter.
 */
#include "objinfo/infofiles.h"
#include "platform/core_regularfile.h"
#include "document/mediapaths.h"

std::vector<std::string> SplitInfoTextLines(const std::string& text, size_t maxLines)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size() && lines.size() < maxLines) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        size_t stop = end;
        if (stop > start && text[stop - 1] == '\r')
            --stop;
        lines.emplace_back(text, start, stop - start);
        // Steps past the newline, so "a\r\nb\n" gives "a" and "b" without an empty third line.
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> ReadInfoTextFile(const char* virtualPath, size_t maxBytes)
{
    const char* path = ResolveMediaPath(virtualPath);
    if (!path || !*path)
        return {};
    NXRegularInput in(path);
    if (!in)
        return {};
    std::string text;
    char chunk[16384];
    // The gcount test keeps a short last chunk: 20000 bytes arrive as 16384 and then 3616.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        text.append(chunk, size_t(in.gcount()));
        if (text.size() > maxBytes)
            return {};
    }
    return SplitInfoTextLines(text);
}
