// TLayoutForm: a form standing in for a form class of a program when only its stored layout is
// wanted (a viewer, a benchmark).
#pragma once
#include <string>

#include "platform/forms/Form.h"

// Takes the class name that the description names and publishes a form's properties, without the
// fields and handlers of the form it stands in for: read its description with bindEvents off.
class TLayoutForm : public TForm {
 public:
  explicit TLayoutForm(const std::string& className) : TForm(nullptr), info_{className, nullptr, FormProps()} {}
  const TClassInfo& ClassInfo() const override { return info_; }

 private:
  TClassInfo info_;
};
