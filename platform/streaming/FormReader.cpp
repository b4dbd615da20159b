/*
 * Reads the text form of components into live components. TParser gives one token of lookahead at
 * a time, each with the line it starts on: names, numbers, strings built from quoted parts and #nn
 * codes, and one-character symbols. TReader walks object ... end blocks by recursion. It creates
 * nested objects through their registered classes and applies each property through its setter as
 * it is read. Component references are held as fixups and set only after the last 'end', so a
 * reference may name an object written further down. Errors surface as EFormDescriptionError with
 * a line, and a setter's other exceptions are rethrown as one.
 */
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <strings.h>

#include <vector>

#include "platform/components/Component.h"
#include "platform/streaming/FormDescription.h"

EFormDescriptionError::EFormDescriptionError(int line, const std::string& what)
    : std::runtime_error("form description, line " + std::to_string(line) + ": " + what), line_(line) {}

namespace {

// End is also what Peek keeps returning once the text is used up.
enum class TTok { End, Ident, Number, String, Symbol };

// Line is where the token starts, after blanks and comments; Number is set only for Number tokens,
// and Text is empty for End.
struct TToken {
  TTok Kind = TTok::End;
  std::string Text;  // identifier, string value, symbol character
  int64_t Number = 0;
  int Line = 1;
};

// The constructor reads the first token, so Peek is valid at once; s_ refers to the caller's text,
// which must outlive the parser.
class TParser {
 public:
  explicit TParser(const std::string& text) : s_(text) { Next(); }

  const TToken& Peek() const { return tok_; }
  TToken Take() {
    TToken t = tok_;
    Next();
    return t;
  }
  // Reports the line of the current token, which is already past a token that was taken before the
  // error was found.
  [[noreturn]] void Fail(const std::string& what) const { throw EFormDescriptionError(tok_.Line, what); }
  // Compared without case, so END or Object count as the words the reader asks for.
  bool IsIdent(const char* word) const {
    return tok_.Kind == TTok::Ident && strcasecmp(tok_.Text.c_str(), word) == 0;
  }
  bool IsSymbol(char c) const { return tok_.Kind == TTok::Symbol && tok_.Text[0] == c; }
  void ExpectSymbol(char c) {
    if (!IsSymbol(c)) Fail(std::string("expected '") + c + "'");
    Next();
  }
  std::string ExpectIdent() {
    if (tok_.Kind != TTok::Ident) Fail("expected a name");
    return Take().Text;
  }

 private:
  // Newlines are counted here and only here, so line_ stays right as long as no stretch of blanks
  // is counted twice; a // comment stops before its newline, which the next round counts.
  void SkipBlanks() {
    while (pos_ < s_.size()) {
      char c = s_[pos_];
      if (c == '\n') {
        ++line_;
        ++pos_;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        ++pos_;
      } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/') {
        while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
      } else {
        break;
      }
    }
  }

