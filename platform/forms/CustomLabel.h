// TCustomLabel: the platform's windowless caption label. With ShowAccelChar on, the character after
// an ampersand of its caption is its accelerator: the key (Alt with it, or the character alone
// where the focused control takes no characters) moves the focus to FocusControl.
#pragma once
#include "platform/forms/Control.h"

enum TTextLayout : uint8_t { tlTop, tlCenter, tlBottom };

class TCustomLabel : public TGraphicControl {
 public:
  explicit TCustomLabel(TComponent* owner);

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment a);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout v);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);
  bool ShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool v);
  TWinControl* FocusControl() const { return focusControl_; }
  // The label is told when its focus control is freed and lets go of it then.
  void SetFocusControl(TWinControl* c);

  // The label's own drawing: its colour unless transparent, and the caption.
  void Paint() override;
  void WndProc(TMessage& m) override;

  static TPropInfo AlignmentProp();
  static TPropInfo AutoSizeProp();
  static TPropInfo LayoutProp();
  static TPropInfo WordWrapProp();
  static TPropInfo TransparentProp();
  static TPropInfo ShowAccelCharProp();
  static TPropInfo FocusControlProp();

 protected:
  void Notification(TComponent* removed) override;
  void CMTextChanged(TMessage& m) override;
  void CMFontChanged(TMessage& m) override;
  // An accelerator offered to the form's controls: the label takes it (Result 1) when it is its
  // own and FocusControl can take the focus, and moves the focus there.
  virtual void CMDialogChar(TMessage& m);
  // Sizes the label to its caption while AutoSize is on.
  void AdjustBounds();

 private:
  TAlignment alignment_ = taLeftJustify;
  bool autoSize_ = true;
  TTextLayout layout_ = tlTop;
  bool wordWrap_ = false;
  bool transparent_ = false;
  bool showAccelChar_ = true;
  TWinControl* focusControl_ = nullptr;
};

// The accelerator of a caption: the character after its first single '&' ("&&" stands for an
// ampersand), in upper case; 0 when there is none.
char AccelChar(const std::string& caption);
