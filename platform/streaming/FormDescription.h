// Form descriptions: the text form of components and their published properties.
//
//   object Lheader: TLabelGX
//     Left = 7
//     Caption = 'It''s here'
//     Font.Style = [fsBold]
//     OnClick = LheaderClick
//   end
//
// A value equal to its property's stored default is left out when writing; reading applies each
// value through the property's setter, in the order written.
#pragma once
#include <stdexcept>
#include <string>

class TComponent;

class EFormDescriptionError : public std::runtime_error {
 public:
  EFormDescriptionError(int line, const std::string& what);
  int Line() const { return line_; }

 private:
  int line_;
};

// Reads a description whose outer object is root itself (a form): its properties are applied to
// root and the objects inside are created, owned by root, placed in the object that encloses them
// (TComponent::SetParentComponent), and bound to root's published fields of the same name.
// With bindEvents off, event properties are read and left unbound (for viewing a layout without
// the form's code).
void ReadComponent(const std::string& text, TComponent& root, bool bindEvents = true);

// Reads a description of one new component of a registered class, owned by owner and placed in
// parent (TComponent::SetParentComponent).
TComponent* ReadNewComponent(const std::string& text, TComponent* owner, TComponent* parent,
                             bool bindEvents = true);

// Writes a component with its stored properties and, for a root, the components it owns.
std::string WriteComponent(TComponent& component);
