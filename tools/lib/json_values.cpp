/*
 * Recursive-descent reader that turns JSON text into a tree of JsonValue nodes and reads numbers
 * back out of it. ParseJson runs one Parser over the whole text; Value picks a branch from the
 * first character and calls itself for array items and object fields. The methods share the
 * position and the first error, and a false result passes straight up to ParseJson, which hands
 * over the message. Field and JsonNumber then work on the finished tree.
 */
#include "tools/lib/json_values.h"
#include <cstdlib>

namespace {

// Value may start on white space, while String and Literal must start on the first character of
// their token. On success each leaves pos just past what it read, which lets the callers look for
// a comma or a closing bracket next.
struct Parser {
    const std::string& s;
    size_t pos = 0;
    std::string error;

    void Space()
    {
        while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\n' || s[pos] == '\r' || s[pos] == '\t'))
            ++pos;
    }
    // Returns false so that a caller can report and give up in one statement. The first message is
    // kept, with pos as it stood at that moment.
    bool Fail(const char* what)
    {
        if (error.empty())
            error = std::string(what) + " at byte " + std::to_string(pos);
        return false;
    }
    bool Literal(const char* word)
    {
        const std::string w(word);
        if (s.compare(pos, w.size(), w) != 0)
            return Fail("unknown word");
        // Nothing checks what follows the word: "truex" passes here and is refused by the caller,
        // which finds an x where a separator or the end should be.
        pos += w.size();
        return true;
    }
    bool String(std::string& out)
    {
        ++pos;  // the opening quote
        while (pos < s.size() && s[pos] != '"') {
            char c = s[pos++];
            if (c == '\\') {
                if (pos >= s.size())
                    return Fail("unfinished escape");
                c = s[pos++];
                switch (c) {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'u': {
                    if (pos + 4 > s.size())
                        return Fail("short unicode escape");
                    const unsigned cp = unsigned(std::strtoul(s.substr(pos, 4).c_str(), nullptr, 16));
                    pos += 4;
                    // Code points of the basic plane as UTF-8 (surrogates are kept as they are).
                    if (cp < 0x80) {
                        out += char(cp);
                    } else if (cp < 0x800) {
                        out += char(0xC0 | (cp >> 6));
                        out += char(0x80 | (cp & 0x3F));
                    } else {
                        out += char(0xE0 | (cp >> 12));
                        out += char(0x80 | ((cp >> 6) & 0x3F));
                        out += char(0x80 | (cp & 0x3F));
                    }
                    break;
                }
                // Covers the escaped quote, backslash and slash, which stand for themselves.
                default: out += c; break;
                }
            } else {
                out += c;
            }
        }
        if (pos >= s.size())
            return Fail("unfinished string");
        ++pos;
        return true;
    }
    bool Value(JsonValue& v, int depth)
    {
        // Bounds the recursion, and so the stack. The root has depth 0, so 64 arrays inside one
        // another may still hold a number, at depth 64, but 65 may not.
        if (depth > 64)
            return Fail("nesting too deep");
        Space();
        if (pos >= s.size())
            return Fail("unexpected end");
        const char c = s[pos];
        if (c == '{') {
            v.kind = JsonValue::Object;
            ++pos;
            Space();
            if (pos < s.size() && s[pos] == '}') {
                ++pos;
                return true;
            }
            for (;;) {
                Space();
                if (pos >= s.size() || s[pos] != '"')
                    return Fail("expected a field name");
                std::string name;
                if (!String(name))
                    return false;
                Space();
                if (pos >= s.size() || s[pos] != ':')
                    return Fail("expected ':'");
                ++pos;
                // The field is created in the map first and filled in place, so a failure leaves a
                // partly read tree behind.
                if (!Value(v.fields[name], depth + 1))
                    return false;
                Space();
                if (pos < s.size() && s[pos] == ',') {
                    ++pos;
                    continue;
                }
                if (pos < s.size() && s[pos] == '}') {
                    ++pos;
                    return true;
                }
                return Fail("expected ',' or '}'");
            }
        }
        if (c == '[') {
            v.kind = JsonValue::Array;
            ++pos;
            Space();
            if (pos < s.size() && s[pos] == ']') {
                ++pos;
                return true;
            }
            for (;;) {
                v.items.emplace_back();
                // After a comma a value must follow: "[1,]" fails here, because the bracket starts
                // no value.
                if (!Value(v.items.back(), depth + 1))
                    return false;
                Space();
                if (pos < s.size() && s[pos] == ',') {
                    ++pos;
                    continue;
                }
                if (pos < s.size() && s[pos] == ']') {
                    ++pos;
                    return true;
                }
                return Fail("expected ',' or ']'");
            }
        }
        if (c == '"') {
            v.kind = JsonValue::String;
            return String(v.text);
        }
        if (c == 't' || c == 'f') {
            v.kind = JsonValue::Bool;
            v.boolean = c == 't';
            return Literal(c == 't' ? "true" : "false");
        }
        if (c == 'n') {
            v.kind = JsonValue::Null;
            return Literal("null");
        }
        const char* start = s.c_str() + pos;
        char* end = nullptr;
        v.number = std::strtod(start, &end);
        // strtod leaves end at start when it reads no number, which also catches every stray
        // character that reached this point.
        if (end == start)
            return Fail("unexpected character");
        v.kind = JsonValue::Number;
        // Keeps the spelling beside the value: 1.50 gives number 1.5 and text "1.50".
        v.text.assign(start, size_t(end - start));
        pos += size_t(end - start);
        return true;
    }
};

}  // namespace

const JsonValue* JsonValue::Field(const std::string& name) const
{
    const auto it = fields.find(name);
    return it == fields.end() ? nullptr : &it->second;
}

bool ParseJson(const std::string& text, JsonValue& out, std::string* why)
{
    Parser p{text, 0, {}};
    out = JsonValue{};
    bool ok = p.Value(out, 0);
    if (ok) {
        p.Space();
        // One document must fill the text; only white space may follow it.
        if (p.pos != text.size())
            ok = p.Fail("text after the document");
    }
    if (!ok && why)
        *why = p.error;
    return ok;
}

double JsonNumber(const JsonValue& v, double fallback, bool* ok)
{
    if (v.kind == JsonValue::Null || (v.kind == JsonValue::String && v.text.empty()))
        return fallback;
    if (v.kind == JsonValue::Number)
        return v.number;
    if (v.kind == JsonValue::String) {
        char* end = nullptr;
        const double d = std::strtod(v.text.c_str(), &end);
        // The number must reach the end of the string: "12" gives 12, while "12 km" stops at the
        // space and counts as unreadable.
        if (end && *end == '\0')
            return d;
    }
    // The flag is cleared here and never set, so the caller sets it to true first and can then
    // share it over several calls.
    if (ok)
        *ok = false;
    return fallback;
}
