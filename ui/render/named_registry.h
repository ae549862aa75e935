#pragma once
// A name-keyed registry with use counts that owns its objects: the program's
// shared surfaces, movies and reference bitmaps, and the UI library's
// textures. Names are compared as bytes
// (callers upper-case them); an object answers its own name (GetName()). An
// object whose count falls to 0 is deleted.
//
// Each entry keeps the deleter made where the object was inserted, so a
// registry of a type that is only declared can still be destroyed.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

template <class T>
class NamedRegistry {
 public:
  NamedRegistry() = default;
  ~NamedRegistry() { Clear(); }
  NamedRegistry(const NamedRegistry&) = delete;
  NamedRegistry& operator=(const NamedRegistry&) = delete;

  // Count + 1 and the object; null (nothing counted) when the name is absent.
  T* AddRef(const std::string& name) {
    auto found = entries_.find(name);
    if (found == entries_.end()) return nullptr;
    ++found->second.count;
    return found->second.object;
  }

  // The object entered under `name` (its count unchanged), or null.
  T* Find(const std::string& name) const {
    auto found = entries_.find(name);
    return found == entries_.end() ? nullptr : found->second.object;
  }

  // Enters the object under its name with count 1 and takes it (`object`
  // becomes null). False, leaving it with the caller, when the name is taken.
  bool Insert(std::unique_ptr<T>& object) {
    if (!object) return false;
    const std::string name = object->GetName();
    if (entries_.contains(name)) return false;
    entries_.emplace(name, Entry{object.release(), [](T* doomed) { delete doomed; }, 1});
    return true;
  }

  // Count - 1; at 0 the object is deleted and its entry removed. False for
  // an object that is not entered here.
  bool Release(const T* object) {
    if (!object) return false;
    auto found = entries_.find(object->GetName());
    if (found == entries_.end() || found->second.object != object) return false;
    if (--found->second.count == 0) Erase(found);
    return true;
  }

  uint32_t UseCount(const std::string& name) const {
    auto found = entries_.find(name);
    return found == entries_.end() ? 0 : found->second.count;
  }

  // Walks the objects in name order: ResetCursor, then Next until null. The
  // cursor remembers the last name, so releases between calls are safe.
  void ResetCursor() { started_ = false; }
  T* Next() {
    auto next = started_ ? entries_.upper_bound(cursor_) : entries_.begin();
    if (next == entries_.end()) return nullptr;
    cursor_ = next->first;
    started_ = true;
    return next->second.object;
  }

  bool Empty() const { return entries_.empty(); }
  size_t Size() const { return entries_.size(); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : entries_) names.push_back(entry.first);
    return names;
  }

  // Deletes every object, whatever its count.
  void Clear() {
    while (!entries_.empty()) Erase(entries_.begin());
    started_ = false;
  }

 private:
  struct Entry {
    T* object;
    void (*destroy)(T*);
    uint32_t count;
  };
  using Map = std::map<std::string, Entry>;

  // The entry goes first: a destructor that reaches back into the registry
  // finds it consistent.
  void Erase(typename Map::iterator entry) {
    Entry doomed = entry->second;
    entries_.erase(entry);
    doomed.destroy(doomed.object);
  }

  Map entries_;
  // The name Next answered last, once started.
  std::string cursor_;
  bool started_ = false;
};
