// Published properties: each class registers its properties by name, type, stored default and
// setter, in the order a form description lists them.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TComponent;

enum class TPropType : uint8_t {
  Integer,    // decimal, or an identifier from Idents (cursors, character sets, modal results)
  Color,      // an identifier from the colour names, or $00BBGGRR
  Boolean,    // True / False
  String,     // quoted text
  Enum,       // an identifier from EnumNames, by ordinal; an ordinal past the names as a number
  Set,        // [a, b] of EnumNames
  Event,      // a method name of the form being read
  Component,  // the name of another component of the same form
};

// A property's value as read or written: ordinals, colours, booleans and sets in Ord; strings, method
// names and component names in Str.
struct TValue {
  int64_t Ord = 0;
  std::string Str;
  bool operator==(const TValue&) const = default;
};

using TIdentMap = std::vector<std::pair<std::string, int64_t>>;

struct TPropInfo {
  std::string Name;
  TPropType Type = TPropType::Integer;
  std::vector<std::string> EnumNames;
  const TIdentMap* Idents = nullptr;
  // The stored default: a value equal to it is left out of a form description. Properties without
  // one are always written. A string's default is the empty text, an event's no handler.
  std::optional<int64_t> Default;
  std::function<TValue(TComponent&)> Get;
  std::function<void(TComponent&, const TValue&)> Set;
  // Whether the property is written at all (Font only while ParentFont is off, and so on).
  std::function<bool(TComponent&)> Stored;

  bool IsDefault(TComponent& c) const;
};

class TPropertyList {
 public:
  TPropertyList() = default;
  TPropertyList(std::initializer_list<TPropInfo> props) : props_(props) {}
  TPropertyList& Add(TPropInfo p);
  TPropertyList& Add(const TPropertyList& more);
  const TPropInfo* Find(const std::string& name) const;  // case-insensitive
  const std::vector<TPropInfo>& Items() const { return props_; }

 private:
  std::vector<TPropInfo> props_;
};

// A class as the streaming system knows it: its name, how to create one, its published properties.
struct TClassInfo {
  std::string Name;
  std::function<TComponent*(TComponent* owner)> Create;  // null for classes that are only roots
  TPropertyList Props;
};

// Classes a form description may name.
void RegisterClass(const TClassInfo& info);
const TClassInfo* FindClass(const std::string& name);

// Identifier tables of the platform.
const TIdentMap& ColorIdents();
const TIdentMap& CursorIdents();
const TIdentMap& CharsetIdents();
const TIdentMap& ModalResultIdents();

// Builders for the usual shapes of property. Get and Set are given on the concrete class C.
template <class C, class G, class S>
TPropInfo OrdProp(std::string name, TPropType type, G get, S set, std::optional<int64_t> def = std::nullopt) {
  TPropInfo p;
  p.Name = std::move(name);
  p.Type = type;
  p.Default = def;
  p.Get = [get](TComponent& c) { return TValue{static_cast<int64_t>(get(static_cast<C&>(c))), {}}; };
  p.Set = [set](TComponent& c, const TValue& v) { set(static_cast<C&>(c), v.Ord); };
  return p;
}

template <class C, class G, class S>
TPropInfo EnumProp(std::string name, std::vector<std::string> names, G get, S set, std::optional<int64_t> def) {
  TPropInfo p = OrdProp<C>(std::move(name), TPropType::Enum, get, set, def);
  p.EnumNames = std::move(names);
  return p;
}

template <class C, class G, class S>
TPropInfo StrProp(std::string name, G get, S set) {
  TPropInfo p;
  p.Name = std::move(name);
  p.Type = TPropType::String;
  p.Get = [get](TComponent& c) { return TValue{0, get(static_cast<C&>(c))}; };
  p.Set = [set](TComponent& c, const TValue& v) { set(static_cast<C&>(c), v.Str); };
  return p;
}

// A property the platform stores and writes back but gives no role: it keeps its value per
// component and does nothing else.
TPropInfo StoredOnlyProp(std::string name, TPropType type, std::optional<int64_t> def = std::nullopt,
                         const TIdentMap* idents = nullptr, std::vector<std::string> enumNames = {});
