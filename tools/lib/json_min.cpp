/*
 * Parses JSON text into a tree of JsonValue and gives checked access to it. A recursive-descent
 * parser moves one cursor over the text: Value looks at the next character, calls String or
 * Literal, or itself for nested values, and leaves the cursor just behind what it read. Every
 * syntax error ends in an exception with the byte offset. The accessors throw too when a value has
 * another kind, so callers can chain them without testing each step; Find is the one that reports
 * absence by a null pointer.
 */
#include "tools/lib/json_min.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// Holds a reference to the text, which must outlive the parser. The cursor i stays within
// 0..s.size(), and size itself means the end.
struct Parser {
    const std::string& s;
    size_t i = 0;

    [[noreturn]] void Fail(const char* what) const
    {
        throw std::runtime_error(std::string("json: ") + what + " at offset " + std::to_string(i));
    }
    void Space()
    {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\r' || s[i] == '\t'))
            ++i;
    }
    // Moves the cursor only on a match. What follows the word is not examined: in "truex" the x is
    // left for the caller, which rejects it.
    bool Literal(const char* word)
    {
        const size_t n = std::char_traits<char>::length(word);
        if (s.compare(i, n, word) != 0)
            return false;
        i += n;
        return true;
    }
    // Appends one code as one, two or three bytes: 0xE9 becomes C3 A9 and 0x20AC becomes E2 82 AC.
    static void PutUtf8(std::string& out, unsigned c)
    {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    // Expects the cursor on the opening quote and leaves it after the closing one. Bytes other
    // than quote and backslash are copied unchanged, so UTF-8 in the text passes through.
    std::string String()
    {
        if (i >= s.size() || s[i] != '"')
            Fail("string expected");
        ++i;
        std::string out;
        while (true) {
            if (i >= s.size())
                Fail("unterminated string");
            const char c = s[i++];
            if (c == '"')
                return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i >= s.size())
                Fail("unterminated escape");
            const char e = s[i++];
            switch (e) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'u': {
                if (i + 4 > s.size())
                    Fail("short \\u escape");
                PutUtf8(out, unsigned(std::strtoul(s.substr(i, 4).c_str(), nullptr, 16)));
                i += 4;
                break;
            }
            // Covers the escaped quote, backslash and slash, which stand for themselves; an
            // unknown escape also yields its own letter.
            default: out += e; break;
            }
        }
    }
    JsonValue Value(int depth)
    {
        // Limits the recursion, so deeply nested input ends in an error instead of exhausting the
        // stack.
        if (depth > 64)
            Fail("nesting too deep");
        Space();
        if (i >= s.size())
            Fail("value expected");
        JsonValue v;
        const char c = s[i];
        if (c == '{') {
            v.kind = JsonValue::Object;
            ++i;
            Space();
            if (i < s.size() && s[i] == '}') {
                ++i;
                return v;
            }
            while (true) {
                // Also reached after a comma, where String then demands a key, so a comma before
                // the closing brace is an error.
                Space();
                std::string key = String();
                Space();
                if (i >= s.size() || s[i] != ':')
                    Fail("':' expected");
                ++i;
                // A repeated key replaces the earlier value.
                v.members[key] = Value(depth + 1);
                Space();
                if (i < s.size() && s[i] == ',') {
                    ++i;
                    continue;
                }
                if (i < s.size() && s[i] == '}') {
                    ++i;
                    return v;
                }
                Fail("',' or '}' expected");
            }
        }
        if (c == '[') {
            v.kind = JsonValue::Array;
            ++i;
            Space();
            if (i < s.size() && s[i] == ']') {
                ++i;
                return v;
            }
            while (true) {
                // After a comma another value is required: "[1,]" fails here because the bracket
                // is no number.
                v.items.push_back(Value(depth + 1));
                Space();
                if (i < s.size() && s[i] == ',') {
                    ++i;
                    continue;
                }
                if (i < s.size() && s[i] == ']') {
                    ++i;
                    return v;
                }
                Fail("',' or ']' expected");
            }
        }
        if (c == '"') {
            v.kind = JsonValue::String;
            v.text = String();
            return v;
        }
        if (Literal("true")) {
            v.kind = JsonValue::Bool;
            v.boolean = true;
            return v;
        }
        if (Literal("false")) {
            v.kind = JsonValue::Bool;
            return v;
        }
        // Null leaves v just as it was constructed.
        if (Literal("null"))
            return v;
        char* end = nullptr;
        // Anything not recognised above must be a number, and strtod decides how far it reaches;
        // an end equal to the start means that nothing was converted.
        v.number = std::strtod(s.c_str() + i, &end);
        if (end == s.c_str() + i)
            Fail("number expected");
        i = size_t(end - s.c_str());
        v.kind = JsonValue::Number;
        return v;
    }
};

}  // namespace

// Returns null both for a missing member and for a value that is not an object. The pointer refers
// into this value and is valid only as long as the member exists.
const JsonValue* JsonValue::Find(const std::string& name) const
{
    if (kind != Object)
        return nullptr;
    auto it = members.find(name);
    return it == members.end() ? nullptr : &it->second;
}

// For required members: the cases where Find gives null become an exception naming the member.
const JsonValue& JsonValue::operator[](const std::string& name) const
{
    const JsonValue* v = Find(name);
    if (!v)
        throw std::runtime_error("json: member \"" + name + "\" missing");
    return *v;
}

// Does no conversion: a number written as a string throws.
double JsonValue::AsNumber() const
{
    if (kind != Number)
        throw std::runtime_error("json: number expected");
    return number;
}

const std::string& JsonValue::AsString() const
{
    if (kind != String)
        throw std::runtime_error("json: string expected");
    return text;
}

const std::vector<JsonValue>& JsonValue::AsArray() const
{
    if (kind != Array)
        throw std::runtime_error("json: array expected");
    return items;
}

JsonValue ParseJson(const std::string& text)
{
    Parser p{text};
    JsonValue v = p.Value(0);
    p.Space();
    // Only white space may follow the value, so two values in a row are rejected.
    if (p.i != text.size())
        p.Fail("trailing bytes");
    return v;
}

JsonValue ParseJsonFile(const std::string& path)
{
    // Binary mode keeps the line ends as they are, so the offsets in error messages match the
    // bytes of the file.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ParseJson(ss.str());
}
