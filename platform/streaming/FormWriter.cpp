/*
 * Turns a component into the text that the reader reads, and for a root also the components it
 * owns. WriteObject writes the header, then each stored property that differs from its default
 * through FormatValue, then the nested objects two spaces deeper, then 'end'.
 */
#include <cstdio>

#include "platform/components/Component.h"
#include "platform/streaming/FormDescription.h"

namespace {

// Control bytes go outside quotes as #nn, and everything else goes in quoted runs with quotes
// doubled: a, newline, b, quote gives 'a'#10'b'''.
std::string QuoteString(const std::string& s) {
  if (s.empty()) return "''";
  std::string out;
  bool open = false;
  for (unsigned char c : s) {
    if (c < 32) {
      if (open) out += '\'';
      open = false;
      out += '#' + std::to_string(c);
    } else {
      if (!open) out += '\'';
      open = true;
      if (c == '\'') out += '\'';
      out += static_cast<char>(c);
    }
  }
  if (open) out += '\'';
  return out;
}

std::string FormatValue(const TPropInfo& p, const TValue& v) {
  switch (p.Type) {
    case TPropType::Integer:
      if (p.Idents)
        for (const auto& [name, value] : *p.Idents)
          if (value == v.Ord) return name;
      return std::to_string(v.Ord);
    case TPropType::Color: {
      for (const auto& [name, value] : ColorIdents())
        if (value == v.Ord) return name;
      char buf[16];
      // Only the low 32 bits are written: -2147483643 becomes $80000005, which the reader
      // sign-extends back.
      std::snprintf(buf, sizeof buf, "$%08X", static_cast<uint32_t>(v.Ord));
      return buf;
    }
    case TPropType::Boolean: return v.Ord ? "True" : "False";
    case TPropType::String: return QuoteString(v.Str);
    case TPropType::Enum:
      // An ordinal without a name is written as its number, the form the reader accepts for it.
      if (v.Ord >= 0 && static_cast<size_t>(v.Ord) < p.EnumNames.size()) return p.EnumNames[static_cast<size_t>(v.Ord)];
      return std::to_string(v.Ord);
    case TPropType::Set: {
      std::string out = "[";
      for (size_t i = 0; i < p.EnumNames.size(); ++i) {
        if (!(v.Ord & (int64_t{1} << i))) continue;
        if (out.size() > 1) out += ", ";
        out += p.EnumNames[i];
      }
      return out + "]";
    }
    case TPropType::Event:
    case TPropType::Component: return v.Str;
  }
  return {};
}

void WriteObject(TComponent& c, TComponent* root, const std::string& indent, std::string& out) {
  out += indent + "object " + c.Name() + ": " + c.ClassName() + "\n";
  for (const TPropInfo& p : c.ClassInfo().Props.Items()) {
    if (p.Stored && !p.Stored(c)) continue;
    if (p.IsDefault(c)) continue;
    out += indent + "  " + p.Name + " = " + FormatValue(p, p.Get(c)) + "\n";
  }
  // Components are written inside the component they stand in; the root's other components
  // follow its children.
  std::string inner = indent + "  ";
  c.GetChildren([&](TComponent* child) {
    // A child owned by anything other than the root is not written.
    if (root && child->Owner() == root) WriteObject(*child, root, inner, out);
  });
  // Only the root writes its parentless owned components; nested calls always receive root set.
  if (&c == root) {
    for (int i = 0; i < c.ComponentCount(); ++i) {
      TComponent* owned = c.Component(i);
      if (!owned->GetParentComponent()) WriteObject(*owned, root, inner, out);
    }
  }
  out += indent + "end\n";
}

}  // namespace

std::string WriteComponent(TComponent& component) {
  std::string out;
  WriteObject(component, &component, "", out);
  return out;
}
