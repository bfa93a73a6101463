// A small reader of JSON text for the catalogue builders: objects, arrays, strings,
// numbers, true, false and null. Builders fail loudly on text it refuses.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

struct JsonValue {
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    bool boolean = false;
    double number = 0.0;
    std::string text;                        // strings, and numbers as written
    std::vector<JsonValue> items;            // arrays
    std::map<std::string, JsonValue> fields; // objects

    bool IsNull() const { return kind == Null; }
    const JsonValue* Field(const std::string& name) const;
};

// Parses a whole document; false with the reason and the byte offset in *why.
bool ParseJson(const std::string& text, JsonValue& out, std::string* why);

// A number from a value that holds a number or a string of one; fallback for null
// or an empty string. *ok is cleared when the value holds anything else.
double JsonNumber(const JsonValue& v, double fallback, bool* ok = nullptr);
