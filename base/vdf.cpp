/*
 * Parses quoted key-value text into a tree of VdfNode in a single pass, without backing up.
 * ParseVdf gives the text to a Reader, whose Pairs calls itself for each nested block while Quoted
 * decodes keys and values. All of them share the position at_, and the first failure writes its
 * reason and byte position into `why` and ends the parse.
 */
#include "base/vdf.h"

namespace base {

namespace {

// Folds only A to Z, whatever the locale; bytes beyond ASCII must match exactly.
bool SameAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool Parse(VdfNode& root, std::string& why) {
    if (text_.size() > kVdfMaxText)
      return Fail(why, "larger than " + std::to_string(kVdfMaxText) + " bytes");
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") at_ = 3;
    root.isBlock = true;
    if (!Pairs(root, 0, why)) return false;
    // At depth 0 Pairs stops at a closing brace without stepping past it, so text left over here
    // means a stray brace.
    if (at_ < text_.size()) return Fail(why, "a closing brace with no block open");
    return true;
  }

 private:
  bool Fail(std::string& why, const std::string& what) {
    why = what + " (at byte " + std::to_string(at_) + ")";
    return false;
  }

  // Blanks and comments; true when something is left to read.
  bool SkipBlanks() {
    while (at_ < text_.size()) {
      char c = text_[at_];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        ++at_;
      } else if (c == '/' && at_ + 1 < text_.size() && text_[at_ + 1] == '/') {
        while (at_ < text_.size() && text_[at_] != '\n') ++at_;
      } else {
        return true;
      }
    }
    return false;
  }

  bool Quoted(std::string& out, std::string& why) {
    // Callers have just had true from SkipBlanks, so at_ is inside the text.
    if (text_[at_] != '"') return Fail(why, "not a quoted string");
    ++at_;
    while (at_ < text_.size()) {
      char c = text_[at_++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
        return Fail(why, "a control character in a string");
      if (c == '\\') {
        // A backslash as the very last byte ends up as a missing closing quote.
        if (at_ >= text_.size()) break;
        char e = text_[at_++];
        switch (e) {
          case '\\':
            c = '\\';
            break;
          case '"':
            c = '"';
            break;
          case 'n':
            c = '\n';
            break;
          case 't':
            c = '\t';
            break;
          default:
            return Fail(why, "an unknown escape");
        }
      }
      // Counts decoded bytes, so an escape such as \n counts once; exactly kVdfMaxString bytes
      // still pass.
      if (out.size() >= kVdfMaxString)
        return Fail(why, "a string longer than " + std::to_string(kVdfMaxString) + " bytes");
      out += c;
    }
    return Fail(why, "a string without its closing quote");
  }

  // The pairs of a block up to its closing brace (or the end, at depth 0).
  bool Pairs(VdfNode& block, std::size_t depth, std::string& why) {
    while (SkipBlanks()) {
      if (text_[at_] == '}') {
        if (depth == 0) return true;  // the caller reports it
        ++at_;
        return true;
      }
      // Counted over all depths together, so nesting does not get round the limit.
      if (++nodes_ > kVdfMaxNodes)
        return Fail(why, "more than " + std::to_string(kVdfMaxNodes) + " keys");
      VdfNode node;
      if (!Quoted(node.key, why)) return false;
      if (!SkipBlanks()) return Fail(why, "a key without its value");
      if (text_[at_] == '{') {
        // Bounds the recursion, and with it the stack: with a limit of 16, fifteen nested blocks
        // pass and the sixteenth is refused.
        if (depth + 1 >= kVdfMaxDepth)
          return Fail(why, "blocks nested deeper than " + std::to_string(kVdfMaxDepth));
        ++at_;
        node.isBlock = true;
        if (!Pairs(node, depth + 1, why)) return false;
      } else if (!Quoted(node.value, why)) {
        return false;
      }
      // Added only once complete, with its own children already inside.
      block.children.push_back(std::move(node));
    }
    if (depth > 0) return Fail(why, "a block without its closing brace");
    return true;
  }

  // Only a view: the caller's text must stay alive during the parse.
  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t nodes_ = 0;
};

}  // namespace

const VdfNode* VdfNode::Child(std::string_view name) const {
  // With a repeated key the earliest in the file wins.
  for (const VdfNode& child : children)
    if (SameAscii(child.key, name)) return &child;
  return nullptr;
}

std::optional<VdfNode> ParseVdf(std::string_view text, std::string& why) {
  VdfNode root;
  if (!Reader(text).Parse(root, why)) return std::nullopt;
  return root;
}

}  // namespace base
