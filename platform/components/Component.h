// TObject and TComponent: components own the components they create and free them with themselves;
// a form publishes its fields and handler methods by name for the form description reader. A
// component may stand inside another (a control on its parent); the parent hooks let the reader and
// writer of descriptions place and visit such children without knowing what kind they are.
#pragma once
#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/components/Properties.h"

class TObject {
 public:
  virtual ~TObject() = default;
};

// An event property: the handler and the name of the method it was bound to (for writing back).
template <class F>
struct TEvent {
  std::string Name;
  std::function<F> Fn;
  explicit operator bool() const { return static_cast<bool>(Fn); }
  template <class... A>
  void operator()(A&&... args) const {
    if (Fn) Fn(std::forward<A>(args)...);
  }
};

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return owner_; }
  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  int64_t Tag = 0;

  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Component(int i) const { return components_[static_cast<size_t>(i)]; }
  TComponent* FindComponent(const std::string& name) const;  // case-insensitive, own components only

  // The class as the streaming system knows it.
  virtual const TClassInfo& ClassInfo() const = 0;
  const std::string& ClassName() const { return ClassInfo().Name; }

  // Published fields and methods of a root component (a form), by name.
  void PublishField(const std::string& name, std::function<void(TComponent*)> bind);
  void PublishMethod(const std::string& name, std::any method);
  const std::any* FindMethod(const std::string& name) const;
  bool BindField(const std::string& name, TComponent* component);

  // Values of properties that are stored only (see StoredOnlyProp).
  std::map<std::string, TValue>& StoredValues() { return stored_; }

  // The component that holds this one's handlers: the owner, or the component itself at the root.
  TComponent* Root();

  // Places the component inside parent, as a description lists it there (null: inside nothing).
  // Components that never stand inside another ignore it; a control stands on parent when parent
  // is a windowed control and on nothing otherwise.
  virtual void SetParentComponent(TComponent* parent) { (void)parent; }
  // The component this one stands inside, or null.
  virtual TComponent* GetParentComponent() const { return nullptr; }
  // Visits the components standing inside this one, in the order a description lists them.
  virtual void GetChildren(const std::function<void(TComponent*)>& visit) const { (void)visit; }

  // Asks to be told (Notification) when `other` is freed, as a component that keeps a pointer to
  // another that it does not own must be. The link goes both ways and ends when either is freed.
  void FreeNotification(TComponent* other);

  // The properties common to every component, in the order forms write them.
  static TPropInfo NameProp();
  static TPropInfo TagProp();

 protected:
  // Called when a component that this one asked about (FreeNotification) is being freed; a
  // pointer to it must go now.
  virtual void Notification(TComponent* removed) { (void)removed; }

 private:
  void Insert(TComponent* c) { components_.push_back(c); }
  void Remove(TComponent* c);

  TComponent* owner_;
  std::string name_;
  std::vector<TComponent*> components_;
  std::vector<TComponent*> freeNotifies_;  // both sides of every FreeNotification link
  std::map<std::string, std::function<void(TComponent*)>> fields_;
  std::map<std::string, std::any> methods_;
  std::map<std::string, TValue> stored_;
};

// True when `name` can name a component in a form description: an ASCII letter or '_', then
// letters, digits or '_'. The object line of a description carries the name, so only such a name
// can be written and read back.
bool IsComponentName(const std::string& name);

// Binds an event property to a published method of the root by name; false when the method is
// missing or of another type.
template <class F>
bool BindEvent(TComponent& c, TEvent<F>& event, const std::string& name) {
  if (name.empty()) {
    event = {};
    return true;
  }
  const std::any* m = c.Root()->FindMethod(name);
  if (!m) return false;
  auto* fn = std::any_cast<std::function<F>>(m);
  if (!fn) return false;
  event = {name, *fn};
  return true;
}

template <class C, class F>
TPropInfo EventProp(std::string name, TEvent<F> C::*member) {
  TPropInfo p;
  p.Name = std::move(name);
  p.Type = TPropType::Event;
  p.Get = [member](TComponent& c) { return TValue{0, (static_cast<C&>(c).*member).Name}; };
  p.Set = [member](TComponent& c, const TValue& v) {
    if (!BindEvent(c, static_cast<C&>(c).*member, v.Str))
      throw std::runtime_error("no method \"" + v.Str + "\" of the right kind for " + c.Name());
  };
  return p;
}