  // A string is quoted parts and #nn character codes side by side; a '+' at the end of a line joins
  // the next part.
  bool ReadStringPart(std::string& out) {
    if (pos_ >= s_.size()) return false;
    if (s_[pos_] == '\'') {
      ++pos_;
      for (;;) {
        // A quoted part cannot run over a line end; longer text is joined with '+'.
        if (pos_ >= s_.size() || s_[pos_] == '\n') throw EFormDescriptionError(line_, "unterminated string");
        if (s_[pos_] == '\'') {
          // Two quotes in a row stand for one: 'It''s' reads as It's.
          if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '\'') {
            out += '\'';
            pos_ += 2;
            continue;
          }
          ++pos_;
          return true;
        }
        out += s_[pos_++];
      }
    }
    if (s_[pos_] == '#') {
      ++pos_;
      size_t start = pos_;
      while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
      // One to three digits are allowed: #1234 is refused here and #300 below, so each code gives
      // one byte.
      if (start == pos_ || pos_ - start > 3) throw EFormDescriptionError(line_, "bad character code");
      int code = std::atoi(s_.substr(start, pos_ - start).c_str());
      if (code > 255) throw EFormDescriptionError(line_, "character code out of range");
      out += static_cast<char>(code);
      return true;
    }
    return false;
  }

  void Next() {
    SkipBlanks();
    tok_ = TToken{};
    tok_.Line = line_;
    if (pos_ >= s_.size()) return;
    char c = s_[pos_];
    // A name starts with a letter or '_' and may hold dots, so Font.Style is a single token.
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      size_t start = pos_;
      while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_' ||
                                  s_[pos_] == '.'))
        ++pos_;
      tok_.Kind = TTok::Ident;
      tok_.Text = s_.substr(start, pos_ - start);
      return;
    }
    // A '-' or '+' begins a number only when a digit or '$' follows at once; otherwise it is a
    // symbol.
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '$' ||
        ((c == '-' || c == '+') && pos_ + 1 < s_.size() &&
         (std::isdigit(static_cast<unsigned char>(s_[pos_ + 1])) || s_[pos_ + 1] == '$'))) {
      bool negative = c == '-';
      if (c == '-' || c == '+') ++pos_;
      bool hex = s_[pos_] == '$';
      if (hex) ++pos_;
      size_t start = pos_;
      while (pos_ < s_.size() && (hex ? std::isxdigit(static_cast<unsigned char>(s_[pos_]))
                                      : std::isdigit(static_cast<unsigned char>(s_[pos_]))))
        ++pos_;
      // The digit limits keep strtoull from overflowing: 19 decimal digits stay below 2^64, and 16
      // hex digits fill it exactly.
      if (start == pos_ || pos_ - start > (hex ? 16u : 19u)) throw EFormDescriptionError(line_, "bad number");
      uint64_t v = std::strtoull(s_.substr(start, pos_ - start).c_str(), nullptr, hex ? 16 : 10);
      // A decimal number must fit 64 bits with its sign.
      if (!hex && v > (negative ? uint64_t{1} << 63 : uint64_t{INT64_MAX}))
        throw EFormDescriptionError(line_, "number out of range");
      // Colours are written as 32-bit hexadecimal values; $80000005 is a negative TColor.
      uint64_t bits = hex && v <= 0xFFFFFFFFull ? static_cast<uint64_t>(static_cast<int32_t>(static_cast<uint32_t>(v))) : v;
      if (negative) bits = 0 - bits;  // in unsigned arithmetic: -9223372036854775808 has no positive
      tok_.Kind = TTok::Number;
      // Trace: $80000005 fits 32 bits and becomes int32 -2147483643 widened to 64 bits; $100000000
      // stays 4294967296; -9223372036854775808 gives bits 2^63, read here as INT64_MIN.
      tok_.Number = static_cast<int64_t>(bits);
      return;
    }
    // A string token is one or more parts, all appended to Text.
    if (c == '\'' || c == '#') {
      tok_.Kind = TTok::String;
      for (;;) {
        if (!ReadStringPart(tok_.Text)) break;
        // Position and line are saved so that, when no '+' follows, the blanks are left for the
        // next Next to skip and their newlines are not counted twice.
        size_t save = pos_;
        int saveLine = line_;
        SkipBlanks();
        if (pos_ < s_.size() && s_[pos_] == '+') {
          ++pos_;
          SkipBlanks();
          continue;
        }
        // Parts may also follow each other directly ('a'#13#10'b').
        pos_ = save;
        line_ = saveLine;
        if (pos_ < s_.size() && (s_[pos_] == '\'' || s_[pos_] == '#')) continue;
        break;
      }
      return;
    }
    // Any other character, such as '=', ':', '[', ']' or ',', becomes a one-character symbol.
    tok_.Kind = TTok::Symbol;
    tok_.Text = std::string(1, c);
    ++pos_;
  }

  const std::string& s_;
  size_t pos_ = 0;
  int line_ = 1;
  TToken tok_;
};

// A component-reference property waiting for Finish; Line is where it was written, for its error.
struct TFixup {
  TComponent* Component;
  const TPropInfo* Prop;
  TValue Value;
  int Line;
};

// Reads one description by recursive descent. root_ owns the nested objects and has its published
// fields bound to them, and depth_ bounds the nesting.
class TReader {
 public:
  TReader(const std::string& text, bool bindEvents) : p_(text), bindEvents_(bindEvents) {}

  // The root is not created. The outer object's class must name root's own class, compared without
  // case, and its properties and nested objects are applied to root.
  void ReadRoot(TComponent& root) {
    root_ = &root;
    ExpectObjectHeader();
    // The line is taken before the name, so errors about the header point at it.
    int line = p_.Peek().Line;
    std::string name = p_.ExpectIdent();
    p_.ExpectSymbol(':');
    std::string cls = p_.ExpectIdent();
    if (!IsComponentName(name)) throw EFormDescriptionError(line, "bad component name " + name);
    if (strcasecmp(cls.c_str(), root.ClassName().c_str()) != 0)
      throw EFormDescriptionError(line, "the description is of class " + cls + ", not " + root.ClassName());
    root.SetName(name);
    ReadBody(root);
    Finish();
  }

