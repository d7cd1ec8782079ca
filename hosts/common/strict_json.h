// The one JSON reader for what the simulator reads (session scripts and preference stores), and
// the helpers that put text from those files into messages.
//
// The reader is stricter than JSON parsers usually are: a key given twice in one object, anything
// after the value (a NUL byte included) and nesting deeper than `kMaxJsonDepth` are faults, and
// every fault says where it is (line and column).
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace hs {

struct JsonFault {
  std::string field;   // the repeated key's path ("events[1].at"); empty for a syntax fault
  std::string reason;  // one printable line that ends with or holds the line and column
  size_t line = 0, column = 0;  // from 1; the column counts bytes
};

constexpr size_t kMaxJsonDepth = 512;

// Reads the JSON value that makes up the whole of `text`; nullopt with the fault otherwise.
std::optional<nlohmann::json> ReadStrictJson(std::string_view text, JsonFault* fault);

// Empties `v` from the leaves up, without allocating. nlohmann's destructor allocates a stack as
// long as the container it destroys; when memory has run out that throws from a destructor and
// ends the process, so whoever holds a document read from a file (possibly large) empties it
// this way first. Recursive, for documents of bounded depth such as ReadStrictJson's.
void Dismantle(nlohmann::json& v) noexcept;

// Dismantles a document when it goes out of scope, however the scope is left.
class DismantleOnExit {
 public:
  explicit DismantleOnExit(nlohmann::json& v) : v_(v) {}
  ~DismantleOnExit() { Dismantle(v_); }
  DismantleOnExit(const DismantleOnExit&) = delete;
  DismantleOnExit& operator=(const DismantleOnExit&) = delete;

 private:
  nlohmann::json& v_;
};

// At most this many characters of a text from a file are echoed in a message.
constexpr size_t kEchoLimit = 60;

// `s` as it may be written to a terminal: control characters (C0, DEL, C1), line and paragraph
// separators, bidirectional overrides and bytes that are not UTF-8 are escaped (\n, \u001b,
// \xff), and a text longer than `limit` characters is cut, ending with "...".
std::string Printable(std::string_view s, size_t limit = kEchoLimit);
// The same in double quotes, with `"` and `\` escaped too.
std::string Quoted(std::string_view s, size_t limit = kEchoLimit);

// Field paths for messages: FieldMember("events[0].pose", "right") is "events[0].pose.right";
// a key that is not a plain name (letters, digits, '_', '-') is quoted: events[0].pose."a.b".
std::string FieldMember(const std::string& path, std::string_view key);
std::string FieldElement(const std::string& path, size_t index);

}  // namespace hs
