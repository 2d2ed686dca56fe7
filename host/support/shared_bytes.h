// Bytes that several records view at once, read or decoded once: a file, a decompressed stream.
// A SharedBytes is a view together with a share in the buffer it views; the buffer lives as long
// as any SharedBytes of it does, so a view taken as a SharedBytes (a copy, a Slice) can never
// outlive it, and copying one copies the view, never the bytes. The bytes never change once
// shared. A plain span taken from one (Span(), or a std::span built from it) holds no share: it
// is good only while some SharedBytes of that buffer is alive.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace host {

class SharedBytes {
public:
  SharedBytes() = default;
  // Takes Bytes over without copying them; the view is all of them.
  explicit SharedBytes(std::vector<uint8_t> Bytes);
  // Takes Buffer over; the view is its first Size bytes, which the caller has filled.
  SharedBytes(std::unique_ptr<uint8_t[]> Buffer, uint64_t Size);
  // A buffer of its own holding a copy of Bytes.
  static SharedBytes CopyOf(std::span<const uint8_t> Bytes);

  // Size bytes from Offset of this view, sharing its buffer; cut to what the view holds.
  SharedBytes Slice(uint64_t Offset, uint64_t Size) const;

  std::span<const uint8_t> Span() const { return View; }
  const uint8_t* data() const { return View.data(); }
  size_t size() const { return View.size(); }
  bool empty() const { return View.empty(); }
  const uint8_t* begin() const { return View.data(); }
  const uint8_t* end() const { return View.data() + View.size(); }

  // Whether the views hold the same bytes, wherever they lie.
  friend bool operator==(const SharedBytes& Left, std::span<const uint8_t> Right) {
    return std::ranges::equal(Left.View, Right);
  }
  friend bool operator==(const SharedBytes& Left, const SharedBytes& Right) {
    return std::ranges::equal(Left.View, Right.View);
  }

private:
  SharedBytes(std::shared_ptr<const void> Owner, std::span<const uint8_t> View)
      : Owner(std::move(Owner)), View(View) {}

  std::shared_ptr<const void> Owner; // whatever frees the buffer
  std::span<const uint8_t> View;
};

} // namespace host
