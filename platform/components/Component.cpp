/*
 * Implements TComponent's ownership, free notification and name-based publishing. An owner lists
 * its components in creation order and deletes them when it dies; each one removes itself from its
 * owner as it goes, which is what ends the destructor's loop. Free-notification links sit on both
 * sides, and a dying component takes itself out of each partner's list before calling that
 * partner's Notification. Published fields and methods live in per-component maps looked up by
 * exact name.
 */
#include "platform/components/Component.h"

#include <strings.h>

#include <algorithm>

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_) owner_->Insert(this);
}

TComponent::~TComponent() {
  // Free owned components last-created first; each removes itself from the list.
  while (!components_.empty()) delete components_.back();
  // Leaves the owner's list, so the owner's own delete loop sees it shrink.
  if (owner_) owner_->Remove(this);
  for (TComponent* other : freeNotifies_) {
    auto& theirs = other->freeNotifies_;
    // Erasing first means the partner's later destruction never reaches back to this freed
    // component.
    theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
    other->Notification(this);
  }
}

void TComponent::FreeNotification(TComponent* other) {
  if (!other || other == this) return;
  // A repeated request is ignored, so each pair is linked once on each side.
  if (std::find(freeNotifies_.begin(), freeNotifies_.end(), other) != freeNotifies_.end()) return;
  freeNotifies_.push_back(other);
  other->freeNotifies_.push_back(this);
}

void TComponent::Remove(TComponent* c) {
  components_.erase(std::remove(components_.begin(), components_.end(), c), components_.end());
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  for (TComponent* c : components_)
    if (!c->name_.empty() && strcasecmp(c->name_.c_str(), name.c_str()) == 0) return c;
  return nullptr;
}

// Only one level up: a component owned by an owned component gets its owner, not the top.
TComponent* TComponent::Root() { return owner_ ? owner_ : this; }

void TComponent::PublishField(const std::string& name, std::function<void(TComponent*)> bind) {
  // Publishing a name again replaces the earlier binding.
  fields_[name] = std::move(bind);
}

void TComponent::PublishMethod(const std::string& name, std::any method) { methods_[name] = std::move(method); }

const std::any* TComponent::FindMethod(const std::string& name) const {
  auto it = methods_.find(name);
  return it == methods_.end() ? nullptr : &it->second;
}

bool TComponent::BindField(const std::string& name, TComponent* component) {
  auto it = fields_.find(name);
  if (it == fields_.end()) return false;
  it->second(component);
  return true;
}

bool IsComponentName(const std::string& name) {
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (name.empty() || !letter(name[0])) return false;
  for (char c : name)
    if (!letter(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

TPropInfo TComponent::NameProp() {
  TPropInfo p = StrProp<TComponent>(
      "Name", [](TComponent& c) { return c.Name(); },
      [](TComponent& c, const std::string& v) {
        // Throws before SetName, so a rejected name leaves the old one.
        if (!IsComponentName(v)) throw std::invalid_argument("'" + v + "' is not a valid component name");
        c.SetName(v);
      });
  // The reader takes the name from the object line; the writer puts it there.
  p.Stored = [](TComponent&) { return false; };
  return p;
}

TPropInfo TComponent::TagProp() {
  return OrdProp<TComponent>(
      "Tag", TPropType::Integer, [](TComponent& c) { return c.Tag; }, [](TComponent& c, int64_t v) { c.Tag = v; },
      0);
}
