#pragma once
// JSON text written directly, for big answers: the same bytes as toBody() gives for the
// same values (numbers formatted as nlohmann-json formats them, texts escaped as it
// escapes them), without building a json tree first. Keys are written in the order
// given, so a caller writes an object's keys sorted, as a json object holds them.
#include <string>
#include <string_view>

namespace service {

class JsonText {
  public:
    explicit JsonText(std::string& out) : out_(out) {}

    void beginArray() { open('['); }
    void endArray() { close(']'); }
    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    // An array as a member of an object.
    void beginArray(std::string_view key);

    // Members of an object.
    void text(std::string_view key, std::string_view value);
    // A database text as the answers trim it (the blanks around it removed).
    void trimmed(std::string_view key, std::string_view value);
    void number(std::string_view key, double value);
    void whole(std::string_view key, long long value);

  private:
    void open(char bracket);
    void close(char bracket);
    void key(std::string_view name);
    void quoted(std::string_view value);

    std::string& out_;
    bool first_ = true; // no member or element yet in the innermost object or array
};

} // namespace service
