// A small JSON reader for the builders' sources: objects, arrays, strings (with
// \uXXXX turned into UTF-8), numbers, true/false/null. Throws std::runtime_error
// with the offset on malformed input.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

struct JsonValue {
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<JsonValue> items;
    std::map<std::string, JsonValue> members;

    // The member of that name; throws when this is no object or it is missing.
    const JsonValue& operator[](const std::string& name) const;
    const JsonValue* Find(const std::string& name) const;
    double AsNumber() const;
    const std::string& AsString() const;
    const std::vector<JsonValue>& AsArray() const;
};

JsonValue ParseJson(const std::string& text);
JsonValue ParseJsonFile(const std::string& path);
