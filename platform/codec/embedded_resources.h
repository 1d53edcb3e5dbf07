// Named byte blobs compiled into the program (WAV files shipped inside the executable). A blob
// is registered by a static ResourceRegistration in the translation unit that holds its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace codec {

class ResourceRegistration {
 public:
  // name and type must outlive the program (string literals); the bytes too.
  ResourceRegistration(const char* name, const char* type, const std::uint8_t* data,
                       std::size_t size);
  ~ResourceRegistration();
  ResourceRegistration(const ResourceRegistration&) = delete;
  ResourceRegistration& operator=(const ResourceRegistration&) = delete;

 private:
  std::size_t slot_;
};

// The bytes of the resource with that name and type; names and types compare without regard
// to letter case.
std::optional<std::span<const std::uint8_t>> findResource(std::string_view name,
                                                          std::string_view type);

}  // namespace codec
