/*
 * Implements property lists, the class registry and the platform's identifier tables. Property and
 * class lookups scan linearly, compare names case-insensitively and return the first match. The
 * registry is a function-local map keyed by class name. StoredOnlyProp keeps a property's value in
 * the component's StoredValues under the property name and reads the default until the value is
 * first set.
 */
#include "platform/components/Properties.h"

#include <strings.h>

#include "platform/components/Component.h"
#include "platform/graphics/Color.h"

bool TPropInfo::IsDefault(TComponent& c) const {
  TValue v = Get(c);
  switch (Type) {
    case TPropType::String:
    case TPropType::Event:
    case TPropType::Component:
      // String, event and component properties count as default only when their text is empty.
      return v.Str.empty();
    default:
      // Without a Default the property never counts as default, so it is always written; with one,
      // only the ordinal is compared.
      return Default.has_value() && v.Ord == *Default;
  }
}

TPropertyList& TPropertyList::Add(TPropInfo p) {
  props_.push_back(std::move(p));
  return *this;
}

TPropertyList& TPropertyList::Add(const TPropertyList& more) {
  // Appended after the existing items in their order; a name already present is added again, and
  // Find returns the earlier one.
  for (const auto& p : more.Items()) props_.push_back(p);
  return *this;
}

const TPropInfo* TPropertyList::Find(const std::string& name) const {
  for (const auto& p : props_)
    if (strcasecmp(p.Name.c_str(), name.c_str()) == 0) return &p;
  return nullptr;
}

namespace {
std::map<std::string, TClassInfo>& Registry() {
  // Built on first use, so registration works whatever order static initialisation runs in.
  static std::map<std::string, TClassInfo> registry;
  return registry;
}
}  // namespace

// Stores a copy keyed by the exact name; registering the same name again overwrites the earlier
// record.
void RegisterClass(const TClassInfo& info) { Registry()[info.Name] = info; }

const TClassInfo* FindClass(const std::string& name) {
  // The map's key order does not serve a case-insensitive search, hence the scan; "tlabelgx" finds
  // "TLabelGX".
  for (const auto& [key, info] : Registry())
    if (strcasecmp(key.c_str(), name.c_str()) == 0) return &info;
  return nullptr;
}

const TIdentMap& ColorIdents() {
  static const TIdentMap idents = {
      {"clBlack", clBlack}, {"clMaroon", clMaroon}, {"clGreen", clGreen}, {"clOlive", clOlive},
      {"clNavy", clNavy}, {"clPurple", clPurple}, {"clTeal", clTeal}, {"clGray", clGray},
      {"clSilver", clSilver}, {"clRed", clRed}, {"clLime", clLime}, {"clYellow", clYellow},
      {"clBlue", clBlue}, {"clFuchsia", clFuchsia}, {"clAqua", clAqua}, {"clWhite", clWhite},
      {"clScrollBar", clScrollBar}, {"clBackground", clBackground}, {"clActiveCaption", clActiveCaption},
      {"clInactiveCaption", clInactiveCaption}, {"clMenu", clMenu}, {"clWindow", clWindow},
      {"clWindowFrame", clWindowFrame}, {"clMenuText", clMenuText}, {"clWindowText", clWindowText},
      {"clCaptionText", clCaptionText}, {"clActiveBorder", clActiveBorder},
      {"clInactiveBorder", clInactiveBorder}, {"clAppWorkSpace", clAppWorkSpace},
      {"clHighlight", clHighlight}, {"clHighlightText", clHighlightText}, {"clBtnFace", clBtnFace},
      {"clBtnShadow", clBtnShadow}, {"clGrayText", clGrayText}, {"clBtnText", clBtnText},
      {"clInactiveCaptionText", clInactiveCaptionText}, {"clBtnHighlight", clBtnHighlight},
      {"cl3DDkShadow", cl3DDkShadow}, {"cl3DLight", cl3DLight}, {"clInfoText", clInfoText},
      {"clInfoBk", clInfoBk}};
  return idents;
}

const TIdentMap& CursorIdents() {
  static const TIdentMap idents = {
      {"crDefault", 0}, {"crNone", -1}, {"crArrow", -2}, {"crCross", -3}, {"crIBeam", -4},
      {"crSizeNESW", -6}, {"crSizeNS", -7}, {"crSizeNWSE", -8}, {"crSizeWE", -9}, {"crUpArrow", -10},
      {"crHourGlass", -11}, {"crDrag", -12}, {"crNoDrop", -13}, {"crHSplit", -14}, {"crVSplit", -15},
      {"crMultiDrag", -16}, {"crSQLWait", -17}, {"crNo", -18}, {"crAppStart", -19}, {"crHelp", -20},
      {"crHandPoint", -21}};
  return idents;
}

const TIdentMap& CharsetIdents() {
  static const TIdentMap idents = {{"ANSI_CHARSET", 0}, {"DEFAULT_CHARSET", 1}, {"SYMBOL_CHARSET", 2},
                                   {"OEM_CHARSET", 255}};
  return idents;
}

const TIdentMap& ModalResultIdents() {
  static const TIdentMap idents = {{"mrNone", 0}, {"mrOk", 1},  {"mrCancel", 2}, {"mrAbort", 3},
                                   {"mrRetry", 4}, {"mrIgnore", 5}, {"mrYes", 6}, {"mrNo", 7},
                                   {"mrAll", 8}, {"mrNoToAll", 9}, {"mrYesToAll", 10}};
  return idents;
}

TPropInfo StoredOnlyProp(std::string name, TPropType type, std::optional<int64_t> def, const TIdentMap* idents,
                         std::vector<std::string> enumNames) {
  TPropInfo p;
  p.Name = name;
  p.Type = type;
  p.Default = def;
  p.Idents = idents;
  p.EnumNames = std::move(enumNames);
  // The name is captured by value so each property reads its own slot; a component that was never
  // set reads def, or 0 without one.
  p.Get = [name, def](TComponent& c) {
    auto& values = c.StoredValues();
    auto it = values.find(name);
    if (it != values.end()) return it->second;
    return TValue{def.value_or(0), {}};
  };
  // Stores the whole TValue, text included, under the property name; set values are only ever
  // replaced, never removed.
  p.Set = [name](TComponent& c, const TValue& v) { c.StoredValues()[name] = v; };
  return p;
}
