/*
 * Keeps one process-wide list of compiled-in byte blobs. Static ResourceRegistration objects add
 * entries to it and remove them again. findResource scans the list by name and type. The same
 * mutex guards every access.
 */
#include "platform/codec/embedded_resources.h"

#include <mutex>
#include <vector>

namespace codec {
namespace {

struct Entry {
  // An unregistered entry stays in the vector, so the slots of other registrations keep their
  // indices.
  const char* name = nullptr;  // null once unregistered
  const char* type = nullptr;
  std::span<const std::uint8_t> bytes;
};

struct Registry {
  std::mutex mutex;
  std::vector<Entry> entries;
};

// Built on first use: registrations run during static initialisation, in any order.
Registry& TheRegistry() {
  // A function-local static exists before any registration uses it, whatever the order of static
  // initialisation across translation units.
  static Registry registry;
  return registry;
}

// Folds only ASCII A to Z. Other bytes must match exactly.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

ResourceRegistration::ResourceRegistration(const char* name, const char* type,
                                           const std::uint8_t* data, std::size_t size) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  // The index stays valid because entries are never erased.
  slot_ = r.entries.size();
  r.entries.push_back(Entry{name, type, std::span<const std::uint8_t>(data, size)});
}

ResourceRegistration::~ResourceRegistration() {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  r.entries[slot_].name = nullptr;
}

std::optional<std::span<const std::uint8_t>> findResource(std::string_view name,
                                                          std::string_view type) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  for (const Entry& e : r.entries) {
    // The first live entry in registration order wins, so a later duplicate name and type is never
    // returned.
    if (e.name && SameText(e.name, name) && SameText(e.type, type)) return e.bytes;
  }
  return std::nullopt;
}

}  // namespace codec