  // With an owner, nested objects are owned by and bound to it. Without one, ReadObject makes the
  // new component root_, so its nested objects belong to it.
  TComponent* ReadNew(TComponent* owner, TComponent* parent) {
    root_ = owner;
    ExpectObjectHeader();
    TComponent* c = ReadObject(owner, parent);
    try {
      Finish();
    } catch (...) {
      // A component whose owner does not free it is freed here, as ReadObject does.
      if (!owner) delete c;
      throw;
    }
    return c;
  }

 private:
  void ExpectObjectHeader() {
    if (!p_.IsIdent("object")) p_.Fail("expected 'object'");
    p_.Take();
  }

  // Text left after the outer 'end' is refused before any fixup runs. Fixups are then set in
  // reading order, and a setter's error is reported at its property's line.
  void Finish() {
    if (p_.Peek().Kind != TTok::End) p_.Fail("text after the last 'end'");
    for (auto& f : fixups_) {
      try {
        f.Prop->Set(*f.Component, f.Value);
      } catch (const EFormDescriptionError&) {
        throw;
      } catch (const std::exception& e) {
        throw EFormDescriptionError(f.Line, e.what());
      }
    }
  }

  // After "object": Name: TClass, then the body.
  TComponent* ReadObject(TComponent* owner, TComponent* parent) {
    int line = p_.Peek().Line;
    std::string name = p_.ExpectIdent();
    p_.ExpectSymbol(':');
    std::string cls = p_.ExpectIdent();
    if (!IsComponentName(name)) throw EFormDescriptionError(line, "bad component name " + name);
    const TClassInfo* info = FindClass(cls);
    // A registered class without a Create function cannot be read either.
    if (!info || !info->Create) throw EFormDescriptionError(line, "unknown class " + cls);
    TComponent* c = info->Create(owner);
    // Objects inside a new top-level component belong to it.
    if (!root_) root_ = c;
    try {
      c->SetName(name);
      c->SetParentComponent(parent);
      // Only objects owned by root_ are bound to its fields; in ReadRoot that is every nested
      // object, since ReadBody passes root_ as owner.
      if (owner && owner == root_) owner->BindField(name, c);
      ReadBody(*c);
    } catch (...) {
      // A component whose owner does not free it is freed here.
      if (!owner) delete c;
      throw;
    }
    return c;
  }

  // Reads properties and nested objects until this object's 'end'; running out of tokens first is
  // an error.
  void ReadBody(TComponent& c) {
    for (;;) {
      if (p_.Peek().Kind == TTok::End) p_.Fail("missing 'end'");
      if (p_.IsIdent("end")) {
        p_.Take();
        return;
      }
      if (p_.IsIdent("object")) {
        // The depth is checked before the nested object is read, so at most kMaxDepth levels lie
        // below the outermost object.
        if (++depth_ > kMaxDepth) p_.Fail("objects nested more than " + std::to_string(kMaxDepth) + " deep");
        p_.Take();
        // Nested objects are always owned by root_, whatever object encloses them; c only becomes
        // their parent.
        ReadObject(root_, &c);
        --depth_;
        continue;
      }
      ReadProperty(c);
    }
  }

  // The value is read and checked even for an event that is then dropped, so a layout read without
  // events still fails on bad text.
  void ReadProperty(TComponent& c) {
    int line = p_.Peek().Line;
    std::string name = p_.ExpectIdent();
    p_.ExpectSymbol('=');
    const TPropInfo* prop = c.ClassInfo().Props.Find(name);
    if (!prop) throw EFormDescriptionError(line, c.ClassName() + " has no property " + name);
    TValue v = ReadValue(*prop, line);
    if (prop->Type == TPropType::Event && !bindEvents_) return;
    // Component references wait for Finish, when every object of the text exists.
    if (prop->Type == TPropType::Component) {
      fixups_.push_back({&c, prop, v, line});
      return;
    }
    try {
      prop->Set(c, v);
    } catch (const EFormDescriptionError&) {
      throw;
    } catch (const std::exception& e) {
      throw EFormDescriptionError(line, e.what());
    }
  }

  // Searches the map in order and compares without case; the first matching name wins, and a null
  // map finds nothing.
  static bool LookUp(const TIdentMap* idents, const std::string& word, int64_t& out) {
    if (!idents) return false;
    for (const auto& [name, value] : *idents)
      if (strcasecmp(name.c_str(), word.c_str()) == 0) {
        out = value;
        return true;
      }
    return false;
  }

  // An enumeration value's ordinal is its position in EnumNames.
  static int EnumIndex(const TPropInfo& prop, const std::string& word) {
    for (size_t i = 0; i < prop.EnumNames.size(); ++i)
      if (strcasecmp(prop.EnumNames[i].c_str(), word.c_str()) == 0) return static_cast<int>(i);
    return -1;
  }

