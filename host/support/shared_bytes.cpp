// SharedBytes: the buffer's owner behind a shared pointer, the view beside it.
#include "host/support/shared_bytes.h"

#include <algorithm>

namespace host {

SharedBytes::SharedBytes(std::vector<uint8_t> Bytes) {
  auto Held = std::make_shared<const std::vector<uint8_t>>(std::move(Bytes));
  View = std::span<const uint8_t>(*Held);
  Owner = std::move(Held);
}

SharedBytes::SharedBytes(std::unique_ptr<uint8_t[]> Buffer, uint64_t Size) {
  View = std::span<const uint8_t>(Buffer.get(), size_t(Size));
  Owner = std::shared_ptr<const uint8_t[]>(std::move(Buffer));
}

SharedBytes SharedBytes::CopyOf(std::span<const uint8_t> Bytes) {
  return SharedBytes(std::vector<uint8_t>(Bytes.begin(), Bytes.end()));
}

SharedBytes SharedBytes::Slice(uint64_t Offset, uint64_t Size) const {
  const uint64_t At = std::min<uint64_t>(Offset, View.size());
  const uint64_t Length = std::min<uint64_t>(Size, View.size() - At);
  return SharedBytes(Owner, View.subspan(size_t(At), size_t(Length)));
}

} // namespace host
