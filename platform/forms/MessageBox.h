// The platform's standard message box: a window of its own with a caption, the text, an OK button
// and no icon. OK, Enter, Space and Escape close it.
#pragma once
#include <string>

#include "platform/forms/Form.h"

class TMessageBoxForm : public TForm {
 public:
  TMessageBoxForm(const std::string& text, const std::string& caption);
  bool Closed() const { return closed_; }
  void Close();
  const std::string& Text() const { return text_; }
  const TClassInfo& ClassInfo() const override;

 protected:
  void WndProc(TMessage& m) override;
  void PaintWindow(TBitmap& surface, TPoint origin, const TRect& clip) override;

 private:
  std::string text_;
  bool closed_ = false;
};
