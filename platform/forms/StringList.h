// TStringList: an ordered list of 8-bit strings.
#pragma once
#include <string>
#include <vector>

class TStringList {
 public:
  TStringList() = default;

  int Count() const { return static_cast<int>(items_.size()); }
  // Appends s and returns its index.
  int Add(const std::string& s);
  void Clear() { items_.clear(); }
  // Removes the string at index; throws std::out_of_range for an index outside the list.
  void Delete(int index);
  // The index of the first string equal to s, byte for byte (names on our file systems keep their
  // case), or -1.
  int IndexOf(const std::string& s) const;

  // Throw std::out_of_range for an index outside the list.
  const std::string& operator[](int index) const;
  std::string& operator[](int index);

  std::vector<std::string>::const_iterator begin() const { return items_.begin(); }
  std::vector<std::string>::const_iterator end() const { return items_.end(); }

 private:
  void CheckIndex(int index) const;
  std::vector<std::string> items_;
};