  // t refers to the parser's current token and is valid only until the next Take.
  TValue ReadValue(const TPropInfo& prop, int line) {
    TValue v;
    const TToken& t = p_.Peek();
    auto fail = [&](const std::string& what) { throw EFormDescriptionError(line, prop.Name + ": " + what); };
    switch (prop.Type) {
      case TPropType::Integer:
      case TPropType::Color:
        if (t.Kind == TTok::Number) {
          v.Ord = p_.Take().Number;
        } else if (t.Kind == TTok::Ident) {
          // Colours use the shared colour names; an integer property uses its own map, and one
          // without a map accepts only numbers.
          const TIdentMap* idents = prop.Type == TPropType::Color ? &ColorIdents() : prop.Idents;
          if (!LookUp(idents, t.Text, v.Ord)) fail("unknown value " + t.Text);
          p_.Take();
        } else {
          fail("expected a number");
        }
        // Both kinds must fit 32 bits: $80000005 passes as -2147483643, and $100000000 fails.
        if (prop.Type == TPropType::Color || prop.Type == TPropType::Integer) {
          if (v.Ord < INT32_MIN || v.Ord > INT32_MAX) fail("number out of range");
        }
        break;
      // True and False are matched without case; anything else fails before a token is taken.
      case TPropType::Boolean:
        if (p_.IsIdent("True"))
          v.Ord = 1;
        else if (p_.IsIdent("False"))
          v.Ord = 0;
        else
          fail("expected True or False");
        p_.Take();
        break;
      case TPropType::String:
        if (t.Kind != TTok::String) fail("expected a quoted string");
        v.Str = p_.Take().Text;
        break;
      case TPropType::Enum: {
        // A value without a name is written as its number (the platform's enumerations are one
        // byte wide); a value with a name only by its name, as the writer writes it.
        if (t.Kind == TTok::Number) {
          v.Ord = p_.Take().Number;
          // With three names, 2 is refused because it has a name, 7 is read as ordinal 7, and 256
          // is out of range.
          if (v.Ord < 0 || v.Ord > kMaxEnumOrdinal) fail("number out of range");
          if (static_cast<size_t>(v.Ord) < prop.EnumNames.size())
            fail("the value is named " + prop.EnumNames[static_cast<size_t>(v.Ord)]);
          break;
        }
        if (t.Kind != TTok::Ident) fail("expected a name");
        int i = EnumIndex(prop, t.Text);
        if (i < 0) fail("unknown value " + t.Text);
        v.Ord = i;
        p_.Take();
        break;
      }
      // A bracketed list of element names: [] gives 0, and a repeated element sets the same bit
      // again. The index limit keeps each bit below the sign bit.
      case TPropType::Set: {
        p_.ExpectSymbol('[');
        while (!p_.IsSymbol(']')) {
          const TToken& e = p_.Peek();
          if (e.Kind != TTok::Ident) fail("expected a set element");
          int i = EnumIndex(prop, e.Text);
          if (i < 0 || i >= 63) fail("unknown set element " + e.Text);
          v.Ord |= int64_t{1} << i;
          p_.Take();
          if (p_.IsSymbol(',')) p_.Take();
          else if (!p_.IsSymbol(']')) fail("expected ',' or ']'");
        }
        p_.Take();
        break;
      }
      // Only the name is kept here; it is handed to the property's setter, at once for an event
      // and in Finish for a component.
      case TPropType::Event:
      case TPropType::Component:
        if (t.Kind != TTok::Ident) fail("expected a name");
        v.Str = p_.Take().Text;
        break;
    }
    return v;
  }

  // The highest ordinal an unnamed enumeration value may be written as.
  static constexpr int64_t kMaxEnumOrdinal = 255;
  // Objects inside objects: far more than any window needs, few enough that reading, painting
  // and freeing them (each of which goes down the tree by recursion) stay well within the stack.
  static constexpr int kMaxDepth = 64;

  TParser p_;
  int depth_ = 0;  // objects open inside the outermost one
  bool bindEvents_;
  // Set by ReadRoot or ReadNew, or by the first ReadObject when there is no owner.
  TComponent* root_ = nullptr;
  std::vector<TFixup> fixups_;
};

}  // namespace

// Each call uses a fresh reader, so no fixups or depth carry over from one description to another.
void ReadComponent(const std::string& text, TComponent& root, bool bindEvents) {
  TReader(text, bindEvents).ReadRoot(root);
}

TComponent* ReadNewComponent(const std::string& text, TComponent* owner, TComponent* parent, bool bindEvents) {
  return TReader(text, bindEvents).ReadNew(owner, parent);
}
