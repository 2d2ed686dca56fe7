// LZMA payloads of GUID-defined sections, through liblzma: decoding with a memory cap and the
// stated size checked, and encoding in the form firmware decoders read (size stated, no end
// mark), for the writer and `pack`.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "host/support/result.h"
#include "host/support/shared_bytes.h"

namespace host {

// What decoding may cost. The defaults hold any real platform image (a few MiB per section).
struct LzmaLimits {
  uint64_t MaxDecoderMemory = uint64_t(256) << 20; // liblzma's dictionary and state, one stream
  uint64_t MaxDecodedSize = uint64_t(256) << 20;   // the size a payload may state, and take
};

// Decodes an ".lzma" payload (13-byte header, then the LZMA1 stream). The header must state the
// uncompressed size, at most Limits.MaxDecodedSize, and the stream must deliver exactly that many
// bytes and end with the payload: firmware sizes its output by the header. An Error names what
// is wrong with Offset relative to the payload's first byte: the size field (0x5) for a size not
// stated or past the cap, the dictionary field (0x1) for a decoder past the memory cap, the end of
// the payload for a stream cut short, the first byte left over for one that goes on past the
// stated size, and where the decoder stopped for damaged data. The stream is decoded once, into
// the buffer the result views: one of the stated size, taken once the header has been checked and
// left unwritten, so that it costs memory only as far as the stream fills it.
Result<SharedBytes> DecodeLzmaPayload(std::span<const uint8_t> Payload,
                                      const LzmaLimits& Limits = {});

// Data compressed into an ".lzma" payload that DecodeLzmaPayload and firmware decoders read:
// liblzma's preset 6 in LZMA1, the uncompressed size in the header and no end mark.
Result<std::vector<uint8_t>> LzmaCompress(std::span<const uint8_t> Data);

// A whole LZMA GUID-defined section (PROCESSING_REQUIRED set, the large header form when its
// size needs it) whose payload is InnerSections compressed: what `pack --lzma` wraps a section
// stream in.
Result<std::vector<uint8_t>> LzmaCompressedSection(std::span<const uint8_t> InnerSections);

} // namespace host
